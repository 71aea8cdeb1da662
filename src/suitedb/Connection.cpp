/*
 * Wraps one SQLite connection: it opens the file, adds the SQL functions getdate and normalizar,
 * and runs statements. Statements are either cached by their text (query, run, scalar) or prepared
 * for a single use (runOnce). Values go in through bind and come back through RowReader, which
 * types each column as a Value and turns date texts into DateTime. fail maps SQLite result codes
 * to Error kinds with Spanish messages. Each command is bracketed by begin or beginReading and by
 * commit or rollback, which become a savepoint inside a transaction opened by beginExplicit.
 * startCommand and setTimeout set the deadline that the progress handler checks.
 */
#include "suitedb/Connection.h"

#include "suitedb/DateText.h"
#include "suitedb/Schema.h"

#include <algorithm>
#include <sqlite3.h>

namespace suitedb {

namespace {

// Statements prepared with values spliced into their text are never cached, so the cache only
// holds the procedures' own SQL; the bound is a guard against a runaway caller all the same.
constexpr std::size_t kCacheLimit = 1000;

// Restores a statement for its next use however the reading ends.
struct ResetGuard {
    // finalize is true for a statement that is not kept in the cache; only cached statements are
    // reset and cleared of their bindings for reuse.
    sqlite3_stmt* statement;
    bool finalize;
    ~ResetGuard() {
        if (finalize) {
            sqlite3_finalize(statement);
        } else {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    }
};

// A case-insensitive search for "DATE" anywhere in the declared type, so DATE, DATETIME and
// SMALLDATETIME all count; a null declared type, as for an expression, never does.
bool containsDate(const char* declared) {
    if (declared == nullptr) {
        return false;
    }
    const std::string_view text(declared);
    for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
        if ((text[i] == 'D' || text[i] == 'd') && (text[i + 1] == 'A' || text[i + 1] == 'a') &&
            (text[i + 2] == 'T' || text[i + 2] == 't') && (text[i + 3] == 'E' || text[i + 3] == 'e')) {
            return true;
        }
    }
    return false;
}

void getdateFunction(sqlite3_context* context, int, sqlite3_value**) {
    const std::string now = DateText::now();
    // SQLITE_TRANSIENT makes SQLite copy the text, since now is destroyed when the function
    // returns.
    sqlite3_result_text(context, now.c_str(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
}

// Folds a Latin-1 letter (code point 0xC0 to 0xFF) to its plain lower-case letter; 0 keeps it.
char foldLatin1(unsigned code) {
    static constexpr char kFold[64] = {
        'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i', // C0-CF
        'd', 'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   0,   // D0-DF
        'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i', // E0-EF
        'd', 'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   'y', // F0-FF
    };
    // Any code outside 0xC0 to 0xFF gives 0, which the caller takes as "leave the bytes
    // unchanged".
    return (code < 0xC0 || code > 0xFF) ? 0 : kFold[code - 0xC0];
}

// normalizar(text): lower case without accents, so that searches match "recepcion" with
// "Recepción" and "GENERACIÓN" with "Generación".
void normalizeFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
    // A NULL argument gives NULL, so comparisons against normalizar keep SQL's NULL rules.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const int size = sqlite3_value_bytes(arguments[0]);
    std::string folded;
    folded.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Only ASCII letters are lowered here; other single bytes are copied as they are.
        if (byte >= 'A' && byte <= 'Z') {
            folded.push_back(static_cast<char>(byte - 'A' + 'a'));
        } else if (byte == 0xC3 && i + 1 < size) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            const char plain = foldLatin1(0xC0u + (next & 0x3Fu));
            // A second byte that is not a continuation byte, or a code the table leaves at 0,
            // keeps both bytes unchanged; either way the pair is consumed together.
            if ((next & 0xC0u) == 0x80u && plain != 0) {
                folded.push_back(plain);
            } else {
                folded.push_back(static_cast<char>(byte));
                folded.push_back(static_cast<char>(next));
            }
            ++i;
        } else {
            folded.push_back(static_cast<char>(byte));
        }
    }
    sqlite3_result_text(context, folded.c_str(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

std::string afterPrefix(const std::string& message, std::string_view prefix) {
    // Callers check the prefix with starts_with first, so the substring stays in range.
    return message.substr(prefix.size());
}

// Skips blanks, semicolons and comments; true when nothing else is left.
bool onlyTrailing(const char* p, const char* end) {
    // A null tail counts as nothing left.
    while (p != nullptr && p < end) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';') {
            ++p;
        } else if (p + 1 < end && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n') {
                ++p;
            }
        } else if (p + 1 < end && p[0] == '/' && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(p[0] == '*' && p[1] == '/')) {
                ++p;
            }
            p += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

Connection::Connection(const std::string& path, int openFlags) : m_path(path) {
    // Keeping SQLite's memory statistics takes a global lock on every allocation; only a limit of
    // its heap needs them (countEngineHeap). Refused (and harmless) when SQLite was started before
    // the first connection.
    static const bool withoutMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)withoutMemoryStatistics;
    // A connection is only ever used by one thread at a time, so SQLite's own locking of every
    // call is pure cost (about a tenth of a large read).
    const int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                   openFlags | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // On failure SQLite may still have allocated a handle, so its message is read before the
        // handle is closed; sqlite3_close accepts a null handle when there is none.
        const std::string reason = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error("No se puede abrir la base de datos '" + path + "': " + reason);
    }
    // getdate takes no arguments and is not marked deterministic, since its result changes from
    // call to call; normalizar depends only on its argument.
    sqlite3_create_function_v2(m_db, "getdate", 0, SQLITE_UTF8, nullptr, getdateFunction, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(m_db, "normalizar", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               normalizeFunction, nullptr, nullptr, nullptr);
    // The connection starts with no command deadline and the full lock wait.
    setTimeout(0);
}

Connection::~Connection() {
    for (auto& entry : m_statements) {
        sqlite3_finalize(entry.second);
    }
    sqlite3_close_v2(m_db);
}

void Connection::fail(int rc) const {
    // SQLITE_OPEN_EXRESCODE lets the code be extended, and its low byte is the primary code: 2067
    // (SQLITE_CONSTRAINT_UNIQUE) gives 19 (SQLITE_CONSTRAINT).
    const int primary = rc & 0xff;
    const std::string message = sqlite3_errmsg(m_db);
    // Checked first: once the deadline has passed, any failure of that command is reported as a
    // cancellation, whatever code the interruption surfaced as.
    if (primary == SQLITE_INTERRUPT || m_timedOut) {
        throw Error("Tiempo de espera agotado", Error::Kind::Cancelled);
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        throw Error("Tiempo de espera agotado: la base de datos está ocupada por otro proceso; "
                    "inténtelo de nuevo en unos segundos.",
                    Error::Kind::LockTimeout);
    }
    if (primary == SQLITE_NOMEM) {
        throw Error("No hay memoria suficiente para ejecutar el comando.", Error::Kind::OutOfMemory);
    }
    if (primary == SQLITE_READONLY) {
        throw Error("La base de datos '" + m_path + "' es de solo lectura: " + message);
    }
    // A constraint failure whose message starts with Schema::kTruncated keeps its own message,
    // before the generic constraint wording below can replace it.
    if (primary == SQLITE_CONSTRAINT && message.starts_with(Schema::kTruncated)) {
        throw Error(message);
    }
    // If only a primary code arrived, the extended one is asked of the handle.
    const int extended = rc == primary ? sqlite3_extended_errcode(m_db) : rc;
    if (extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE) {
        throw Error("La operación viola una regla de integridad de la base de datos: " + message,
                    Error::Kind::DuplicateKey);
    }
    if (primary == SQLITE_CONSTRAINT) {
        throw Error("La operación viola una regla de integridad de la base de datos: " + message);
    }
    // SQLite's English messages about unknown names are reworded, keeping the name that follows
    // the prefix.
    if (message.starts_with("no such table: ")) {
        throw Error("El nombre de objeto '" + afterPrefix(message, "no such table: ") + "' no es válido.");
    }
    if (message.starts_with("no such column: ")) {
        throw Error("El nombre de columna '" + afterPrefix(message, "no such column: ") + "' no es válido.");
    }
    if (message.starts_with("no such function: ")) {
        throw Error("'" + afterPrefix(message, "no such function: ") +
                    "' no se reconoce como nombre de función integrada.");
    }
    throw Error("Error de la base de datos: " + message);
}

void Connection::setTimeout(int seconds) {
    // Negative seconds mean no deadline, the same as zero. The lock wait is the shorter of the
    // command timeout and kLockWaitSeconds, so a 2-second timeout never waits more than 2 seconds
    // for a lock.
    m_timeoutSeconds = seconds < 0 ? 0 : seconds;
    const int lockWait =
        m_timeoutSeconds > 0 ? std::min(m_timeoutSeconds, kLockWaitSeconds) : kLockWaitSeconds;
    sqlite3_busy_timeout(m_db, lockWait * 1000);
    if (m_timeoutSeconds > 0) {
        // The handler runs about every 1000 virtual machine instructions, and only while a
        // deadline is in force.
        sqlite3_progress_handler(m_db, 1000, &Connection::onProgress, this);
    } else {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
}

void Connection::startCommand() {
    // The deadline only moves here, so each command must call this before it starts; otherwise it
    // is measured against the previous deadline.
    m_timedOut = false;
    m_deadline = m_timeoutSeconds > 0
                     ? std::chrono::steady_clock::now() + std::chrono::seconds(m_timeoutSeconds)
                     : std::chrono::steady_clock::time_point::max();
}

int Connection::onProgress(void* self) {
    auto* connection = static_cast<Connection*>(self);
    // A non-zero return makes SQLite interrupt the statement, which reaches fail as
    // SQLITE_INTERRUPT and becomes a Cancelled error.
    if (std::chrono::steady_clock::now() > connection->m_deadline) {
        connection->m_timedOut = true;
        return 1;
    }
    return 0;
}

sqlite3_stmt* Connection::cached(std::string_view sql, bool& temporary) {
    temporary = false;
    const auto found = m_statements.find(sql);
    // A cached statement that an outer read is still stepping cannot be reset, so it is not handed
    // out again.
    if (found != m_statements.end() && !sqlite3_stmt_busy(found->second)) {
        return found->second;
    }
    // Only new SQL text is kept; when the cached entry is busy, it stays in place and the new
    // statement is temporary.
    const bool keep = found == m_statements.end();
    // At the limit every idle statement is dropped at once, not just the oldest; busy ones stay
    // because a caller is still reading them.
    if (keep && m_statements.size() >= kCacheLimit) {
        for (auto it = m_statements.begin(); it != m_statements.end();) {
            if (sqlite3_stmt_busy(it->second)) {
                ++it;
            } else {
                sqlite3_finalize(it->second);
                it = m_statements.erase(it);
            }
        }
    }
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()),
                                      keep ? SQLITE_PREPARE_PERSISTENT : 0, &statement, &tail);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
    // SQLite gives a null statement for text that holds only blanks or comments.
    if (statement == nullptr) {
        throw Error("Error interno: instrucción vacía");
    }
    if (keep) {
        m_statements.emplace(std::string(sql), statement);
    } else {
        // The cached one is still being read by an outer call: this nested use gets its own.
        temporary = true;
    }
    return statement;
}

void Connection::bind(sqlite3_stmt* statement, const std::vector<Value>& binds) const {
    const int expected = sqlite3_bind_parameter_count(statement);
    // The number of values must equal the statement's parameter count exactly; parameters are
    // numbered from 1 in the order of binds.
    if (expected != static_cast<int>(binds.size())) {
        throw Error("Error interno: la instrucción espera " + std::to_string(expected) +
                    " valores y recibió " + std::to_string(binds.size()));
    }
    for (std::size_t i = 0; i < binds.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const Value& value = binds[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(value)) {
            rc = sqlite3_bind_null(statement, index);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            rc = sqlite3_bind_int64(statement, index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            rc = sqlite3_bind_double(statement, index, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // SQLITE_TRANSIENT has SQLite copy texts and blobs, so binds need not outlive the
            // call.
            rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else if (const auto* dateTime = std::get_if<DateTime>(&value)) {
            // A DateTime is bound as its ISO text, the same form that RowReader turns back into a
            // DateTime.
            rc = sqlite3_bind_text64(statement, index, dateTime->iso.data(), dateTime->iso.size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* blob = std::get_if<Blob>(&value)) {
            rc = sqlite3_bind_blob64(statement, index, blob->bytes.data(), blob->bytes.size(),
                                     SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            fail(rc);
        }
    }
}

namespace {

// Reads the rows of a statement into a row that is used again for each of them (a text keeps its
// buffer when the next one fits): values typed as the suite types them.
class RowReader {
public:
    // For each column it records whether the declared type names a date, and whether there is no
    // declared type at all, as for an expression.
    explicit RowReader(sqlite3_stmt* statement) : m_statement(statement) {
        const int count = sqlite3_column_count(statement);
        m_columns.reserve(static_cast<std::size_t>(count));
        m_dateColumn.resize(static_cast<std::size_t>(count));
        m_expressionColumn.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            m_columns.emplace_back(sqlite3_column_name(statement, i));
            const char* declared = sqlite3_column_decltype(statement, i);
            m_dateColumn[i] = containsDate(declared);
            m_expressionColumn[i] = declared == nullptr;
        }
    }

    std::vector<std::string>& columns() { return m_columns; }

    // The bytes of the current row's texts and blobs (a zeroblob's without making it).
    std::size_t bytes() const {
        std::size_t total = 0;
        const int count = static_cast<int>(m_columns.size());
        for (int i = 0; i < count; ++i) {
            const int type = sqlite3_column_type(m_statement, i);
            if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                total += static_cast<std::size_t>(sqlite3_column_bytes(m_statement, i));
            }
        }
        return total;
    }

    // Each value takes its type from what SQLite stored in that row, not from the declared type;
    // NULL becomes std::monostate.
    void fill(std::vector<Value>& row) const {
        const int count = static_cast<int>(m_columns.size());
        row.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            Value& value = row[static_cast<std::size_t>(i)];
            switch (sqlite3_column_type(m_statement, i)) {
            case SQLITE_INTEGER:
                value = static_cast<std::int64_t>(sqlite3_column_int64(m_statement, i));
                break;
            case SQLITE_FLOAT:
                value = sqlite3_column_double(m_statement, i);
                break;
            case SQLITE_TEXT: {
                const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i));
                const std::string_view text(data,
                                            static_cast<std::size_t>(sqlite3_column_bytes(m_statement, i)));
                // A date column's text becomes a DateTime when it is already canonical or
                // DateText::normalize can make it so; otherwise it stays text.
                if (m_dateColumn[i]) {
                    // Most stored dates are already in the canonical form.
                    if (DateText::isDateTime(text)) {
                        setDate(value, text);
                        break;
                    }
                    if (auto normalized = DateText::normalize(text)) {
                        setDate(value, *normalized);
                        break;
                    }
                } else if (m_expressionColumn[i] && DateText::isDateTime(text)) {
                    setDate(value, text);
                    break;
                }
                // Assigning into the string already held keeps its buffer from the previous row.
                if (auto* kept = std::get_if<std::string>(&value)) {
                    kept->assign(text);
                } else {
                    value.emplace<std::string>(text);
                }
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_statement, i));
                const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, i));
                // Every blob gets a fresh vector.
                value = Blob{std::vector<unsigned char>(data, data + size)};
                break;
            }
            default:
                value = std::monostate{};
                break;
            }
        }
    }

