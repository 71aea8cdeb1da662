#pragma once

// Where the program keeps what it writes on the workstation, and where it finds Orbe.ini.
//
// Orbe.ini is looked for in this order, the first file that exists being the one read:
// DESPACHOS_INI (taken as it is, even before it exists), beside the program (a copy run from a
// folder; on Windows the list an office deploys for every user of the workstation), the user's
// config folder, then the system's (Debian's /etc/despachos; Windows has none beyond the
// program's folder). An installed program finds none at its first start: PrepareFirstStart then
// gives the user a demo database and a settings file that names it.

#include <QList>
#include <QString>
#include <functional>

namespace despachos {

struct ConnectionEntry;

// How a kind of system names the folders of a user's own files.
enum class FolderRules {
    Xdg,    // Debian and its kind: $XDG_CONFIG_HOME, $XDG_DATA_HOME, /etc
    Windows // %APPDATA% (roaming with the user), %LOCALAPPDATA% (this workstation's)
};

// The rules of the system the program runs on.
FolderRules SystemFolderRules();

struct UserFolders {
    QString config; // the user's settings: $XDG_CONFIG_HOME/despachos, %APPDATA%/Despachos
    QString data;   // the user's databases: $XDG_DATA_HOME/despachos, %LOCALAPPDATA%/Despachos
    QString system; // the settings of the workstation for every user: /etc/despachos; empty on
                    // Windows, where the program's own folder holds them
};

// The folders under `rules`, given the environment (`variable` gives a variable's value, empty
// when it is unset) and the user's home folder. A variable that is unset or holds no absolute
// path gives the system's default below the home folder: ~/.config and ~/.local/share;
// AppData/Roaming and AppData/Local. Windows paths come back with forward slashes, as Qt
// writes them.
UserFolders UserFoldersFor(FolderRules rules, const std::function<QString(const char*)>& variable,
                           const QString& home);
// Those of this run: this system's rules, this process's environment and home folder.
UserFolders UserFoldersOfThisRun();

// The user's config folder of this run (UserFolders::config).
QString UserConfigFolder();
// The user's own settings of the program (window places, list widths): despachos.conf in the
// user's config folder, read and written through QSettings.
QString UserSettingsFile();
// The user's data folder of this run (UserFolders::data), where the first start puts the demo.
QString UserDataFolder();

struct SettingsPlaces {
    QString configured;    // DESPACHOS_INI: when set, the settings file whether or not it exists
    QString programFolder; // the program's own folder
    QString userFolder;    // the user's config folder
    QString systemFolder;  // the workstation's, for every user; empty where there is none

    // The places of this run: DESPACHOS_INI and the folders of UserFoldersOfThisRun().
    static SettingsPlaces forProgram(const QString& programFolder);

    // Orbe.ini in the user's config folder (the configured file when one is set): where the
    // program writes a list it cannot write where it read it.
    QString userFile() const;
    // The settings file to read: the first in the order above that exists, else userFile(),
    // where a new list will be written. A user's file that holds changes to another list stands
    // for that list.
    QString find() const;
    // No file is configured and none of the places holds one.
    bool noneExists() const;
};

// The connection list of the settings file `file` as this user sees it. When the user could not
// write that file and saved changes to it in the user's own file (SaveConnectionList), they are
// applied: an entry the user changed in place of the file's entry of that name, the entries the
// user removed left out, the user's new ones after the others. Later changes of the file itself
// (its administrator's) still show. Numbers are the positions in the list. A file that cannot be
// read gives no entries of its own, and *problem says which file and why (LoadConnectionEntries).
QList<ConnectionEntry> LoadConnectionList(const QString& file, const SettingsPlaces& places,
                                          const QString& webServiceDefault = QString(),
                                          QString* problem = nullptr);

// A connection's data source as the settings file `settingsFile` names it: a relative
// "sqlite:PATH" is made absolute against the folder of the file itself (a symbolic link to it
// followed); anything else comes back unchanged.
QString DataSourceFromSettings(const QString& server, const QString& settingsFile);

struct SettingsSave {
    QString file;           // where the list was written; empty when nothing could be written
    bool elsewhere = false; // written to the user's file, because `read` could not be written
    QString reason;         // why `read` could not be written (FileWriteError); empty when it was
};

// Writes the connection list to the file it was read from; when that cannot be written (a
// folder of the system, a read-only copy), the user's changes to it go to the user's own file
// instead, whose folder is made when missing: the entries added or changed (relative sqlite:
// paths made absolute, so that they still name the same databases) and the names removed. Later
// starts read `read` first and apply them (LoadConnectionList).
SettingsSave SaveConnectionList(const QString& read, const SettingsPlaces& places,
                                const QList<ConnectionEntry>& entries);

// What SaveConnectionList writes into the user's file `userFile` when `read` cannot be written:
// in [GENERAL] BASE the list `read`, as CONEXION sections the entries of `entries` that are not
// `read`'s own unchanged (by name), and in [QUITADAS] the names of `read` that `entries` lacks.
bool SaveConnectionChanges(const QString& userFile, const QString& read,
                           const QList<ConnectionEntry>& entries);

// The words telling the user where the list went, or why it went nowhere.
QString SettingsSaveNotice(const QString& read, const SettingsSave& save, const SettingsPlaces& places);

struct FirstStart {
    QString notice; // what was created, to be said once; empty when nothing was done
    QString error;  // why the demo could not be set up; empty when nothing failed
};

// When no settings file exists anywhere: creates the demo database in `dataFolder` (kept when
// it is already there) and, in the user's config folder, a settings file whose one connection
// names it. Does nothing when a settings file exists or one is configured. (The regional values
// the login requires are set by the login itself, silently for a user who has none yet.) When the
// settings file cannot be written (a full disk), the error names it and says why; none is left
// behind, so the next start is a first start again.
FirstStart PrepareFirstStart(const SettingsPlaces& places, const QString& dataFolder);

} // namespace despachos
