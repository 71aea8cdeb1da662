/*
 * Exercises the report's output paths (PDF file, printer, an image painted page by page, and an
 * .xls sheet) and checks each result with outside readers: extracted PDF text, pdfinfo, pixel
 * colours and xlrd in Python. Each test fills a SampleReport with rows, runs it, then hands
 * report.document() to ReportRenderer, PrintReport or ReportXlsExport. Page texts are matched by
 * the labels the sample layout places in its sections.
 */
#include "ReportSample.h"
#include "XlrdTestSupport.h"
#include "printing/ReportRenderer.h"
#include "printing/ReportXlsExport.h"
#include "widgets/ReportPrinter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos {
namespace {

using test::SampleReport;

// Returns what the pdfinfo host tool prints for the file, used here to read the page size line.
QString pdfInfo(const QString& path) {
    return test::hostToolOutput(QStringLiteral("pdfinfo"), {path});
}

TEST(ReportRender, PdfHoldsEveryPageWithItsTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SampleReport report;
    // The four fixed rows come first so page 0 shows their names and formatted amount; the 120
    // extra rows in groups of 30 push the report past one page.
    report.setRows(test::sampleColumns(), test::fourRows() + test::manyRows(120, 30));
    ASSERT_TRUE(report.run());
    const int pages = report.document().pageCount();
    ASSERT_GE(pages, 2);

    const QString path = dir.filePath("reporte.pdf");
    QString error;
    ASSERT_TRUE(ReportRenderer::savePdf(report.document(), path, "Reporte de prueba", &error))
        << error.toStdString();

    const QString text = test::pdfText(path);
    // Pages in the extracted text are separated by form feeds, and SkipEmptyParts keeps an empty
    // piece after the last feed from counting as a page.
    const QStringList pageTexts = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    EXPECT_TRUE(pageTexts[0].contains("REPORTE DE PRUEBA"));
    EXPECT_TRUE(pageTexts[0].contains("Ñandú"));
    EXPECT_TRUE(pageTexts[0].contains("O'Brien"));
    EXPECT_TRUE(pageTexts[0].contains("1,234.50"));
    // The title lives in the report header, which prints once, while the page header with NOMBRE
    // repeats on every page.
    EXPECT_FALSE(pageTexts[1].contains("REPORTE DE PRUEBA"));
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        // The \s+ gaps accept any spacing between labels and numbers, so page 2 of 5 matches
        // "PAGINA: 2 DE: 5".
        const QRegularExpression footer(
            QStringLiteral("PAGINA:\\s+%1\\s+DE:\\s+%2").arg(page + 1).arg(pages));
        EXPECT_TRUE(footer.match(pageTexts[page]).hasMatch()) << pageTexts[page].toStdString();
        EXPECT_TRUE(pageTexts[page].contains("NOMBRE"));
    }
    // 792 x 612 points is letter size at 72 points per inch with width and height swapped, as the
    // layout's landscape orientation gives.
    EXPECT_TRUE(pdfInfo(path).contains("792 x 612 pts")); // landscape letter
}

TEST(ReportRender, SavePdfLeavesNothingBehindOnFailure) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());
    QTemporaryDir dir;
    // The parent folders do not exist, so the write must fail, leave an error message and create
    // no file.
    const QString path = dir.filePath("no/existe/reporte.pdf");
    QString error;
    EXPECT_FALSE(ReportRenderer::savePdf(report.document(), path, QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(ReportRender, PrinterGetsThePagesOfItsRange) {
    QTemporaryDir dir;
    SampleReport report;
    report.setRows(test::sampleColumns(), test::manyRows(120, 30));
    ASSERT_TRUE(report.run());
    const int pages = report.document().pageCount();
    ASSERT_GE(pages, 3);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impreso.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // Only page 2 is asked for; the one printed page must still read "PAGINA: 2 DE: n" with n the
    // full count, so numbering follows the document, not the printed range.
    printer.setFromTo(2, 2);
    QString error;
    ASSERT_TRUE(PrintReport(report.document(), printer, &error)) << error.toStdString();

    const QStringList printed = test::pdfText(dir.filePath("impreso.pdf")).split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("PAGINA:\\s+2\\s+DE:\\s+%1").arg(pages))
                    .match(printed[0])
                    .hasMatch());
    EXPECT_TRUE(pdfInfo(dir.filePath("impreso.pdf")).contains("792 x 612 pts"));
}

