/*
 * Reads, edits and writes an INI-style settings file while keeping every byte it does not change.
 * The constructor splits the content into lines that keep their own terminators, and bytes() joins
 * them again behind any UTF-8 byte-order mark. Lookups go through an index of lower-cased section
 * and key names, built on the first lookup. setValue either rewrites an existing entry's value in
 * place or inserts lines; it extends the index when it appends and drops it otherwise. load turns
 * read failures into a warning and an empty file, and the free functions combine load, value,
 * setValue and save.
 */
#include "core/IniFile.h"

#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace despachos {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Only the blanks of the byte-oriented file format: Latin-1 characters such as the no-break
// space belong to the value.
QByteArray trimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString nameKey(const QString& name) {
    return name.toLower();
}

// Names match without regard to case. The byte form is decoded as Latin-1 first, so both forms of
// a name give the same key.
QString nameKey(const QByteArray& latin1) {
    return QString::fromLatin1(latin1).toLower();
}

enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QByteArray name;  // section name or key, blanks removed
    QByteArray value; // entry value, blanks removed
};

ParsedLine parseLine(const QByteArray& text) {
    ParsedLine parsed;
    const QByteArray trimmed = trimBlanks(text);
    // A semicolon marks a comment only as the first non-blank character; one later in a line
    // belongs to the value.
    if (trimmed.isEmpty() || trimmed.startsWith(';'))
        return parsed;
    if (trimmed.startsWith('[')) {
        // A header with no closing bracket takes the rest of the line as its name, and text after
        // the bracket is ignored.
        qsizetype close = trimmed.indexOf(']');
        if (close < 0)
            close = trimmed.size();
        parsed.kind = LineKind::Section;
        parsed.name = trimBlanks(trimmed.mid(1, close - 1));
        return parsed;
    }
    // The first equals sign splits the entry, so a value may itself contain '='. A line such as
    // "=x" gives an empty key.
    const qsizetype equals = trimmed.indexOf('=');
    // Lines with neither a bracket nor an equals sign stay Other and are never looked up.
    if (equals < 0)
        return parsed;
    parsed.kind = LineKind::Entry;
    parsed.name = trimBlanks(trimmed.left(equals));
    parsed.value = trimBlanks(trimmed.mid(equals + 1));
    return parsed;
}

// Text stored on one line: line breaks become spaces, characters outside Latin-1 become '?'.
QByteArray storedText(const QString& text) {
    QString single = text;
    single.replace(u'\r', u' ').replace(u'\n', u' ');
    return single.toLatin1();
}

} // namespace

IniFile::IniFile(const QByteArray& bytes) {
    QByteArray content = bytes;
    if (content.startsWith(Utf8Bom)) {
        // Kept apart so that bytes() writes the mark back in front.
        m_bom = Utf8Bom;
        content.remove(0, Utf8Bom.size());
    }
    qsizetype start = 0;
    const qsizetype size = content.size();
    while (start < size) {
        qsizetype end = start;
        // A line ends at \r\n, a lone \r or a lone \n, and each line keeps its own terminator, so
        // mixed endings come back unchanged. Content that ends in a terminator gives no empty line
        // after it: "a\r\nb" gives "a" with "\r\n" and "b" with none.
        while (end < size && content.at(end) != '\n' && content.at(end) != '\r')
            ++end;
        Line line;
        line.text = content.mid(start, end - start);
        if (end < size) {
            if (content.at(end) == '\r' && end + 1 < size && content.at(end + 1) == '\n')
                line.terminator = QByteArrayLiteral("\r\n");
            else
                line.terminator = QByteArray(1, content.at(end));
        }
        start = end + line.terminator.size();
        m_lines.append(line);
    }
}

