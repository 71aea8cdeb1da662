#include "core/SettingsFiles.h"

#include "core/BusyCursor.h"
#include "core/ConnectionEntry.h"
#include "core/FileWriteError.h"
#include "core/IniFile.h"
#include "core/SqliteBackend.h"
#include "suitedb/SuiteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace despachos {

namespace {

const QString SettingsFileName = QStringLiteral("Orbe.ini");
const QString DemoDatabaseName = QStringLiteral("demo.sqlite");

// A Windows path, written with forward slashes, that names its drive (C:/...) or its server
// (//server/share): told apart on any system, so that the rules can be tried anywhere.
bool isWindowsAbsolute(const QString& path) {
    return (path.size() >= 3 && path.at(0).isLetter() && path.at(1) == u':' && path.at(2) == u'/') ||
           path.startsWith(QStringLiteral("//"));
}

// `name` below the base folder `variable` when that is an absolute path, else below
// `home`/`underHome`.
QString folderBelow(const QString& variable, bool absolute, const QString& home, const QString& underHome,
                    const QString& name) {
    QString base = absolute ? variable : home + u'/' + underHome;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + name;
}

QString fileIn(const QString& folder) {
    return folder.isEmpty() ? QString() : QDir(folder).filePath(SettingsFileName);
}

bool exists(const QString& file) {
    return !file.isEmpty() && QFileInfo::exists(file);
}

// The entries with every relative sqlite: path made absolute against the folder of `read`.
QList<ConnectionEntry> anchored(QList<ConnectionEntry> entries, const QString& read) {
    for (ConnectionEntry& entry : entries)
        entry.SERVER = DataSourceFromSettings(entry.SERVER, read);
    return entries;
}

// Writes the list into `file`, making its folder when missing. False with the reason in *error.
bool writeList(const QString& file, const QList<ConnectionEntry>& entries, QString* error) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        *error = FileWriteError(file, QFileDevice::OpenError);
        return false;
    }
    return SaveConnectionEntries(file, entries, error);
}

// The user's own changes to a list the user cannot write (Orbe.ini of /etc/despachos, a
// read-only copy) live in the user's file as changes, not as a copy of the list: the list's
// later changes by its administrator still reach the user. [GENERAL] BASE names the list they
// change; its CONEXION sections are the entries the user added or changed (by name), and
// [QUITADAS] the names of the entries the user removed.
const QString General = QStringLiteral("GENERAL");
const QString BaseKey = QStringLiteral("BASE");
const QString Removed = QStringLiteral("QUITADAS");
const QString RemovedCount = QStringLiteral("CANTIDAD");

QString absolute(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

bool sameFile(const QString& one, const QString& other) {
    return !one.isEmpty() && !other.isEmpty() && absolute(one) == absolute(other);
}

bool sameEntry(const ConnectionEntry& one, const ConnectionEntry& other) {
    return one.NOMBRE == other.NOMBRE && one.SERVER == other.SERVER && one.WS1 == other.WS1 &&
           one.WS2 == other.WS2 && (one.WEBSERVICE.trimmed() == u"1") == (other.WEBSERVICE.trimmed() == u"1");
}

// The list a user's changes apply to, when the user's file holds changes and not a list.
QString changedList(const IniFile& user) {
    return user.value(General, BaseKey);
}

QStringList removedNames(const IniFile& user) {
    QStringList names;
    const int count =
        std::clamp(user.value(Removed, RemovedCount, QStringLiteral("0")).toInt(), 0, MaxConnectionEntries);
    for (int number = 1; number <= count; ++number)
        names.append(user.value(Removed, QStringLiteral("NOMBRE") + QString::number(number)));
    return names;
}

const ConnectionEntry* named(const QList<ConnectionEntry>& entries, const QString& name) {
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&name](const ConnectionEntry& entry) { return entry.NOMBRE == name; });
    return found == entries.cend() ? nullptr : &*found;
}

QString firstStartFailure(const QString& reason) {
    return QStringLiteral("Primer inicio: no se pudieron escribir los archivos de configuración. %1")
        .arg(reason);
}

} // namespace

FolderRules SystemFolderRules() {
#ifdef Q_OS_WIN
    return FolderRules::Windows;
#else
    return FolderRules::Xdg;
#endif
}