private:
    static void setDate(Value& value, std::string_view iso) {
        if (auto* kept = std::get_if<DateTime>(&value)) {
            kept->iso.assign(iso);
        } else {
            value = DateTime{std::string(iso)};
        }
    }

    sqlite3_stmt* m_statement;
    std::vector<std::string> m_columns;
    std::vector<char> m_dateColumn;
    std::vector<char> m_expressionColumn;
};

} // namespace

// Collects every row in memory through CollectRows.
Result Connection::read(sqlite3_stmt* statement) {
    CollectRows rows;
    read(statement, rows);
    return rows.take();
}

void Connection::read(sqlite3_stmt* statement, RowSink& sink) {
    RowReader reader(statement);
    std::vector<std::string> declared;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char* type = sqlite3_column_decltype(statement, i);
        declared.emplace_back(type != nullptr ? type : "");
    }
    // The sink gets the declared types (empty for expressions), then the column names, then the
    // rows in order; rowBytes comes before each row only when the sink asked for it.
    sink.declaredTypes(declared);
    sink.columns(reader.columns());
    const bool weighs = sink.weighsRows();
    std::vector<Value> row;
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) {
            break;
        }
        // Any code other than a row or done is thrown through fail, leaving the reset or finalize
        // to the caller's guard.
        if (rc != SQLITE_ROW) {
            fail(rc);
        }
        if (weighs) {
            sink.rowBytes(reader.bytes());
        }
        reader.fill(row);
        sink.row(row);
    }
}

