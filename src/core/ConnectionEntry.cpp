/*
 * Reads and writes the list of connection entries kept in an INI document: a count under the
 * general section, then one numbered section per entry. Loading goes from the file through
 * IniFile::load into ConnectionEntriesOf, which reads sections 1 to the parsed count. Saving loads
 * the existing document first, so keys outside the entry sections survive, overwrites the numbered
 * sections through SetConnectionEntries, and saves the whole document back. entryCount bounds how
 * many sections a file can make the program read.
 */
#include "core/ConnectionEntry.h"

#include "core/IniFile.h"
#include "core/SettingsFiles.h"

#include <algorithm>

namespace despachos {

namespace {

const QString General = QStringLiteral("GENERAL");
const QString Count = QStringLiteral("CONEXIONES");
const QString CatalogName = QStringLiteral("BrevaliaOne");

QString sectionOf(int number) {
    return QStringLiteral("CONEXION") + QString::number(number);
}

// A count that is not a whole number counts as none; a huge one is capped. Read by hand: the
// login window reads it before it shows, and a regular expression there costs its library's start.
int entryCount(const QString& text) {
    // A leading '+' is skipped, so "+12" gives 12. "-5", "12a" and "" fail the digit check and
    // give 0.
    const QStringView digits = QStringView(text).mid(text.startsWith(u'+') ? 1 : 0);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return 0;
    bool ok = false;
    const qlonglong count = digits.toLongLong(&ok);
    // Every character is a digit here, so a failed toLongLong can only mean an overflow. Such a
    // value and any value above the cap are read as MaxConnectionEntries.
    if (!ok || count > MaxConnectionEntries)
        return MaxConnectionEntries;
    return int(count);
}

} // namespace

QList<ConnectionEntry> LoadConnectionEntries(const QString& file, const QString& webServiceDefault,
                                             QString* problem) {
    return ConnectionEntriesOf(IniFile::load(file, nullptr, problem), webServiceDefault);
}

QList<ConnectionEntry> ConnectionEntriesOf(const IniFile& ini, const QString& webServiceDefault) {
    // A file without the count key gives "0", and so no entries.
    const int count = entryCount(ini.value(General, Count, QStringLiteral("0")));
    QList<ConnectionEntry> entries;
    // The cap in entryCount keeps this reservation bounded.
    entries.reserve(count);
    for (int number = 1; number <= count; ++number) {
        const QString section = sectionOf(number);
        ConnectionEntry entry;
        entry.Number = number;
        entry.NOMBRE = ini.value(section, QStringLiteral("NOMBRE"));
        entry.SERVER = ini.value(section, QStringLiteral("SERVER"));
        entry.DATABASE = ini.value(section, QStringLiteral("DATABASE"));
        entry.WS1 = ini.value(section, QStringLiteral("WS1"));
        entry.WS2 = ini.value(section, QStringLiteral("WS2"));
        // WEBSERVICE is the only key with a caller-given fallback; the others read as empty text
        // when missing.
        entry.WEBSERVICE = ini.value(section, QStringLiteral("WEBSERVICE"), webServiceDefault);
        entries.append(entry);
    }
    return entries;
}

void SetConnectionEntries(IniFile& ini, const QList<ConnectionEntry>& entries) {
    int number = 0;
    for (const ConnectionEntry& entry : entries) {
        // Sections are numbered by list position, not by entry.Number, so a reordered list is
        // renumbered from 1.
        const QString section = sectionOf(++number);
        ini.setValue(section, QStringLiteral("NOMBRE"), entry.NOMBRE);
        ini.setValue(section, QStringLiteral("SERVER"), entry.SERVER);
        // entry.DATABASE is not written: every section gets the same fixed catalog name.
        ini.setValue(section, QStringLiteral("DATABASE"), CatalogName);
        ini.setValue(section, QStringLiteral("WS1"), entry.WS1);
        ini.setValue(section, QStringLiteral("WS2"), entry.WS2);
        // Only "1" after trimming is kept as "1". For example " 1 " gives "1", while "yes" or an
        // empty text gives "0".
        ini.setValue(section, QStringLiteral("WEBSERVICE"),
                     entry.WEBSERVICE.trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The count is written after the sections; an empty list writes 0.
    ini.setValue(General, Count, QString::number(number));
}

bool SaveConnectionEntries(const QString& file, const QList<ConnectionEntry>& entries, QString* error) {
    bool readable = false;
    IniFile ini = IniFile::load(file, &readable, error);
    // A document that could not be read is never written over, so the file on disk stays as it
    // was.
    if (!readable)
        return false;
    SetConnectionEntries(ini, entries);
    return ini.save(file, error);
}

QString SettingsFilePathFor(const QString& programFolder) {
    return SettingsPlaces::forProgram(programFolder).find();
}

} // namespace despachos
