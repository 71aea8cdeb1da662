/*
 * Checks that ReadSetting and WriteSetting read and edit INI files on disk byte for byte, and that
 * the IniFile class does the same edits in memory. Each test gets a fresh temporary folder from
 * the fixture, and path() names a file inside it. The read test rewrites the same file before each
 * case, then reads one key with the default "def", so "def" marks a key that was not found. The
 * write tests compare the exact file bytes: withSystemLineEnds is used where the write creates the
 * file, and literal CRLF bytes where an existing file's line ends must be kept.
 */
#include "core/IniFile.h"

#include "FileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;
using despachos::test::fileBytes;
using despachos::test::withSystemLineEnds;
using despachos::test::writeFile;

namespace {

// QTemporaryDir removes its folder and everything in it when the fixture is destroyed, so no file
// carries over from one test to the next.
class IniFileTest : public ::testing::Test {
protected:
    // Called with no argument, it names the same Orbe.ini, so a write followed by a read in one
    // test hits the same file.
    QString path(const QString& name = QStringLiteral("Orbe.ini")) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// name only feeds SCOPED_TRACE, so a failed expectation reports which case it came from.
struct ReadCase {
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    QString expected;
};

} // namespace

TEST_F(IniFileTest, ReadsValuesAsThePrivateProfileFunctionsDo) {
    // Used both as a garbage line and as an over-long value; with value300 it shows that reads
    // stop at 254 characters, e.g. 300 'v' come back as 254 'v'.
    const QByteArray longLine(10000, 'x');
    const QByteArray value300(300, 'v');
    const ReadCase cases[] = {
        {"plain", "[GENERAL]\nCONEXIONES=2\n", "GENERAL", "CONEXIONES", "2"},
        {"names without regard to case", "[general]\nConexiones=3\n", "GENERAL", "CONEXIONES", "3"},
        {"blanks around names and value", "  [ GENERAL ]  \n\t CONEXIONES \t=  4  \n", "GENERAL",
         "CONEXIONES", "4"},
        {"first duplicate key wins", "[GENERAL]\nCONEXIONES=5\nCONEXIONES=6\n", "GENERAL", "CONEXIONES", "5"},
        {"duplicate section: first occurrence of the key", "[A]\nX=1\n[B]\nK=2\n[a]\nK=3\n", "A", "K", "3"},
        {"comment line is no key", "[GENERAL]\n;CONEXIONES=9\nCONEXIONES=7\n", "GENERAL", "CONEXIONES", "7"},
        {"garbage lines are skipped", "garbage\n=\n[\n]]]\n[GENERAL\nCONEXIONES=8\n", "GENERAL", "CONEXIONES",
         "8"},
        {"a key of another section is not taken", "[OTRA]\nCONEXIONES=9\n[GENERAL]\n", "GENERAL",
         "CONEXIONES", "def"},
        {"lines before the first section belong to none", "CONEXIONES=9\n[GENERAL]\n", "GENERAL",
         "CONEXIONES", "def"},
        {"missing section", "[OTRA]\nK=1\n", "GENERAL", "K", "def"},
        {"empty value is a value", "[GENERAL]\nCONEXIONES=\n", "GENERAL", "CONEXIONES", ""},
        {"equals sign inside the value", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"CRLF line ends", "[S]\r\nK=crlf\r\nL=2\r\n", "S", "K", "crlf"},
        {"lone CR line ends", "[S]\rK=cr\rL=2\r", "S", "K", "cr"},
        {"last line without line end", "[S]\nK=end", "S", "K", "end"},
        {"Latin-1 text", "[S]\nK=A\xF1o\n", "S", "K", QStringLiteral("A\u00F1o")},
        {"no-break space belongs to the value", "[S]\nK=\xA0x\xA0\n", "S", "K",
         QStringLiteral("\u00A0x\u00A0")},
        {"10,000-character garbage line", "[S]\n" + longLine + "\nK=after\n", "S", "K", "after"},
        {"10,000-character value is cut", "[S]\nK=" + longLine + "\n", "S", "K", QString(254, u'x')},
        {"300-character value reads as 254", "[S]\nK=" + value300 + "\n", "S", "K", QString(254, u'v')},
        {"NUL bytes never stop the reader", QByteArray("[S]\nJ=") + QByteArray(2, '\0') + "\nK=ok\n", "S",
         "K", "ok"},
        {"UTF-8 mark before the first section", "\xEF\xBB\xBF[S]\nK=bom\n", "S", "K", "bom"},
    };
    // Every case writes its own content to path() before reading, so what a case sees depends only
    // on its own bytes.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.content);
        // An empty string is a real result (see "empty value is a value"), so only "def" shows
        // that a key was missing.
        EXPECT_EQ(ReadSetting(path(), c.section, c.key, QStringLiteral("def")), c.expected);
    }
}