UserFolders UserFoldersFor(FolderRules rules, const std::function<QString(const char*)>& variable,
                           const QString& home) {
    UserFolders folders;
    if (rules == FolderRules::Windows) {
        const auto below = [&](const char* name, const QString& underHome) {
            const QString base = variable(name).replace(u'\\', u'/');
            return folderBelow(base, isWindowsAbsolute(base), QString(home).replace(u'\\', u'/'), underHome,
                               QStringLiteral("Despachos"));
        };
        folders.config = below("APPDATA", QStringLiteral("AppData/Roaming"));
        folders.data = below("LOCALAPPDATA", QStringLiteral("AppData/Local"));
        return folders;
    }
    const auto below = [&](const char* name, const QString& underHome) {
        const QString base = variable(name);
        return QDir::cleanPath(
            folderBelow(base, base.startsWith(u'/'), home, underHome, QStringLiteral("despachos")));
    };
    folders.config = below("XDG_CONFIG_HOME", QStringLiteral(".config"));
    folders.data = below("XDG_DATA_HOME", QStringLiteral(".local/share"));
    folders.system = QStringLiteral("/etc/despachos");
    return folders;
}

UserFolders UserFoldersOfThisRun() {
    return UserFoldersFor(
        SystemFolderRules(), [](const char* name) { return qEnvironmentVariable(name); }, QDir::homePath());
}

QString UserConfigFolder() {
    return UserFoldersOfThisRun().config;
}

QString UserSettingsFile() {
    return QDir(UserConfigFolder()).filePath(QStringLiteral("despachos.conf"));
}

QString UserDataFolder() {
    return UserFoldersOfThisRun().data;
}

SettingsPlaces SettingsPlaces::forProgram(const QString& programFolder) {
    const UserFolders folders = UserFoldersOfThisRun();
    SettingsPlaces places;
    places.configured = qEnvironmentVariable("DESPACHOS_INI");
    places.programFolder = programFolder;
    places.userFolder = folders.config;
    places.systemFolder = folders.system;
    return places;
}

QString SettingsPlaces::userFile() const {
    return fileIn(userFolder);
}

QString SettingsPlaces::find() const {
    if (!configured.isEmpty())
        return configured;
    QString user = userFile();
    // A user's file that holds changes to another list is read with that list, never alone.
    QString changed = exists(user) ? changedList(IniFile::load(user)) : QString();
    for (const QString& file : {fileIn(programFolder), user, fileIn(systemFolder)}) {
        if (!exists(file))
            continue;
        if (file == user && exists(changed))
            return changed;
        return file;
    }
    return user;
}

QList<ConnectionEntry> LoadConnectionList(const QString& file, const SettingsPlaces& places,
                                          const QString& webServiceDefault, QString* problem) {
    QList<ConnectionEntry> entries = LoadConnectionEntries(file, webServiceDefault, problem);
    const QString user = places.userFile();
    if (sameFile(file, user) || !exists(user))
        return entries;
    // The first file that cannot be read is the one said.
    const IniFile userIni = IniFile::load(user, nullptr, problem && problem->isEmpty() ? problem : nullptr);
    if (!sameFile(changedList(userIni), file))
        return entries;
    const QList<ConnectionEntry> changes = ConnectionEntriesOf(userIni, webServiceDefault);
    const QStringList removed = removedNames(userIni);
    QList<ConnectionEntry> list;
    for (const ConnectionEntry& entry : entries) {
        if (removed.contains(entry.NOMBRE))
            continue;
        const ConnectionEntry* changed = named(changes, entry.NOMBRE);
        list.append(changed ? *changed : entry);
    }
    for (const ConnectionEntry& change : changes) {
        if (!named(entries, change.NOMBRE))
            list.append(change);
    }
    for (int position = 0; position < list.size(); ++position)
        list[position].Number = position + 1;
    return list;
}

bool SettingsPlaces::noneExists() const {
    return configured.isEmpty() && !exists(fileIn(programFolder)) && !exists(userFile()) &&
           !exists(fileIn(systemFolder));
}

QString DataSourceFromSettings(const QString& server, const QString& settingsFile) {
    const QString source = server.trimmed();
    if (!SqliteBackend::isEmbeddedSource(source) || settingsFile.isEmpty())
        return server;
    const QString path = source.mid(7).trimmed();
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return server;
    // Beside the file itself: a settings file reached through a symbolic link names the
    // databases beside the file the link points at, where they were put with it.
    const QFileInfo settings(settingsFile);
    const QString real = settings.canonicalFilePath();
    const QDir folder = real.isEmpty() ? settings.absoluteDir() : QFileInfo(real).absoluteDir();
    return source.left(7) + QDir::cleanPath(folder.absoluteFilePath(path));
}