Result Connection::query(std::string_view sql, const std::vector<Value>& binds) {
    bool temporary = false;
    sqlite3_stmt* statement = cached(sql, temporary);
    // The guard is made before the checks below, so the statement is reset or finalized even when
    // they throw.
    const ResetGuard guard{statement, temporary};
    // In a reading transaction, any statement that may write is refused with WriteNeeded before
    // anything is bound or run.
    if (m_reading && !sqlite3_stmt_readonly(statement)) {
        throw WriteNeeded{};
    }
    bind(statement, binds);
    return read(statement);
}

void Connection::query(std::string_view sql, const std::vector<Value>& binds, RowSink& sink) {
    bool temporary = false;
    sqlite3_stmt* statement = cached(sql, temporary);
    const ResetGuard guard{statement, temporary};
    if (m_reading && !sqlite3_stmt_readonly(statement)) {
        throw WriteNeeded{};
    }
    bind(statement, binds);
    read(statement, sink);
}

std::int64_t Connection::run(std::string_view sql, const std::vector<Value>& binds) {
    query(sql, binds);
    // sqlite3_changes64 gives the rows changed by the latest INSERT, UPDATE or DELETE on the
    // connection; after any other kind of statement it still holds the earlier count.
    return sqlite3_changes64(m_db);
}

