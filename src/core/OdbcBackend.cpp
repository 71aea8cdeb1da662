#include "core/OdbcBackend.h"

#include "core/ConnectionEntry.h"
#include "core/IniFile.h"
#include "core/LinkSocket.h"
#include "core/OdbcPool.h"
#include "core/RunContext.h"
#include "core/ServerCertificateCheck.h"
#include "core/WholeFile.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <deque>
#include <optional>
#include <sql.h>
#include <sqlext.h>
#include <utility>
#include <vector>

namespace despachos {

namespace {

// A value in an ODBC connection text; braces protect one holding the separators.
QString odbcValue(const QString& value) {
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + quoted + u'}';
}

// The server's own message, without the "[vendor][driver][SQL Server]" prefixes the driver
// manager puts before it.
QString serverText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        return error.text().trimmed();
    static const QRegularExpression prefixes(QStringLiteral("^(\\[[^\\]]*\\])+\\s*"));
    const QString stripped = QString(text).remove(prefixes).trimmed();
    return stripped.isEmpty() ? text : stripped;
}

// Text columns of unbounded length (NVARCHAR(MAX), NTEXT, TEXT). Qt's driver reads them in
// 256-byte pieces and takes "length not known", which FreeTDS answers for them, for NULL: their
// values would arrive empty. They are read here instead, whole, as UTF-16.
std::vector<bool> longTextColumns(const QSqlRecord& record, bool odbc) {
    std::vector<bool> columns(size_t(record.count()));
    for (int i = 0; odbc && i < record.count(); ++i)
        columns[size_t(i)] =
            record.field(i).metaType().id() == QMetaType::QString && record.field(i).length() <= 0;
    return columns;
}

QVariant readLongText(const QSqlQuery& query, int column) {
    // The statement handle of Qt's ODBC driver, an SQLHANDLE (void*).
    const QVariant handle = query.result()->handle();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return query.value(column);
    SQLHANDLE statement = *static_cast<const SQLHANDLE*>(handle.constData());
    QString text;
    SQLWCHAR buffer[4096];
    constexpr SQLLEN room = SQLLEN(sizeof buffer - sizeof(SQLWCHAR)); // the driver ends each piece with a 0
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN result =
            SQLGetData(statement, SQLUSMALLINT(column + 1), SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (result == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(result) || indicator == SQL_NULL_DATA)
            return text.isEmpty() ? QVariant() : QVariant(text);
        const SQLLEN bytes = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), qsizetype(bytes / 2));
        if (result == SQL_SUCCESS)
            break;
    }
    return text;
}

QVariantList readRow(const QSqlQuery& query, const std::vector<bool>& longText) {
    const int columns = int(longText.size());
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        QVariant v = longText[size_t(i)] ? readLongText(query, i) : query.value(i);
        row.append(v.isNull() ? QVariant() : std::move(v));
    }
    return row;
}

// Rows of a server-side cursor. When the connection must run another command before these
// rows are read, the rest is fetched into memory first, so that no row is lost.
class OdbcRowSource final : public RowSource {
public:
    OdbcRowSource(QSqlQuery&& query, std::vector<bool> longText)
        : m_query(std::move(query)), m_longText(std::move(longText)) {}

    bool fetch(QVariantList* row, QString* error) override {
        if (!m_buffer.empty()) {
            *row = std::move(m_buffer.front());
            m_buffer.pop_front();
            return true;
        }
        if (!m_error.isEmpty()) {
            *error = std::exchange(m_error, QString());
            return false;
        }
        if (!m_query.isActive())
            return false;
        if (m_query.next()) {
            *row = readRow(m_query, m_longText);
            return true;
        }
        if (m_query.lastError().isValid())
            *error = serverText(m_query.lastError());
        m_query.finish();
        return false;
    }

    bool pending() const { return m_query.isActive(); }

