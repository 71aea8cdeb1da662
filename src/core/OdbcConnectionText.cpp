#include "core/OdbcConnectionText.h"

#include "core/ConnectionEntry.h"
#include "core/IniFile.h"
#include "core/RunContext.h"
#include "core/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace despachos::OdbcConnectionText {

namespace {

// A value in an ODBC connection text; braces protect one holding the separators.
QString odbcValue(const QString& value) {
    if (!value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + quoted + u'}';
}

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

QString driverName() {
    const QString name = qEnvironmentVariable("DESPACHOS_ODBC_DRIVER").trimmed();
    return name.isEmpty() ? QStringLiteral("FreeTDS") : name;
}

bool isFreeTds() {
    return driverName().contains(QLatin1String("tds"), Qt::CaseInsensitive);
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

QString text(const QString& dataSource, int timeoutSeconds, const Encryption& encryption) {
    const QString driver = driverName();
    const auto [host, port] = hostAndPort(dataSource);
    const bool freeTds = isFreeTds();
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
    // FreeTDS takes the command time-out only from its "Timeout" attribute, and waits that long
    // again for the server to acknowledge the cancel: half of it each.
    if (timeoutSeconds > 0 && freeTds)
        text += QStringLiteral(";Timeout=%1").arg((timeoutSeconds + 1) / 2);
    return text;
}

QString freeTdsConfiguration(const QString& dataSource, const Encryption& encryption) {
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
    const QByteArray value = QFile::encodeName(path);
    if (qgetenv("FREETDSCONF") != value)
        qputenv("FREETDSCONF", value);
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
