/*
 * Tests two delivery documents: the reception of a trip's invoices and the handover sheet for
 * goods collected against one invoice. Each fixture scripts the gateway with a result set under
 * the report's DataCall. Prepare then builds the report, run fills its document, and the tests
 * find drawn items by name, per page or across pages, with textsOf, fillsOf and itemsOf. The
 * checks cover page setup, alternating band shading, which parts repeat on each page, PDF output,
 * how overlong notes are cut, and the preview's close callback. The last test prints both
 * documents from the demo database.
 */
#include "DemoDatabase.h"
#include "DocumentTestSupport.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "documents/arRep_FacturasRecogen.h"
#include "documents/arRep_Recepciones.h"
#include "printing/ReportRenderer.h"

#include <QAction>
#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace despachos {
namespace {

using test::fillsOf;
using test::textsOf;

// Band shades: the reception alternates starting on White, the handover sheet alternates starting
// on Silver.
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Grey = 0xE0E0E0;
constexpr QRgb Silver = 0xC0C0C0;

// A fixed report date, expected to print as "05-Mar-2024   09:07:03" on both documents.
const QDateTime ReportDate(QDate(2024, 3, 5), QTime(9, 7, 3));

// ---------------------------------------------------------------------------------------------
// Reception

const QStringList ReceptionColumns{"SERIE",  "NUMERO_F",       "FECHA", "TNOMBRE",
                                   "RECIBE", "PERSONA_RECIBE", "NOTAS", "REPORTDATE"};

// Invoices numbered 20000 + i. Odd rows get empty notes and even rows get a note, so both cases
// appear.
QList<QVariantList> receptionRows(int count) {
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({"FA", 20000 + i, QDateTime(QDate(2024, 3, 1), QTime(10, 0)),
                     QStringLiteral("CLIENTE %1").arg(i), "SI", QStringLiteral("PERSONA %1").arg(i),
                     i % 2 ? "" : "ENTREGADO SIN NOVEDAD", ReportDate});
    return rows;
}

// The answer is registered for trip 182, the number every reception test prepares.
struct ReceptionFixture {
    explicit ReceptionFixture(int rows) {
        gateway.answer(arRep_Recepciones::DataCall(182), ReceptionColumns, receptionRows(rows));
    }
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
};

TEST(Reception, ListsEveryInvoiceLandscapeOnAlternatingWhiteAndGrey) {
    ReceptionFixture f(5);
    auto report = arRep_Recepciones::Prepare(182);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    // The only report read is the trip's invoice list with option I.
    EXPECT_EQ(f.gateway.commandTexts("report"), QStringList{"Exec nuvGetDespachos @NUMERO=182, @OPCION='I'"});
    EXPECT_EQ(document.orientation(), QPageLayout::Landscape);
    EXPECT_GT(document.pageSize().width(), document.pageSize().height());
    EXPECT_EQ(report->margins(), QMargins(720, 720, 720, 720));

    EXPECT_EQ(textsOf(document, "lReporte"), QStringList{"RECEPCION DE DOCUMENTOS DE DESPACHOS"});
    EXPECT_EQ(textsOf(document, "NomCorp"), QStringList{test::CompanyForTests});
    EXPECT_EQ(textsOf(document, "Numero"), QStringList{"182"});
    // Headings left to right, then one band per invoice in result order.
    QStringList headings;
    for (const char* name : {"hSERIE", "hNUMERO_F", "hFECHA", "hTNOMBRE", "hPERSONA_RECIBE", "hNOTAS"})
        headings += textsOf(document, name);
    EXPECT_EQ(headings, (QStringList{"SERIE", "NUMERO", "FECHA", "CLIENTE", "PERSONA QUE RECIBE", "NOTA"}));
    EXPECT_EQ(textsOf(document, "NUMERO_F"), (QStringList{"20000", "20001", "20002", "20003", "20004"}));
    // The time part of FECHA is dropped in the reception, which shows 01-Mar-2024.
    EXPECT_EQ(textsOf(document, "FECHA"), QStringList(5, "01-Mar-2024"));
    EXPECT_EQ(textsOf(document, "PERSONA_RECIBE").first(), "PERSONA 0");
    // Items drawn on page 0. Comparing x confirms SERIE sits left of NOTAS.
    const std::vector<ReportDrawItem> serie = document.itemsOf(0, "SERIE");
    const std::vector<ReportDrawItem> notes = document.itemsOf(0, "NOTAS");
    ASSERT_FALSE(serie.empty());
    ASSERT_FALSE(notes.empty());
    EXPECT_LT(serie.front().x, notes.front().x);

    // The first invoice on white, the second on grey, and so on.
    EXPECT_EQ(fillsOf(document, "shBack"), (std::vector<QRgb>{White, Grey, White, Grey, White}));
    EXPECT_EQ(textsOf(document, "REPORTDATE"), QStringList{"05-Mar-2024   09:07:03"});
    EXPECT_EQ(textsOf(document, "lUsuario"), QStringList{"demo"});
    // A single end line, on the first page, because five rows fit on one page.
    EXPECT_EQ(document.itemsOf(0, "lnFin").size(), 1u);
}

TEST(Reception, HeadingsOnTheFirstPageOnlyAndPageNOfMOnEvery) {
    // Ninety rows are enough to force at least two pages.
    ReceptionFixture f(90);
    auto report = arRep_Recepciones::Prepare(182);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    const int pages = document.pageCount();
    ASSERT_GE(pages, 2);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        // Column headings appear only on the first page.
        EXPECT_EQ(textsOf(document, page, "hTNOMBRE").size(), page == 0 ? 1 : 0);
        // Page numbers start at 1, and every page also shows the final page count.
        EXPECT_EQ(textsOf(document, page, "nPagina"), QStringList{QString::number(page + 1)});
        EXPECT_EQ(textsOf(document, page, "nPaginas"), QStringList{QString::number(pages)});
        EXPECT_EQ(textsOf(document, page, "lPagina"), QStringList{"PAGINA:"});
        EXPECT_EQ(textsOf(document, page, "lDe"), QStringList{"DE:"});
    }
    EXPECT_EQ(textsOf(document, "NUMERO_F").size(), 90);
    // The shading goes on across the pages.
    const std::vector<QRgb> fills = fillsOf(document, "shBack");
    // One fill per row. The parity is counted over all rows, not restarted per page: for example,
    // row index 45 is Grey whatever page it lands on.
    ASSERT_EQ(fills.size(), 90u);
    for (size_t i = 0; i < fills.size(); ++i)
        EXPECT_EQ(fills[i], i % 2 ? Grey : White) << i;
}

