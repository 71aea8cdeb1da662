/*
 * Builds the demo SQLite database once per test program and gives each DemoDatabase fixture its
 * own copy in a temporary program folder. The settings and config environment variables and the
 * global run context are pointed at that copy. The constructor saves what it changes before
 * touching anything, and the destructor closes connections and puts the saved context and
 * variables back. Tests reach the copy either through the program's own SQLite backend (execute)
 * or through raw SQLite calls (sql, sqlValue, sqlExec), which share runSql.
 */
#include "DemoDatabase.h"

#include "UserFolderVariables.h"
#include "core/RegionalSettings.h"
#include "core/SharedImageList.h"
#include "core/SqliteBackend.h"
#include "suitedb/SuiteDb.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace despachos::test {

namespace {

const QString FileName = QStringLiteral("demo.sqlite");

// The demo database of this test program, created on first use and removed at exit.
QString templateDatabase() {
    // The static keeps the folder, and the file in it, until the program exits.
    static std::unique_ptr<QTemporaryDir> dir;
    static QString path;
    static bool tried = false;
    // tried makes creation happen once even when it fails. Later calls get the empty path at once,
    // so only the first fixture reports the failure.
    if (!tried) {
        tried = true;
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            ADD_FAILURE() << "cannot create a temporary folder for the demo database";
            return {};
        }
        const QString candidate = dir->filePath(FileName);
        try {
            suitedb::Database::create(candidate.toStdString());
            path = candidate;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "cannot create the demo database: " << e.what();
        }
    }
    return path;
}

// Keeps set and unset apart, since qgetenv gives an empty value for both.
void saveEnv(const char* name, QByteArray* value, bool* wasSet) {
    *wasSet = qEnvironmentVariableIsSet(name);
    *value = qgetenv(name);
}

void restoreEnv(const char* name, const QByteArray& value, bool wasSet) {
    if (wasSet)
        qputenv(name, value);
    else
        qunsetenv(name);
}

// Placeholder indexes are 1-based. A null QVariant binds NULL, integer types and bool bind as
// 64-bit integers, byte arrays bind as blobs and any other type binds as its UTF-8 text.
// SQLITE_TRANSIENT makes SQLite copy the bytes before the local buffer is freed.
void bindValue(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

QVariant columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        // A NULL column gives an invalid QVariant.
        return {};
    }
}

bool runSql(const QString& path, const QString& statement, const QVariantList& bind,
            QList<QVariantList>* rows, QString* error) {
    sqlite3* handle = nullptr;
    // Opened read-write without create, so a missing file fails instead of leaving a new empty
    // database.
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(handle)));
        // The handle is closed even after a failed open, once its message has been read.
        sqlite3_close(handle);
        return false;
    }
    // Waits up to 5 s on a lock held by another connection to the same file instead of failing at
    // once.
    sqlite3_busy_timeout(handle, 5000);
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    // Only the first statement of the text is compiled; anything after it is ignored.
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK) {
        *error =
            QStringLiteral("SQL refused: %1: %2").arg(statement, QString::fromUtf8(sqlite3_errmsg(handle)));
        sqlite3_close(handle);
        return false;
    }
    for (int i = 0; i < bind.size(); ++i)
        bindValue(prepared, i + 1, bind.at(i));
    int step;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(prepared); ++c)
            row.append(columnValue(prepared, c));
        rows->append(row);
    }
    // Any step result other than SQLITE_DONE makes the run fail, and the rows already read stay
    // appended to *rows.
    const bool done = step == SQLITE_DONE;
    if (!done)
        *error =
            QStringLiteral("SQL failed: %1: %2").arg(statement, QString::fromUtf8(sqlite3_errmsg(handle)));
    sqlite3_finalize(prepared);
    sqlite3_close(handle);
    return done;
}

} // namespace

