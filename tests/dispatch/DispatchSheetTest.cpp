/*
 * Tests the dispatch sheet report from its data to the page. A recording gateway answers the
 * report's data call with rows built by sheetRows. Prepare builds the report for a trip number and
 * a reprint flag, and run lays it out into a ReportDocument, whose drawn items the tests find by
 * source name and page. The tests check block order, the header on the first page and the footer
 * on every page, the permission check on reprints, the preview's close callback, a failed data
 * call, and long texts cut with an ellipsis on paper and on screen. A final run uses the demo
 * database.
 */
#include "DemoDatabase.h"
#include "DocumentTestSupport.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "documents/arRep_Despachos.h"
#include "printing/ReportRenderer.h"

#include <QAction>
#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos {
namespace {

using test::ReportContextScope;
using test::textsOf;

// The column order must match the value positions in sheetRows, because DispatchSheetWrapped finds
// the value to replace with SheetColumns.indexOf; reordering one list without the other puts
// values under the wrong names.
const QStringList SheetColumns{"NUMERO",       "Fecha",         "PILOTO",     "VEHICULO",
                               "DESCRIPCION",  "IdFactura",     "Fecha_F",    "Cliente",
                               "Entrega",      "Instrucciones", "IDARTICULO", "ARTICULO",
                               "PRESENTACION", "CANTIDAD",      "REPORTDATE", "NOTAS"};

// A fixed report date lets every page's footer be compared exactly, as "05-Mar-2024   14:05:09".
const QDateTime ReportDate(QDate(2024, 3, 5), QTime(14, 5, 9));
const QString Driver = QStringLiteral("JUAN CARLOS PEREZ LOPEZ");
const QString Notes = QStringLiteral("SALIR ANTES DE LAS 7:00");

// `invoices` invoices of `lines` product lines each, grouped by invoice as the procedure gives them.
QList<QVariantList> sheetRows(int numero, int invoices, int lines) {
    // The result holds invoices × lines rows, invoice by invoice; for example, 14 invoices of 4
    // lines give 56 rows and 56 IDARTICULO texts.
    QList<QVariantList> rows;
    for (int i = 0; i < invoices; ++i) {
        for (int line = 0; line < lines; ++line) {
            // Invoice i gets the id "F" + letter + "-" + (100 + i), so i = 0, 1, 2 give FA-100,
            // FB-101, FC-102. The first line of each invoice has quantity 1234.5, printed as
            // "1,234.50", and the other lines have 2.0.
            rows.append({numero, QDateTime(QDate(2024, 3, 4), QTime(6, 1)), Driver,
                         QStringLiteral("C-231BRS - MITSUBISHI CANTER 2017"), QStringLiteral("RUTA 04 04/03"),
                         QStringLiteral("F%1-%2").arg(QChar(u'A' + i % 26)).arg(100 + i),
                         QDateTime(QDate(2024, 3, 1), QTime(16, 41)), QStringLiteral("CLIENTE %1").arg(i),
                         QStringLiteral("%1a. CALLE 5-10, ZONA 1").arg(i + 1), QStringLiteral("LLAMAR ANTES"),
                         QStringLiteral("A%1").arg(1000 + line), QStringLiteral("ARTICULO %1").arg(line),
                         QStringLiteral("CAJA 12 X 1 KG"), line == 0 ? 1234.5 : 2.0, ReportDate, Notes});
        }
    }
    return rows;
}

struct SheetFixture {
    // Trip 15 answers 3 invoices of 2 lines by default; the multi-page test answers the same call
    // again with 14 invoices and expects those 14 on the sheet.
    SheetFixture() { gateway.answer(arRep_Despachos::DataCall(15), SheetColumns, sheetRows(15, 3, 2)); }
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    ReportContextScope context;
};

TEST(DispatchSheet, ThreeInvoicesOfTwoLinesPrintThreeBlocksThenNotesAndAcknowledgementOnce) {
    SheetFixture f;
    auto report = arRep_Despachos::Prepare(15, false);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    ASSERT_EQ(document.pageCount(), 1);

    // The data call on the report's own connection, with the program's connection text.
    EXPECT_EQ(f.gateway.commandTexts("report"), QStringList{"Exec nuvGetDespachos @NUMERO=15, @OPCION='G'"});
    ASSERT_FALSE(f.gateway.opens().isEmpty());
    EXPECT_EQ(f.gateway.opens().back().connectionString, runContext().MainConnectionString);

    // Blocks in order: invoice heading lines, column headings, two lines; then notes and the mark.
    QStringList order;
    // Only the five names that open a block, its column headings, its product lines, the notes and
    // the acknowledgement are kept, in drawing order.
    for (const ReportDrawItem& item : document.items(0)) {
        const QString name = document.sourceName(item);
        if (item.kind == ReportDrawItem::Text &&
            QStringList{"IdFactura", "hCodigo", "IDARTICULO", "lNotas", "lFirma"}.contains(name))
            order.append(name);
    }
    // Each invoice adds its heading, its column headings and its two product lines, so 3 × 4 + 2 =
    // 14 names are expected.
    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected += QStringList{"IdFactura", "hCodigo", "IDARTICULO", "IDARTICULO"};
    expected += QStringList{"lNotas", "lFirma"};
    EXPECT_EQ(order, expected);

    EXPECT_EQ(textsOf(document, "IdFactura"), (QStringList{"FA-100", "FB-101", "FC-102"}));
    EXPECT_EQ(textsOf(document, "Cliente"), (QStringList{"CLIENTE 0", "CLIENTE 1", "CLIENTE 2"}));
    // The invoice time 16:41 is printed in 12-hour form as 04:41 PM, once per invoice.
    EXPECT_EQ(textsOf(document, "Fecha_F"), QStringList(3, "01-Mar-2024 04:41 PM"));
    EXPECT_EQ(textsOf(document, "CANTIDAD"),
              (QStringList{"1,234.50", "2.00", "1,234.50", "2.00", "1,234.50", "2.00"}));
    EXPECT_EQ(textsOf(document, "lnFactura").size(), 0); // rules carry no text
    // The invoice rule is drawn once per invoice but holds no text, so it is counted as items.
    EXPECT_EQ(document.itemsOf(0, "lnFactura").size(), 3u);
    EXPECT_EQ(textsOf(document, "NOTAS"), QStringList{Notes});
    EXPECT_EQ(textsOf(document, "PILOTO_F"), QStringList{Driver});

    // Trip header.
    EXPECT_EQ(textsOf(document, "NomCorp"), QStringList{test::CompanyForTests});
    EXPECT_EQ(textsOf(document, "lReporte"), QStringList{"DESPACHOS DE PRODUCTOS"});
    EXPECT_EQ(textsOf(document, "NUMERO"), QStringList{"15"});
    EXPECT_EQ(textsOf(document, "Fecha"), QStringList{"04-Mar-2024 06:01 AM"});
    EXPECT_EQ(textsOf(document, "PILOTO"), QStringList{Driver});
    EXPECT_EQ(textsOf(document, "lFacturas"), QStringList{">>> FACTURAS <<<"});
    EXPECT_EQ(document.itemsOf(0, "LogCorp").size(), 1u);

    // Footer.
    EXPECT_EQ(textsOf(document, "REPORTDATE"), QStringList{"05-Mar-2024   14:05:09"});
    EXPECT_EQ(textsOf(document, "lUsuario"), QStringList{"demo"});
    EXPECT_EQ(textsOf(document, "nPagina"), QStringList{"1"});
    EXPECT_EQ(textsOf(document, "nPaginas"), QStringList{"1"});

    // Letter upright, half-inch margins.
    EXPECT_EQ(document.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(report->margins(), QMargins(720, 720, 720, 720));
}

TEST(DispatchSheet, TripHeaderOnTheFirstPageOnlyAndTheFooterOnEveryPage) {
    SheetFixture f;
    // 56 product lines are enough to need at least two pages, which the assert below requires.
    f.gateway.answer(arRep_Despachos::DataCall(15), SheetColumns, sheetRows(15, 14, 4));
    auto report = arRep_Despachos::Prepare(15, false);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    const int pages = document.pageCount();
    ASSERT_GE(pages, 2);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        const bool first = page == 0;
        EXPECT_EQ(textsOf(document, page, "lReporte").size(), first ? 1 : 0);
        EXPECT_EQ(textsOf(document, page, "NomCorp").size(), first ? 1 : 0);
        EXPECT_EQ(textsOf(document, page, "PILOTO").size(), first ? 1 : 0);
        EXPECT_EQ(textsOf(document, page, "REPORTDATE"), QStringList{"05-Mar-2024   14:05:09"});
        EXPECT_EQ(textsOf(document, page, "lUsuario"), QStringList{"demo"});
        EXPECT_EQ(textsOf(document, page, "lPagina"), QStringList{"PAGINA:"});
        EXPECT_EQ(textsOf(document, page, "nPagina"), QStringList{QString::number(page + 1)});
        EXPECT_EQ(textsOf(document, page, "lDe"), QStringList{"DE:"});
        EXPECT_EQ(textsOf(document, page, "nPaginas"), QStringList{QString::number(pages)});
        // Notes and acknowledgement once, on the last page.
        EXPECT_EQ(textsOf(document, page, "lFirma").size(), page == pages - 1 ? 1 : 0);
    }
    EXPECT_EQ(textsOf(document, "IdFactura").size(), 14);
    EXPECT_EQ(textsOf(document, "IDARTICULO").size(), 56);

    // The same on the PDF.
    QTemporaryDir dir;
    const QString path = dir.filePath("despacho.pdf");
    QString error;
    ASSERT_TRUE(ReportRenderer::savePdf(document, path, report->title(), &error)) << error.toStdString();
    // The extracted text separates pages with form feeds; SkipEmptyParts drops the empty piece
    // after the last feed, so the count equals the page count.
    const QStringList pageTexts = test::pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        const QString& text = pageTexts[page];
        EXPECT_EQ(text.contains("DESPACHOS DE PRODUCTOS"), page == 0);
        EXPECT_EQ(text.contains(">>> FACTURAS <<<"), page == 0);
        // (pdftotext spaces the words by their position: the page model above holds the three blanks)
        EXPECT_TRUE(QRegularExpression("05-Mar-2024\\s+14:05:09").match(text).hasMatch())
            << text.toStdString();
        EXPECT_TRUE(text.contains("demo"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("PAGINA:\\s+%1\\s+DE:\\s+%2").arg(page + 1).arg(pages))
                        .match(text)
                        .hasMatch());
        EXPECT_EQ(text.contains("NOTAS:"), page == pages - 1);
        EXPECT_EQ(text.contains("(f):"), page == pages - 1);
    }
}