// What Qt's print dialog hands back where the system lists no printer: a PDF printer without a
// file. The user is told that there is no printer, and nothing is written.
TEST(ReportRender, PrintingWithNoPrinterSaysSo) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString());
    QString error;
    EXPECT_FALSE(PrintReport(report.document(), printer, &error));
    EXPECT_EQ(error,
              QStringLiteral("No se pudo imprimir: este equipo no tiene ninguna impresora instalada. El "
                             "reporte se puede guardar como PDF."));
}

TEST(ReportRender, ShadedBandsAndTextReachThePixels) {
    SampleReport report;
    report.setRows(test::sampleColumns(), test::fourRows());
    ASSERT_TRUE(report.run());
    const ReportDocument& document = report.document();
    // 1 pixel = 20 twips.
    QImage image(document.pageSize() / 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With pixels 20 times coarser than layout units, scaling by 1/20 lets paintPage draw in its
    // own units onto the small image.
    painter.scale(1 / 20.0, 1 / 20.0);
    ReportRenderer::paintPage(painter, document, 0);
    painter.end();

    const auto bands = document.itemsOf(0, "shBack");
    // Four rows on page 0 give one detail band each.
    ASSERT_EQ(bands.size(), 4u);
    // A point of each band right of the texts.
    for (size_t i = 0; i < bands.size(); ++i) {
        // x at 9000 lies past the name and amount fields, which end at 4500, so the pixel shows
        // only the band; y is the band's middle. The shape starts grey and onBeforeDetail flips it
        // before each row, so row 0 is white and row 1 grey.
        const QPoint at((bands[i].x + 9000) / 20, (bands[i].y + bands[i].height / 2) / 20);
        EXPECT_EQ(image.pixelColor(at), i % 2 == 0 ? QColor(Qt::white) : QColor(0xE0E0E0)) << i;
    }
    // The title is drawn in black somewhere in its box.
    const auto title = document.itemsOf(0, "lTitulo");
    bool dark = false;
    // Scans a 3000-wide strip of the title box and stops at the first pixel with lightness under
    // 100.
    for (int x = title[0].x / 20; x < (title[0].x + 3000) / 20 && !dark; ++x) {
        for (int y = title[0].y / 20; y < (title[0].y + title[0].height) / 20 && !dark; ++y)
            dark = image.pixelColor(x, y).lightness() < 100;
    }
    EXPECT_TRUE(dark);
}

TEST(ReportRender, SpreadsheetExportTakesLinesAsRowsAndNumbersAsNumbers) {
    // Hides every section but the detail and, through onPageStart, the page header after page 1,
    // so the sheet gets one heading line and then one line per row.
    class Flat : public SampleReport {
    public:
        Flat() {
            reportHeader().setVisible(false);
            reportFooter().setVisible(false);
            pageFooter().setVisible(false);
            groupHeader().setVisible(false);
            groupFooter().setVisible(false);
        }

    protected:
        void onPageStart(int page) override { pageHeader().setVisible(page == 1); }
    } report;
    // 4 + 150 rows give 154 detail lines, plus the heading makes 155.
    report.setRows(test::sampleColumns(), test::fourRows() + test::manyRows(150, 150));
    ASSERT_TRUE(report.run());
    ASSERT_GE(report.document().pageCount(), 2);

    int lines = 0;
    int columns = 0;
    const XlsWriter sheet = ReportXlsExport::toSheet(report.document(), "Hoja1", &lines, &columns);
    EXPECT_EQ(lines, 1 + 154);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(sheet.rowCount(), 155);
    EXPECT_EQ(sheet.columnCount(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath("reporte.xls");
    QString error;
    ASSERT_TRUE(ReportXlsExport::save(report.document(), path, &error)) << error.toStdString();
    // Prints cell type and value for rows 0, 1, 2 and 154, then the row count; in xlrd type 1 is
    // text and 2 is a number.
    const QByteArray read = test::runXlrd(
        "import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in (0, 1, 2, 154):\n"
        "    print('|'.join('%d:%r' % (s.cell_type(r, c), s.cell_value(r, c)) for c in range(s.ncols)))\n"
        "print(s.nrows)\n",
        path);
    const QStringList out = QString::fromUtf8(read).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 5);
    EXPECT_EQ(out[0], "1:'NOMBRE'|1:'MONTO'");
    EXPECT_EQ(out[1], "1:'Ñandú'|2:1234.5");
    EXPECT_EQ(out[2], "1:\"O'Brien\"|2:20.0");
    // Row 154 is the last: fourRows fill rows 1 to 4, so it holds manyRows index 149, stored as
    // the number 149.0 rather than formatted text.
    EXPECT_EQ(out[3], "1:'Cliente 149'|2:149.0");
    EXPECT_EQ(out[4], "155");
}

} // namespace
} // namespace despachos
