/*
 * Checks where the connection list Orbe.ini is looked for, written and first made.
 * SettingsPlaces::find takes a configured file if there is one, and otherwise the first file found
 * in the program, user and system folders. UserFoldersFor builds each system's folders from an
 * injected environment lookup. DataSourceFromSettings turns relative sqlite paths into paths
 * beside the real settings file. SaveConnectionList and SaveConnectionChanges write where the list
 * was read, or keep the user's changes over a base file. PrepareFirstStart creates the demo
 * database and the user's file only once. All fixture tests work inside one temporary folder.
 */
#include "core/SettingsFiles.h"

#include "FileTestSupport.h"
#include "ScopedEnv.h"
#include "core/ConnectionEntry.h"
#include "core/IniFile.h"
#include "core/RegionalSettings.h"
#include "suitedb/SuiteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;
using despachos::test::fileBytes;
using despachos::test::ScopedEnv;
using despachos::test::writeFile;

namespace {

// Holds a smallest valid list with a single connection, CENTRAL on SRV01. put writes it to make a
// place's file exist.
const QByteArray OneEntry = "[GENERAL]\nCONEXIONES=1\n[CONEXION1]\nNOMBRE=CENTRAL\nSERVER=SRV01\n";

// The four places, each a folder of its own in a temporary folder; none holds a file at first.
class SettingsPlacesTest : public ::testing::Test {
protected:
    // The user folder sits one level below "usuario" and is not made here, so put runs mkpath
    // before writing. configured stays empty, so find searches the three folders.
    SettingsPlacesTest() {
        for (const char* folder : {"programa", "usuario", "sistema", "datos"})
            QDir(m_dir.path()).mkpath(folder);
        places.programFolder = m_dir.filePath("programa");
        places.userFolder = m_dir.filePath("usuario/despachos");
        places.systemFolder = m_dir.filePath("sistema");
    }
    QString fileIn(const QString& folder) const { return QDir(folder).filePath("Orbe.ini"); }
    // Creates the folder if needed and then writes OneEntry, so a place gains a file even when its
    // folder is still missing.
    void put(const QString& folder) const {
        QDir().mkpath(folder);
        writeFile(fileIn(folder), OneEntry);
    }

    QTemporaryDir m_dir;
    SettingsPlaces places;
};

// A path as the messages show it: with the system's own separators.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Sets only the name and server, plus WEBSERVICE "0", which matches the entries of the
// administrator's list below.
ConnectionEntry entry(const QString& name, const QString& server) {
    ConnectionEntry e;
    e.NOMBRE = name;
    e.SERVER = server;
    e.WEBSERVICE = "0";
    return e;
}

} // namespace

// Each case states which of the three files exist and whose file find should return. "nuevo" (no
// file anywhere) and "usuario" both expect the user file: with nothing found, find names the
// user's file, where a new list would go.
TEST_F(SettingsPlacesTest, TheFirstFileThatExistsInTheirOrder) {
    struct Case {
        bool program, user, system;
        const char* expected; // the place whose file is read
    };
    const Case cases[] = {
        {true, true, true, "programa"},  {false, true, true, "usuario"},  {false, false, true, "sistema"},
        {true, false, true, "programa"}, {false, true, false, "usuario"}, {false, false, false, "nuevo"},
    };
    for (const Case& c : cases) {
        // The cases share the same folders, so every file is removed first and each case starts
        // empty.
        for (const QString& folder : {places.programFolder, places.userFolder, places.systemFolder})
            QFile::remove(fileIn(folder));
        if (c.program)
            put(places.programFolder);
        if (c.user)
            put(places.userFolder);
        if (c.system)
            put(places.systemFolder);
        const QString expected = QString(c.expected) == "programa"  ? fileIn(places.programFolder)
                                 : QString(c.expected) == "sistema" ? fileIn(places.systemFolder)
                                                                    : fileIn(places.userFolder);
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(places.find(), expected);
        EXPECT_EQ(places.noneExists(), !c.program && !c.user && !c.system);
    }
    // A configured file is the one, even before it exists.
    places.configured = m_dir.filePath("otra/Orbe.ini");
    EXPECT_EQ(places.find(), places.configured);
    EXPECT_FALSE(places.noneExists());
}