// Three inputs with no data: a file that does not exist, a zero-byte file, and a path that is a
// folder. Each must give the default.
TEST_F(IniFileTest, MissingOrEmptyFileGivesTheDefault) {
    EXPECT_EQ(ReadSetting(path(QStringLiteral("none.ini")), "GENERAL", "CONEXIONES", "0"), "0");
    writeFile(path(), QByteArray());
    EXPECT_EQ(ReadSetting(path(), "GENERAL", "CONEXIONES", "0"), "0");
    EXPECT_EQ(ReadSetting(m_dir.path(), "GENERAL", "CONEXIONES", "0"), "0"); // a folder, not a file
}

// The new key OTRA goes at the end of the existing GENERAL section, ahead of CONEXION1, and a new
// section goes at the end of the file.
TEST_F(IniFileTest, WritingCreatesFileSectionAndKey) {
    ASSERT_TRUE(WriteSetting(path(), "GENERAL", "CONEXIONES", "2"));
    EXPECT_EQ(fileBytes(path()), withSystemLineEnds("[GENERAL]\nCONEXIONES=2\n"));
    ASSERT_TRUE(WriteSetting(path(), "CONEXION1", "NOMBRE", "CENTRAL"));
    ASSERT_TRUE(WriteSetting(path(), "GENERAL", "OTRA", "x"));
    EXPECT_EQ(fileBytes(path()),
              withSystemLineEnds("[GENERAL]\nCONEXIONES=2\nOTRA=x\n[CONEXION1]\nNOMBRE=CENTRAL\n"));
}

// The file holds a comment, a lower-case key with blanks around '=', an unknown key, a blank line,
// a garbage line and a second GENERAL section. Only the value of the first match changes; its
// spacing, the CRLF ends and the 99 in the later GENERAL stay as they were.
TEST_F(IniFileTest, ReplacingAValueKeepsEveryOtherByte) {
    const QByteArray before = "; Orbe.ini de la sucursal\r\n"
                              "[GENERAL]\r\n"
                              "conexiones = 2\r\n"
                              "DESCONOCIDA=se queda\r\n"
                              "\r\n"
                              "[PLANNER]\r\n"
                              "URL=https://ejemplo\r\n"
                              "  basura sin igual\r\n"
                              "[GENERAL]\r\n"
                              "CONEXIONES=99\r\n";
    writeFile(path(), before);
    // The section is given as "General", so the match must ignore case.
    ASSERT_TRUE(WriteSetting(path(), "General", "CONEXIONES", "3"));
    QByteArray expected = before;
    expected.replace("conexiones = 2", "conexiones = 3");
    EXPECT_EQ(fileBytes(path()), expected);
}

// The file has no final line end. Z must go after X=1 but before the blank line. W goes after Y=2,
// which gets the file's CRLF first.
TEST_F(IniFileTest, NewKeyGoesAfterTheSectionsLastLine) {
    writeFile(path(), "[A]\r\nX=1\r\n\r\n[B]\r\nY=2");
    ASSERT_TRUE(WriteSetting(path(), "a", "Z", "3"));
    ASSERT_TRUE(WriteSetting(path(), "B", "W", "4"));
    EXPECT_EQ(fileBytes(path()), QByteArray("[A]\r\nX=1\r\nZ=3\r\n\r\n[B]\r\nY=2\r\nW=4\r\n"));
}

