#include "core/SqlTrace.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

namespace despachos {

namespace {

struct TraceState {
    bool loaded = false;
    QString path;
    QFile file;
};

TraceState& state() {
    static TraceState s;
    return s;
}

void use(const QString& path) {
    TraceState& s = state();
    s.loaded = true;
    if (s.file.isOpen())
        s.file.close();
    s.path = path;
}

TraceState& loaded() {
    TraceState& s = state();
    if (!s.loaded)
        use(qEnvironmentVariable("DESPACHOS_SQL_TRACE"));
    return s;
}

} // namespace

bool sqlTraceEnabled() {
    return !loaded().path.isEmpty();
}

QString sqlTraceFile() {
    return loaded().path;
}

void setSqlTraceFile(const QString& path) {
    use(path);
}

void reloadSqlTraceSetting() {
    use(qEnvironmentVariable("DESPACHOS_SQL_TRACE"));
}

QString escapeTraceText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString maskPasswords(const QString& text) {
    // A quoted value runs to its closing quote (doubled quotes inside it); a bare one to the next
    // blank, comma or semicolon.
    static const QRegularExpression password(
        QStringLiteral("(@(?:Contrasena|Clave|Nueva|Password)\\s*=\\s*)(?:N?'(?:[^']|'')*(?:'|$)|[^\\s,;]+)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(u'@'))
        return text;
    QString masked = text;
    masked.replace(password, QStringLiteral("\\1'***'"));
    return masked;
}

void traceCommand(const QString& channel, qint64 milliseconds, const QString& text) {
    TraceState& s = loaded();
    if (s.path.isEmpty())
        return;
    if (!s.file.isOpen()) {
        s.file.setFileName(s.path);
        // A trace that cannot be written must never stop the program's work.
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append, ownerOnly))
            return;
        // A file that was there before may have been readable by others; a device such as
        // /dev/stderr is left as it is.
        if (QFileInfo(s.path).isFile())
            s.file.setPermissions(ownerOnly);
    }
    const QString line = channel + u'\t' + QString::number(milliseconds) + u'\t' +
                         escapeTraceText(maskPasswords(text)) + u'\n';
    s.file.write(line.toUtf8());
    s.file.flush();
}

} // namespace despachos
