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

// Adds the lines of one text of the driver to `lines`: the driver manager puts "[vendor][driver]"
// before each of the driver's records, and Qt joins the records with a blank, so each prefix
// starts a line of its own.
void addLines(QString text, QStringList& lines) {
    static const QRegularExpression prefixes(QStringLiteral("\\s*(\\[[^\\]]*\\]){2,}\\s*"));
    text.replace(prefixes, QStringLiteral("\n"));
    for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (!line.isEmpty() && line.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) != 0 &&
            !lines.contains(line))
            lines.append(line);
    }
}

} // namespace

QString driverText(const Diagnostics& diagnostics) {
    QStringList lines;
    for (const Diagnostics::Record& record : diagnostics.records)
        addLines(record.text, lines);
    return lines.isEmpty() ? diagnostics.call : lines.join(u'\n');
}

QString driverText(const QSqlError& error) {
    QStringList lines;
    for (const QString& part : {error.databaseText(), error.driverText()}) {
        addLines(part, lines);
        // The database's text says it; Qt's own ("Unable to execute statement") adds nothing then.
        if (!lines.isEmpty())
            break;
    }
    return lines.join(u'\n');
}

bool answerLost(const Diagnostics& diagnostics) {
    // ODBC 3's states and the ODBC 2 ones a driver manager gives an application of that version.
    static const QStringList states = {
        QStringLiteral("08S01"), QStringLiteral("08S02"), QStringLiteral("08003"), QStringLiteral("08007"),
        QStringLiteral("HYT00"), QStringLiteral("HYT01"), QStringLiteral("S1T00")};
    static const QList<int> numbers = {20003, 20004, 20006, 20017, 20047};
    static const QRegularExpression texts = caseless(
        "Read from the server failed|Write to the server failed|Timeout expired|Communication link failure|"
        "Unexpected EOF from the server|Server closed the connection|connection (is )?dead|"
        "Operation canceled|Operation cancelled");
    for (const Diagnostics::Record& record : diagnostics.records)
        if (states.contains(record.state) || numbers.contains(record.nativeError) ||
            texts.match(record.text).hasMatch())
            return true;
    return false;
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