TEST(Reception, ShowGivesBackWhenThePreviewCloses) {
    ReceptionFixture f(3);
    int closed = 0;
    // The callback counts closings, so the test can check it runs exactly once when the preview
    // closes.
    QPointer<ReportPreview> preview = ReportPreview::open(arRep_Recepciones::Prepare(182), [&] { ++closed; });
    ASSERT_FALSE(preview.isNull());
    ASSERT_TRUE(test::processUntil([&] { return !preview->isRunning(); }));
    EXPECT_TRUE(preview->canPrint()); // a reception is printed by anyone who may close it
    EXPECT_EQ(preview->report().title(), "Recepcion 182");
    preview->close();
    EXPECT_EQ(closed, 1);
    test::closePreviews();
}

// ---------------------------------------------------------------------------------------------
// Handover sheet

const QStringList HandoverColumns{"SERIE",        "NUMERO",   "CLIENTE", "FECHA", "IDARTICULO", "ARTICULO",
                                  "PRESENTACION", "CANTIDAD", "RECIBE",  "NOTAS", "REPORTDATE"};
// The collector's name, printed under the signature line.
const QString Collector = QStringLiteral("MARIA JOSE LOPEZ");

// Every row belongs to invoice O'X 8288. Items are A1000 + i and quantities 1500 + i, so the first
// prints as 1,500.00.
QList<QVariantList> handoverRows(int count) {
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({"O'X", 8288, "SUPERMERCADO EL SOL", QDateTime(QDate(2024, 3, 5), QTime(15, 18)),
                     QStringLiteral("A%1").arg(1000 + i), QStringLiteral("ARTICULO %1").arg(i),
                     "CAJA 12 X 1 KG", 1500.0 + i, Collector, "RETIRA CON VEHICULO PROPIO", ReportDate});
    return rows;
}

struct HandoverFixture {
    explicit HandoverFixture(int rows) {
        // The series contains a quote; the resulting call doubles it to O''X.
        gateway.answer(arRep_FacturasRecogen::DataCall("O'X", 8288), HandoverColumns, handoverRows(rows));
    }
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    // This context runs as user operador, which the sheet prints in lUsuario.
    test::ReportContextScope context{QStringLiteral("operador")};
};

