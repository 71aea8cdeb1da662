/*
 * Reads the route planner's address, credential, extra CA file and time-out, with each environment
 * variable taking precedence over its key in the settings file. problem() turns unusable values
 * into the message shown to the user, and stopGroupsUrl() builds the address the upload posts to.
 */
#include "net/PlannerSettings.h"

#include "core/IniFile.h"

#include <QFileInfo>
#include <QSslCertificate>

namespace despachos {

namespace {

const QString Section = QStringLiteral("PLANNER");

QString setting(const IniFile& ini, const QString& key, const char* variable) {
    // A non-empty variable wins and is trimmed; an unset or empty one falls back to the file's
    // value.
    const QString fromEnvironment = qEnvironmentVariable(variable);
    return fromEnvironment.isEmpty() ? ini.value(Section, key) : fromEnvironment.trimmed();
}

} // namespace

PlannerSettings PlannerSettings::Load(const QString& settingsFile) {
    const IniFile ini = IniFile::load(settingsFile);
    PlannerSettings settings;
    settings.url = setting(ini, QStringLiteral("URL"), "DESPACHOS_PLANNER_URL");
    settings.authorization = setting(ini, QStringLiteral("AUTHORIZATION"), "DESPACHOS_PLANNER_AUTH");
    settings.caFile = setting(ini, QStringLiteral("CAFILE"), "DESPACHOS_PLANNER_CAFILE");
    bool whole = false;
    // "45" gives 45 seconds, while "0", "-5", "abc" or "90000" keep the default of 30.
    const int seconds = setting(ini, QStringLiteral("TIMEOUT"), "DESPACHOS_PLANNER_TIMEOUT").toInt(&whole);
    // At most a day, so that the time-out in milliseconds stays a sane int.
    if (whole && seconds > 0 && seconds <= 86400)
        settings.timeoutSeconds = seconds;
    return settings;
}

QString PlannerSettings::problem() const {
    if (url.isEmpty() || authorization.isEmpty())
        return QStringLiteral("La conexion con beetrack no esta configurada (seccion [PLANNER] de Orbe.ini, "
                              "claves URL y AUTHORIZATION).");
    // StrictMode makes a malformed address invalid rather than letting it be repaired silently.
    const QUrl address(url, QUrl::StrictMode);
    // The credential travels in the header: never over a plain connection.
    if (!address.isValid() || address.scheme() != u"https" || address.host().isEmpty())
        return QStringLiteral("La direccion de beetrack configurada no es una direccion https valida.");
    // A header value cannot hold line breaks; one that does would smuggle in other headers.
    if (authorization.contains(u'\r') || authorization.contains(u'\n'))
        return QStringLiteral("La credencial de beetrack configurada no es valida.");
    // The file must contain at least one readable PEM certificate; the message names only the
    // file, not its path.
    if (!caFile.isEmpty() && QSslCertificate::fromPath(caFile, QSsl::Pem).isEmpty())
        return QStringLiteral("No se pudo leer el certificado configurado para beetrack: ") +
               QFileInfo(caFile).fileName();
    return QString();
}

QUrl PlannerSettings::stopGroupsUrl() const {
    QString base = url;
    // Trailing slashes are removed so that an address ending in "//" still gets exactly one slash
    // before "v1".
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + QStringLiteral("/v1/stop_groups"), QUrl::StrictMode);
}

} // namespace despachos