namespace {

// Builds the message that load logs and returns, naming the file with native separators. Any
// reading result without its own case gets the general reason.
QString readingProblem(const QString& file, IniFile::Reading reading) {
    QString reason;
    switch (reading) {
    case IniFile::Reading::NoPermission:
        reason = QStringLiteral("no tiene permiso para leerlo");
        break;
    case IniFile::Reading::NotAPlainFile:
        reason = QStringLiteral("no es un archivo común (es una carpeta, un dispositivo o una tubería)");
        break;
    case IniFile::Reading::TooLarge:
        reason = QStringLiteral("pasa de %1 bytes").arg(IniFile::MaxFileSize);
        break;
    default:
        reason = QStringLiteral("el sistema no permitió leerlo");
        break;
    }
    return QStringLiteral("No se pudo leer el archivo de configuración %1: %2.")
        .arg(QDir::toNativeSeparators(file), reason);
}

} // namespace

IniFile::Reading IniFile::readWhole(qint64 size, QByteArray* bytes,
                                    const std::function<qint64(char*, qint64)>& read) {
    // The buffer is sized to the expected size and filled by repeated reads, since one read may
    // return fewer bytes. A read of 0 ends early, and the final truncate drops the unfilled part;
    // a negative count fails the whole read. Nothing past `size` is ever read.
    bytes->resize(qsizetype(size));
    qsizetype done = 0;
    while (done < bytes->size()) {
        const qint64 count = read(bytes->data() + done, bytes->size() - done);
        if (count < 0)
            return Reading::Failed;
        if (count == 0)
            break;
        done += qsizetype(count);
    }
    bytes->truncate(done);
    return Reading::Read;
}

IniFile IniFile::load(const QString& file, bool* ok, QString* problem) {
    // ok starts true, so a missing file counts as success and gives an empty IniFile with no
    // warning. Only the other failures warn, set ok to false and fill problem.
    if (ok)
        *ok = true;
    QByteArray bytes;
    const Reading reading = readFile(file, &bytes);
    if (reading == Reading::Read)
        return IniFile(bytes);
    if (reading == Reading::Missing)
        return IniFile();
    const QString text = readingProblem(file, reading);
    qWarning("%s", qUtf8Printable(text));
    if (ok)
        *ok = false;
    if (problem)
        *problem = text;
    return IniFile();
}

// Adds one line to the index, as the last line of the document so far.
void IniFile::indexLine(Index& index, qsizetype line, const QByteArray& text) {
    const ParsedLine parsed = parseLine(text);
    if (parsed.kind == LineKind::Section) {
        index.lastSection = nameKey(parsed.name);
        index.inSection = true;
        // Only the first header of a name records its location. A repeated header still makes its
        // name the current one, so its entries are indexed under that name when the first section
        // lacked them.
        if (!index.sections.contains(index.lastSection))
            index.sections.insert(index.lastSection, Location{line, line + 1, -1});
        return;
    }
    // Lines before the first section belong to none and are never read.
    if (!index.inSection)
        return;
    // sectionEnd grows one line at a time only while lines follow the first header without a
    // break. At a repeated header the early return leaves sectionEnd where it is, so the first
    // section's range ends just before the repeat.
    Location& section = index.sections[index.lastSection];
    if (section.sectionEnd == line) // the first section of the name runs on to this line
        section.sectionEnd = line + 1;
    if (parsed.kind == LineKind::Entry) {
        const QString entryKey = index.lastSection + u'\n' + nameKey(parsed.name);
        // The newline separator cannot occur in a name, since the constructor splits at every line
        // break. The first entry of a key in a section wins; later duplicates are never read or
        // changed.
        if (!index.keys.contains(entryKey))
            index.keys.insert(entryKey, line);
    }
}

const IniFile::Index& IniFile::index() const {
    // Built on the first lookup and stored in m_index, which this const method can assign.
    // insertLine either extends it or resets it.
    if (!m_index) {
        Index index;
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            indexLine(index, i, m_lines.at(i).text);
        m_index = std::move(index);
    }
    return *m_index;
}

IniFile::Location IniFile::locate(const QString& section, const QString& key) const {
    const Index& found = index();
    const QString sectionKey = nameKey(section);
    // An unknown section gives a default Location, and keyLine is filled in separately: -1 when
    // the key is absent.
    Location location = found.sections.value(sectionKey, Location{});
    location.keyLine = found.keys.value(sectionKey + u'\n' + nameKey(key), -1);
    return location;
}

