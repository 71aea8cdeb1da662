#include "core/SqliteBackend.h"

#include "core/FileIdentity.h"
#include "core/RunContext.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace despachos {

namespace {

struct OpenDatabase {
    std::unique_ptr<suitedb::Database> database;
    FileIdentity identity;
    int timeout = -1;
};

std::map<QString, std::shared_ptr<OpenDatabase>>& cache() {
    static std::map<QString, std::shared_ptr<OpenDatabase>> databases;
    return databases;
}

class PackedStore;

// Turns the rows of a command into a RowSet as they arrive: rows read straight from SQLite are
// packed as they come (no copy of the database's own kept), a procedure's finished result is
// kept as it is.
class RowSetSink final : public suitedb::RowSink {
public:
    void columns(const std::vector<std::string>& names) override;
    void row(std::vector<suitedb::Value>& values) override;
    void whole(suitedb::Result&& result) override;
    RowSet take();

private:
    QStringList m_columns;
    std::shared_ptr<const RowStore> m_store;
    std::shared_ptr<PackedStore> m_packed;
    RowSet m_whole;
};

class SqliteConnection final : public DbConnection {
public:
    SqliteConnection(std::shared_ptr<OpenDatabase> database, int timeout)
        : m_database(std::move(database)), m_timeout(timeout) {}