    void bufferRest() {
        while (m_query.isActive() && m_query.next())
            m_buffer.push_back(readRow(m_query, m_longText));
        if (m_query.lastError().isValid())
            m_error = serverText(m_query.lastError());
        m_query.finish();
    }

    // The connection is going away: what has not been read is dropped.
    void detach() { m_query = QSqlQuery(); }

private:
    QSqlQuery m_query;
    std::vector<bool> m_longText;
    std::deque<QVariantList> m_buffer;
    QString m_error;
};

// Whether a failed command lost its answer with the link (the driver's states for a broken
// link or a time-out, FreeTDS's numbers for them): it may or may not have been done.
bool answerLostIn(const QSqlError& error) {
    static const QStringList states = {QStringLiteral("08S01"), QStringLiteral("08S02"),
                                       QStringLiteral("08003"), QStringLiteral("08007"),
                                       QStringLiteral("HYT00"), QStringLiteral("HYT01")};
    static const QStringList numbers = {QStringLiteral("20003"), QStringLiteral("20004"),
                                        QStringLiteral("20006"), QStringLiteral("20017"),
                                        QStringLiteral("20047")};
    const QStringList codes = error.nativeErrorCode().split(u';', Qt::SkipEmptyParts);
    for (const QString& code : codes)
        if (states.contains(code.trimmed()) || numbers.contains(code.trimmed()))
            return true;
    static const QRegularExpression texts(
        QStringLiteral(
            "Read from the server failed|Write to the server failed|Timeout expired|"
            "Communication link failure|Unexpected EOF from the server|Server closed the connection|"
            "connection (is )?dead"),
        QRegularExpression::CaseInsensitiveOption);
    return texts.match(error.databaseText()).hasMatch() || texts.match(error.driverText()).hasMatch();
}

