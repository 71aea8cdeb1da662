/*
 * Checks the Spanish message that a failed whole-file write gives: the native form of the path,
 * then a reason that depends on how the write failed. The parameterised test makes real failures
 * inside a temporary folder and compares the text WriteWholeFile returns. The permission test runs
 * only for a plain user and skips itself if the write succeeds anyway. The last test calls
 * FileWriteError directly with each file error kind, including the flag for a file past the size
 * limit.
 */
#include "core/FileWriteError.h"

#include "DiskFaults.h"
#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;

namespace {

// One failing write: a label printed on failure, the target path relative to the temporary folder,
// and the reason expected after the colon.
struct WriteCase {
    const char* what;
    const char* name;           // inside the temporary folder
    const char* expectedReason; // %1 is the temporary folder
};

class FileWriteErrorCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FileWriteErrorCases, TheMessageNamesTheFileAndSaysWhy) {
    const WriteCase& c = GetParam();
    QTemporaryDir dir;
    // The folder "carpeta" and the empty file "archivo" give the cases a real folder to write over
    // and a plain file to use as if it were a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta"));
    {
        // The inner scope closes the file once it is created, so it exists before any write is
        // tried.
        QFile plain(dir.filePath("archivo"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    QString error;
    EXPECT_FALSE(WriteWholeFile(path, "x", &error));
    const QString reason =
        QDir::toNativeSeparators(QString::fromUtf8(c.expectedReason).replace("%1", dir.path()));
    EXPECT_EQ(
        error,
        QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(QDir::toNativeSeparators(path), reason))
        << c.what << " " << error.toStdString();
}

// A file standing where a folder is needed gets the same reason as a folder that is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileWriteErrorCases,
    ::testing::Values(WriteCase{"missing folder", "falta/libro.xls", "la carpeta %1/falta no existe"},
                      WriteCase{"a file for a folder", "archivo/libro.xls",
                                "la carpeta %1/archivo no existe"},
                      WriteCase{"a folder's name", "carpeta", "ese nombre es el de una carpeta"}));

TEST(FileWriteError, AFolderWithoutWritePermissionIsSaidSo) {
    // The test does nothing unless test::AsPlainUser() is true.
    if (!test::AsPlainUser())
        return;
    QTemporaryDir dir;
    const QString folder = dir.filePath("solo-lectura");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The owner keeps read and enter rights but loses write, so no file can be created inside.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = folder + "/libro.xls";
    QString error;
    const bool saved = WriteWholeFile(path, "x", &error);
    // Write permission is given back before the result is checked or the test is skipped, so the
    // temporary folder can still be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // If the write went through, the permission bits did not stop this process, so a failed
    // message check would prove nothing.
    if (saved)
        GTEST_SKIP() << "permissions do not bind this user";
    EXPECT_EQ(error, QStringLiteral(
                         "No se pudo escribir el archivo %1: no tiene permiso para escribir en ese lugar.")
                         .arg(QDir::toNativeSeparators(path)));
}

TEST(FileWriteError, EachWayOfFailingHasItsReason) {
    // The file need not exist: FileWriteError builds the text from the path and the error kind
    // alone.
    const QString path = QDir::temp().filePath("despachos-no-existe-todavia.xls");
    const struct {
        QFileDevice::FileError error;
        const char* reason;
    } cases[] = {
        {QFileDevice::ResourceError, "no se pudo grabar completo; revise que haya espacio en el disco"},
        {QFileDevice::WriteError, "no se pudo grabar completo; revise que haya espacio en el disco"},
        {QFileDevice::RenameError, "el archivo esta abierto en otro programa o no se puede reemplazar"},
        {QFileDevice::OpenError, "el sistema no permitio escribirlo"},
    };
    // ResourceError and WriteError share the disk-space reason; every other kind in the list has a
    // reason of its own.
    for (const auto& c : cases)
        EXPECT_EQ(FileWriteError(path, c.error), "No se pudo escribir el archivo " +
                                                     QDir::toNativeSeparators(path) + ": " +
                                                     QString::fromUtf8(c.reason) + ".");
    // Past the file size limit, whatever kind of failure the write gave.
    for (const auto error : {QFileDevice::WriteError, QFileDevice::ResourceError})
        EXPECT_EQ(
            FileWriteError(path, error, true),
            "No se pudo escribir el archivo " + QDir::toNativeSeparators(path) +
                ": no se pudo grabar completo; el sistema no permite a este programa archivos tan grandes.");
}

} // namespace
