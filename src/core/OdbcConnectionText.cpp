#include "core/OdbcConnectionText.h"

#include "core/ConnectionEntry.h"
#include "core/IniFile.h"
#include "core/OdbcApi.h"
#include "core/RunContext.h"
#include "core/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>

namespace despachos::OdbcConnectionText {

namespace {

IniFile settingsFile() {
    return IniFile::load(SettingsFilePathFor(runContext().ProgramFolder));
}

// The folder of the program's FreeTDS configuration, made once: the runtime folder (the user's
// alone by its definition), else a temporary folder of the program's own, mode 0700. Both the
// file and a folder of the program's own are removed when the program ends.
struct PrivateFolder {
    QString path;
    std::unique_ptr<QTemporaryDir> own;
};

const PrivateFolder& privateFolder() {
    static PrivateFolder folder;
    static std::once_flag made;
    std::call_once(made, [] {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const QFileInfo info(runtime);
        if (!runtime.isEmpty() && info.isDir() &&
            info.permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                   QFile::WriteUser | QFile::ExeUser)) {
            folder.path = runtime;
            return;
        }
        folder.own = std::make_unique<QTemporaryDir>(
            QDir(QDir::tempPath()).filePath(QStringLiteral("despachos-XXXXXX")));
        if (folder.own->isValid())
            folder.path = folder.own->path();
    });
    return folder;
}

} // namespace

QString value(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'{') && !text.contains(u'}') && text.trimmed() == text)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + quoted + u'}';
}

QStringList installedDrivers() {
    QStringList names;
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        return names;
    if (SQL_SUCCEEDED(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0))) {
        // The wide call: a program built for Unicode (Windows) has no narrow SQLDrivers.
        SQLWCHAR name[256];
        SQLWCHAR attributes[1024];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        while (SQL_SUCCEEDED(SQLDriversW(environment, direction, name, std::size(name), &nameLength,
                                         attributes, std::size(attributes), &attributesLength))) {
            static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
            names.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                            std::min<qsizetype>(nameLength, std::size(name) - 1)));
            direction = SQL_FETCH_NEXT;
        }
    }
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return names;
}

QString chooseDriver(const QStringList& installed, const QStringList& preferred) {
    for (const QString& driver : preferred)
        if (installed.contains(driver, Qt::CaseInsensitive))
            return driver;
    return preferred.isEmpty() ? QString() : preferred.last();
}

QStringList preferredDrivers() {
#ifdef Q_OS_WIN
    return {QStringLiteral("ODBC Driver 18 for SQL Server"), QStringLiteral("ODBC Driver 17 for SQL Server"),
            QStringLiteral("SQL Server")};
#else
    return {QStringLiteral("FreeTDS")};
#endif
}

QString driverName() {
    QString named = qEnvironmentVariable("DESPACHOS_ODBC_DRIVER").trimmed();
    if (!named.isEmpty())
        return named;
    QString configured = settingsFile().value(QStringLiteral("ODBC"), QStringLiteral("DRIVER")).trimmed();
    if (!configured.isEmpty())
        return configured;
    // Asked of the driver manager once: what is installed does not change while the program runs.
    static const QString chosen = [] {
        const QStringList preferred = preferredDrivers();
        return preferred.size() == 1 ? preferred.first() : chooseDriver(installedDrivers(), preferred);
    }();
    return chosen;
}

bool isFreeTds(const QString& driver) {
    return driver.contains(QLatin1String("tds"), Qt::CaseInsensitive);
}

bool isFreeTds() {
    return isFreeTds(driverName());
}

Encryption encryptionSettings() {
    const IniFile settings = settingsFile();
    const QString section = QStringLiteral("ODBC");
    Encryption encryption;
    const QString mode = settings.value(section, QStringLiteral("ENCRYPTION")).toLower();
    if (mode == u"off" || mode == u"request" || mode == u"require")
        encryption.mode = mode;
    encryption.caFile = settings.value(section, QStringLiteral("CAFILE"));
    return encryption;
}