// Whether the driver knows its connection to be dead.
bool driverSaysDead(const QSqlDatabase& database) {
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return false;
    SQLHANDLE connection = *static_cast<const SQLHANDLE*>(handle.constData());
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(SQLGetConnectAttr(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

// A connection handed to the gateway over a physical one, kept or new (OdbcPool). A command is
// sent once: when the kept connection is found closed by the server before a command goes out,
// a new one is logged in and the command sent there; once a command has gone out, a lost answer
// is a failure the caller is told of (answerLost), never a second sending.
class OdbcConnection final : public DbConnection {
public:
    // `commandSeconds`: the caller's own bound on each command, shorter than the connection's
    // (0: none); `ownLogin`: the connection was logged in for this caller's time-outs alone.
    OdbcConnection(std::unique_ptr<PhysicalLink> link, PhysicalLink::Settings settings, bool serverCursor,
                   OdbcPool::Settings pool, int commandSeconds = 0, bool ownLogin = false)
        : m_link(std::move(link)), m_settings(std::move(settings)), m_serverCursor(serverCursor),
          m_pool(pool), m_commandSeconds(commandSeconds), m_ownLogin(ownLogin) {}

    ~OdbcConnection() override {
        for (const auto& weak : m_sources)
            if (auto source = weak.lock())
                source->detach();
        OdbcPool::instance().giveBack(std::move(m_link), m_pool);
    }

    bool answerLost() const override { return m_answerLost; }

    RowSet execute(const QString& text, QString* error) override {
        m_answerLost = false;
        settlePendingRows();
        if (!m_link || m_link->broken || !m_link->looksAlive()) {
            QString reason;
            m_link.reset();
            m_link = PhysicalLink::open(m_settings, &reason);
            if (!m_link) {
                if (error)
                    *error = LostLinkMessage() + u'\n' + reason;
                return {};
            }
            m_link->notKept = m_ownLogin;
        }
        if (MayChangeSession(text))
            m_link->sessionChanged = true;
        const LinkSocket::Deadline deadline(m_link->socket(), m_commandSeconds);
        RowSet rows = run(text, deadline, error);
        // Cut just as the answer came: the rows are whole, the connection is not.
        if (deadline.passed())
            m_link->broken = true;
        return rows;
    }

private:
    RowSet run(const QString& text, const LinkSocket::Deadline& deadline, QString* error) {
        QSqlQuery query(QSqlDatabase::database(m_link->name(), false));
        query.setForwardOnly(true);
        // DECIMAL and NUMERIC as numbers, as the embedded database gives them, not as text.
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!query.exec(text)) {
            failed(query.lastError(), deadline.passed(), error);
            return {};
        }
        // A procedure may answer with row counts before the rows it returns.
        while (!query.isSelect() && query.nextResult()) {
        }
        if (!query.isSelect())
            return RowSet(QStringList(), QList<QVariantList>());
        const QSqlRecord record = query.record();
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns.append(record.fieldName(i));
        std::vector<bool> longText =
            longTextColumns(record, query.driver()->handle().metaType() == QMetaType::fromType<SQLHANDLE>());
        if (m_serverCursor) {
            auto source = std::make_shared<OdbcRowSource>(std::move(query), std::move(longText));
            m_sources.push_back(source);
            return RowSet(std::move(columns), std::shared_ptr<RowSource>(source));
        }
        QList<QVariantList> rows;
        while (query.next())
            rows.append(readRow(query, longText));
        if (query.lastError().isValid()) {
            failed(query.lastError(), deadline.passed(), error);
            return {};
        }
        return RowSet(std::move(columns), std::move(rows));
    }

    void failed(const QSqlError& failure, bool cutAtDeadline, QString* error) {
        // A refusal may leave a transaction of the procedure open: rolled back before reuse.
        m_link->mayHoldTransaction = true;
        m_answerLost = cutAtDeadline || answerLostIn(failure) || !m_link->looksAlive() ||
                       driverSaysDead(QSqlDatabase::database(m_link->name(), false));
        if (m_answerLost)
            m_link->broken = true;
        if (!error)
            return;
        if (cutAtDeadline)
            *error =
                LostLinkMessage() + u'\n' +
                QStringLiteral("El servidor no respondió en %1 s (Timeout expired).").arg(m_commandSeconds);
        else
            *error = m_answerLost ? LostLinkMessage() + u'\n' + serverText(failure) : serverText(failure);
    }

    // One statement at a time may hold results on a connection: rows not yet read are
    // brought into memory before the next command runs.
    void settlePendingRows() {
        std::vector<std::weak_ptr<OdbcRowSource>> alive;
        for (const auto& weak : m_sources) {
            if (auto source = weak.lock()) {
                if (source->pending())
                    source->bufferRest();
                alive.push_back(weak);
            }
        }
        m_sources = std::move(alive);
    }

    std::unique_ptr<PhysicalLink> m_link;
    PhysicalLink::Settings m_settings;
    bool m_serverCursor;
    OdbcPool::Settings m_pool;
    int m_commandSeconds;
    bool m_ownLogin;
    bool m_answerLost = false;
    std::vector<std::weak_ptr<OdbcRowSource>> m_sources;
};

// "host,port" as the connection catalogue keeps it: the host (with any "\\instance") and the port.
std::pair<QString, QString> hostAndPort(const QString& dataSource) {
    const QString server = dataSource.trimmed();
    const qsizetype comma = server.lastIndexOf(u',');
    if (comma < 0)
        return {server, QString()};
    return {server.left(comma).trimmed(), server.mid(comma + 1).trimmed()};
}

// The TCP port a data source is reached at; 0 when the SQL Server Browser gives it (a named
// instance without a port).
int serverPortOf(const QString& dataSource) {
    const auto [host, port] = hostAndPort(dataSource);
    if (port.isEmpty())
        return host.contains(u'\\') ? 0 : 1433;
    bool ok = false;
    const int number = port.toInt(&ok);
    return ok && number > 0 && number <= 65535 ? number : 0;
}

// The longest the program spends finding out why a certificate was refused, on top of the
// driver's own log-in time-out.
constexpr int CertificateProbeSeconds = 3;

// FreeTDS says the same of a server certificate it refuses as of a server that is down. When it
// checked one (it does only with an authority file, and not with encryption turned off), the
// program looks at the server's certificate itself and puts the fault before the driver's text.
void nameCertificateFault(const QString& dataSource, const OdbcBackend::Encryption& encryption,
                          int loginSeconds, QString* error) {
    if (encryption.mode == u"off" || encryption.caFile.isEmpty() ||
        !OdbcBackend::driverName().contains(QLatin1String("tds"), Qt::CaseInsensitive))
        return;
    const auto [host, port] = hostAndPort(dataSource);
    const qsizetype backslash = host.indexOf(u'\\');
    // A named instance without a port is reached at the port the SQL Server Browser gives: that
    // case is left to the driver's text.
    if (backslash >= 0 && port.isEmpty())
        return;
    ServerCertificateCheck::Server server;
    server.host = backslash >= 0 ? host.left(backslash) : host;
    // FreeTDS takes "system" for the system's authorities.
    if (encryption.caFile.compare(QLatin1String("system"), Qt::CaseInsensitive) != 0)
        server.caFile = encryption.caFile;
    if (!port.isEmpty()) {
        bool ok = false;
        server.port = port.toUShort(&ok);
        if (!ok || server.port == 0)
            return;
    }
    const QString reason =
        ServerCertificateCheck::refusalReason(server, std::min(loginSeconds, CertificateProbeSeconds));
    if (!reason.isEmpty())
        *error = ServerCertificateCheck::failureLine(reason) + u'\n' + *error;
}

} // namespace

QString OdbcBackend::driverName() {
    const QString name = qEnvironmentVariable("DESPACHOS_ODBC_DRIVER").trimmed();
    return name.isEmpty() ? QStringLiteral("FreeTDS") : name;
}

OdbcBackend::Encryption OdbcBackend::encryptionSettings() {
    const IniFile settings = IniFile::load(SettingsFilePathFor(runContext().ProgramFolder));
    const QString section = QStringLiteral("ODBC");
    Encryption encryption;
    const QString mode = settings.value(section, QStringLiteral("ENCRYPTION")).toLower();
    if (mode == u"off" || mode == u"request" || mode == u"require")
        encryption.mode = mode;
    encryption.caFile = settings.value(section, QStringLiteral("CAFILE"));
    return encryption;
}

QString OdbcBackend::odbcConnectionText(const QString& dataSource, int timeoutSeconds,
                                        const Encryption& encryption) {
    const QString driver = driverName();
    const auto [host, port] = hostAndPort(dataSource);
    const bool freeTds = driver.contains(QLatin1String("tds"), Qt::CaseInsensitive);
    QString text = QStringLiteral("DRIVER={") + driver + u'}';
    // FreeTDS takes a certificate authority only from its configuration file: the server is then
    // named by the section freeTdsConfiguration() writes.
    if (freeTds && !encryption.caFile.isEmpty()) {
        text += QStringLiteral(";SERVERNAME=") + QLatin1String(FreeTdsSection);
    } else {
        text += QStringLiteral(";SERVER=") + odbcValue(host);
        if (!port.isEmpty())
            text += QStringLiteral(";PORT=") + odbcValue(port);
    }
    text += QStringLiteral(";DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;TDS_Version=7.4");
    // Qt's driver reads text in the client's character set, which FreeTDS otherwise takes from
    // the locale: under a C locale (services, scheduled reports) every accent would be lost.
    if (freeTds)
        text += QStringLiteral(";ClientCharset=UTF-8");
    if (freeTds && !encryption.mode.isEmpty())
        text += QStringLiteral(";Encryption=") + encryption.mode;
    // FreeTDS takes the command time-out from its "Timeout" attribute (Qt's driver offers no
    // statement attribute for it), and waits that long again for the server to acknowledge the
    // cancel: half of it each.
    if (timeoutSeconds > 0 && freeTds)
        text += QStringLiteral(";Timeout=%1").arg((timeoutSeconds + 1) / 2);
    return text;
}

QString OdbcBackend::freeTdsConfiguration(const QString& dataSource, const Encryption& encryption) {
    auto [host, port] = hostAndPort(dataSource);
    QString instance;
    const qsizetype backslash = host.indexOf(u'\\');
    if (backslash >= 0) {
        instance = host.mid(backslash + 1);
        host = host.left(backslash);
    }
    QString text = QStringLiteral("[%1]\n\thost = %2\n").arg(QLatin1String(FreeTdsSection), host);
    if (!port.isEmpty())
        text += QStringLiteral("\tport = %1\n").arg(port);
    if (!instance.isEmpty())
        text += QStringLiteral("\tinstance = %1\n").arg(instance);
    if (!encryption.mode.isEmpty())
        text += QStringLiteral("\tencryption = %1\n").arg(encryption.mode);
    text += QStringLiteral("\tca file = %1\n").arg(encryption.caFile);
    return text;
}

QString OdbcBackend::connectOptions(int timeoutSeconds) {
    if (timeoutSeconds <= 0)
        return {};
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeoutSeconds);
}