// Under Xdg the XDG variables are used only when they are absolute paths, with any trailing slash
// dropped. Otherwise the folders fall back to home/.config and home/.local/share, and the system
// folder is /etc/despachos. Under Windows, APPDATA and LOCALAPPDATA are used only when they start
// with a drive or a server. Backslashes become slashes, so \\perfiles becomes //perfiles, the
// folder is named "Despachos", and there is no system folder. Variables of the other system are
// ignored.
TEST(UserFolders, ChosenByTheRulesOfEachSystemFromItsEnvironment) {
    using Variables = QMap<QString, QString>;
    const struct {
        const char* name;
        FolderRules rules;
        Variables variables;
        const char* home;
        UserFolders expected;
    } cases[] = {
        {"Debian, variables set",
         FolderRules::Xdg,
         {{"XDG_CONFIG_HOME", "/home/ana/cfg"}, {"XDG_DATA_HOME", "/home/ana/datos/"}},
         "/home/ana",
         {"/home/ana/cfg/despachos", "/home/ana/datos/despachos", "/etc/despachos"}},
        {"Debian, unset or relative",
         FolderRules::Xdg,
         {{"XDG_DATA_HOME", "relativa"}, {"APPDATA", "C:/Users/ana/AppData/Roaming"}},
         "/home/ana",
         {"/home/ana/.config/despachos", "/home/ana/.local/share/despachos", "/etc/despachos"}},
        {"Windows, variables set",
         FolderRules::Windows,
         {{"APPDATA", "C:\\Users\\ana\\AppData\\Roaming"},
          {"LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local\\"},
          {"XDG_CONFIG_HOME", "/home/ana/cfg"}},
         "C:/Users/ana",
         {"C:/Users/ana/AppData/Roaming/Despachos", "C:/Users/ana/AppData/Local/Despachos", ""}},
        {"Windows, a roaming profile on a server",
         FolderRules::Windows,
         {{"APPDATA", "\\\\perfiles\\ana\\AppData\\Roaming"}, {"LOCALAPPDATA", "D:/Local"}},
         "C:/Users/ana",
         {"//perfiles/ana/AppData/Roaming/Despachos", "D:/Local/Despachos", ""}},
        {"Windows, unset or relative",
         FolderRules::Windows,
         {{"APPDATA", "AppData\\Roaming"}, {"LOCALAPPDATA", "/home/ana"}},
         "C:\\Users\\ana",
         {"C:/Users/ana/AppData/Roaming/Despachos", "C:/Users/ana/AppData/Local/Despachos", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UserFolders folders = UserFoldersFor(
            c.rules, [&c](const char* name) { return c.variables.value(QString::fromLatin1(name)); }, c.home);
        EXPECT_EQ(folders.config, c.expected.config);
        EXPECT_EQ(folders.data, c.expected.data);
        EXPECT_EQ(folders.system, c.expected.system);
    }
}

TEST(SettingsPlaces, OfThisRunFollowTheEnvironment) {
    // An empty DESPACHOS_INI must leave configured empty. The relative data variable checks the
    // fallback to the home folder.
    const ScopedEnv ini("DESPACHOS_INI", QByteArray());
#ifdef Q_OS_WIN
    const ScopedEnv config("APPDATA", "C:\\Users\\ana\\cfg");
    const ScopedEnv data("LOCALAPPDATA", "relativa");
    const QString program = "C:/Program Files/Despachos";
    const QString userFile = "C:/Users/ana/cfg/Despachos/Orbe.ini";
    const QString system = ""; // the program's folder holds the workstation's list
    const QString dataFolder = QDir::homePath() + "/AppData/Local/Despachos";
#else
    const ScopedEnv config("XDG_CONFIG_HOME", "/home/ana/cfg");
    const ScopedEnv data("XDG_DATA_HOME", "relativa");
    const QString program = "/usr/bin";
    const QString userFile = "/home/ana/cfg/despachos/Orbe.ini";
    const QString system = "/etc/despachos";
    const QString dataFolder = QDir::homePath() + "/.local/share/despachos";
#endif
    const SettingsPlaces places = SettingsPlaces::forProgram(program);
    EXPECT_TRUE(places.configured.isEmpty());
    EXPECT_EQ(places.programFolder, program);
    EXPECT_EQ(places.userFile(), userFile);
    EXPECT_EQ(places.systemFolder, system);
    EXPECT_EQ(UserDataFolder(), dataFolder);
}

// A relative sqlite path is resolved against the settings file's folder and normalised. For
// example, " ../suite.sqlite " from /srv/datos/Orbe.ini gives /srv/suite.sqlite. The prefix keeps
// its case and the surrounding blanks are dropped. Absolute paths, an empty sqlite path, server
// names and an empty settings path all come back unchanged.
TEST(DataSourceFromSettings, RelativeSqlitePathsNameFilesBesideTheSettingsFile) {
#ifdef Q_OS_WIN
    const QString root = "C:"; // an absolute path names its drive
#else
    const QString root = "";
#endif
    const struct {
        QString server;
        QString expected;
    } cases[] = {
        {"sqlite:demo.sqlite", "sqlite:" + root + "/srv/datos/demo.sqlite"},
        {"SQLite: ../suite.sqlite ", "SQLite:" + root + "/srv/suite.sqlite"},
        {"sqlite:sub/./x.sqlite", "sqlite:" + root + "/srv/datos/sub/x.sqlite"},
        {"sqlite:" + root + "/var/lib/demo.sqlite", "sqlite:" + root + "/var/lib/demo.sqlite"},
        {"sqlite:", "sqlite:"},
        {"SRV01\\PRUEBAS", "SRV01\\PRUEBAS"},
        {"127.0.0.1,1433", "127.0.0.1,1433"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataSourceFromSettings(c.server, root + "/srv/datos/Orbe.ini"), c.expected)
            << c.server.toStdString();
    EXPECT_EQ(DataSourceFromSettings("sqlite:demo.sqlite", QString()), "sqlite:demo.sqlite");
}

// The databases are resolved beside the file that the link points to. This holds whether the file
// itself, a folder on its path, or a ".." step through a link is the link. root is canonical so
// the expected paths match the resolved ones.
TEST(DataSourceFromSettings, ASymbolicLinkNamesDatabasesBesideTheFileItself) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "QFile::link makes a shortcut on Windows, no symbolic link";
#endif
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath("real/datos"));
    ASSERT_TRUE(QDir(root).mkpath("enlaces"));
    writeFile(root + "/real/datos/Orbe.ini", OneEntry);
    ASSERT_TRUE(QFile::link(root + "/real/datos/Orbe.ini", root + "/enlaces/Orbe.ini"));
    ASSERT_TRUE(QFile::link(root + "/real/datos", root + "/carpeta"));
    for (const QString& settings : QStringList{root + "/enlaces/Orbe.ini", root + "/carpeta/Orbe.ini",
                                               root + "/enlaces/../real/datos/Orbe.ini"}) {
        EXPECT_EQ(DataSourceFromSettings("sqlite:demo.sqlite", settings),
                  "sqlite:" + root + "/real/datos/demo.sqlite")
            << settings.toStdString();
        EXPECT_EQ(DataSourceFromSettings("sqlite:../suite.sqlite", settings),
                  "sqlite:" + root + "/real/suite.sqlite")
            << settings.toStdString();
    }
}

// The list is written back to the system file it came from, and elsewhere stays false. No user
// file is created.
TEST_F(SettingsPlacesTest, ListIsSavedWhereItWasRead) {
    put(places.systemFolder);
    const QString read = fileIn(places.systemFolder);
    const SettingsSave saved = SaveConnectionList(read, places, {entry("NUEVA", "sqlite:demo.sqlite")});
    EXPECT_EQ(saved.file, read);
    EXPECT_FALSE(saved.elsewhere);
    EXPECT_EQ(LoadConnectionEntries(read).value(0).SERVER, "sqlite:demo.sqlite");
    EXPECT_FALSE(QFile::exists(places.userFile()));
    EXPECT_EQ(SettingsSaveNotice(read, saved, places),
              "Las conexiones se guardaron en " + native(read) + ".");
}

// Because "bloqueo" is a plain file, nothing can be created under it. The list therefore goes to
// the user's file, and elsewhere is true.
TEST_F(SettingsPlacesTest, ListThatCannotBeWrittenWhereItWasReadGoesToTheUsersFile) {
    // A folder that is a plain file can be written by nobody, the superuser included.
    writeFile(m_dir.filePath("bloqueo"), "no es una carpeta");
    const QString read = m_dir.filePath("bloqueo/Orbe.ini");
    const SettingsSave saved =
        SaveConnectionList(read, places, {entry("DEMO", "sqlite:demo.sqlite"), entry("CENTRAL", "SRV01")});
    EXPECT_EQ(saved.file, places.userFile());
    EXPECT_TRUE(saved.elsewhere);
    const QList<ConnectionEntry> written = LoadConnectionEntries(places.userFile());
    ASSERT_EQ(written.size(), 2);
    // Still the database beside the file it was read from.
    EXPECT_EQ(written[0].SERVER, "sqlite:" + m_dir.filePath("bloqueo/demo.sqlite"));
    EXPECT_EQ(written[1].SERVER, "SRV01");
    const QString said = "No se puede escribir en " + native(read) +
                         "; sus cambios a las conexiones se guardaron en " + native(places.userFile()) +
                         ". Al iniciar, el programa lee " + native(read) + " y les aplica sus cambios.";
    EXPECT_EQ(SettingsSaveNotice(read, saved, places), said);
    // The file that blocked the write is left untouched.
    EXPECT_EQ(fileBytes(m_dir.filePath("bloqueo")), "no es una carpeta");

    // The file beside the program is read first: the user is told the saved changes are not.
    put(places.programFolder);
    // find would now prefer the program folder's file. The notice therefore adds that the saved
    // changes are not what will be read.
    EXPECT_EQ(SettingsSaveNotice(read, saved, places), said + " Mientras exista " +
                                                           native(fileIn(places.programFolder)) +
                                                           ", el programa lee ese archivo en su lugar.");
}

// SaveConnectionChanges writes only the differences into the user's file and leaves the
// administrator's file byte for byte the same. GENERAL BASE names the base file, and each dropped
// name goes to QUITADAS as NOMBREn. Other sections, such as PLANNER, are not copied.
TEST_F(SettingsPlacesTest, TheUsersChangesApplyToTheAdministratorsListWhichIsReadFirst) {
    const QByteArray administrators = "[GENERAL]\nCONEXIONES=3\n"
                                      "[CONEXION1]\nNOMBRE=CENTRAL\nSERVER=SRV01\nWEBSERVICE=0\n"
                                      "[CONEXION2]\nNOMBRE=PRUEBAS\nSERVER=SRV02\nWEBSERVICE=0\n"
                                      "[CONEXION3]\nNOMBRE=DEMO\nSERVER=sqlite:demo.sqlite\nWEBSERVICE=0\n"
                                      "[PLANNER]\nURL=https://planner.example.com/api\n";
    const QString read = fileIn(places.systemFolder);
    writeFile(read, administrators);
    // The user keeps CENTRAL, points PRUEBAS elsewhere, drops DEMO and adds LOCAL.
    ASSERT_TRUE(SaveConnectionChanges(
        places.userFile(), read,
        {entry("CENTRAL", "SRV01"), entry("LOCAL", "sqlite:local.sqlite"), entry("PRUEBAS", "SRV09")}));
    EXPECT_EQ(fileBytes(read), administrators);
    const IniFile user = IniFile::load(places.userFile());
    EXPECT_EQ(user.value("GENERAL", "BASE"), read);
    EXPECT_EQ(user.value("QUITADAS", "NOMBRE1"), "DEMO");
    EXPECT_FALSE(user.contains("PLANNER", "URL")); // read from the administrator's file itself

    // Later starts read the administrator's file, with the user's changes.
    EXPECT_EQ(places.find(), read);
    const auto names = [](const QList<ConnectionEntry>& entries) {
        QStringList shown;
        for (const ConnectionEntry& e : entries)
            shown << QString::number(e.Number) + " " + e.NOMBRE + " " + e.SERVER;
        return shown;
    };
    const QString local = "sqlite:" + places.systemFolder + "/local.sqlite";
    // The merged list keeps the base order, overrides servers by name, leaves out dropped names,
    // appends additions and numbers the result from 1. LOCAL's path resolves beside the base file.
    EXPECT_EQ(names(LoadConnectionList(read, places)),
              QStringList({"1 CENTRAL SRV01", "2 PRUEBAS SRV09", "3 LOCAL " + local}));

    // The administrator's later changes reach the user; the user's own stay.
    writeFile(read, "[GENERAL]\nCONEXIONES=4\n[CONEXION1]\nNOMBRE=CENTRAL\nSERVER=SRV11\n"
                    "[CONEXION2]\nNOMBRE=NORTE\nSERVER=SRV03\n[CONEXION3]\nNOMBRE=PRUEBAS\nSERVER=SRV02\n"
                    "[CONEXION4]\nNOMBRE=DEMO\nSERVER=sqlite:demo.sqlite\n");
    // CENTRAL takes the administrator's new SRV11 because the user stored no change for it. NORTE
    // appears, PRUEBAS keeps the user's SRV09, DEMO stays dropped and LOCAL stays last.
    EXPECT_EQ(names(LoadConnectionList(read, places)),
              QStringList({"1 CENTRAL SRV11", "2 NORTE SRV03", "3 PRUEBAS SRV09", "4 LOCAL " + local}));
    // Another list is not changed by them; the user's file alone reads as its own entries.
    put(places.programFolder);
    // The user's changes apply only to the file named as their base, so the program folder's own
    // list reads unchanged.
    EXPECT_EQ(names(LoadConnectionList(fileIn(places.programFolder), places)),
              QStringList({"1 CENTRAL SRV01"}));
    EXPECT_EQ(places.find(), fileIn(places.programFolder));

    // Saved again over the changed list: only what still differs is kept.
    ASSERT_TRUE(SaveConnectionChanges(places.userFile(), read, LoadConnectionList(read, places)));
    EXPECT_EQ(names(LoadConnectionEntries(places.userFile())),
              QStringList({"1 PRUEBAS SRV09", "2 LOCAL " + local}));
    EXPECT_EQ(names(LoadConnectionList(read, places)),
              QStringList({"1 CENTRAL SRV11", "2 NORTE SRV03", "3 PRUEBAS SRV09", "4 LOCAL " + local}));
}

// When neither the read file nor the user's file can be written, no file is returned. The notice
// names both paths and gives the first write's reason.
TEST_F(SettingsPlacesTest, NothingWritableIsSaid) {
    writeFile(m_dir.filePath("bloqueo"), "no es una carpeta");
    places.userFolder = m_dir.filePath("bloqueo/despachos");
    const QString read = m_dir.filePath("bloqueo/Orbe.ini");
    const SettingsSave saved = SaveConnectionList(read, places, {entry("DEMO", "SRV01")});
    EXPECT_TRUE(saved.file.isEmpty());
    EXPECT_EQ(SettingsSaveNotice(read, saved, places),
              "No se pudieron guardar las conexiones: no se puede escribir en " + native(read) + " ni en " +
                  native(places.userFile()) + ". No se pudo escribir el archivo " + native(read) +
                  ": la carpeta " + native(m_dir.filePath("bloqueo")) + " no existe.");
}

TEST_F(SettingsPlacesTest, FirstStartMakesTheDemoOnceInTheUsersFolders) {
    const QString data = m_dir.filePath("datos/despachos");
    // Run on an empty setup, this creates the demo database in the data folder and a user file
    // with a single DEMOSTRACION entry pointing at it. The program folder is left empty.
    const FirstStart first = PrepareFirstStart(places, data);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    const QString database = data + "/demo.sqlite";
    EXPECT_EQ(first.notice, "Primer inicio: se creó la base de datos de demostración " + native(database) +
                                " y el archivo de configuración " + native(places.userFile()) +
                                ", con la empresa DEMOSTRACION (usuario demo, contraseña demo).");
    const QList<ConnectionEntry> entries = LoadConnectionEntries(places.find());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].NOMBRE, "DEMOSTRACION");
    EXPECT_EQ(entries[0].SERVER, "sqlite:" + database);
    EXPECT_EQ(entries[0].DATABASE, "BrevaliaOne");
    EXPECT_EQ(entries[0].WEBSERVICE, "0");
    auto opened = suitedb::Database::open(QFile::encodeName(database).toStdString());
    // Opening the database and reading SYSDATA checks that a real demo database was made, not just
    // an empty file.
    EXPECT_EQ(suitedb::toText(opened->execute("SELECT IDVER FROM SYSDATA").rows.at(0).at(0)), "1.0.0.250");
    EXPECT_TRUE(QDir(places.programFolder).isEmpty());
    // The first login sets the regional values it requires and goes on to the menu.
    IniRegionalSettings regional(places.userFolder + "/International.ini");
    // The first check sets the regional values and the second finds nothing to change.
    EXPECT_EQ(CheckRegionalSettings(regional), RegionalCheck::FirstSet);
    EXPECT_EQ(CheckRegionalSettings(regional), RegionalCheck::Unchanged);

    // Said once: the next start finds the settings.
    const FirstStart second = PrepareFirstStart(places, data);
    EXPECT_TRUE(second.notice.isEmpty());
    EXPECT_TRUE(second.error.isEmpty());
}