std::pair<QString, QString> hostAndPort(const QString& dataSource) {
    const QString server = dataSource.trimmed();
    const qsizetype comma = server.lastIndexOf(u',');
    if (comma < 0)
        return {server, QString()};
    return {server.left(comma).trimmed(), server.mid(comma + 1).trimmed()};
}

namespace {

constexpr const char* FreeTdsSection = "despachos";

// What each driver is told beside the server and the log-in, in its own keywords.
enum class Dialect {
    FreeTds,
    Microsoft18, // "ODBC Driver 18 for SQL Server" and later
    Microsoft,   // "ODBC Driver 17 for SQL Server" and earlier, the Native Client
    SqlServer,   // the old "SQL Server" driver of Windows
};

Dialect dialectOf(const QString& driver) {
    if (isFreeTds(driver))
        return Dialect::FreeTds;
    if (driver.compare(QLatin1String("SQL Server"), Qt::CaseInsensitive) == 0)
        return Dialect::SqlServer;
    static const QRegularExpression numbered(QStringLiteral("^ODBC Driver (\\d+) for SQL Server$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = numbered.match(driver);
    return match.hasMatch() && match.captured(1).toInt() >= 18 ? Dialect::Microsoft18 : Dialect::Microsoft;
}

// Whether the settings ask for encryption: a mode that asks, or an authority to check it with.
bool encrypting(const Encryption& encryption) {
    return encryption.mode == u"request" || encryption.mode == u"require" ||
           (encryption.mode.isEmpty() && !encryption.caFile.isEmpty());
}

bool systemAuthorities(const QString& caFile) {
    return caFile.isEmpty() || caFile.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0;
}

QString freeTdsText(const QString& dataSource, int timeoutSeconds, const Encryption& encryption) {
    const auto [host, port] = hostAndPort(dataSource);
    QString text;
    if (encryption.caFile.isEmpty()) {
        text += QStringLiteral(";SERVER=") + value(host);
    } else {
        // The authority comes from the section of the program's configuration file, which FreeTDS
        // reads only for a server named by SERVERNAME, never beside SERVER: that section names the
        // host (and a named instance) too.
        text += QStringLiteral(";SERVERNAME=") + QLatin1String(FreeTdsSection);
    }
    if (!port.isEmpty())
        text += QStringLiteral(";PORT=") + value(port);
    text += QStringLiteral(";DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915;TDS_Version=7.4");
    // Qt's driver reads text in the client's character set, which FreeTDS otherwise takes from
    // the locale: under a C locale (services, scheduled reports) every accent would be lost.
    text += QStringLiteral(";ClientCharset=UTF-8");
    if (!encryption.mode.isEmpty())
        text += QStringLiteral(";Encryption=") + encryption.mode;
    // FreeTDS takes the command time-out only from its "Timeout" attribute, and waits that long
    // again for the server to acknowledge the cancel: half of it each.
    if (timeoutSeconds > 0)
        text += QStringLiteral(";Timeout=%1").arg((timeoutSeconds + 1) / 2);
    return text;
}

// Microsoft's drivers take the data source as it is written ("host,port", "host\instance").
QString microsoftText(Dialect dialect, const QString& dataSource, const Encryption& encryption) {
    const auto [host, port] = hostAndPort(dataSource);
    QString text = QStringLiteral(";SERVER=") + value(port.isEmpty() ? host : host + u',' + port) +
                   QStringLiteral(";DATABASE=BrevaliaOne;UID=nuv;PWD=+-482915");
    if (encryption.mode == u"off")
        return text + QStringLiteral(";Encrypt=no");
    if (!encrypting(encryption))
        return text;
    if (dialect == Dialect::SqlServer)
        return text + QStringLiteral(";Encrypt=yes");
    text += QStringLiteral(";Encrypt=yes;TrustServerCertificate=no");
    if (dialect == Dialect::Microsoft18 && !systemAuthorities(encryption.caFile))
        text += QStringLiteral(";ServerCertificate=") + value(encryption.caFile);
    return text;
}

} // namespace

QString text(const QString& driver, const QString& dataSource, int timeoutSeconds,
             const Encryption& encryption) {
    const Dialect dialect = dialectOf(driver);
    // The driver's name always in braces, as the driver manager expects it.
    const QString start =
        QStringLiteral("DRIVER={") + QString(driver).replace(u'}', QLatin1String("}}")) + u'}';
    if (dialect == Dialect::FreeTds)
        return start + freeTdsText(dataSource, timeoutSeconds, encryption);
    return start + microsoftText(dialect, dataSource, encryption);
}

QString text(const QString& dataSource, int timeoutSeconds, const Encryption& encryption) {
    return text(driverName(), dataSource, timeoutSeconds, encryption);
}

QString freeTdsConfiguration(const QString& dataSource, const Encryption& encryption) {
    const QString host = hostAndPort(dataSource).first;
    QString text =
        QStringLiteral("[%1]\n\thost = %2\n").arg(QLatin1String(FreeTdsSection), host.section(u'\\', 0, 0));
    const QString instance = host.section(u'\\', 1);
    if (!instance.isEmpty())
        text += QStringLiteral("\tinstance = %1\n").arg(instance);
    text += QStringLiteral("\tca file = %1\n").arg(encryption.caFile);
    return text;
}

QString freeTdsConfigurationPath() {
    const PrivateFolder& folder = privateFolder();
    if (folder.path.isEmpty())
        return {};
    return QDir(folder.path)
        .filePath(QStringLiteral("despachos-freetds-%1.conf").arg(QCoreApplication::applicationPid()));
}

bool writeFreeTdsConfiguration(const QString& dataSource, const Encryption& encryption, QString* error) {
    if (encryption.caFile.isEmpty() || !isFreeTds())
        return true;
    const QString path = freeTdsConfigurationPath();
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("No se pudo escribir la configuración de FreeTDS en %1: %2")
                         .arg(path.isEmpty() ? QDir::tempPath() : path, reason);
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no se pudo crear una carpeta propia para ella."));
    // One line per setting in that file: an authority's name that would break it is refused.
    if (encryption.caFile.contains(u'\n') || encryption.caFile.contains(u'\r') ||
        dataSource.contains(u'\n') || dataSource.contains(u'\r'))
        return fail(
            QStringLiteral("el servidor o el archivo de autoridades (CAFILE) tiene un salto de línea."));
    // Whole or not at all: a configuration cut short by a full disk would connect without the
    // authority it names.
    QString reason;
    if (!WriteWholeFile(path, freeTdsConfiguration(dataSource, encryption).toUtf8(), &reason))
        return fail(reason);
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        return fail(QStringLiteral("no se pudieron fijar sus permisos."));
    static const bool removedAtExit = [] {
        qAddPostRoutine([] { QFile::remove(freeTdsConfigurationPath()); });
        return true;
    }();
    Q_UNUSED(removedAtExit);
    // Set once: a log-in made ahead on another thread may be reading the environment.
    const QByteArray name = QFile::encodeName(path);
    if (qgetenv("FREETDSCONF") != name)
        qputenv("FREETDSCONF", name);
    return true;
}

QString connectOptions(int timeoutSeconds) {
    if (timeoutSeconds <= 0)
        return {};
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeoutSeconds);
}

QString loginOptions(int timeoutSeconds) {
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeoutSeconds);
}

Timeouts timeoutsFor(int timeoutSeconds) {
    if (timeoutSeconds > 0)
        return {timeoutSeconds, timeoutSeconds};
    const IniFile settings = settingsFile();
    const auto seconds = [&settings](const char* key, int fallback) {
        bool ok = false;
        const int value = settings.value(QStringLiteral("ODBC"), QLatin1String(key)).toInt(&ok);
        return ok && value > 0 ? value : fallback;
    };
    return {seconds("ConnectTimeout", DefaultLoginTimeout), seconds("QueryTimeout", DefaultQueryTimeout)};
}

} // namespace despachos::OdbcConnectionText
