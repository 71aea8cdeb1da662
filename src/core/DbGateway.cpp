/*
 * Implements the row reader, the connection wrappers and the gateway singleton. A RowSet takes its
 * rows from one of three places: a list given whole, a RowSource pulled lazily into m_rows, or a
 * RowStore read by position. A case-folded column index built once per result answers every lookup
 * by name. Connections are opened on the database's thread through the backend in use and wrapped
 * so that every command is traced. The gateway keeps a main and a second connection slot, each
 * with a given-up flag; run() either shows a failure or hands it back quietly, and drops a
 * connection the user abandoned.
 */
#include "core/DbGateway.h"

#include "core/DbWait.h"
#include "core/DbWorker.h"
#include "core/DbWorkerConnection.h"
#include "core/OdbcBackend.h"
#include "core/RunContext.h"
#include "core/SqlTrace.h"
#include "core/SqliteBackend.h"
#include "core/UiSeam.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

namespace despachos {

// ---------------------------------------------------------------------------------------------
// RowSet

RowSet::RowSet(QStringList columns, QList<QVariantList> rows)
    : m_ok(true), m_columns(std::move(columns)), m_rows(std::move(rows)) {
    // Each constructor builds the index. A default RowSet has none, so columnIndex() gives -1 for
    // every name.
    buildIndex();
}

RowSet::RowSet(QStringList columns, std::shared_ptr<RowSource> source)
    : m_ok(true), m_columns(std::move(columns)), m_source(std::move(source)) {
    buildIndex();
}

RowSet::RowSet(QStringList columns, std::shared_ptr<const RowStore> store)
    : m_ok(true), m_columns(std::move(columns)), m_store(std::move(store)) {
    buildIndex();
}

namespace {

// ASCII letters are lowered directly. Other UTF-16 code units go through Qt's case folding one
// unit at a time, so names and lookups are folded the same way.
inline char16_t folded(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// Column names are looked up for every value read. The hash only spreads the few names of one
// result over the table (length and the ends of the name, case-folded); equalFolded decides.
inline quint32 foldedHash(QStringView text) {
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    // Mixes the length, the first and last characters and, for names over two characters, the
    // middle one. "ID" and "id" hash alike because each character is folded first.
    quint32 hash = quint32(size) * 2654435761u;
    hash ^= folded(text[0].unicode()) * 40503u;
    hash ^= quint32(folded(text[size - 1].unicode())) << 16;
    if (size > 2)
        hash += folded(text[size / 2].unicode()) * 97u;
    return hash ^ (hash >> 13);
}

// Only `text` is folded here; the stored name was folded once in buildIndex.
inline bool equalFolded(QStringView text, QStringView foldedName) {
    if (text.size() != foldedName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (folded(text[i].unicode()) != foldedName[i].unicode())
            return false;
    return true;
}

} // namespace

struct RowSet::ColumnIndex {
    QStringList foldedNames;
    std::vector<quint32> hashes;
    std::vector<int> buckets; // open addressing; -1 marks an empty slot
    quint32 mask = 0;

    int find(QStringView name) const {
        const quint32 hash = foldedHash(name);
        // Linear probing. The loop always ends because buildIndex keeps the table at least twice
        // the column count, so an empty slot always exists.
        for (quint32 i = hash & mask;; i = (i + 1) & mask) {
            const int column = buckets[i];
            if (column < 0)
                return -1;
            if (hashes[size_t(column)] == hash && equalFolded(name, foldedNames.at(column)))
                return column;
        }
    }
};

void RowSet::buildIndex() {
    auto index = std::make_shared<ColumnIndex>();
    // For example, 5 columns need at least 10 slots: 8 is too small, so 16 is used and the mask is
    // 15.
    quint32 capacity = 8;
    while (capacity < quint32(m_columns.size()) * 2)
        capacity *= 2;
    index->mask = capacity - 1;
    index->buckets.assign(capacity, -1);
    index->hashes.reserve(size_t(m_columns.size()));
    for (const QString& name : m_columns) {
        QString foldedName(name.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < name.size(); ++i)
            foldedName[i] = QChar(folded(name[i].unicode()));
        index->foldedNames.append(foldedName);
        index->hashes.push_back(foldedHash(name));
    }
    for (int column = 0; column < int(m_columns.size()); ++column) {
        // The first of two equally named columns wins, as a lookup by name would find it.
        if (index->find(m_columns.at(column)) >= 0)
            continue;
        // Insertion probes in the same order as find(), so a later lookup walks the same slots.
        quint32 i = index->hashes[size_t(column)] & index->mask;
        while (index->buckets[i] >= 0)
            i = (i + 1) & index->mask;
        index->buckets[i] = column;
    }
    // Held as shared const, so copies of the RowSet share one index.
    m_index = std::move(index);
}

bool RowSet::fetch(QVariantList* row) const {
    if (!m_source)
        return false;
    QString error;
    if (m_source->fetch(row, &error))
        return true;
    // The source is dropped both at its normal end (no error text) and on a failure. A failure is
    // therefore shown only once, and it turns ok() false.
    m_source.reset();
    if (!error.isEmpty()) {
        m_ok = false;
        ShowError(error);
    }
    return false;
}

bool RowSet::pull() const {
    QVariantList row;
    if (!fetch(&row))
        return false;
    // Fetched rows are kept, which is what lets valueAt() and rows() reach earlier rows.
    m_rows.append(std::move(row));
    return true;
}

bool RowSet::eof() const {
    if (m_store)
        return m_position >= m_store->rowCount();
    if (m_position < m_rows.size())
        return false;
    // Once the buffered rows are used up, eof() reads one row ahead from the source, so it may
    // wait on the database.
    return !pull();
}

void RowSet::moveNext() {
    if (!eof())
        ++m_position;
}

int RowSet::columnIndex(const QString& column) const {
    return m_index ? m_index->find(column) : -1;
}

// Goes through eof(), so reading a value at the front of a cursor can fetch that row first.
QVariant RowSet::value(int index) const {
    if (eof() || index < 0)
        return {};
    if (m_store)
        return m_store->value(m_position, index);
    const QVariantList& row = m_rows.at(m_position);
    return index < row.size() ? row.at(index) : QVariant();
}

QVariant RowSet::valueAt(qsizetype row, int column) const {
    // rowCount() drains a server-side cursor before the bounds are checked.
    if (row < 0 || column < 0 || row >= rowCount())
        return {};
    if (m_store)
        return m_store->value(row, column);
    const QVariantList& values = m_rows.at(row);
    return column < values.size() ? values.at(column) : QVariant();
}

QVariant RowSet::value(const QString& column) const {
    return value(columnIndex(column));
}

QString RowSet::text(const QString& column) const {
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

bool RowSet::isNull(const QString& column) const {
    return value(column).isNull();
}

qsizetype RowSet::rowCount() const {
    if (m_store)
        return m_store->rowCount();
    while (pull()) {
    }
    return m_rows.size();
}

const QList<QVariantList>& RowSet::rows() const {
    // Store values are turned into lists once. When the sizes already match, including a store
    // with no rows, the existing list is returned.
    if (m_store && m_rows.size() != m_store->rowCount()) {
        m_rows.clear();
        m_rows.reserve(m_store->rowCount());
        for (qsizetype r = 0; r < m_store->rowCount(); ++r) {
            QVariantList row;
            row.reserve(m_columns.size());
            for (int c = 0; c < m_columns.size(); ++c)
                row.append(m_store->value(r, c));
            m_rows.append(std::move(row));
        }
        return m_rows;
    }
    rowCount();
    return m_rows;
}

bool RowSet::takeNext(QVariantList* row) {
    if (m_store) {
        if (m_position >= m_store->rowCount())
            return false;
        row->clear();
        for (int column = 0; column < m_columns.size(); ++column)
            row->append(m_store->value(m_position, column));
        ++m_position;
        return true;
    }
    // Rows already buffered by eof() or rowCount() come out first.
    if (m_position < m_rows.size()) {
        *row = m_rows.at(m_position++); // shared with the list, which may be the caller's
        return true;
    }
    // A row fetched here is neither appended to m_rows nor counted in m_position. This is why
    // takeNext() must not be mixed with moveNext().
    return fetch(row);
}

RowSet
RowSet::readThrough(const std::function<std::shared_ptr<RowSource>(std::shared_ptr<RowSource>)>& wrap) && {
    // Only a live source is wrapped; list rows, store rows and rows already buffered are
    // untouched.
    if (m_source)
        m_source = wrap(std::move(m_source));
    return std::move(*this);
}

void RowSet::close() {
    // Afterwards eof() is true, since no rows are buffered or pending.
    m_source.reset();
    m_store.reset();
    m_rows.clear();
    m_position = 0;
}

// ---------------------------------------------------------------------------------------------
// Backends and connections

namespace {

// Every command of every connection goes through here, so the trace sees them all.
class TracedConnection final : public DbConnection {
public:
    TracedConnection(std::unique_ptr<DbConnection> inner, QString channel)
        : m_inner(std::move(inner)), m_channel(std::move(channel)) {}

    RowSet execute(const QString& text, QString* error) override {
        if (!sqlTraceEnabled())
            return m_inner->execute(text, error);
        QElapsedTimer timer;
        timer.start();
        // The trace gets the elapsed time whether or not the command succeeded.
        RowSet rows = m_inner->execute(text, error);
        traceCommand(m_channel, timer.elapsed(), text);
        return rows;
    }

    bool answerLost() const override { return m_inner->answerLost(); }
    void cancel() override { m_inner->cancel(); }

private:
    std::unique_ptr<DbConnection> m_inner;
    QString m_channel;
};

class DefaultBackend final : public DbBackend {
public:
    std::unique_ptr<DbConnection> connect(const ConnectionOptions& options, QString* error) override {
        // The choice is made per connection text, from its data source.
        if (SqliteBackend::isEmbeddedSource(dataSourceOf(options.connectionString)))
            return m_sqlite.connect(options, error);
        return m_odbc.connect(options, error);
    }
    void prepare(const ConnectionOptions& options) override {
        // Only the ODBC backend gets an advance log-in.
        if (!SqliteBackend::isEmbeddedSource(dataSourceOf(options.connectionString)))
            m_odbc.prepare(options);
    }

private:
    SqliteBackend m_sqlite;
    OdbcBackend m_odbc;
};

std::unique_ptr<DbConnection> connectTraced(DbBackend& backend, ConnectionOptions options,
                                            const QString& channel, QString* error) {
    // Options are taken by value, so the channel is set on a copy.
    options.channel = channel;
    QString reason;
    std::unique_ptr<DbConnection> connection = backend.connect(options, &reason);
    if (!connection) {
        // A fallback text is used when the backend gives no reason.
        if (reason.isEmpty())
            reason = QStringLiteral("No se pudo abrir la conexión con la base de datos.");
        if (error)
            *error = reason;
        return nullptr;
    }
    return std::make_unique<TracedConnection>(std::move(connection), channel);
}

// A connection opened on the database's thread and held from the window's (DbWorkerConnection.h).
std::unique_ptr<DbConnection> connectThroughWorker(DbBackend& backend, const ConnectionOptions& options,
                                                   const QString& channel, QString* error) {
    // The lambda copies the options and channel and keeps the backend by reference; the worker
    // runs it and the caller gets the resulting connection.
    return connectOnWorker(
        [&backend, options, channel](QString* failure) {
            return connectTraced(backend, options, channel, failure);
        },
        WaitServer(options.connectionString), error);
}

} // namespace

QString LostLinkMessage() {
    return QStringLiteral("Se perdió la conexión con el servidor de base de datos: no se sabe si la última "
                          "operación se completó.");
}

DbBackend& defaultBackend() {
    // Created on first use and lives until the program ends.
    static DefaultBackend backend;
    return backend;
}

std::unique_ptr<DbConnection> openConnection(const ConnectionOptions& options, const QString& channel,
                                             QString* error) {
    // Goes through backendInUse(), so a backend installed by tests also serves connections opened
    // outside the gateway.
    return connectThroughWorker(db().backendInUse(), options, channel, error);
}

// Only the server varies; dataSourceOf() on the result gives the server back, trimmed.
QString connectionTextFor(const QString& server) {
    return QStringLiteral("Provider=SQLOLEDB.1;Password=+-482915;Persist Security Info=True;User ID=nuv;"
                          "Initial Catalog=BrevaliaOne;Data Source=") +
           server + QStringLiteral(";Network Library=dbmssocn");
}

QString dataSourceOf(const QString& connectionString) {
    // For example "A=1; data source = srv ;B=2" gives "srv". Parts without '=' are skipped, the
    // first match wins, and the value keeps any later '='.
    const QStringList parts = connectionString.split(u';');
    for (const QString& part : parts) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals < 0)
            continue;
        if (part.left(equals).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return part.mid(equals + 1).trimmed();
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// DbGateway

DbGateway& db() {
    static DbGateway gateway;
    return gateway;
}

void DbGateway::setBackend(DbBackend* backend) {
    // Connections of the previous backend must not outlive it.
    m_main.reset();
    // The gateway does not own the installed backend.
    m_second.reset();
    m_backend = backend;
}

DbBackend& DbGateway::backend() {
    return m_backend ? *m_backend : defaultBackend();
}

std::unique_ptr<DbConnection> DbGateway::BackendInUse::connect(const ConnectionOptions& options,
                                                               QString* error) {
    // The backend is looked up at each call, so setBackend() takes effect even for a reference
    // handed out earlier.
    return m_gateway.backend().connect(options, error);
}

void DbGateway::BackendInUse::prepare(const ConnectionOptions& options) {
    // Posted, never waited for: a log-in ahead is no command of the user's, so the user's input
    // is not held back for it. Every job asked after this one runs after it, and finds the log-in
    // under way.
    DbWorker::instance().post([this, options] { m_gateway.backend().prepare(options); });
}

bool DbGateway::refusedDuringWait() {
    if (!DbWait::active())
        return false;
    qWarning("The database was asked for while another of its commands was waited for; refused.");
    return true;
}

bool DbGateway::open(std::unique_ptr<DbConnection>& slot, bool& givenUp, const QString& channel,
                     const QString& cursorPlace, int timeoutSeconds) {
    if (refusedDuringWait())
        return false;
    // A new open replaces the connection; the old one is closed first, whatever happens next.
    slot.reset();
    givenUp = false;
    ConnectionOptions options;
    options.connectionString = runContext().MainConnectionString;
    // Only an exact, case-sensitive "S" selects a server-side cursor.
    options.serverCursor = cursorPlace == QLatin1String("S");
    // A negative time-out becomes 0, which means no limit.
    options.timeoutSeconds = std::max(0, timeoutSeconds);
    QString error;
    // The connection text always comes from the run context's main connection text.
    slot = connectThroughWorker(backend(), options, channel, &error);
    if (!slot) {
        ShowError(error);
        return false;
    }
    return true;
}

RowSet DbGateway::run(std::unique_ptr<DbConnection>& slot, bool& givenUp, const QString& text,
                      QString* quietError) {
    // Cleared on every call, so answerLost() reads false after a command that succeeds.
    m_answerLost = false;
    if (refusedDuringWait())
        return {};
    // The user gave up on this connection and has been told: what the operation still asks of
    // it fails without a second message.
    if (!slot && givenUp)
        return {};
    QString error;
    RowSet rows;
    // The slot is closed or was never opened, and the user did not give up: this failure is shown
    // like any other.
    if (!slot)
        error =
            QStringLiteral("No hay una conexión abierta con la base de datos; la operación no se realizó.");
    else
        rows = slot->execute(text, &error);
    if (rows.ok())
        return rows;
    // Read before the slot may be dropped just below.
    m_answerLost = slot && slot->answerLost();
    // A connection the user gave up waiting on is in doubt: never used again.
    if (slot && slot->abandoned()) {
        slot.reset();
        givenUp = true;
    }
    if (error.isEmpty())
        error = QStringLiteral("La base de datos no pudo ejecutar el comando.");
    if (quietError)
        *quietError = error;
    else
        ShowError(error);
    return {};
}

bool DbGateway::OpenDb(const QString& cursorPlace, int timeoutSeconds) {
    return open(m_main, m_mainGivenUp, QStringLiteral("main"), cursorPlace, timeoutSeconds);
}

RowSet DbGateway::RunQuery(const QString& text) {
    return run(m_main, m_mainGivenUp, text);
}

bool DbGateway::RunCommand(const QString& text) {
    // Any rows the command returns are discarded.
    return run(m_main, m_mainGivenUp, text).ok();
}

bool DbGateway::TryCommand(const QString& text, QString* error) {
    return run(m_main, m_mainGivenUp, text, error).ok();
}

void DbGateway::CloseDb() {
    m_main.reset();
    // Clearing the flag means a command after closing reports that no connection is open, instead
    // of failing silently.
    m_mainGivenUp = false;
}

bool DbGateway::OpenDb2(const QString& cursorPlace, int timeoutSeconds) {
    // Runs under its own "second" channel in the trace.
    return open(m_second, m_secondGivenUp, QStringLiteral("second"), cursorPlace, timeoutSeconds);
}

RowSet DbGateway::RunQuery2(const QString& text) {
    return run(m_second, m_secondGivenUp, text);
}

void DbGateway::CloseDb2() {
    m_second.reset();
    m_secondGivenUp = false;
}

} // namespace despachos
