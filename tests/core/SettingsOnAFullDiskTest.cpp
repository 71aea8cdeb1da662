// The settings files on a disk that takes no more bytes: a setting written, the catalogue's list
// saved and the first start's files each keep what was there byte for byte and say which file
// could not be written and why. The same faults come once from a full tmpfs and once from the
// process's file size limit (a write that goes short), which needs no namespace.

#include "DiskFaults.h"
#include "FileTestSupport.h"
#include "core/ConnectionEntry.h"
#include "core/IniFile.h"
#include "core/RegionalSettings.h"
#include "core/SettingsFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;
using despachos::test::fileBytes;
using despachos::test::writeFile;

namespace {

const QByteArray OldSettings =
    "[GENERAL]\r\nCONEXIONES=1\r\n[CONEXION1]\r\nNOMBRE=CENTRAL\r\nSERVER=SRV01\r\n"
    "DATABASE=BrevaliaOne\r\nWS1=\r\nWS2=\r\nWEBSERVICE=0\r\n";

using test::DiskFault;

// A full disk, or a file past the process's file size limit, which more room would not mend.
QString refusalReason(const QString& path, DiskFault fault) {
    return "No se pudo escribir el archivo " + path + ": no se pudo grabar completo; " +
           (fault == DiskFault::FullDisk ? "revise que haya espacio en el disco."
                                         : "el sistema no permite a este programa archivos tan grandes.");
}
using Refusal = test::RefusedWrites;

ConnectionEntry entry(const QString& name, const QString& server) {
    ConnectionEntry e;
    e.NOMBRE = name;
    e.SERVER = server;
    return e;
}

void aSettingKeepsTheOldFile(const QString& folder, DiskFault fault) {
    const QString path = QDir(folder).filePath("Orbe.ini");
    writeFile(path, OldSettings);
    QString error;
    {
        const Refusal refusal(fault, folder);
        EXPECT_FALSE(WriteSetting(path, "PLANNER", "URL", "https://planner.example.com/api", &error));
    }
    EXPECT_EQ(error, refusalReason(path, fault));
    EXPECT_EQ(fileBytes(path), OldSettings);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Orbe.ini"});
}

void theCataloguesListKeepsTheOldFile(const QString& folder, DiskFault fault) {
    SettingsPlaces places;
    places.userFolder = QDir(folder).filePath("usuario");
    ASSERT_TRUE(QDir().mkpath(places.userFolder));
    const QString read = QDir(folder).filePath("Orbe.ini");
    writeFile(read, OldSettings);
    SettingsSave saved;
    {
        const Refusal refusal(fault, folder);
        saved = SaveConnectionList(read, places, {entry("NUEVA", "SRV02"), entry("OTRA", "SRV03")});
    }
    EXPECT_TRUE(saved.file.isEmpty());
    EXPECT_EQ(saved.reason, refusalReason(read, fault));
    EXPECT_EQ(SettingsSaveNotice(read, saved, places),
              "No se pudieron guardar las conexiones: no se puede escribir en " + read + " ni en " +
                  places.userFile() + ". " + refusalReason(read, fault));
    EXPECT_EQ(fileBytes(read), OldSettings);
    EXPECT_FALSE(QFile::exists(places.userFile()));
}

void theFirstStartSaysItCouldNotWrite(const QString& folder, DiskFault fault) {
    // The demo database is already there (outside the full disk): only the settings are written.
    const QTemporaryDir data;
    writeFile(data.filePath("demo.sqlite"), "la del usuario");
    SettingsPlaces places;
    places.userFolder = QDir(folder).filePath("usuario/despachos");
    ASSERT_TRUE(QDir().mkpath(places.userFolder));
    FirstStart first;
    {
        const Refusal refusal(fault, folder);
        first = PrepareFirstStart(places, data.path());
    }
    EXPECT_TRUE(first.notice.isEmpty()) << first.notice.toStdString();
    EXPECT_EQ(first.error, "Primer inicio: no se pudieron escribir los archivos de configuración. " +
                               refusalReason(places.userFile(), fault));
    EXPECT_TRUE(QDir(places.userFolder).entryList(QDir::Files).isEmpty());
    // Nothing was left half made: the next start is a first start again.
    EXPECT_TRUE(places.noneExists());
}

// A regional value changed behind the program's back is not set back: the program says so, never
// that it reconfigured anything (which would end it, to meet the same fault at every start).
void theRegionalValuesKeepTheOldFile(const QString& folder, DiskFault fault) {
    const QString path = IniRegionalSettings::filePathIn(folder);
    const QByteArray old = "[International]\nLocale=0000409\nLocaleName=en-US\nsShortDate=dd-MMM-yyyy\n"
                           "sDate=/\nsCountry=United States\nsLanguage=ENU\n";
    writeFile(path, old);
    IniRegionalSettings store(path);
    QString error;
    RegionalCheck check = RegionalCheck::Unchanged;
    {
        const Refusal refusal(fault, folder);
        check = CheckRegionalSettings(store, &error);
    }
    EXPECT_EQ(check, RegionalCheck::NotWritten);
    EXPECT_EQ(error, refusalReason(path, fault));
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"International.ini"});
    // With room again, the value is set back and the user logs in again once.
    EXPECT_EQ(CheckRegionalSettings(store, &error), RegionalCheck::Reconfigured);
    EXPECT_EQ(store.read("sDate"), "-");
}

TEST(SettingsPastTheFileSizeLimit, TheRegionalValuesKeepTheOldFile) {
    if (!test::FileSizeLimitsExist())
        GTEST_SKIP() << "no file size limit on this system";
    const QTemporaryDir dir;
    theRegionalValuesKeepTheOldFile(dir.path(), DiskFault::FileSizeLimit);
}

TEST(SettingsPastTheFileSizeLimit, ASettingKeepsTheOldFile) {
    if (!test::FileSizeLimitsExist())
        GTEST_SKIP() << "no file size limit on this system";
    const QTemporaryDir dir;
    aSettingKeepsTheOldFile(dir.path(), DiskFault::FileSizeLimit);
}

TEST(SettingsPastTheFileSizeLimit, TheCataloguesListKeepsTheOldFile) {
    if (!test::FileSizeLimitsExist())
        GTEST_SKIP() << "no file size limit on this system";
    const QTemporaryDir dir;
    theCataloguesListKeepsTheOldFile(dir.path(), DiskFault::FileSizeLimit);
}

TEST(SettingsPastTheFileSizeLimit, TheFirstStartSaysItCouldNotWrite) {
    if (!test::FileSizeLimitsExist())
        GTEST_SKIP() << "no file size limit on this system";
    const QTemporaryDir dir;
    theFirstStartSaysItCouldNotWrite(dir.path(), DiskFault::FileSizeLimit);
}

TEST(SettingsOnAFullDisk, EachWriterKeepsTheOldFileAndSaysSo) {
    const QString disk = test::OnSmallDisk(128 * 1024);
    if (disk.isEmpty())
        return;
    const QStringList folders = {"ajuste", "catalogo", "inicio", "regional"};
    for (const QString& name : folders)
        ASSERT_TRUE(QDir(disk).mkdir(name));
    aSettingKeepsTheOldFile(QDir(disk).filePath("ajuste"), DiskFault::FullDisk);
    theCataloguesListKeepsTheOldFile(QDir(disk).filePath("catalogo"), DiskFault::FullDisk);
    theFirstStartSaysItCouldNotWrite(QDir(disk).filePath("inicio"), DiskFault::FullDisk);
    theRegionalValuesKeepTheOldFile(QDir(disk).filePath("regional"), DiskFault::FullDisk);
}

} // namespace