    RowSet execute(const QString& text, QString* error) override {
        try {
            // Main and second connection share the open database; each keeps its own time-out.
            if (m_database->timeout != m_timeout) {
                m_database->database->setTimeout(m_timeout);
                m_database->timeout = m_timeout;
            }
            const QByteArray utf8 = text.toUtf8();
            RowSetSink sink;
            m_database->database->execute(std::string_view(utf8.constData(), size_t(utf8.size())), sink);
            return sink.take();
        } catch (const std::exception& e) {
            if (error)
                *error = QString::fromUtf8(e.what());
            return {};
        }
    }

private:
    std::shared_ptr<OpenDatabase> m_database;
    int m_timeout;
};

QString programFolder() {
    QString folder = runContext().ProgramFolder;
    if (!folder.isEmpty())
        return folder;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

inline QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// "YYYY-MM-DD HH:MM:SS" with optional milliseconds, or a bare date; read without the general
// parser, large results carry many of them. False for any other text.
bool parseDateTime(std::string_view iso, QDate* date, QTime* time) {
    const auto digits = [&](size_t at, size_t count, int* out) {
        if (at + count > iso.size())
            return false;
        int v = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (iso[i] < '0' || iso[i] > '9')
                return false;
            v = v * 10 + (iso[i] - '0');
        }
        *out = v;
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    if (!(digits(0, 4, &year) && iso.size() >= 10 && iso[4] == '-' && digits(5, 2, &month) && iso[7] == '-' &&
          digits(8, 2, &day)))
        return false;
    if (iso.size() > 10) {
        if (iso.size() < 19 || (iso[10] != ' ' && iso[10] != 'T') || !digits(11, 2, &hour) ||
            iso[13] != ':' || !digits(14, 2, &minute) || iso[16] != ':' || !digits(17, 2, &second))
            return false;
        if (iso.size() > 19) {
            if (iso[19] != '.' || iso.size() == 20)
                return false;
            const size_t count = std::min<size_t>(3, iso.size() - 20);
            if (!digits(20, count, &ms))
                return false;
            for (size_t i = count; i < 3; ++i)
                ms *= 10;
        }
    }
    *date = QDate(year, month, day);
    *time = QTime(hour, minute, second, ms);
    return date->isValid() && time->isValid();
}

QVariant fallbackDateTime(std::string_view iso) {
    const QString text = QString::fromUtf8(iso.data(), qsizetype(iso.size()));
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (parsed.isValid())
        return parsed;
    return text;
}

// Making a local date and time asks the system for the zone's offset, which costs far more
// than the rest of a row; values that repeat in a result (dates above all) are made once.
class DateTimeMemo {
public:
    QVariant get(std::string_view iso) {
        const qint64 key = keyOf(iso);
        return key < 0 ? fallbackDateTime(iso) : get(key);
    }

    // A date and time by its key (keyOf).
    QVariant get(qint64 key) {
        auto found = m_values.find(key);
        if (found == m_values.end()) {
            // Bounded, so that a result of a hundred thousand different moments does not keep
            // them all: the ones that repeat come back soon after they are let go.
            if (m_values.size() >= MaxKept)
                m_values.clear();
            const QDate date = QDate::fromJulianDay(key >> TimeBits);
            const QTime time = QTime::fromMSecsSinceStartOfDay(int(key & ((qint64(1) << TimeBits) - 1)));
            found = m_values.emplace(key, QDateTime(date, time)).first;
        }
        return QVariant(found->second);
    }

    // The day and the milliseconds of the day of "YYYY-MM-DD HH:MM:SS.mmm" in one number;
    // negative for a text that is not in that form.
    static qint64 keyOf(std::string_view iso) {
        QDate date;
        QTime time;
        if (!parseDateTime(iso, &date, &time) || date.toJulianDay() < 0)
            return -1;
        return (date.toJulianDay() << TimeBits) | time.msecsSinceStartOfDay();
    }

private:
    static constexpr int TimeBits = 27; // a day's milliseconds
    static constexpr size_t MaxKept = 4096;
    std::unordered_map<qint64, QDateTime> m_values;
};

QVariant convert(const suitedb::Value& value, DateTimeMemo& dates) {
    switch (value.index()) {
    case 1:
        return QVariant(qlonglong(std::get<std::int64_t>(value)));
    case 2:
        return QVariant(std::get<double>(value));
    case 3:
        return QVariant(fromUtf8(std::get<std::string>(value)));
    case 4:
        return dates.get(std::get<suitedb::DateTime>(value).iso);
    case 5: {
        const auto& bytes = std::get<suitedb::Blob>(value).bytes;
        return QVariant(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    default:
        return {};
    }
}

// The rows as the suite database returned them; each value becomes a QVariant when it is read,
// so a large result is never held twice.
class ResultStore final : public RowStore {
public:
    explicit ResultStore(suitedb::Result&& result) : m_result(std::move(result)) {}

    qsizetype rowCount() const override { return qsizetype(m_result.rows.size()); }

    QVariant value(qsizetype row, int column) const override {
        const std::vector<suitedb::Value>& values = m_result.rows[size_t(row)];
        if (column < 0 || size_t(column) >= values.size())
            return {};
        return convert(values[size_t(column)], m_dates);
    }

private:
    suitedb::Result m_result;
    mutable DateTimeMemo m_dates;
};

// Rows packed in blocks of fixed-size cells, one per value, and the bytes of texts and blobs one
// after another in blocks of their own; dates are kept in their cell as the day and time they
// stand for. A large result costs a few allocations instead of one or more per value, and grows
// by whole blocks: it is never copied to a larger buffer, which would hold it twice for a moment.
class PackedStore final : public RowStore {
public:
    explicit PackedStore(size_t columnCount) : m_columnCount(columnCount) {}

    void append(const std::vector<suitedb::Value>& values) {
        m_column = 0;
        for (size_t column = 0; column < m_columnCount; ++column, ++m_column) {
            Cell cell{};
            if (column < values.size())
                pack(values[column], cell);
            const auto [block, place] = placeOf(m_cellCount);
            if (block == m_cells.size())
                m_cells.emplace_back(new Cell[FirstCells << block]); // left unset: pages untouched
            m_cells[block][place] = cell;
            ++m_cellCount;
        }
        ++m_rowCount;
    }

    qsizetype rowCount() const override { return m_rowCount; }

    QVariant value(qsizetype row, int column) const override {
        if (column < 0 || size_t(column) >= m_columnCount || row < 0 || row >= m_rowCount)
            return {};
        const Cell& cell = cellAt(size_t(row) * m_columnCount + size_t(column));
        switch (cell.kind) {
        case 1:
            return QVariant(qlonglong(cell.integer));
        case 2:
            return QVariant(cell.real);
        case 3:
        case 4: {
            // A text or date repeated from the row above shares its bytes (see keep), and then
            // its value.
            LastValue& last = m_lastValues[size_t(column)];
            if (last.offset != cell.offset || last.size != cell.size || last.kind != cell.kind) {
                last.offset = cell.offset;
                last.size = cell.size;
                last.kind = cell.kind;
                last.value = made(cell);
            }
            return last.value;
        }
        case 5:
            return QVariant(QByteArray(bytesAt(cell.offset), qsizetype(cell.size)));
        default:
            return {};
        }
    }

private:
    // Trivial, so that a block of them is not written before it is filled.
    struct Cell {
        quint8 kind; // the index of the suite value's type; 0 is NULL
        quint32 size;
        union {
            std::int64_t integer;
            double real;
            std::uint64_t offset; // block << 32 | place in the block; a date's key when Moment
        };
    };
    static constexpr quint32 Moment = 0xFFFFFFFF; // the size of a date kept in its cell
    // Blocks of cells double in size, from a small first one for the one-row results; a block's
    // pages that are never filled are never taken from the system. Blocks of bytes double up to
    // a limit, past which a value larger than it has a block of its own.
    static constexpr size_t FirstCells = 64;
    static constexpr size_t FirstBytes = 1024;
    static constexpr size_t MostBytes = 1 << 16;

    // The block of a cell and its place in it: block b holds FirstCells << b cells.
    static std::pair<size_t, size_t> placeOf(size_t index) {
        const size_t block = size_t(std::bit_width(index / FirstCells + 1)) - 1;
        return {block, index - FirstCells * ((size_t(1) << block) - 1)};
    }

    void pack(const suitedb::Value& value, Cell& cell) {
        cell.kind = quint8(value.index());
        switch (value.index()) {
        case 1:
            cell.integer = std::get<std::int64_t>(value);
            break;
        case 2:
            cell.real = std::get<double>(value);
            break;
        case 3:
            keep(cell, std::get<std::string>(value));
            break;
        case 4: {
            const std::string& iso = std::get<suitedb::DateTime>(value).iso;
            const qint64 key = DateTimeMemo::keyOf(iso);
            if (key < 0) {
                keep(cell, iso);
            } else {
                cell.size = Moment;
                cell.offset = std::uint64_t(key);
            }
            break;
        }
        case 5: {
            const auto& bytes = std::get<suitedb::Blob>(value).bytes;
            keep(cell, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            break;
        }
        default:
            break;
        }
    }

    QVariant made(const Cell& cell) const {
        if (cell.kind == 3)
            return QString::fromUtf8(bytesAt(cell.offset), qsizetype(cell.size));
        if (cell.size == Moment)
            return m_dates.get(qint64(cell.offset));
        return m_dates.get(std::string_view(bytesAt(cell.offset), cell.size));
    }

    const Cell& cellAt(size_t index) const {
        const auto [block, place] = placeOf(index);
        return m_cells[block][place];
    }

    const char* bytesAt(std::uint64_t offset) const {
        return m_bytes[size_t(offset >> 32)].data() + (offset & 0xFFFFFFFF);
    }

    // Keeps a value's bytes; a value the same as the one above it in its column (a customer's
    // name down its invoices) points at those bytes instead. A value does not straddle blocks:
    // one that does not fit in the last block begins a new one, of its own size when larger.
    void keep(Cell& cell, std::string_view bytes) {
        if (m_rowCount > 0) {
            const Cell& above = cellAt(size_t(m_rowCount - 1) * m_columnCount + m_column);
            if (above.kind == cell.kind && above.size == bytes.size() &&
                std::memcmp(bytesAt(above.offset), bytes.data(), bytes.size()) == 0) {
                cell.offset = above.offset;
                cell.size = above.size;
                return;
            }
        }
        if (m_bytes.empty() || m_bytes.back().capacity() - m_bytes.back().size() < bytes.size()) {
            m_bytes.emplace_back();
            const size_t grown = m_bytes.size() == 1
                                     ? FirstBytes
                                     : std::min(MostBytes, m_bytes[m_bytes.size() - 2].capacity() * 2);
            m_bytes.back().reserve(std::max(grown, bytes.size()));
        }
        std::string& block = m_bytes.back();
        cell.offset = (std::uint64_t(m_bytes.size() - 1) << 32) | block.size();
        cell.size = quint32(bytes.size());
        block.append(bytes);
    }

    struct LastValue {
        std::uint64_t offset = 0;
        quint32 size = 0;
        quint8 kind = 0; // none yet
        QVariant value;
    };

    size_t m_columnCount;
    size_t m_column = 0; // the column being appended
    mutable std::vector<LastValue> m_lastValues = std::vector<LastValue>(m_columnCount);
    qsizetype m_rowCount = 0;
    size_t m_cellCount = 0;
    std::vector<std::unique_ptr<Cell[]>> m_cells;
    std::vector<std::string> m_bytes; // blocks, each filled up to its reserved size at most
    mutable DateTimeMemo m_dates;
};

void RowSetSink::columns(const std::vector<std::string>& names) {
    m_columns.clear();
    m_columns.reserve(qsizetype(names.size()));
    for (const std::string& name : names)
        m_columns.append(fromUtf8(name));
    m_packed = std::make_shared<PackedStore>(names.size());
    m_store = m_packed;
}

void RowSetSink::row(std::vector<suitedb::Value>& values) {
    m_packed->append(values);
}

void RowSetSink::whole(suitedb::Result&& result) {
    RowSet rows = SqliteBackend::toRowSet(std::move(result));
    m_columns = rows.columns();
    m_packed.reset();
    m_store.reset();
    m_whole = std::move(rows);
}

RowSet RowSetSink::take() {
    if (!m_store)
        return std::move(m_whole);
    m_packed.reset();
    return RowSet(std::move(m_columns), std::move(m_store));
}

// The rows of one command read on a thread of their own and handed over as they are read, over
// a database opened for them alone (the shared one serves the other connections meanwhile): the
// reader holds the few rows waiting for it, never the result. The command reads one snapshot
// from its first row to its last; a reader that lets go early stops it. Rows cross between the
// threads in batches, so that neither waits for the other row by row.
class StreamedRows final : public RowSource {
public:
    StreamedRows(std::shared_ptr<suitedb::Database> database, const QString& text)
        : m_database(std::move(database)), m_text(text.toUtf8()) {
        m_thread = std::thread([this] { read(); });
    }

    ~StreamedRows() override {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        m_database->interrupt();
        m_thread.join();
    }

    // Waits for the columns, or for the failure that came before them. False with *error set
    // when the command failed before any row.
    bool waitForColumns(QStringList* columns, QString* error) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_haveColumns || m_ended; });
        if (!m_haveColumns && !m_error.isEmpty()) {
            *error = m_error;
            return false;
        }
        *columns = m_columns;
        return true;
    }

    bool fetch(QVariantList* row, QString* error) override {
        if (m_taken.empty()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
            if (m_ready.empty()) {
                if (error)
                    *error = std::exchange(m_error, QString());
                return false;
            }
            m_taken.swap(m_ready);
            lock.unlock();
            m_changed.notify_all();
        }
        *row = std::move(m_taken.front());
        m_taken.pop_front();
        return true;
    }

private:
    // Rows per batch, and batches waiting at most: enough that the reader rarely waits, few enough
    // to cost nothing to hold.
    static constexpr size_t BatchRows = 256;
    static constexpr size_t RowsAhead = 4 * BatchRows;
    struct Stopped {};

    class Sink final : public suitedb::RowSink {
    public:
        explicit Sink(StreamedRows& rows) : m_rows(rows) {}
        void columns(const std::vector<std::string>& names) override {
            QStringList columns;
            for (const std::string& name : names)
                columns.append(fromUtf8(name));
            {
                const std::lock_guard lock(m_rows.m_mutex);
                m_rows.m_columns = std::move(columns);
                m_rows.m_haveColumns = true;
            }
            m_rows.m_changed.notify_all();
        }
        void row(std::vector<suitedb::Value>& values) override {
            QVariantList row;
            row.reserve(qsizetype(values.size()));
            for (const suitedb::Value& value : values)
                row.append(convert(value, m_dates));
            m_batch.push_back(std::move(row));
            if (m_batch.size() >= BatchRows)
                handOver();
        }
        // Hands the batch to the reader once it has room; raises Stopped when it let go.
        void handOver() {
            {
                std::unique_lock lock(m_rows.m_mutex);
                m_rows.m_changed.wait(
                    lock, [this] { return m_rows.m_ready.size() < RowsAhead || m_rows.m_stopped; });
                if (m_rows.m_stopped)
                    throw Stopped{};
                for (QVariantList& row : m_batch)
                    m_rows.m_ready.push_back(std::move(row));
            }
            m_batch.clear();
            m_rows.m_changed.notify_all();
        }

    private:
        StreamedRows& m_rows;
        DateTimeMemo m_dates;
        std::vector<QVariantList> m_batch;
    };

    void read() {
        QString error;
        try {
            Sink sink(*this);
            m_database->execute(std::string_view(m_text.constData(), size_t(m_text.size())), sink);
            sink.handOver();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("Error interno de la base de datos");
        }
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
            if (!m_stopped)
                m_error = error;
        }
        m_changed.notify_all();
    }

    std::shared_ptr<suitedb::Database> m_database;
    QByteArray m_text;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_columns;
    bool m_haveColumns = false;
    std::deque<QVariantList> m_ready; // read, waiting for the reader
    bool m_ended = false;
    bool m_stopped = false;
    QString m_error;
    std::deque<QVariantList> m_taken; // the reader's own
    std::thread m_thread;             // started once the rest is made
};

// A connection whose commands stream their rows (ConnectionOptions::streamRows). One command at a
// time: the next waits for nothing, it is refused while the rows of the last are still read.
class StreamingConnection final : public DbConnection {
public:
    explicit StreamingConnection(std::shared_ptr<suitedb::Database> database)
        : m_database(std::move(database)) {}

