#include "core/SettingsFiles.h"

#include "core/BusyCursor.h"
#include "core/ConnectionEntry.h"
#include "core/IniFile.h"
#include "core/SqliteBackend.h"
#include "suitedb/SuiteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace despachos {

namespace {

const QString SettingsFileName = QStringLiteral("Orbe.ini");
const QString DemoDatabaseName = QStringLiteral("demo.sqlite");

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
QString xdgFolder(const char* variable, const QString& underHome) {
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(underHome);
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("despachos")));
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

// Writes the list into `file`, making its folder when missing. A file that does not exist yet
// starts from `startFrom` when given.
bool writeList(const QString& file, const QList<ConnectionEntry>& entries,
               const QByteArray* startFrom = nullptr) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    if (!startFrom || QFileInfo::exists(file))
        return SaveConnectionEntries(file, entries);
    IniFile ini(*startFrom);
    SetConnectionEntries(ini, entries);
    return ini.save(file);
}

} // namespace

QString UserConfigFolder() {
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString UserSettingsFile() {
    return QDir(UserConfigFolder()).filePath(QStringLiteral("despachos.conf"));
}

QString UserDataFolder() {
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

SettingsPlaces SettingsPlaces::forProgram(const QString& programFolder) {
    SettingsPlaces places;
    places.configured = qEnvironmentVariable("DESPACHOS_INI");
    places.programFolder = programFolder;
    places.userFolder = UserConfigFolder();
    places.systemFolder = QStringLiteral("/etc/despachos");
    return places;
}

QString SettingsPlaces::userFile() const {
    return fileIn(userFolder);
}

QString SettingsPlaces::find() const {
    if (!configured.isEmpty())
        return configured;
    for (const QString& file : {fileIn(programFolder), userFile(), fileIn(systemFolder)}) {
        if (exists(file))
            return file;
    }
    return userFile();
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
    return source.left(7) + QDir::cleanPath(QFileInfo(settingsFile).absoluteDir().absoluteFilePath(path));
}

SettingsSave SaveConnectionList(const QString& read, const SettingsPlaces& places,
                                const QList<ConnectionEntry>& entries) {
    if (writeList(read, entries))
        return {read, false};
    const QString user = places.userFile();
    if (user.isEmpty() || QFileInfo(user).absoluteFilePath() == QFileInfo(read).absoluteFilePath())
        return {};
    // A new user file carries over what else the old one held ([PLANNER], [ODBC] ...).
    const QByteArray base = IniFile::load(read).bytes();
    if (!writeList(user, anchored(entries, read), &base))
        return {};
    return {user, true};
}

QString SettingsSaveNotice(const QString& read, const SettingsSave& save, const SettingsPlaces& places) {
    const QString readName = QDir::toNativeSeparators(read);
    if (save.file.isEmpty())
        return QStringLiteral("No se pudieron guardar las conexiones: no se puede escribir en %1 ni en %2.")
            .arg(readName, QDir::toNativeSeparators(places.userFile()));
    if (!save.elsewhere)
        return QStringLiteral("Las conexiones se guardaron en %1.").arg(readName);
    QString notice = QStringLiteral("No se puede escribir en %1; las conexiones se guardaron en %2.")
                         .arg(readName, QDir::toNativeSeparators(save.file));
    const QString next = places.find();
    if (QFileInfo(next).absoluteFilePath() != QFileInfo(save.file).absoluteFilePath())
        notice += QStringLiteral(" El programa lee ese archivo solo cuando %1 no existe.")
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
            suitedb::Database::create(QFile::encodeName(database).toStdString());
        } catch (const std::exception& failure) {
            result.error = QString::fromUtf8(failure.what());
            return result;
        }
    }
    ConnectionEntry demo;
    demo.NOMBRE = QStringLiteral("DEMOSTRACION");
    demo.SERVER = QStringLiteral("sqlite:") + database;
    const QString settings = places.userFile();
    if (!writeList(settings, {demo})) {
        result.error = QStringLiteral("No se pudo escribir %1.").arg(QDir::toNativeSeparators(settings));
        return result;
    }
    result.notice =
        QStringLiteral("Primer inicio: se creó la base de datos de demostración %1 y el archivo de "
                       "configuración %2, con la empresa DEMOSTRACION (usuario demo, contraseña demo).")
            .arg(QDir::toNativeSeparators(database), QDir::toNativeSeparators(settings));
    return result;
}

} // namespace despachos
