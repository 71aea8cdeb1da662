/*
 * Checks that a failed workbook save reports the file's full native path and a reason, in one
 * fixed sentence. Two parameter cases cover a missing folder and a path that names an existing
 * folder. A separate test covers a folder without write permission.
 */
#include "printing/FileWriteError.h"

#include "printing/XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace despachos;

namespace {

struct WriteCase {
    const char* what;
    const char* name;           // inside the temporary folder
    const char* expectedReason; // %1 is the temporary folder
};

class FileWriteErrorCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FileWriteErrorCases, TheMessageNamesTheFileAndSaysWhy) {
    const WriteCase& c = GetParam();
    QTemporaryDir dir;
    // Creating carpeta makes the second case's path name an existing folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta"));
    const QString path = dir.filePath(QString::fromUtf8(c.name));
    XlsWriter sheet;
    sheet.setText(0, 0, "x");
    QString error;
    EXPECT_FALSE(sheet.save(path, &error));
    // Only %1 is converted to native separators, so the missing-folder reason keeps the forward
    // slash before falta.
    const QString reason =
        QString::fromUtf8(c.expectedReason).replace("%1", QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(
        error,
        QStringLiteral("No se pudo escribir el archivo %1: %2.").arg(QDir::toNativeSeparators(path), reason))
        << c.what << " " << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileWriteErrorCases,
    ::testing::Values(WriteCase{"missing folder", "falta/libro.xls", "la carpeta %1/falta no existe"},
                      WriteCase{"a folder's name", "carpeta", "ese nombre es el de una carpeta"}));

TEST(FileWriteError, AFolderWithoutWritePermissionIsSaidSo) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("solo-lectura");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and execute for the owner only, so no file can be created in the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = folder + "/libro.xls";
    XlsWriter sheet;
    sheet.setText(0, 0, "x");
    QString error;
    const bool saved = sheet.save(path, &error);
    // Write permission is restored before any check, so the temporary folder can still be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A superuser ignores the permission bits, so a successful save skips the test.
    if (saved)
        GTEST_SKIP() << "permissions do not bind this user (root)";
    EXPECT_EQ(error, QStringLiteral(
                         "No se pudo escribir el archivo %1: no tiene permiso para escribir en ese lugar.")
                         .arg(QDir::toNativeSeparators(path)));
}

} // namespace