TEST_F(SettingsPlacesTest, FirstStartKeepsADemoDatabaseAlreadyThereAndLeavesConfiguredFilesAlone) {
    const QString data = m_dir.filePath("datos/despachos");
    QDir().mkpath(data);
    writeFile(data + "/demo.sqlite", "la del usuario");
    SettingsPlaces configured = places;
    configured.configured = m_dir.filePath("otra/Orbe.ini");
    // With a configured file, PrepareFirstStart does nothing and no user file is made.
    EXPECT_TRUE(PrepareFirstStart(configured, data).notice.isEmpty());
    EXPECT_FALSE(QFile::exists(places.userFile()));

    // An existing demo.sqlite is kept as it is, and the new user file still points at it.
    EXPECT_FALSE(PrepareFirstStart(places, data).notice.isEmpty());
    EXPECT_EQ(fileBytes(data + "/demo.sqlite"), "la del usuario");
    EXPECT_EQ(LoadConnectionEntries(places.userFile()).value(0).SERVER, "sqlite:" + data + "/demo.sqlite");
}

TEST_F(SettingsPlacesTest, FirstStartThatCannotWriteSaysWhy) {
    writeFile(m_dir.filePath("bloqueo"), "no es una carpeta");
    // When the data folder cannot be created, only an error naming that folder is returned, and no
    // user file is written.
    const FirstStart first = PrepareFirstStart(places, m_dir.filePath("bloqueo/despachos"));
    EXPECT_TRUE(first.notice.isEmpty());
    EXPECT_EQ(first.error,
              "No se pudo crear la carpeta " + native(m_dir.filePath("bloqueo/despachos")) + ".");
    EXPECT_FALSE(QFile::exists(places.userFile()));
}