OdbcBackend::Timeouts OdbcBackend::timeoutsFor(int timeoutSeconds) {
    if (timeoutSeconds > 0)
        return {timeoutSeconds, timeoutSeconds};
    const IniFile settings = IniFile::load(SettingsFilePathFor(runContext().ProgramFolder));
    const auto seconds = [&settings](const char* key, int fallback) {
        bool ok = false;
        const int value = settings.value(QStringLiteral("ODBC"), QLatin1String(key)).toInt(&ok);
        return ok && value > 0 ? value : fallback;
    };
    return {seconds("ConnectTimeout", DefaultLoginTimeout), seconds("QueryTimeout", DefaultQueryTimeout)};
}

namespace {

// The program's own FreeTDS configuration when the settings name a certificate authority, read by
// the driver at every connection. False with *error set when it cannot be written.
bool writeFreeTdsConfiguration(const QString& dataSource, const OdbcBackend::Encryption& encryption,
                               QString* error) {
    if (encryption.caFile.isEmpty() ||
        !OdbcBackend::driverName().contains(QLatin1String("tds"), Qt::CaseInsensitive))
        return true;
    const QString path =
        QDir(QDir::tempPath())
            .filePath(QStringLiteral("despachos-freetds-%1.conf").arg(QCoreApplication::applicationPid()));
    // Whole or not at all: a configuration cut short by a full disk would connect without the
    // authority it names.
    QString reason;
    if (!WriteWholeFile(path, OdbcBackend::freeTdsConfiguration(dataSource, encryption).toUtf8(), &reason)) {
        if (error)
            *error =
                QStringLiteral("No se pudo escribir la configuración de FreeTDS en %1: %2").arg(path, reason);
        return false;
    }
    // Set once: a log-in made ahead on another thread may be reading the environment.
    const QByteArray value = QFile::encodeName(path);
    if (qgetenv("FREETDSCONF") != value)
        qputenv("FREETDSCONF", value);
    return true;
}

} // namespace

