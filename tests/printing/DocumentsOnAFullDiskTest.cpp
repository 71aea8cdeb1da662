// The workbook, the PDF and the list export (Ctrl+E) on a disk that takes no more bytes: each
// keeps the old file byte for byte and says which file could not be written and why. Documents
// below and above the file's 16 KiB buffer are tried, from a full tmpfs and past the process's
// file size limit (a write that goes short).

#include "DiskFaults.h"
#include "FileTestSupport.h"
#include "ReportSample.h"
#include "ScriptedUi.h"
#include "printing/ReportRenderer.h"
#include "printing/XlsWriter.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace despachos {
namespace {

using test::DiskFault;

constexpr qint64 BufferSize = 16 * 1024;
const QByteArray OldContent = QByteArray("el archivo de antes\n").repeated(200);

XlsWriter sheetOf(int rows) {
    XlsWriter sheet;
    for (int row = 0; row < rows; ++row) {
        sheet.setText(row, 0, QStringLiteral("Piloto %1").arg(row));
        sheet.setNumber(row, 1, row * 1.5);
    }
    return sheet;
}

std::unique_ptr<test::SampleReport> reportOf(int rows) {
    auto report = std::make_unique<test::SampleReport>();
    report->setRows(test::sampleColumns(), test::manyRows(rows, 30));
    EXPECT_TRUE(report->run());
    return report;
}

QByteArray pdfBytes(const test::SampleReport& report) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(ReportRenderer::writePdf(report.document(), &buffer, QString(), &error));
    return buffer.data();
}

// One way the program writes a document: the file it writes, and what the user is told.
struct Writer {
    QString what;
    qint64 size; // the document's size, to show which side of the buffer it is on
    std::function<QString(const QString& path)> write; // empty text: written
};

std::vector<Writer> writers() {
    static const XlsWriter small = sheetOf(3);
    static const XlsWriter large = sheetOf(2000);
    static const std::shared_ptr<test::SampleReport> shortReport = reportOf(4);
    static const std::shared_ptr<test::SampleReport> longReport = reportOf(600);
    const auto workbook = [](const XlsWriter& sheet) {
        return [&sheet](const QString& path) {
            QString error;
            return sheet.save(path, &error) ? QString() : error;
        };
    };
    const auto pdf = [](const test::SampleReport& report) {
        return [&report](const QString& path) {
            QString error;
            return ReportRenderer::savePdf(report.document(), path, QString(), &error) ? QString() : error;
        };
    };
    // Ctrl+E in a list: the file is asked for, and a failure is shown through the message seam.
    const auto exported = [](const XlsWriter& sheet) {
        return [&sheet](const QString& path) {
            test::ScopedScriptedUi ui;
            ui.setNextFileName(path);
            const bool written = ExportToAskedFile(
                [&sheet](const QString& file, QString* error) { return sheet.save(file, error); });
            if (written)
                return QString();
            return ui.messageTexts().join(u'|');
        };
    };
    return {
        {"small workbook", small.toBytes().size(), workbook(small)},
        {"large workbook", large.toBytes().size(), workbook(large)},
        {"short PDF", pdfBytes(*shortReport).size(), pdf(*shortReport)},
        {"long PDF", pdfBytes(*longReport).size(), pdf(*longReport)},
        {"list exported with Ctrl+E", large.toBytes().size(), exported(large)},
        {"small list exported with Ctrl+E", small.toBytes().size(), exported(small)},
    };
}

void eachKeepsTheOldFile(const QString& folder, DiskFault fault) {
    const QString path = QDir(folder).filePath("pilotos.xls");
    for (const Writer& writer : writers()) {
        SCOPED_TRACE(writer.what.toStdString());
        test::writeFile(path, OldContent);
        QString said;
        {
            const test::RefusedWrites refused(fault, folder);
            said = writer.write(path);
        }
        EXPECT_EQ(said, "No se pudo escribir el archivo " + QDir::toNativeSeparators(path) +
                            ": no se pudo grabar completo; " +
                            (fault == DiskFault::FullDisk
                                 ? "revise que haya espacio en el disco."
                                 : "el sistema no permite a este programa archivos tan grandes."));
        EXPECT_EQ(test::fileBytes(path), OldContent);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"pilotos.xls"});
    }
}

TEST(DocumentsOnAFullDisk, TheyAreOfBothSidesOfTheBuffer) {
    const std::vector<Writer> all = writers();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(all[i].size > BufferSize, i % 2 == 1) << all[i].what.toStdString() << " " << all[i].size;
}

TEST(DocumentsPastTheFileSizeLimit, EachKeepsTheOldFileAndSaysSo) {
    if (!test::FileSizeLimitsExist())
        GTEST_SKIP() << "no file size limit on this system";
    const QTemporaryDir dir;
    eachKeepsTheOldFile(dir.path(), DiskFault::FileSizeLimit);
}

TEST(DocumentsOnAFullDisk, EachKeepsTheOldFileAndSaysSo) {
    const QString disk = test::OnSmallDisk(128 * 1024);
    if (disk.isEmpty())
        return;
    eachKeepsTheOldFile(disk, DiskFault::FullDisk);
}

} // namespace
} // namespace despachos