TEST(HandoverSheet, ProductsOnAlternatingSilverAndWhiteThenNotesMarkAndNotices) {
    HandoverFixture f(4);
    auto report = arRep_FacturasRecogen::Prepare("O'X", 8288);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    // The series between quotes reaches the database whole.
    EXPECT_EQ(f.gateway.commandTexts("report"),
              QStringList{"Exec nuvGetDespachos @SERIE='O''X', @NUMERO=8288, @OPCION='B'"});
    EXPECT_EQ(document.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(report->margins(), QMargins(720, 720, 720, 720));
    ASSERT_EQ(document.pageCount(), 1);

    EXPECT_EQ(textsOf(document, "lReporte"), QStringList{"HOJA DE ENTREGA DE PRODUCTOS"});
    EXPECT_EQ(textsOf(document, "SERIE"), QStringList{"O'X"});
    EXPECT_EQ(textsOf(document, "NUMERO"), QStringList{"8288"});
    EXPECT_EQ(textsOf(document, "CLIENTE"), QStringList{"SUPERMERCADO EL SOL"});
    // The handover sheet prints the day without a leading zero (5-Mar-2024), unlike the reception.
    EXPECT_EQ(textsOf(document, "FECHA"), QStringList{"5-Mar-2024"});
    // Quantities print with thousands separators and two decimals.
    EXPECT_EQ(textsOf(document, "CANTIDAD"), (QStringList{"1,500.00", "1,501.00", "1,502.00", "1,503.00"}));
    // The first line on silver, the second on white, and so on.
    EXPECT_EQ(fillsOf(document, "shBack"), (std::vector<QRgb>{Silver, White, Silver, White}));

    // The notes and the collector are printed once per sheet, even with four product rows.
    EXPECT_EQ(textsOf(document, "NOTAS"), QStringList{"RETIRA CON VEHICULO PROPIO"});
    EXPECT_EQ(textsOf(document, "lFirma"), QStringList{"(f):"});
    EXPECT_EQ(textsOf(document, "RECIBE"), QStringList{Collector});
    EXPECT_EQ(textsOf(document, "lAcepto"),
              QStringList{"* Acepto que he revisado el producto y lo recibo en perfectas condiciones y en la "
                          "cantidad exacta."});
    EXPECT_EQ(textsOf(document, "lCambios"), QStringList{"* NO SE ACEPTAN CAMBIOS NI DEVOLUCIONES"});
    EXPECT_EQ(textsOf(document, "lUsuario"), QStringList{"operador"});
    EXPECT_EQ(textsOf(document, "REPORTDATE"), QStringList{"05-Mar-2024   09:07:03"});
    // The collector's mark is a ruled line with the name under it.
    const std::vector<ReportDrawItem> rule = document.itemsOf(0, "lnFirma");
    const std::vector<ReportDrawItem> name = document.itemsOf(0, "RECIBE");
    ASSERT_EQ(rule.size(), 1u);
    ASSERT_EQ(name.size(), 1u);
    // A larger y places the name below the rule.
    EXPECT_GT(name.front().y, rule.front().y);
}

TEST(HandoverSheet, ALongSheetRepeatsInvoiceAndHeadingsOnEveryPageAndEndsOnce) {
    // Seventy rows force the sheet onto at least two pages.
    HandoverFixture f(70);
    auto report = arRep_FacturasRecogen::Prepare("O'X", 8288);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    const int pages = document.pageCount();
    ASSERT_GE(pages, 2);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        // The title appears on the first page only. The invoice block and column headings repeat
        // on every page, and the closing notices and signature appear only on the last.
        EXPECT_EQ(textsOf(document, page, "lReporte").size(), page == 0 ? 1 : 0);
        EXPECT_EQ(textsOf(document, page, "lFactura"), QStringList{"Factura:"});
        EXPECT_EQ(textsOf(document, page, "NUMERO"), QStringList{"8288"});
        EXPECT_EQ(textsOf(document, page, "lCliente"), QStringList{"Cliente:"});
        EXPECT_EQ(textsOf(document, page, "lFecha"), QStringList{"Fecha:"});
        EXPECT_EQ(textsOf(document, page, "hCantidad"), QStringList{"CANTIDAD"});
        EXPECT_EQ(textsOf(document, page, "nPagina"), QStringList{QString::number(page + 1)});
        EXPECT_EQ(textsOf(document, page, "nPaginas"), QStringList{QString::number(pages)});
        EXPECT_EQ(textsOf(document, page, "lCambios").size(), page == pages - 1 ? 1 : 0);
        EXPECT_EQ(textsOf(document, page, "lFirma").size(), page == pages - 1 ? 1 : 0);
    }

    // The PDF is written in a temporary directory that is removed with it.
    QTemporaryDir dir;
    const QString path = dir.filePath("entrega.pdf");
    QString error;
    ASSERT_TRUE(ReportRenderer::savePdf(document, path, report->title(), &error)) << error.toStdString();
    // The extracted text separates pages with form feeds; SkipEmptyParts discards empty pieces so
    // the count matches the pages.
    const QStringList pageTexts = test::pdfText(path).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(pageTexts[page].contains("SUPERMERCADO EL SOL"));
        // Allows any whitespace between the labels and numbers in the PDF text.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("PAGINA:\\s+%1\\s+DE:\\s+%2").arg(page + 1).arg(pages))
                        .match(pageTexts[page])
                        .hasMatch());
        EXPECT_EQ(pageTexts[page].contains("NO SE ACEPTAN CAMBIOS NI DEVOLUCIONES"), page == pages - 1);
    }
}