OdbcBackend::Configuration OdbcBackend::readConfiguration() {
    return {timeoutsFor(0), encryptionSettings(), OdbcPool::settings()};
}

std::optional<PhysicalLink::Settings> OdbcBackend::linkSettings(const QString& dataSource, int loginSeconds,
                                                                const Configuration& configuration,
                                                                QString* error) {
    const Encryption& encryption = configuration.encryption;
    if (!writeFreeTdsConfiguration(dataSource, encryption, error))
        return std::nullopt;
    PhysicalLink::Settings link;
    link.qtDriver = QStringLiteral("QODBC");
    link.databaseName = odbcConnectionText(dataSource, configuration.timeouts.querySeconds, encryption);
    link.connectOptions = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(loginSeconds);
    link.sessionText = QLatin1String(SessionSettingsText);
    // With CAFILE the connection text names the configuration's section, not the server: the
    // configuration (server, encryption, authority) tells one kept connection from another. A
    // connection checked against an authority file since changed is not the one asked for either.
    if (!encryption.caFile.isEmpty())
        link.trust = freeTdsConfiguration(dataSource, encryption) + u'@' +
                     QFileInfo(encryption.caFile).lastModified().toString(Qt::ISODateWithMs);
    link.lostLinkSeconds = configuration.pool.lostLinkSeconds;
    link.serverPort = serverPortOf(dataSource);
    return link;
}

