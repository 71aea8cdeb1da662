#include "core/OdbcBackend.h"

#include "core/OdbcConnection.h"
#include "core/OdbcErrorText.h"
#include "core/ServerCertificateCheck.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

namespace despachos {

namespace {

// The longest the program spends finding out why a certificate was refused, on top of the
// driver's own log-in time-out.
constexpr int CertificateProbeSeconds = 3;

// FreeTDS says the same of a server certificate it refuses as of a server that is down. When it
// checked one (it does only with an authority file, and not with encryption turned off), the
// program looks at the server's certificate itself; empty when it finds nothing to say.
QString certificateFault(const QString& dataSource, const OdbcConnectionText::Encryption& encryption,
                         int loginSeconds) {
    if (encryption.mode == u"off" || encryption.caFile.isEmpty() || !OdbcConnectionText::isFreeTds())
        return {};
    const auto [host, port] = OdbcConnectionText::hostAndPort(dataSource);
    const qsizetype backslash = host.indexOf(u'\\');
    // A named instance without a port is reached at the port the SQL Server Browser gives: that
    // case is left to the driver's text.
    if (backslash >= 0 && port.isEmpty())
        return {};
    ServerCertificateCheck::Server server;
    server.host = backslash >= 0 ? host.left(backslash) : host;
    // FreeTDS takes "system" for the system's authorities.
    if (encryption.caFile.compare(QLatin1String("system"), Qt::CaseInsensitive) != 0)
        server.caFile = encryption.caFile;
    if (!port.isEmpty()) {
        bool ok = false;
        server.port = port.toUShort(&ok);
        if (!ok || server.port == 0)
            return {};
    }
    return ServerCertificateCheck::refusalReason(server, std::min(loginSeconds, CertificateProbeSeconds));
}

// What the program finds itself of a server FreeTDS could not reach: the driver's text does not
// tell a refused port from a silent address. A named instance without a port is left to it.
ServerProbe::Reach reachOf(const QString& dataSource, int loginSeconds) {
    const auto [host, port] = OdbcConnectionText::hostAndPort(dataSource);
    if (host.contains(u'\\') && port.isEmpty())
        return ServerProbe::Reach::NotProbed;
    bool ok = true;
    const quint16 number = port.isEmpty() ? quint16(1433) : port.toUShort(&ok);
    if (!ok)
        return ServerProbe::Reach::NotProbed;
    return ServerProbe::tcp(host.left(host.indexOf(u'\\')), number,
                            std::min(loginSeconds, CertificateProbeSeconds));
}

// The message of a log-in that failed: the certificate's fault when the program finds one, else
// what happened, the driver's text after it.
QString loginFailure(const QString& dataSource, const OdbcConnectionText::Encryption& encryption,
                     int loginSeconds, const QString& driverText) {
    const QString reason = certificateFault(dataSource, encryption, loginSeconds);
    if (!reason.isEmpty())
        return ServerCertificateCheck::failureLine(reason) + u'\n' + driverText;
    const bool saysWhy = driverText.contains(QLatin1String("Login failed"), Qt::CaseInsensitive);
    return OdbcErrorText::connectFailed(
        dataSource, driverText, saysWhy ? ServerProbe::Reach::NotProbed : reachOf(dataSource, loginSeconds));
}

} // namespace

OdbcBackend::Configuration OdbcBackend::readConfiguration() {
    return {OdbcConnectionText::timeoutsFor(0), OdbcConnectionText::encryptionSettings(),
            OdbcPool::settings()};
}

std::optional<PhysicalLink::Settings> OdbcBackend::linkSettings(const QString& dataSource, int loginSeconds,
                                                                const Configuration& configuration,
                                                                QString* error) {
    const OdbcConnectionText::Encryption& encryption = configuration.encryption;
    if (!OdbcConnectionText::writeFreeTdsConfiguration(dataSource, encryption, error))
        return std::nullopt;
    PhysicalLink::Settings link;
    link.qtDriver = QStringLiteral("QODBC");
    link.databaseName = OdbcConnectionText::text(dataSource, configuration.timeouts.querySeconds, encryption);
    link.connectOptions = OdbcConnectionText::loginOptions(loginSeconds);
    link.sessionText = QLatin1String(OdbcConnectionText::SessionSettingsText);
    link.querySeconds = configuration.timeouts.querySeconds;
    link.server = dataSource;
    // What FreeTDS's configuration file adds to the connection text (the authority, a named
    // instance) tells one kept connection from another too; so does the authority file's change.
    if (!encryption.caFile.isEmpty())
        link.trust = OdbcConnectionText::freeTdsConfiguration(dataSource, encryption) + u'@' +
                     QFileInfo(encryption.caFile).lastModified().toString(Qt::ISODateWithMs);
    return link;
}

void OdbcBackend::prepare(const ConnectionOptions& options) {
    const Configuration configuration = readConfiguration();
    if (!configuration.pool.enabled)
        return;
    // An entry that names no server: a log-in ahead for it would fail and hold back the one for
    // the entry the user then chooses.
    const QString dataSource = dataSourceOf(options.connectionString);
    if (dataSource.trimmed().isEmpty())
        return;
    const int loginSeconds =
        options.timeoutSeconds > 0 ? options.timeoutSeconds : configuration.timeouts.loginSeconds;
    if (const auto link = linkSettings(dataSource, loginSeconds, configuration, nullptr))
        OdbcPool::instance().prepare(*link);
}

std::unique_ptr<DbConnection> OdbcBackend::connect(const ConnectionOptions& options, QString* error) {
    const Configuration configuration = readConfiguration();
    const OdbcConnectionText::Timeouts& configured = configuration.timeouts;
    const OdbcPool::Settings& pool = configuration.pool;
    const int own = options.timeoutSeconds;
    const int loginSeconds = own > 0 ? own : configured.loginSeconds;
    const QString dataSource = dataSourceOf(options.connectionString);
    std::optional<PhysicalLink::Settings> settings =
        linkSettings(dataSource, loginSeconds, configuration, error);
    if (!settings)
        return nullptr;
    std::unique_ptr<PhysicalLink> physical;
    bool refusedAhead = false;
    QString reason;
    if (pool.enabled)
        physical = OdbcPool::instance().take(PhysicalLink::keyOf(*settings), pool.idleSeconds, &reason,
                                             &refusedAhead);
    const bool fromPool = physical != nullptr;
    if (!physical && !refusedAhead)
        physical = PhysicalLink::open(*settings, &reason);
    if (!physical) {
        if (error)
            *error = loginFailure(dataSource, configuration.encryption, loginSeconds, reason);
        return nullptr;
    }
    const int commandSeconds = own > 0 && own < configured.querySeconds ? own : 0;
    return std::make_unique<OdbcConnection>(std::move(physical), std::move(*settings), options.serverCursor,
                                            pool, commandSeconds, fromPool);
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
    if (physical->connectionHandle() == nullptr) {
        if (error)
            *error = QStringLiteral("El controlador %1 no da una conexión ODBC.").arg(qtDriver);
        return nullptr;
    }
    OdbcPool::Settings notKept;
    notKept.enabled = false;
    return std::make_unique<OdbcConnection>(std::move(physical), std::move(link), serverCursor, notKept);
}

} // namespace despachos
