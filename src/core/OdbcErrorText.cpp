#include "core/OdbcErrorText.h"

#include "core/DbGateway.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>

namespace despachos::OdbcErrorText {

namespace {

QRegularExpression caseless(const char* pattern) {
    return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption);
}

// The server as the message names it; a connection text without one still reads well.
QString named(const QString& server) {
    return server.trimmed().isEmpty() ? QStringLiteral("de base de datos") : server.trimmed();
}

QString withDetail(const QString& headline, const QString& detail) {
    return detail.isEmpty() ? headline : headline + u'\n' + detail;
}

// What happened at log-in, in a few words, from the driver's text; empty when it does not say.
QString whatHappened(const QString& text) {
    struct Cause {
        QRegularExpression pattern;
        QString words;
    };
    static const Cause causes[] = {
        {caseless("Login failed|18456|password"),
         QStringLiteral("el servidor rechazó el inicio de sesión del programa")},
        {caseless("refused|ECONNREFUSED|10061"), QStringLiteral("la conexión fue rechazada")},
        {caseless("Unknown host|host not found|Name or service not known|not found in configuration|"
                  "getaddrinfo|11001"),
         QStringLiteral("no se encontró ese nombre en la red")},
        {caseless("timed out|timeout expired|HYT00|HYT01|20003|not accessible|unavailable or does not exist|"
                  "Unable to connect"),
         QStringLiteral("no responde")},
    };
    for (const Cause& cause : causes)
        if (cause.pattern.match(text).hasMatch())
            return cause.words;
    return {};
}

} // namespace

QString driverText(const QSqlError& error) {
    // The driver manager puts "[vendor][driver]" before each of the driver's records, and Qt joins
    // the records with a blank: each prefix starts a line of its own.
    static const QRegularExpression prefixes(QStringLiteral("\\s*(\\[[^\\]]*\\]){2,}\\s*"));
    QStringList lines;
    for (QString part : {error.databaseText(), error.driverText()}) {
        part.replace(prefixes, QStringLiteral("\n"));
        for (QString line : part.split(u'\n', Qt::SkipEmptyParts)) {
            line = line.trimmed();
            if (!line.isEmpty() && line.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) != 0 &&
                !lines.contains(line))
                lines.append(line);
        }
        // The database's text says it; Qt's own ("Unable to execute statement") adds nothing then.
        if (!lines.isEmpty())
            break;
    }
    return lines.join(u'\n');
}

bool answerLost(const QSqlError& error) {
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
    static const QRegularExpression texts = caseless(
        "Read from the server failed|Write to the server failed|Timeout expired|Communication link failure|"
        "Unexpected EOF from the server|Server closed the connection|connection (is )?dead|"
        "Operation canceled|Operation cancelled");
    return texts.match(error.databaseText()).hasMatch() || texts.match(error.driverText()).hasMatch();
}

bool cancelled(const QSqlError& error) {
    static const QRegularExpression texts = caseless("Operation cancel+ed|HY008");
    return texts.match(error.nativeErrorCode()).hasMatch() || texts.match(error.databaseText()).hasMatch() ||
           texts.match(error.driverText()).hasMatch();
}

QString connectFailed(const QString& server, const QString& driverText, ServerProbe::Reach reach) {
    QString cause = whatHappened(driverText);
    // The driver's text says a login was refused only when the server answered it: that stands.
    if (!cause.startsWith(QLatin1String("el servidor rechazó"))) {
        if (reach == ServerProbe::Reach::Refused)
            cause = QStringLiteral("la conexión fue rechazada");
        else if (reach == ServerProbe::Reach::NoAnswer)
            cause = QStringLiteral("no responde");
        else if (reach == ServerProbe::Reach::NotFound)
            cause = QStringLiteral("no se encontró ese nombre en la red");
    }
    const QString headline =
        cause.isEmpty()
            ? QStringLiteral("No se pudo conectar con el servidor %1.").arg(named(server))
            : QStringLiteral("No se pudo conectar con el servidor %1: %2.").arg(named(server), cause);
    return withDetail(headline, driverText);
}

QString answerLostMessage(const QString& server, bool readOnly, const QString& driverText) {
    if (readOnly)
        return withDetail(
            QStringLiteral("No se pudieron leer los datos: se perdió la conexión con el servidor %1.")
                .arg(named(server)),
            driverText);
    return withDetail(LostLinkMessage(), QStringLiteral("Servidor %1.").arg(named(server)) +
                                             (driverText.isEmpty() ? QString() : u' ' + driverText));
}

QString timedOut(const QString& server, bool readOnly, int seconds) {
    const QString what =
        QStringLiteral("El servidor %1 no respondió en %2 s.").arg(named(server)).arg(seconds);
    if (readOnly)
        return QStringLiteral("No se pudieron leer los datos: el servidor %1 no respondió en %2 s.")
            .arg(named(server))
            .arg(seconds);
    return withDetail(LostLinkMessage(), what);
}

bool readsOnly(const QString& commandText) {
    static const QRegularExpression select = caseless("^\\s*SELECT\\b");
    static const QRegularExpression getter = caseless("^\\s*EXEC(UTE)?\\s+(dbo\\.)?nuvGet\\w*(\\s|$)");
    // Words that change data or the schema, outside quoted values; a second statement.
    static const QRegularExpression writes =
        caseless("\\b(INTO|INSERT|UPDATE|DELETE|MERGE|TRUNCATE|DROP|ALTER|CREATE|EXEC|EXECUTE|GRANT|"
                 "REVOKE|DENY|SET|BEGIN|COMMIT|ROLLBACK)\\b|;");
    QString unquoted;
    bool quoted = false;
    for (const QChar c : commandText) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted)
            unquoted += c;
    }
    if (select.match(unquoted).hasMatch())
        return !writes.match(unquoted).hasMatch();
    const QRegularExpressionMatch call = getter.match(unquoted);
    return call.hasMatch() && !writes.match(unquoted.mid(call.capturedEnd())).hasMatch();
}

} // namespace despachos::OdbcErrorText