DemoDatabase::DemoDatabase() {
    // Saved before any early return. The constructor always completes, so the destructor restores
    // these even when the copy failed.
    m_savedContext = runContext();
    saveEnv("DESPACHOS_INI", &m_savedIni, &m_iniWasSet);
    saveEnv(ConfigHomeVariable, &m_savedConfigHome, &m_configHomeWasSet);

    const QString source = templateDatabase();
    if (!m_dir.isValid()) {
        ADD_FAILURE() << "cannot create a temporary program folder";
        return;
    }
    // An empty source means the template failed and was already reported.
    if (source.isEmpty())
        return;
    if (!QFile::copy(source, databasePath())) {
        ADD_FAILURE() << "cannot copy the demo database to " << qPrintable(databasePath());
        return;
    }
    // A copy keeps the template's read-only flag on some systems; the tests write to it.
    QFile(databasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    // Both variables point into the temporary folder before the regional settings are ensured
    // there.
    qputenv("DESPACHOS_INI", QFile::encodeName(settingsPath()));
    qputenv(ConfigHomeVariable, QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
    IniRegionalSettings regional(regionalSettingsPath());
    EnsureRegionalSettings(regional);

    RunContext& context = runContext();
    context.ProgramVersion = QStringLiteral("1.0.0.250");
    context.VersionDate = QStringLiteral("15-Mar-2021");
    context.ModuleId = QStringLiteral("ID");
    context.ProgramFolder = folder();
    context.SettingsFilePath = settingsPath();
    context.MainConnectionString = connectionTextFor(dataSource());
    context.ConnectionName = QStringLiteral("DEMO");
    context.ServerName = dataSource();
    context.UserCode = QStringLiteral("demo");
    // Only reached when every step succeeded.
    m_valid = true;
}

DemoDatabase::~DemoDatabase() {
    // Connections and cached backend state on this copy are released, and the shared image list is
    // reset, before the context and variables go back. m_dir then deletes the folder.
    db().CloseDb();
    db().CloseDb2();
    SqliteBackend::releaseCached(databasePath());
    sharedImageList().reset();
    runContext() = m_savedContext;
    restoreEnv("DESPACHOS_INI", m_savedIni, m_iniWasSet);
    restoreEnv(ConfigHomeVariable, m_savedConfigHome, m_configHomeWasSet);
}

QString DemoDatabase::dataSource() {
    return QStringLiteral("sqlite:") + FileName;
}

QString DemoDatabase::folder() const {
    return m_dir.path();
}

QString DemoDatabase::databasePath() const {
    return m_dir.filePath(FileName);
}

QString DemoDatabase::settingsPath() const {
    return m_dir.filePath(QStringLiteral("Orbe.ini"));
}

QString DemoDatabase::regionalSettingsPath() const {
    return m_dir.filePath(QStringLiteral("config/") + QLatin1String(ProgramFolderName) +
                          QStringLiteral("/International.ini"));
}

void DemoDatabase::writeDemoConnection() const {
    QFile file(settingsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ADD_FAILURE() << "cannot write " << qPrintable(settingsPath());
        return;
    }
    file.write("[GENERAL]\nCONEXIONES=1\n[CONEXION1]\nNOMBRE=DEMO\nSERVER=" + dataSource().toLatin1() +
               "\nDATABASE=BrevaliaOne\nWS1=\nWS2=\nWEBSERVICE=0\n");
}

RowSet DemoDatabase::execute(const QString& text, QString* error) const {
    SqliteBackend backend;
    ConnectionOptions options;
    // Connects with the absolute path of the copy, not dataSource()'s relative name, through a new
    // backend object.
    options.connectionString = connectionTextFor(QStringLiteral("sqlite:") + databasePath());
    QString reason;
    std::unique_ptr<DbConnection> connection = backend.connect(options, &reason);
    if (!connection) {
        if (error)
            *error = reason;
        // A failed connection gives a default RowSet and, when asked, the backend's reason.
        return {};
    }
    return connection->execute(text, error);
}

QList<QVariantList> DemoDatabase::sql(const QString& statement, const QVariantList& bind) const {
    QList<QVariantList> rows;
    QString error;
    // On failure the test is marked failed, and any rows read before it are still returned.
    if (!runSql(databasePath(), statement, bind, &rows, &error))
        ADD_FAILURE() << qPrintable(error);
    return rows;
}

QVariant DemoDatabase::sqlValue(const QString& statement, const QVariantList& bind) const {
    const QList<QVariantList> rows = sql(statement, bind);
    // Also null when the statement failed or returned a row without columns.
    if (rows.isEmpty() || rows.first().isEmpty())
        return {};
    return rows.first().first();
}

bool DemoDatabase::sqlExec(const QString& statement, const QVariantList& bind) const {
    QList<QVariantList> rows;
    QString error;
    if (runSql(databasePath(), statement, bind, &rows, &error))
        return true;
    ADD_FAILURE() << qPrintable(error);
    return false;
}

} // namespace despachos::test