TEST(HandoverSheet, LongNotesShowTheLinesTheirBoxHoldsWholeOnPaperAndInTheFile) {
    // Six copies of the sentence are trimmed of the trailing space, giving text far longer than
    // the notes box holds.
    const QString notes = QStringLiteral("RETIRA CON VEHICULO PROPIO, EL PILOTO PRESENTA DPI Y CARTA DE LA "
                                         "EMPRESA; REVISAR LAS CAJAS UNA POR UNA ANTES DE FIRMAR. ")
                              .repeated(6)
                              .trimmed();
    QList<QVariantList> rows = handoverRows(3);
    for (QVariantList& row : rows)
        row[HandoverColumns.indexOf("NOTAS")] = notes;
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    gateway.answer(arRep_FacturasRecogen::DataCall("O'X", 8288), HandoverColumns, rows);
    auto report = arRep_FacturasRecogen::Prepare("O'X", 8288);
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    ASSERT_EQ(document.pageCount(), 1);
    ASSERT_EQ(document.itemsOf(0, "NOTAS").size(), 1u);
    const ReportDrawItem item = document.itemsOf(0, "NOTAS").front();
    const QString shown = document.text(item);
    // The shown text is shorter, ends in an ellipsis, and before it is exactly a prefix of the
    // notes.
    EXPECT_LT(shown.size(), notes.size());
    ASSERT_TRUE(shown.endsWith(u'…'));
    EXPECT_TRUE(notes.startsWith(shown.chopped(1)));

    QTemporaryDir dir;
    const QString path = dir.filePath("entrega.pdf");
    QString error;
    ASSERT_TRUE(ReportRenderer::savePdf(document, path, report->title(), &error)) << error.toStdString();
    // Inspects the rendered page 0 inside the notes box. No ink on the bottom edge means no line
    // is cut in half.
    const test::BoxOnPaper seen = test::boxOnPaper(path, 0, item.rect(), dir.path());
    EXPECT_FALSE(seen.inkOnBottomEdge);
    EXPECT_EQ(seen.inkLines, 4); // 900 twips hold four lines of 9 points
    EXPECT_EQ(seen.textLines.size(), 4) << seen.textLines.join('\n').toStdString();
    // The lines read from paper, joined by spaces, must equal the shown text with its whitespace
    // simplified.
    EXPECT_EQ(seen.textLines.join(' '), shown.simplified());
}

TEST(HandoverSheet, ShowGivesBackWhenThePreviewCloses) {
    HandoverFixture f(2);
    int closed = 0;
    QPointer<ReportPreview> preview =
        ReportPreview::open(arRep_FacturasRecogen::Prepare("O'X", 8288), [&] { ++closed; });
    ASSERT_FALSE(preview.isNull());
    ASSERT_TRUE(test::processUntil([&] { return !preview->isRunning(); }));
    EXPECT_EQ(preview->pageCount(), 1);
    preview->close();
    EXPECT_EQ(closed, 1);
    test::closePreviews();
}

// ---------------------------------------------------------------------------------------------
// On the demo company

TEST(DeliveryDocuments, DemoReceptionAndHandoverPrintTheirRows) {
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    // The highest trip number that has detail rows, with its invoice count as the expected number
    // of reception rows.
    const int trip = demo.sqlValue("SELECT MAX(Numero) FROM DespachosDetalle").toInt();
    const int invoices =
        demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = ?", {trip}).toInt();
    ASSERT_GT(invoices, 0);
    auto reception = arRep_Recepciones::Prepare(trip);
    ASSERT_TRUE(reception->run());
    EXPECT_EQ(textsOf(reception->document(), "NUMERO_F").size(), invoices);
    // Only the first band's shade is checked, since the row count comes from the data.
    EXPECT_EQ(fillsOf(reception->document(), "shBack").front(), White);

    const QVariantList pickup =
        demo.sql("SELECT Serie, Numero FROM Facturas WHERE RequiereRuta = 0 ORDER BY Serie, Numero").value(0);
    ASSERT_EQ(pickup.size(), 2);
    const int lines =
        demo.sqlValue("SELECT COUNT(*) FROM FacturasDetalle WHERE Serie = ? AND Numero = ?", pickup).toInt();
    auto handover = arRep_FacturasRecogen::Prepare(pickup[0].toString(), pickup[1].toLongLong());
    ASSERT_TRUE(handover->run());
    EXPECT_EQ(textsOf(handover->document(), "IDARTICULO").size(), lines);
    EXPECT_EQ(fillsOf(handover->document(), "shBack").front(), Silver);
}

} // namespace
} // namespace despachos