// One permission case: whether the sheet is a reprint, the permission answer, whether printing and
// PDF end up enabled, and whether the permission query is sent on the main connection.
struct PermissionCase {
    bool reprint;
    int permission; // ERROR column of nuvPermisos
    bool canPrint;
    bool asks;
};

class DispatchSheetReprint : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(DispatchSheetReprint, PrintAndPdfNeedDI0OnAReprintOnly) {
    const PermissionCase c = GetParam();
    SheetFixture f;
    f.gateway.answer("Exec nuvPermisos", {"ERROR"}, {{c.permission}});
    auto report = arRep_Despachos::Prepare(15, c.reprint);
    EXPECT_EQ(report->tag(), c.reprint ? "R" : "");
    ASSERT_TRUE(report->run());
    EXPECT_EQ(report->toolbar().isEnabled(ReportToolbar::Print), c.canPrint);
    EXPECT_EQ(report->toolbar().tool(ReportToolbar::PrintIndex)->enabled, c.canPrint);
    EXPECT_EQ(report->toolbar().isEnabled(ReportToolbar::Pdf), c.canPrint);
    const QStringList asked = f.gateway.commandTexts("main");
    if (c.asks)
        EXPECT_EQ(asked, QStringList{"Exec nuvPermisos @USUARIO='demo', @IDMENU='DI0', @Especial=''"});
    else
        EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(f.ui.messages().isEmpty()); // the check is silent
    // The sheet itself is there to look at either way.
    EXPECT_EQ(textsOf(report->document(), "IdFactura").size(), 3);
}