    RowSet execute(const QString& text, QString* error) override {
        if (const std::shared_ptr<StreamedRows> last = m_last.lock()) {
            if (error)
                *error = QStringLiteral("La conexión aún lee las filas de la orden anterior.");
            return {};
        }
        auto rows = std::make_shared<StreamedRows>(m_database, text);
        QStringList columns;
        if (!rows->waitForColumns(&columns, error))
            return {};
        m_last = rows;
        return RowSet(std::move(columns), std::shared_ptr<RowSource>(std::move(rows)));
    }

    void cancel() override { m_database->interrupt(); }

private:
    std::shared_ptr<suitedb::Database> m_database;
    std::weak_ptr<StreamedRows> m_last;
};

} // namespace

bool SqliteBackend::isEmbeddedSource(const QString& dataSource) {
    return dataSource.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive);
}

QString SqliteBackend::resolvePath(const QString& dataSource) {
    const QString path = dataSource.mid(7).trimmed();
    if (path.isEmpty())
        return {};
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(programFolder()).absoluteFilePath(path));
}

std::unique_ptr<DbConnection> SqliteBackend::connect(const ConnectionOptions& options, QString* error) {
    const auto fail = [error](const QString& text) -> std::unique_ptr<DbConnection> {
        if (error)
            *error = text;
        return nullptr;
    };
    const QString dataSource = dataSourceOf(options.connectionString);
    const QString path = resolvePath(dataSource);
    if (path.isEmpty())
        return fail(
            QStringLiteral("La conexión no indica el archivo de la base de datos (%1).").arg(dataSource));
    const QFileInfo file(path);
    if (!file.exists())
        return fail(QStringLiteral("No se encontró la base de datos %1").arg(QDir::toNativeSeparators(path)));
    if (!file.isFile())
        return fail(
            QStringLiteral("%1 no es un archivo de base de datos").arg(QDir::toNativeSeparators(path)));

    if (options.streamRows) {
        try {
            std::shared_ptr<suitedb::Database> database = suitedb::Database::open(path.toStdString());
            if (!database)
                return fail(QStringLiteral("No se pudo abrir la base de datos %1")
                                .arg(QDir::toNativeSeparators(path)));
            database->setTimeout(std::max(0, options.timeoutSeconds));
            return std::make_unique<StreamingConnection>(std::move(database));
        } catch (const std::exception& e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }

    const FileIdentity identity = IdentityOfFile(path);
    auto& databases = cache();
    auto found = databases.find(path);
    if (found != databases.end() && !(found->second->identity == identity)) {
        databases.erase(found);
        found = databases.end();
    }
    if (found == databases.end()) {
        auto entry = std::make_shared<OpenDatabase>();
        try {
            entry->database = suitedb::Database::open(path.toStdString());
        } catch (const std::exception& e) {
            return fail(QString::fromUtf8(e.what()));
        }
        if (!entry->database)
            return fail(
                QStringLiteral("No se pudo abrir la base de datos %1").arg(QDir::toNativeSeparators(path)));
        entry->identity = identity;
        found = databases.emplace(path, std::move(entry)).first;
    }
    return std::make_unique<SqliteConnection>(found->second, std::max(0, options.timeoutSeconds));
}

QVariant SqliteBackend::toVariant(const suitedb::Value& value) {
    DateTimeMemo dates;
    return convert(value, dates);
}

RowSet SqliteBackend::toRowSet(suitedb::Result&& result) {
    QStringList columns;
    columns.reserve(qsizetype(result.columns.size()));
    for (const std::string& name : result.columns)
        columns.append(fromUtf8(name));
    return RowSet(std::move(columns),
                  std::shared_ptr<const RowStore>(std::make_shared<ResultStore>(std::move(result))));
}

void SqliteBackend::releaseCached(const QString& path) {
    if (path.isEmpty()) {
        cache().clear();
        return;
    }
    cache().erase(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace despachos