SettingsSave SaveConnectionList(const QString& read, const SettingsPlaces& places,
                                const QList<ConnectionEntry>& entries) {
    SettingsSave save;
    if (writeList(read, entries, &save.reason))
        return {read, false, {}};
    const QString user = places.userFile();
    if (user.isEmpty() || sameFile(user, read))
        return save;
    // The rest of the list's file ([PLANNER], [ODBC] ...) is still read from the file itself.
    if (!SaveConnectionChanges(user, read, entries))
        return save;
    save.file = user;
    save.elsewhere = true;
    return save;
}

bool SaveConnectionChanges(const QString& userFile, const QString& read,
                           const QList<ConnectionEntry>& entries) {
    if (!QDir().mkpath(QFileInfo(userFile).absolutePath()))
        return false;
    bool readable = false;
    IniFile ini = IniFile::load(userFile, &readable);
    if (!readable)
        return false;
    const QList<ConnectionEntry> base = LoadConnectionEntries(read);
    QList<ConnectionEntry> changes;
    for (const ConnectionEntry& entry : entries) {
        const ConnectionEntry* original = named(base, entry.NOMBRE);
        if (!original || !sameEntry(*original, entry))
            changes.append(entry);
    }
    QStringList removed;
    for (const ConnectionEntry& entry : base) {
        if (!named(entries, entry.NOMBRE))
            removed.append(entry.NOMBRE);
    }
    ini.setValue(General, BaseKey, absolute(read));
    SetConnectionEntries(ini, anchored(changes, read));
    ini.setValue(Removed, RemovedCount, QString::number(removed.size()));
    for (int number = 1; number <= removed.size(); ++number)
        ini.setValue(Removed, QStringLiteral("NOMBRE") + QString::number(number), removed.at(number - 1));
    return ini.save(userFile);
}

QString SettingsSaveNotice(const QString& read, const SettingsSave& save, const SettingsPlaces& places) {
    const QString readName = QDir::toNativeSeparators(read);
    if (save.file.isEmpty())
        return QStringLiteral(
                   "No se pudieron guardar las conexiones: no se puede escribir en %1 ni en %2. %3")
            .arg(readName, QDir::toNativeSeparators(places.userFile()), save.reason)
            .trimmed();
    if (!save.elsewhere)
        return QStringLiteral("Las conexiones se guardaron en %1.").arg(readName);
    QString notice =
        QStringLiteral("No se puede escribir en %1; sus cambios a las conexiones se guardaron en "
                       "%2. Al iniciar, el programa lee %1 y les aplica sus cambios.")
            .arg(readName, QDir::toNativeSeparators(save.file));
    const QString next = places.find();
    // Another list read first (a copy beside the program) hides the changes while it is there.
    if (!sameFile(next, read) && !sameFile(next, save.file))
        notice += QStringLiteral(" Mientras exista %1, el programa lee ese archivo en su lugar.")
                      .arg(QDir::toNativeSeparators(next));
    return notice;
}

FirstStart PrepareFirstStart(const SettingsPlaces& places, const QString& dataFolder) {
    FirstStart result;
    if (!places.noneExists())
        return result;
    const QString database = QDir(dataFolder).filePath(DemoDatabaseName);
    if (!QFileInfo::exists(database)) {
        if (!QDir().mkpath(dataFolder)) {
            result.error =
                QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(dataFolder));
            return result;
        }
        try {
            const BusyCursor busy;
            suitedb::Database::create(database.toStdString());
        } catch (const std::exception& failure) {
            result.error = QString::fromUtf8(failure.what());
            return result;
        }
    }
    ConnectionEntry demo;
    demo.NOMBRE = QStringLiteral("DEMOSTRACION");
    demo.SERVER = QStringLiteral("sqlite:") + database;
    const QString settings = places.userFile();
    QString failure;
    if (!writeList(settings, {demo}, &failure)) {
        result.error = firstStartFailure(failure);
        return result;
    }
    result.notice =
        QStringLiteral("Primer inicio: se creó la base de datos de demostración %1 y el archivo de "
                       "configuración %2, con la empresa DEMOSTRACION (usuario demo, contraseña demo).")
            .arg(QDir::toNativeSeparators(database), QDir::toNativeSeparators(settings));
    return result;
}

} // namespace despachos
