#pragma once

// The list of database connections the user can log in to, kept in the settings file Orbe.ini:
// [GENERAL] CONEXIONES = count, then one section CONEXION1, CONEXION2, ... per entry.

#include <QList>
#include <QString>

namespace despachos {

class IniFile;

struct ConnectionEntry {
    int Number = 0; // 1-based: its section suffix and its position in the list
    QString NOMBRE;
    QString SERVER;
    QString DATABASE;
    QString WS1;
    QString WS2;
    QString WEBSERVICE;
};

// The most entries a settings file is taken to hold; a larger count is read as this one.
constexpr int MaxConnectionEntries = 10000;

// Entries 1 to the file's count. A missing file or a count that is not a whole number gives no
// entries; an entry whose section is missing comes back with empty texts (WEBSERVICE with
// `webServiceDefault`). A file that exists but cannot be read gives no entries either, and
// *problem says which file and why, for the user to be told.
QList<ConnectionEntry> LoadConnectionEntries(const QString& file,
                                             const QString& webServiceDefault = QString(),
                                             QString* problem = nullptr);

// The same entries of a document held in memory.
QList<ConnectionEntry> ConnectionEntriesOf(const IniFile& ini, const QString& webServiceDefault = QString());

// Writes the entries in list order, numbered from 1, then the count, replacing the file whole
// (WholeFile). Sections numbered above the new count stay in the file untouched. False, with the
// reason in *error, when the file could not be read or written; the old file is then left whole.
bool SaveConnectionEntries(const QString& file, const QList<ConnectionEntry>& entries,
                           QString* error = nullptr);
// The same writes into a document held in memory.
void SetConnectionEntries(IniFile& ini, const QList<ConnectionEntry>& entries);

// The settings file a program in `programFolder` reads (the order is in core/SettingsFiles.h).
QString SettingsFilePathFor(const QString& programFolder);

} // namespace despachos