void OdbcBackend::prepare(const ConnectionOptions& options) {
    const Configuration configuration = readConfiguration();
    if (!configuration.pool.enabled)
        return;
    const int loginSeconds =
        options.timeoutSeconds > 0 ? options.timeoutSeconds : configuration.timeouts.loginSeconds;
    if (const auto link =
            linkSettings(dataSourceOf(options.connectionString), loginSeconds, configuration, nullptr))
        OdbcPool::instance().prepare(*link);
}

std::unique_ptr<DbConnection> OdbcBackend::connect(const ConnectionOptions& options, QString* error) {
    // Every connection is logged in with the configured command time-out, so that the login
    // window's connection (its own 10 seconds) is the one the menu goes on using: a caller's
    // shorter time-out bounds its log-in through the connection options and each of its commands
    // through a deadline on the socket.
    const Configuration configuration = readConfiguration();
    const Timeouts& configured = configuration.timeouts;
    const Encryption& encryption = configuration.encryption;
    const OdbcPool::Settings& pool = configuration.pool;
    const int own = options.timeoutSeconds;
    const int loginSeconds = own > 0 ? own : configured.loginSeconds;
    const QString dataSource = dataSourceOf(options.connectionString);
    std::optional<PhysicalLink::Settings> settings =
        linkSettings(dataSource, loginSeconds, configuration, error);
    if (!settings)
        return nullptr;
    PhysicalLink::Settings& link = *settings;
    std::unique_ptr<PhysicalLink> physical;
    bool refusedAhead = false;
    if (pool.enabled)
        physical =
            OdbcPool::instance().take(PhysicalLink::keyOf(link), pool.idleSeconds, error, &refusedAhead);
    if (!physical && !refusedAhead)
        physical = PhysicalLink::open(link, error);
    int commandSeconds = own > 0 && own < configured.querySeconds ? own : 0;
    bool ownLogin = false;
    if (physical && commandSeconds > 0 && physical->socket() < 0) {
        // Its socket not known, the caller's time-out can only be the driver's: a log-in of its
        // own, not kept.
        physical.reset();
        link.databaseName = odbcConnectionText(dataSource, own, encryption);
        link.connectOptions = connectOptions(own);
        physical = PhysicalLink::open(link, error);
        commandSeconds = 0;
        ownLogin = true;
    }
    if (!physical) {
        if (error)
            nameCertificateFault(dataSource, encryption, loginSeconds, error);
        return nullptr;
    }
    physical->notKept = ownLogin;
    return std::make_unique<OdbcConnection>(std::move(physical), std::move(link), options.serverCursor, pool,
                                            commandSeconds, ownLogin);
}

std::unique_ptr<DbConnection> OdbcBackend::connectQtSql(const QString& qtDriver, const QString& databaseName,
                                                        const QString& connectOptions, bool serverCursor,
                                                        QString* error) {
    PhysicalLink::Settings link;
    link.qtDriver = qtDriver;
    link.databaseName = databaseName;
    link.connectOptions = connectOptions;
    std::unique_ptr<PhysicalLink> physical = PhysicalLink::open(link, error);
    if (!physical)
        return nullptr;
    OdbcPool::Settings notKept;
    notKept.enabled = false;
    return std::make_unique<OdbcConnection>(std::move(physical), std::move(link), serverCursor, notKept);
}

} // namespace despachos