// A first print never asks and can print. A reprint asks, prints when the answer is 1 and has
// Print and PDF disabled when it is 0.
INSTANTIATE_TEST_SUITE_P(Cases, DispatchSheetReprint,
                         ::testing::Values(PermissionCase{false, 0, true, false},
                                           PermissionCase{true, 1, true, true},
                                           PermissionCase{true, 0, false, true}));

// Reprint with permission 0: the preview opens, and once it has finished running its Print and PDF
// tools are off. The callback fires exactly once, on close, and closing the previews afterwards
// does not fire it again.
TEST(DispatchSheet, ShowOpensThePreviewAndGivesBackOnceWhenItCloses) {
    SheetFixture f;
    f.gateway.answer("Exec nuvPermisos", {"ERROR"}, {{0}});
    int closed = 0;
    QPointer<ReportPreview> preview =
        ReportPreview::open(arRep_Despachos::Prepare(15, true), [&] { ++closed; });
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview->report().tag(), "R");
    ASSERT_TRUE(test::processUntil([&] { return !preview->isRunning(); }));
    EXPECT_FALSE(preview->toolAction(ReportToolbar::Print)->isEnabled());
    EXPECT_FALSE(preview->toolAction(ReportToolbar::Pdf)->isEnabled());
    EXPECT_FALSE(preview->canPrint());
    EXPECT_EQ(closed, 0);
    preview->close();
    EXPECT_EQ(closed, 1);
    test::closePreviews();
    EXPECT_EQ(closed, 1);
}

