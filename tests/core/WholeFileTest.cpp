// A file is written whole or not at all: on a disk that fills up, and past the process's file
// size limit (a write that goes short), the old file stays byte for byte, no temporary file is
// left, and the reason names the file. Contents below and above QFileDevice's 16 KiB buffer take
// different ways to the disk (one flush at the end, or straight writes), so both are tried.

#include "core/WholeFile.h"

#include "DiskFaults.h"
#include "FileTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace despachos;
using despachos::test::fileBytes;
using despachos::test::writeFile;

namespace {

constexpr qint64 BufferSize = 16 * 1024;

QByteArray contentOf(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

const QByteArray OldContent = QByteArray("[GENERAL]\r\nCONEXIONES=1\r\n") + QByteArray(3000, ';');

QString fullDiskReason(const QString& path) {
    return "No se pudo escribir el archivo " + path +
           ": no se pudo grabar completo; revise que haya espacio en el disco.";
}

// Past the file size limit more room on the disk would not help: the reason says what would.
QString tooLargeReason(const QString& path) {
    return "No se pudo escribir el archivo " + path +
           ": no se pudo grabar completo; el sistema no permite a este programa archivos tan grandes.";
}

// The names in the folder but the disk's filler: only the old file may be there.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

struct SizeCase {
    qint64 size;
    qint64 room; // bytes the disk still takes
};

const SizeCase Sizes[] = {
    {100, 0},
    {BufferSize - 1, 0},
    {BufferSize - 1, 8192}, // the first pages go, the flush at the end does not
    {BufferSize + 1, 0},
    {40 * 1024, 8192}, // a straight write that goes only partly
};

void expectRefusedKeepingTheOldFile(const QString& folder, qint64 size,
                                    QString (*reason)(const QString&) = fullDiskReason) {
    const QString path = QDir(folder).filePath("libro.xls");
    QString error;
    EXPECT_FALSE(WriteWholeFile(path, contentOf(size), &error)) << size;
    EXPECT_EQ(error, reason(path)) << size;
    EXPECT_EQ(fileBytes(path), OldContent) << size;
    EXPECT_EQ(namesIn(folder), QStringList{"libro.xls"}) << size;
}

TEST(WholeFile, WritesTheContentAndReplacesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xls");
    writeFile(path, OldContent);
    for (const qint64 size : {qint64{0}, qint64{100}, BufferSize + 1, qint64{3} * BufferSize}) {
        QString error;
        EXPECT_TRUE(WriteWholeFile(path, contentOf(size), &error)) << error.toStdString();
        EXPECT_EQ(fileBytes(path), contentOf(size));
        EXPECT_TRUE(error.isEmpty());
    }
    // Many small writes into the device, as the PDF writer makes them.
    WholeFile file(path);
    ASSERT_TRUE(file.open());
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(file.device()->write("0123456789"), 10);
    EXPECT_TRUE(file.commit()) << file.error().toStdString();
    EXPECT_EQ(fileBytes(path), QByteArray("0123456789").repeated(5000));
    EXPECT_EQ(namesIn(dir.path()), QStringList{"libro.xls"});
}

TEST(WholeFile, AFileThatIsNotCommittedLeavesTheOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xls");
    writeFile(path, OldContent);
    {
        WholeFile file(path);
        ASSERT_TRUE(file.open());
        file.device()->write(contentOf(BufferSize * 2));
    }
    EXPECT_EQ(fileBytes(path), OldContent);
    EXPECT_EQ(namesIn(dir.path()), QStringList{"libro.xls"});
}

TEST(WholeFile, AWriteThatGoesShortKeepsTheOldFile) {
    if (!test::FileSizeLimitsExist())
        GTEST_SKIP() << "no file size limit on this system";
    for (const SizeCase& c : Sizes) {
        QTemporaryDir dir;
        const QString path = dir.filePath("libro.xls");
        writeFile(path, OldContent);
        {
            // Half the content fits, at least the pages the disk still had.
            const test::FileSizeLimit limit(std::max<qint64>(c.size / 2, c.room));
            expectRefusedKeepingTheOldFile(dir.path(), c.size, tooLargeReason);
        }
    }
}

TEST(WholeFile, AFailedWriteIsSaidBeforeTheCommit) {
    if (!test::FileSizeLimitsExist())
        GTEST_SKIP() << "no file size limit on this system";
    QTemporaryDir dir;
    const QString path = dir.filePath("reporte.pdf");
    writeFile(path, OldContent);
    WholeFile file(path);
    ASSERT_TRUE(file.open());
    {
        const test::FileSizeLimit limit(1000);
        file.device()->write(contentOf(BufferSize + 1));
    }
    EXPECT_EQ(file.error(), tooLargeReason(path));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(fileBytes(path), OldContent);
}

TEST(WholeFile, AFullDiskKeepsTheOldFile) {
    const QString disk = test::OnSmallDisk(256 * 1024);
    if (disk.isEmpty())
        return;
    for (const SizeCase& c : Sizes) {
        writeFile(QDir(disk).filePath("libro.xls"), OldContent);
        test::FillDisk(disk, c.room);
        expectRefusedKeepingTheOldFile(disk, c.size);
        QFile::remove(QDir(disk).filePath(".relleno"));
    }
}

// A document open in another program (a workbook in Excel) while it is written again. Debian
// replaces it and the other program goes on reading the old one. Windows does not replace a file
// held open without leave to delete it: the old file stays whole and the user is told why.
TEST(WholeFile, AFileOpenInAnotherProgram) {
    QTemporaryDir dir;
    const QString path = dir.filePath("libro.xls");
    writeFile(path, OldContent);
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    QString error;
    const bool written = WriteWholeFile(path, contentOf(BufferSize + 1), &error);
#ifdef Q_OS_WIN
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "No se pudo escribir el archivo " + QDir::toNativeSeparators(path) +
                         ": el archivo esta abierto en otro programa o no se puede reemplazar.");
    EXPECT_EQ(fileBytes(path), OldContent);
#else
    EXPECT_TRUE(written) << error.toStdString();
    EXPECT_EQ(fileBytes(path), contentOf(BufferSize + 1));
    EXPECT_EQ(reader.readAll(), OldContent);
#endif
    EXPECT_EQ(namesIn(dir.path()), QStringList{"libro.xls"});
}

// A file that was its owner's alone (settings holding a credential) stays so when replaced.
TEST(WholeFile, TheReplacedFileKeepsItsPermissions) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "permission bits are POSIX's; Windows keeps access in the folder's list";
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath("Orbe.ini");
    writeFile(path, OldContent);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly));
    ASSERT_TRUE(WriteWholeFile(path, "[PLANNER]\r\nAUTHORIZATION=secreto\r\n"));
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
}

} // namespace
