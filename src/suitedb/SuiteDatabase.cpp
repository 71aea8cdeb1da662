#include "suitedb/SuiteDatabase.h"

#include "suitedb/CommandParser.h"
#include "suitedb/Connection.h"
#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/Schema.h"
#include "suitedb/TsqlTranslator.h"
#include "suitedb/Utf8Path.h"

#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace suitedb {

namespace {

// Length of the well-formed UTF-8 sequence at text[at] (1 to 4), 0 when it is malformed:
// overlong forms, surrogates and code points above U+10FFFF included.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// The server receives every command as Unicode text without NUL characters: a command that is
// not well-formed UTF-8, or carries a NUL, never reaches a procedure or SQLite.
void checkCommandText(std::string_view text) {
    std::size_t character = 1;
    for (std::size_t at = 0; at < text.size(); ++character) {
        if (text[at] == '\0') {
            throw Error("El comando contiene un carácter nulo en la posición " + std::to_string(character) +
                        ".");
        }
        const std::size_t length = sequenceLength(text, at);
        if (length == 0) {
            throw Error("El comando no es texto UTF-8 válido en la posición " + std::to_string(character) +
                        ".");
        }
        at += length;
    }
}

} // namespace

std::unique_ptr<SuiteDatabase> SuiteDatabase::open(const std::string& path,
                                                   const ProcedureRegistry& registry) {
    if (path.empty()) {
        throw Error("No se indicó el archivo de la base de datos.");
    }
    std::error_code error;
    const auto status = std::filesystem::status(pathFromUtf8(path), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        throw Error("No existe la base de datos '" + path + "'.");
    }
    if (status.type() == std::filesystem::file_type::directory) {
        throw Error("'" + path + "' es una carpeta, no una base de datos.");
    }
    auto connection = std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE);
    Schema::check(*connection, path);
    // SQLite's own page cache (2 MB) is enough: a larger one held whole files in memory and did not
    // make the windows' calls any quicker, since the system's file cache keeps the pages at hand.
    connection->script("PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
    return std::make_unique<SuiteDatabase>(std::move(connection), registry);
}

SuiteDatabase::SuiteDatabase(std::unique_ptr<Connection> connection, const ProcedureRegistry& registry)
    : m_connection(std::move(connection)), m_registry(registry) {}

SuiteDatabase::~SuiteDatabase() = default;

void SuiteDatabase::setTimeout(int seconds) {
    m_connection->setTimeout(seconds);
}

void SuiteDatabase::interrupt() {
    sqlite3_interrupt(m_connection->handle());
}

void SuiteDatabase::setServed(bool served) {
    m_served = served;
    // No value a client could ask for (zeroblob(900000000)) is larger than a picture may be, and
    // each of the many sessions of a server keeps a smaller page cache of its own.
    sqlite3_limit(m_connection->handle(), SQLITE_LIMIT_LENGTH, served ? kServedValueLimit : 1000000000);
    m_connection->script(served ? "PRAGMA cache_size = -8192;" : "PRAGMA cache_size = -32768;");
}

void SuiteDatabase::beginTransaction() {
    m_connection->beginExplicit();
}

void SuiteDatabase::commitTransaction() {
    m_connection->commitExplicit();
}

void SuiteDatabase::rollbackTransaction() {
    m_connection->rollbackExplicit();
}

int SuiteDatabase::transactionCount() const {
    return m_connection->explicitDepth();
}

void SuiteDatabase::setLockWait(int milliseconds) {
    m_connection->setLockWait(milliseconds);
}

void SuiteDatabase::setSpanish(bool spanish) {
    m_connection->setLanguage(spanish ? Language::Spanish : Language::English);
}

Result SuiteDatabase::execute(std::string_view commandText) {
    CollectRows rows;
    execute(commandText, rows);
    return rows.take();
}

void SuiteDatabase::execute(std::string_view commandText, RowSink& sink) {
    m_connection->startCommand();
    try {
        checkCommandText(commandText);
        if (CommandParser::isPlainStatement(commandText)) {
            executePlain(commandText, sink);
        } else {
            executeProcedure(commandText, sink);
        }
    } catch (const Error&) {
        m_connection->rollback();
        throw;
    } catch (const std::exception& failure) {
        m_connection->rollback();
        throw Error(std::string("Error interno de la base de datos: ") + failure.what());
    } catch (...) {
        m_connection->rollback();
        throw Error("Error interno de la base de datos");
    }
}

namespace {

bool sameText(const char* a, std::string_view b) {
    return a != nullptr && CommandParser::sameName(a, b);
}

// What a plain statement of a served database may not touch.
int servedStatementRule(void*, int action, const char* first, const char* second, const char*, const char*) {
    if (action == SQLITE_READ && sameText(first, "Usuarios") &&
        (sameText(second, "ClaveHash") || sameText(second, "ClaveSal"))) {
        return SQLITE_DENY;
    }
    if (action == SQLITE_FUNCTION && (sameText(second, "fts3_tokenizer") || sameText(second, "fts5") ||
                                      sameText(second, "load_extension"))) {
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

// The rule for the statements of its own lifetime.
class StatementRule {
public:
    StatementRule(sqlite3* db, bool active) : m_db(active ? db : nullptr) {
        if (m_db != nullptr) {
            sqlite3_set_authorizer(m_db, &servedStatementRule, nullptr);
        }
    }
    ~StatementRule() {
        if (m_db != nullptr) {
            sqlite3_set_authorizer(m_db, nullptr, nullptr);
        }
    }
    StatementRule(const StatementRule&) = delete;
    StatementRule& operator=(const StatementRule&) = delete;

private:
    sqlite3* m_db;
};

} // namespace

void SuiteDatabase::executePlain(std::string_view commandText, RowSink& sink) {
    const std::string sql = TsqlTranslator::translate(commandText);
    const StatementRule rule(m_connection->handle(), m_served);
    // A lone SELECT reads a consistent snapshot on its own; writes take the write lock at once
    // so that they never fail half-way on a lock.
    const bool reading =
        CommandParser::sameName(commandText.substr(commandText.find_first_not_of(" \t\r\n"), 6), "SELECT");
    if (reading) {
        m_connection->runOnce(sql, sink);
        return;
    }
    m_connection->begin(true);
    m_connection->runOnce(sql, sink);
    m_connection->commit();
}

void SuiteDatabase::executeProcedure(std::string_view commandText, RowSink& sink) {
    // Parsing and checking touch nothing: a refused text never starts a transaction.
    ProcedureCall call(m_registry, CommandParser::parse(commandText), *m_connection);
    const auto answer = [&] {
        Result result = call.run(&sink);
        m_connection->commit();
        if (!call.streamed()) {
            sink.whole(std::move(result));
        }
    };
    // Most calls only read: they run without the write lock, so that a writer elsewhere never
    // holds them up. The first write starts the call over holding the lock from the beginning
    // (a handler's rows are its last step, so none have reached the sink by then).
    try {
        m_connection->beginReading();
        answer();
        return;
    } catch (const WriteNeeded&) {
        m_connection->rollback();
    }
    m_connection->begin(true);
    answer();
}

} // namespace suitedb