TEST(DispatchSheet, RowsThatCannotBeReadAreShownAndGiveBackAtOnce) {
    SheetFixture f;
    f.gateway.failCommand(arRep_Despachos::DataCall(16), "El despacho no existe.");
    int closed = 0;
    // When the data call fails, open gives no preview, runs the callback at once and shows the
    // database's message.
    EXPECT_EQ(ReportPreview::open(arRep_Despachos::Prepare(16, false), [&] { ++closed; }), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(f.ui.messageTexts(), QStringList{"El despacho no existe."});
    test::closePreviews();
    EXPECT_TRUE(test::openPreviews().isEmpty());
}

// A text of `length` characters as people type notes: words, commas and full stops.
QString typedText(int length) {
    const QString sentence =
        QStringLiteral("ENTREGAR EN LA BODEGA TRASERA, LLAMAR AL ENCARGADO ANTES DE LLEGAR; "
                       "NO RECIBEN DESPUES DE LAS CINCO DE LA TARDE. ");
    // The sentence is repeated length / size + 1 times, which always reaches at least `length`
    // characters, and then cut to exactly `length`.
    return sentence.repeated(length / int(sentence.size()) + 1).left(length);
}

struct WrappedCase {
    const char* control;
    int length;
    int linesShown;
};

class DispatchSheetWrapped : public ::testing::TestWithParam<WrappedCase> {};

TEST_P(DispatchSheetWrapped, NoLineIsCutAndTheLastOneShownEndsInAnEllipsis) {
    const WrappedCase c = GetParam();
    const QString column = QString::fromLatin1(c.control);
    const QString value = typedText(c.length);
    QList<QVariantList> rows = sheetRows(15, 3, 2);
    for (QVariantList& row : rows)
        row[SheetColumns.indexOf(column)] = value;
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    ReportContextScope context;
    gateway.answer(arRep_Despachos::DataCall(15), SheetColumns, rows);
    auto report = arRep_Despachos::Prepare(15, false);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    int page = 0;
    // The first page that holds the control's box is searched for, since the box may not be on
    // page 0.
    while (page < document.pageCount() && document.itemsOf(page, column).empty())
        ++page;
    ASSERT_LT(page, document.pageCount());
    const ReportDrawItem item = document.itemsOf(page, column).front();
    // The box keeps its designed height and shows the start of the text, up to a whole word, then
    // "…": the text goes on.
    const QString shown = document.text(item);
    ASSERT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    // Without the ellipsis, the shown text must be a proper prefix of the value.
    const QString start = shown.chopped(1);
    EXPECT_LT(start.size(), value.size());
    EXPECT_TRUE(value.startsWith(start));
    // The character of the value right after the shown start is a blank, so the cut falls between
    // words, never inside one.
    EXPECT_EQ(value.at(start.size()), QLatin1Char(' '));

    QTemporaryDir dir;
    const QString path = dir.filePath("despacho.pdf");
    QString error;
    ASSERT_TRUE(ReportRenderer::savePdf(document, path, report->title(), &error)) << error.toStdString();
    // The box's rectangle is examined on the rendered PDF page: no ink may touch its bottom edge,
    // and the number of inked lines and the lines read back must equal the expected count.
    const test::BoxOnPaper seen = test::boxOnPaper(path, page, item.rect(), dir.path());
    EXPECT_FALSE(seen.inkOnBottomEdge);
    EXPECT_EQ(seen.inkLines, c.linesShown);
    ASSERT_EQ(seen.textLines.size(), c.linesShown) << seen.textLines.join('\n').toStdString();
    // Joined with blanks, the lines read from paper equal the shown text with its whitespace
    // simplified, so the paper and the page model wrap to the same words.
    EXPECT_EQ(seen.textLines.join(' '), shown.simplified());
    EXPECT_TRUE(seen.textLines.last().endsWith(u'…')) << seen.textLines.last().toStdString();
    // The ellipsis is drawn, on paper and on the screen, at the end of the last line in the box.
    constexpr int Dpi = 300;
    // The box is turned into pixels at 300 dpi, and at least three dots must end its last line,
    // both in the PDF raster and in the on-screen rendering.
    const QRect box = test::pixelsOf(item.rect(), Dpi);
    EXPECT_GE(test::dotsEndingLastLine(test::pageOnPaper(path, page, Dpi, dir.path()), box), 3);
    EXPECT_GE(test::dotsEndingLastLine(test::pageOnScreen(document, page, Dpi), box), 3);
}

INSTANTIATE_TEST_SUITE_P(Boxes, DispatchSheetWrapped,
                         ::testing::Values(WrappedCase{"NOTAS", 309, 3}, WrappedCase{"NOTAS", 440, 3},
                                           WrappedCase{"Instrucciones", 300, 2}),
                         [](const ::testing::TestParamInfo<WrappedCase>& param) {
                             // The name joins the control and the length, for example "NOTAS309",
                             // because NOTAS appears with two lengths and the names must differ.
                             return std::string(param.param.control) + std::to_string(param.param.length);
                         });

TEST(DispatchSheet, DemoTripPrintsEveryInvoiceOfItsTrip) {
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    // The lowest trip number in DespachosDetalle is used, and the expected invoice count is that
    // trip's number of detail rows.
    const int numero = demo.sqlValue("SELECT MIN(Numero) FROM DespachosDetalle").toInt();
    ASSERT_GT(numero, 0);
    const int invoices =
        demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = ?", {numero}).toInt();
    // The company name is set directly, since this test builds no SheetFixture and so has no
    // ReportContextScope.
    runContext().CompanyName = test::CompanyForTests;
    auto report = arRep_Despachos::Prepare(numero, false);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    EXPECT_EQ(textsOf(document, "IdFactura").size(), invoices);
    EXPECT_EQ(textsOf(document, "NUMERO"), QStringList{QString::number(numero)});
    EXPECT_EQ(textsOf(document, "lFirma").size(), 1);
    // The database's own clock, in the footer's pattern.
    const QStringList dates = textsOf(document, "REPORTDATE");
    // One report date per page, since the footer repeats on every page; only the first is checked
    // against the pattern.
    ASSERT_EQ(dates.size(), document.pageCount());
    EXPECT_TRUE(
        QRegularExpression("^\\d{2}-[A-Z][a-z]{2}-\\d{4}   \\d{2}:\\d{2}:\\d{2}$").match(dates[0]).hasMatch())
        << dates[0].toStdString();
}

} // namespace
} // namespace despachos
