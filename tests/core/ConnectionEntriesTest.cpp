/*
 * Tests how the connection list is read from and written to an INI settings file, and how that
 * file's path is chosen. LoadConnectionEntries takes the entry count from CONEXIONES in [GENERAL]
 * and builds one entry per number from the matching CONEXIONn section. SaveConnectionEntries
 * writes the given list over those sections and updates the count. The tests expect it to keep the
 * rest of the file untouched. Each fixture test works on Orbe.ini inside its own QTemporaryDir, so
 * no state carries between tests.
 */
#include "FileTestSupport.h"
#include "ScopedEnv.h"
#include "UserFolderVariables.h"
#include "core/ConnectionEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;
using despachos::test::fileBytes;
using despachos::test::ScopedEnv;
using despachos::test::withSystemLineEnds;
using despachos::test::writeFile;

namespace {

// Builds an entry whose WS1 and WS2 come from its name, so a test can tell which entry ended up in
// which section. DATABASE is set to a value the save must not write.
ConnectionEntry entry(const QString& name, const QString& server, const QString& webService = "0") {
    ConnectionEntry e;
    e.NOMBRE = name;
    e.SERVER = server;
    e.DATABASE = "OtraBase"; // never written: the catalog is fixed
    e.WS1 = name + "-ws1";
    e.WS2 = name + "-ws2";
    e.WEBSERVICE = webService;
    return e;
}

// Four sections with WEBSERVICE=1 only in the third. Overwrite tests save fewer entries over this
// file, and the path test needs any Orbe.ini in the program folder.
const QByteArray FourEntries =
    "[GENERAL]\n"
    "CONEXIONES=4\n"
    "[CONEXION1]\nNOMBRE=UNO\nSERVER=S1\nDATABASE=BrevaliaOne\nWS1=\nWS2=\nWEBSERVICE=0\n"
    "[CONEXION2]\nNOMBRE=DOS\nSERVER=S2\nDATABASE=BrevaliaOne\nWS1=\nWS2=\nWEBSERVICE=0\n"
    "[CONEXION3]\nNOMBRE=TRES\nSERVER=S3\nDATABASE=BrevaliaOne\nWS1=\nWS2=\nWEBSERVICE=1\n"
    "[CONEXION4]\nNOMBRE=CUATRO\nSERVER=S4\nDATABASE=BrevaliaOne\nWS1=\nWS2=\nWEBSERVICE=0\n";

class ConnectionEntriesTest : public ::testing::Test {
protected:
    // The file does not exist until a test writes it, so each test starts from no file.
    QString path() const { return m_dir.filePath("Orbe.ini"); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ConnectionEntriesTest, NoFileGivesNoEntries) {
    // A missing file gives an empty list even when a WEBSERVICE default is given.
    EXPECT_TRUE(LoadConnectionEntries(path(), "0").isEmpty());
}

// Uses CRLF line ends and a backslash in a value. The loader must take both literally, and Number
// is the section's 1-based index.
TEST_F(ConnectionEntriesTest, ReadsTheExampleFile) {
    writeFile(path(),
              "[GENERAL]\r\nCONEXIONES=2\r\n[CONEXION1]\r\nNOMBRE=CENTRAL\r\nSERVER=SRV01\r\n"
              "DATABASE=BrevaliaOne\r\nWS1=\r\nWS2=\r\nWEBSERVICE=0\r\n[CONEXION2]\r\nNOMBRE=PRUEBAS\r\n"
              "SERVER=SRV02\\PRUEBAS\r\nDATABASE=BrevaliaOne\r\nWS1=a\r\nWS2=b\r\nWEBSERVICE=1\r\n");
    const QList<ConnectionEntry> entries = LoadConnectionEntries(path());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].Number, 1);
    EXPECT_EQ(entries[0].NOMBRE, "CENTRAL");
    EXPECT_EQ(entries[0].SERVER, "SRV01");
    EXPECT_EQ(entries[0].WEBSERVICE, "0");
    EXPECT_EQ(entries[1].Number, 2);
    EXPECT_EQ(entries[1].NOMBRE, "PRUEBAS");
    EXPECT_EQ(entries[1].SERVER, "SRV02\\PRUEBAS");
    EXPECT_EQ(entries[1].DATABASE, "BrevaliaOne");
    EXPECT_EQ(entries[1].WS1, "a");
    EXPECT_EQ(entries[1].WS2, "b");
    EXPECT_EQ(entries[1].WEBSERVICE, "1");
}