// Each CR and each LF becomes one space, so "\r\n" gives two spaces; the value then reads back as
// written.
TEST_F(IniFileTest, LineBreaksInAValueAreStoredAsSpaces) {
    ASSERT_TRUE(WriteSetting(path(), "S", "K", "uno\r\ndos\ntres\rcuatro"));
    EXPECT_EQ(fileBytes(path()), withSystemLineEnds("[S]\nK=uno  dos tres cuatro\n"));
    EXPECT_EQ(ReadSetting(path(), "S", "K", "def"), "uno  dos tres cuatro");
}

// The value is written one byte per character (ñ as 0xF1) and reads back unchanged.
TEST_F(IniFileTest, SingleByteTextRoundTrips) {
    ASSERT_TRUE(WriteSetting(path(), "S", "NOMBRE", QStringLiteral("Año Niño")));
    EXPECT_EQ(fileBytes(path()), withSystemLineEnds("[S]\nNOMBRE=A\xF1o Ni\xF1o\n"));
    EXPECT_EQ(ReadSetting(path(), "S", "NOMBRE", "def"), QStringLiteral("Año Niño"));
    // Outside the code page a character cannot be kept.
    ASSERT_TRUE(WriteSetting(path(), "S", "NOMBRE", QStringLiteral("5\u20AC")));
    // The euro sign has no single-byte form, so it is stored and read back as '?'.
    EXPECT_EQ(ReadSetting(path(), "S", "NOMBRE", "def"), "5?");
}

// The write keeps all 300 characters and only the read cuts them, to the same 254 as in the read
// cases.
TEST_F(IniFileTest, LongValueIsWrittenWholeAndReadCut) {
    const QString value(300, u'z');
    ASSERT_TRUE(WriteSetting(path(), "S", "K", value));
    EXPECT_EQ(fileBytes(path()), withSystemLineEnds("[S]\nK=" + value.toLatin1() + "\n"));
    EXPECT_EQ(ReadSetting(path(), "S", "K", "def"), value.left(254));
}

// Two ways a write must fail: the target is a folder, and a part of the path that should be a
// folder is a regular file. In both cases what was there must remain unchanged.
TEST_F(IniFileTest, FailedWriteLeavesNothingBehind) {
    // A folder where the file should be: it can be neither read nor replaced.
    const QString folder = path(QStringLiteral("carpeta.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(WriteSetting(folder, "S", "K", "v"));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A file standing where the folder should be.
    writeFile(path(QStringLiteral("archivo")), "no folder");
    EXPECT_FALSE(WriteSetting(path(QStringLiteral("archivo/Orbe.ini")), "S", "K", "v"));
    EXPECT_EQ(fileBytes(path(QStringLiteral("archivo"))), QByteArray("no folder"));
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFile) {
    writeFile(path(), "[S]\nK=1\n");
    ASSERT_TRUE(WriteSetting(path(), "S", "K", "2"));
    // QDir::Hidden is included, so a leftover hidden temporary file would also show up and fail
    // the check.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Orbe.ini"});
}

// Several setValue calls are checked through a single bytes() at the end. Setting CONEXIONES to
// its current value leaves it as it was. The new section gets its keys in call order, and
// contains() ignores case in both names.
TEST(IniFileDocument, ManyChangesThenOneSave) {
    IniFile ini(QByteArray("[GENERAL]\nCONEXIONES=1\n"));
    ini.setValue("CONEXION1", "NOMBRE", "A");
    ini.setValue("CONEXION1", "SERVER", "B");
    ini.setValue("GENERAL", "CONEXIONES", "1");
    EXPECT_EQ(ini.bytes(), QByteArray("[GENERAL]\nCONEXIONES=1\n[CONEXION1]\nNOMBRE=A\nSERVER=B\n"));
    EXPECT_TRUE(ini.contains("conexion1", "server"));
    EXPECT_FALSE(ini.contains("conexion1", "WS1"));
    EXPECT_EQ(ini.value("CONEXION1", "SERVER"), "B");
}