Value Connection::scalar(std::string_view sql, const std::vector<Value>& binds) {
    Result result = query(sql, binds);
    // No rows, or a row without columns, gives NULL; extra rows and columns are ignored.
    if (result.rows.empty() || result.rows.front().empty()) {
        return std::monostate{};
    }
    return std::move(result.rows.front().front());
}

void Connection::script(std::string_view sql) {
    // The copy gives sqlite3_exec the terminating null it needs. Every statement in the text runs,
    // without binds, cache or the reading check. The message is freed at once because fail reads
    // sqlite3_errmsg instead.
    const std::string text(sql);
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
}

// Meant for one statement of free text and not cached. Anything after the first statement other
// than blanks, semicolons or comments is refused, so "SELECT 1; -- fin" passes and "SELECT 1;
// SELECT 2" fails.
sqlite3_stmt* Connection::prepareOnce(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), 0, &statement, &tail);
    if (rc != SQLITE_OK) {
        fail(rc);
    }
    if (statement == nullptr) {
        throw Error("El comando está vacío");
    }
    if (!onlyTrailing(tail, sql.data() + sql.size())) {
        sqlite3_finalize(statement);
        throw Error("Solo se admite una instrucción por comando");
    }
    return statement;
}

Result Connection::runOnce(std::string_view sql) {
    sqlite3_stmt* statement = prepareOnce(sql);
    // true means the statement is finalized and never goes into the cache.
    const ResetGuard guard{statement, true};
    return read(statement);
}