// The count says 3 but only two sections exist, so the third entry is still made, with Number 3
// and empty fields. The second argument fills WEBSERVICE both for a missing section and for a
// missing key, and without it the value stays empty.
TEST_F(ConnectionEntriesTest, MissingSectionGivesAnEmptyEntry) {
    writeFile(path(), "[GENERAL]\nCONEXIONES=3\n[CONEXION1]\nNOMBRE=UNO\nSERVER=S1\n"
                      "[CONEXION2]\nNOMBRE=DOS\nSERVER=S2\n");
    const QList<ConnectionEntry> withDefault = LoadConnectionEntries(path(), "0");
    ASSERT_EQ(withDefault.size(), 3);
    EXPECT_EQ(withDefault[2].Number, 3);
    EXPECT_EQ(withDefault[2].NOMBRE, "");
    EXPECT_EQ(withDefault[2].SERVER, "");
    EXPECT_EQ(withDefault[2].WEBSERVICE, "0");
    EXPECT_EQ(withDefault[0].WEBSERVICE, "0"); // key missing in a present section
    EXPECT_EQ(LoadConnectionEntries(path())[2].WEBSERVICE, "");
}

// A count that is not a whole number gives no entries. Surrounding spaces, a plus sign and leading
// zeros are accepted. Counts of 10001 or more, even ones too big for 64 bits, are capped at
// MaxConnectionEntries.
TEST_F(ConnectionEntriesTest, CountThatIsNoWholeNumber) {
    const struct {
        const char* count;
        qsizetype entries;
    } cases[] = {
        {"abc", 0},
        {"2.5", 0},
        {"-1", 0},
        {"", 0},
        {"1x", 0},
        {"0x2", 0},
        {" 2 ", 2},
        {"+2", 2},
        {"02", 2},
        {"99999999999999999999", MaxConnectionEntries},
        {"10001", MaxConnectionEntries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Only CONEXION1 exists, so for a count of 2 the second entry comes back empty.
        writeFile(path(), QByteArray("[GENERAL]\nCONEXIONES=") + c.count + "\n[CONEXION1]\nNOMBRE=UNO\n");
        const QList<ConnectionEntry> entries = LoadConnectionEntries(path());
        EXPECT_EQ(entries.size(), c.entries);
        if (!entries.isEmpty()) {
            EXPECT_EQ(entries[0].NOMBRE, "UNO");
        }
    }
}

// Into a new file the CONEXIONn sections are written in list order before [GENERAL]. DATABASE is
// always BrevaliaOne, and lines end the way the system ends them.
TEST_F(ConnectionEntriesTest, SavingIntoANewFile) {
    ASSERT_TRUE(
        SaveConnectionEntries(path(), {entry("CENTRAL", "SRV01"), entry("PRUEBAS", "SRV02\\PRUEBAS", "1")}));
    EXPECT_EQ(fileBytes(path()),
              withSystemLineEnds("[CONEXION1]\nNOMBRE=CENTRAL\nSERVER=SRV01\nDATABASE=BrevaliaOne\n"
                                 "WS1=CENTRAL-ws1\nWS2=CENTRAL-ws2\nWEBSERVICE=0\n"
                                 "[CONEXION2]\nNOMBRE=PRUEBAS\nSERVER=SRV02\\PRUEBAS\nDATABASE=BrevaliaOne\n"
                                 "WS1=PRUEBAS-ws1\nWS2=PRUEBAS-ws2\nWEBSERVICE=1\n"
                                 "[GENERAL]\nCONEXIONES=2\n"));
}

// Saving two entries over four rewrites sections 1 and 2 and sets the count to 2. Sections 3 and 4
// stay byte for byte at the end, where the loader no longer reads them.
TEST_F(ConnectionEntriesTest, SavingTwoOverFourLeavesSectionsThreeAndFour) {
    writeFile(path(), FourEntries);
    ASSERT_TRUE(SaveConnectionEntries(path(), {entry("DOS", "S2"), entry("UNO", "S1")}));
    const QByteArray after = fileBytes(path());
    const qsizetype third = FourEntries.indexOf("[CONEXION3]");
    EXPECT_TRUE(after.endsWith(FourEntries.mid(third))) << after.constData();
    EXPECT_TRUE(after.startsWith("[GENERAL]\nCONEXIONES=2\n[CONEXION1]\nNOMBRE=DOS\nSERVER=S2\n"))
        << after.constData();

    // Order is kept: the first entry saved is read back as number 1.
    const QList<ConnectionEntry> entries = LoadConnectionEntries(path(), "0");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].NOMBRE, "DOS");
    EXPECT_EQ(entries[1].NOMBRE, "UNO");
    EXPECT_EQ(entries[1].WS1, "UNO-ws1");
}