QString IniFile::value(const QString& section, const QString& key, const QString& defaultValue) const {
    const Location location = locate(section, key);
    if (location.keyLine < 0)
        return defaultValue;
    // The line is parsed again on each read. The stored bytes are cut to MaxValueLength before
    // Latin-1 decoding.
    const QByteArray stored = parseLine(m_lines.at(location.keyLine).text).value;
    return QString::fromLatin1(stored.left(MaxValueLength));
}

bool IniFile::contains(const QString& section, const QString& key) const {
    return locate(section, key).keyLine >= 0;
}

QByteArray IniFile::newLineTerminator() const {
    // New lines copy the first terminator the file uses, so a file with \r\n endings gets \r\n. A
    // file without any falls back to the platform's usual ending.
    for (const Line& line : m_lines) {
        if (!line.terminator.isEmpty())
            return line.terminator;
    }
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

void IniFile::insertLine(qsizetype position, const QByteArray& text) {
    const QByteArray terminator = newLineTerminator();
    // The line before the new one must end, or the two would run together.
    if (position > 0 && m_lines[position - 1].terminator.isEmpty())
        m_lines[position - 1].terminator = terminator;
    m_lines.insert(position, Line{text, terminator});
    // A line added at the end extends the index; one added inside moves the lines after it.
    if (m_index && position == m_lines.size() - 1)
        indexLine(*m_index, position, text);
    else
        m_index.reset();
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // Passed through storedText, so the value stays on one line of Latin-1 bytes.
    const QByteArray storedValue = storedText(value);
    const Location location = locate(section, key);
    if (location.keyLine >= 0) {
        // Keep the key exactly as the file spells it, and the blanks around the equals sign.
        Line& line = m_lines[location.keyLine];
        // The indexed line is an Entry, so it holds an equals sign. The text up to the sign and
        // the spaces and tabs after it are kept: "Key = old" becomes "Key = new".
        qsizetype valueStart = line.text.indexOf('=') + 1;
        while (valueStart < line.text.size() &&
               (line.text.at(valueStart) == ' ' || line.text.at(valueStart) == '\t'))
            ++valueStart;
        line.text = line.text.left(valueStart) + storedValue;
        return; // names and lines unchanged: the index still holds
    }
    // A new entry is written as key=value with no blanks, and the key in its stored form.
    const QByteArray entry = storedText(key) + '=' + storedValue;
    if (location.sectionLine >= 0) {
        // After the section's last non-blank line, so blank lines before the next section stay there.
        qsizetype position = location.sectionEnd;
        while (position - 1 > location.sectionLine && trimBlanks(m_lines.at(position - 1).text).isEmpty())
            --position;
        insertLine(position, entry);
        return;
    }
    // A missing section is appended with its header. locate has already built the index, so both
    // appends extend it, and the first one gives a terminator to a last line that had none.
    insertLine(m_lines.size(), '[' + storedText(section) + ']');
    insertLine(m_lines.size(), entry);
}

QByteArray IniFile::bytes() const {
    // The mark removed in the constructor goes back in front, so an unchanged file gives back its
    // original bytes.
    QByteArray out = m_bom;
    for (const Line& line : m_lines)
        out += line.text + line.terminator;
    return out;
}

bool IniFile::save(const QString& file, QString* error) const {
    return WriteWholeFile(file, bytes(), error);
}

QString ReadSetting(const QString& file, const QString& section, const QString& key,
                    const QString& defaultValue) {
    // Any read failure falls back to defaultValue, since load then gives an empty IniFile.
    return IniFile::load(file).value(section, key, defaultValue);
}

bool WriteSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                  QString* error) {
    return WriteSettings(file, section, {{key, value}}, error);
}

bool WriteSettings(const QString& file, const QString& section, const QList<QPair<QString, QString>>& values,
                   QString* error) {
    bool readable = false;
    // A file that exists but cannot be read is never overwritten: the function returns false with
    // the reason in error. A missing file counts as readable and is created holding the one
    // section.
    IniFile ini = IniFile::load(file, &readable, error);
    if (!readable)
        return false;
    // All values go into one section, and the file is written once.
    for (const auto& [key, value] : values)
        ini.setValue(section, key, value);
    return ini.save(file, error);
}

} // namespace despachos