void Connection::runOnce(std::string_view sql, RowSink& sink) {
    sqlite3_stmt* statement = prepareOnce(sql);
    const ResetGuard guard{statement, true};
    read(statement, sink);
}

std::int64_t Connection::lastInsertId() const {
    return sqlite3_last_insert_rowid(m_db);
}

void Connection::begin(bool immediate) {
    // Cleared first so that this command, and the SAVEPOINT or BEGIN run for it, are not refused
    // as writes.
    m_reading = false;
    if (m_explicitDepth > 0) {
        // Inside an explicit transaction a command is a savepoint, undone alone when it fails.
        run("SAVEPOINT command");
        m_inCommand = true;
        return;
    }
    // BEGIN IMMEDIATE takes the write lock at once instead of at the first write.
    run(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

void Connection::beginReading() {
    // Inside an explicit transaction, reading opens a savepoint like any other command and does
    // not enter reading mode.
    if (m_explicitDepth > 0) {
        begin(false);
        return;
    }
    m_reading = false;
    // The flag is set only after BEGIN succeeds, so a failed BEGIN leaves the connection out of
    // reading mode.
    run("BEGIN");
    m_reading = true;
}

void Connection::beginExplicit() {
    // Only the outermost call starts a transaction; nested calls only count up.
    if (m_explicitDepth == 0) {
        run("BEGIN");
    }
    ++m_explicitDepth;
}

void Connection::commitExplicit() {
    if (m_explicitDepth == 0) {
        return;
    }
    // Only the call matching the outermost begin commits; a call with no explicit transaction does
    // nothing.
    if (m_explicitDepth == 1) {
        run("COMMIT");
    }
    --m_explicitDepth;
}

void Connection::rollbackExplicit() noexcept {
    // Drops every nesting level at once, so rollback then undoes the whole transaction.
    m_explicitDepth = 0;
    m_inCommand = false;
    rollback();
}

void Connection::setLockWait(int milliseconds) {
    // Overrides the lock wait until the next setTimeout.
    sqlite3_busy_timeout(m_db, milliseconds);
}

void Connection::requireWriting() const {
    if (m_reading) {
        throw WriteNeeded{};
    }
}

void Connection::commit() {
    m_reading = false;
    // Inside an explicit transaction only the command's savepoint is released, and only if begin
    // opened one; the transaction itself stays open.
    if (m_explicitDepth > 0) {
        if (m_inCommand) {
            m_inCommand = false;
            run("RELEASE command");
        }
        return;
    }
    run("COMMIT");
}

void Connection::rollback() noexcept {
    m_reading = false;
    if (m_explicitDepth > 0) {
        if (m_inCommand) {
            m_inCommand = false;
            // Run through sqlite3_exec with errors ignored, since rollback must not throw.
            sqlite3_exec(m_db, "ROLLBACK TO command; RELEASE command", nullptr, nullptr, nullptr);
        }
        // Some failures end the whole transaction; then there is none left.
        if (sqlite3_get_autocommit(m_db) != 0) {
            m_explicitDepth = 0;
        }
        return;
    }
    // Rolls back only when a transaction is open, since the failure may already have ended it.
    if (sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

} // namespace suitedb