// Keys, comments and CRLF line ends in other sections survive, as does the unknown EXTRA key.
// Existing keys are replaced in place, and missing ones are appended after the section's last
// line.
TEST_F(ConnectionEntriesTest, SavingKeepsOtherSectionsByteForByte) {
    const QByteArray planner = "[PLANNER]\r\nURL=https://ejemplo/v1\r\nAUTHORIZATION=clave\r\n; nota\r\n";
    writeFile(path(), "[GENERAL]\r\nCONEXIONES=1\r\nIDIOMA=es\r\n" + planner +
                          "[CONEXION1]\r\nNOMBRE=X\r\nSERVER=Y\r\nEXTRA=queda\r\n");
    ASSERT_TRUE(SaveConnectionEntries(path(), {entry("CENTRAL", "SRV01")}));
    EXPECT_EQ(fileBytes(path()),
              "[GENERAL]\r\nCONEXIONES=1\r\nIDIOMA=es\r\n" + planner +
                  "[CONEXION1]\r\nNOMBRE=CENTRAL\r\nSERVER=SRV01\r\nEXTRA=queda\r\nDATABASE=BrevaliaOne\r\n"
                  "WS1=CENTRAL-ws1\r\nWS2=CENTRAL-ws2\r\nWEBSERVICE=0\r\n");
}

// After a round trip, non-ASCII text is kept and the spaces around the server are gone. A newline
// in the name reads back as a space, and a WEBSERVICE other than 0 or 1 reads back as "0" when
// loaded with default "0".
TEST_F(ConnectionEntriesTest, SavedEntriesReadBack) {
    const QList<ConnectionEntry> saved = {entry(QStringLiteral("Compañía"), " SRV01 "),
                                          entry("Línea\nnueva", "SRV02", "cualquier cosa")};
    ASSERT_TRUE(SaveConnectionEntries(path(), saved));
    const QList<ConnectionEntry> loaded = LoadConnectionEntries(path(), "0");
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].NOMBRE, QStringLiteral("Compañía"));
    EXPECT_EQ(loaded[0].SERVER, "SRV01");
    EXPECT_EQ(loaded[0].DATABASE, "BrevaliaOne");
    EXPECT_EQ(loaded[1].NOMBRE, QStringLiteral("Línea nueva"));
    EXPECT_EQ(loaded[1].WEBSERVICE, "0");
}

// An empty list changes only the count to 0; all four old sections are left as they were.
TEST_F(ConnectionEntriesTest, SavingNoEntriesWritesACountOfZero) {
    writeFile(path(), FourEntries);
    ASSERT_TRUE(SaveConnectionEntries(path(), {}));
    EXPECT_TRUE(LoadConnectionEntries(path()).isEmpty());
    QByteArray expected = FourEntries;
    expected.replace("CONEXIONES=4", "CONEXIONES=0");
    EXPECT_EQ(fileBytes(path()), expected);
}

// The folder part of the path is a regular file, so the save must return false and leave that
// file's bytes alone.
TEST_F(ConnectionEntriesTest, FailedSaveLeavesTheFileWhole) {
    writeFile(m_dir.filePath("archivo"), "no folder");
    EXPECT_FALSE(SaveConnectionEntries(m_dir.filePath("archivo/Orbe.ini"), {entry("A", "B")}));
    EXPECT_EQ(fileBytes(m_dir.filePath("archivo")), QByteArray("no folder"));
}

// With DESPACHOS_INI left without a value, a program folder holding Orbe.ini gives that file, and
// a trailing slash changes nothing. Once DESPACHOS_INI is set, its value wins even though the
// program folder still holds a file.
TEST(SettingsFilePath, EnvironmentElseTheProgramFolderWhenItHoldsOne) {
    QTemporaryDir program;
    QTemporaryDir config;
    const ScopedEnv noIni("DESPACHOS_INI", QByteArray());
    // Points the config home at an empty temporary folder, so the program folder is the only place
    // holding an Orbe.ini.
    const ScopedEnv configHome(despachos::test::ConfigHomeVariable, QFile::encodeName(config.path()));
    writeFile(program.filePath("Orbe.ini"), FourEntries);
    EXPECT_EQ(SettingsFilePathFor(program.path()), program.filePath("Orbe.ini"));
    EXPECT_EQ(SettingsFilePathFor(program.path() + "/"), program.filePath("Orbe.ini"));
    const ScopedEnv configured("DESPACHOS_INI", "/etc/despachos/Orbe.ini");
    EXPECT_EQ(SettingsFilePathFor(program.path()), "/etc/despachos/Orbe.ini");
}
