/*
 * Tests the pickup-invoice status report and its window: each type text maps to an @OPCION value,
 * the report command is built from the type and two dates, and the printed document is checked
 * field by field. A scripted UI, a recording gateway and a report context stand in around every
 * test, and scripted answers supply the rows. The window fixture opens the real window over these,
 * and a final test runs against the demo database.
 */
#include "DemoDatabase.h"
#include "DocumentTestSupport.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "documents/arRep_FacturasRecogen2.h"
#include "reports/frmRep_FacturasRecogen.h"
#include "widgets/DateBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace despachos {
namespace {

using test::fillsOf;
using test::textsOf;

// Detail rows alternate fills: even rows White, odd rows Silver.
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Silver = 0xC0C0C0;

// Column names of every scripted nuvGetFacturas answer, in the order statusRows fills each row;
// REPORTDATE feeds the date shown in each page's footer.
const QStringList StatusColumns{"NUMERO", "FECHA",        "IDCLIENTE",       "TNOMBRE", "TNIT",
                                "RECIBE", "FECHA_RECIBE", "USUARIO_ENTREGA", "NOTAS",   "REPORTDATE"};

// Rows differ only in number and name, e.g. count 3 gives FZ-8000..FZ-8002 and DESPENSA 0..2; all
// share FECHA 04-Mar 09:04, FECHA_RECIBE 05-Mar 14:33 and REPORTDATE 06-Mar 08:00:01.
QList<QVariantList> statusRows(int count) {
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("FZ-%1").arg(8000 + i), QDateTime(QDate(2024, 3, 4), QTime(9, 4)),
                     "C00139", QStringLiteral("DESPENSA %1").arg(i), "3311203-7", "OSCAR GOMEZ",
                     QDateTime(QDate(2024, 3, 5), QTime(14, 33)), "demo", "",
                     QDateTime(QDate(2024, 3, 6), QTime(8, 0, 1))});
    return rows;
}

// One report type: its position in Types(), the text the combo shows and the @OPCION value
// expected for it.
struct TypeCase {
    int index;
    const char* text;
    const char* option;
};

class StatusReportType : public ::testing::TestWithParam<TypeCase> {};

// No answer is scripted for nuvGetFacturas here, so the report runs on an empty result; dates
// appear as dd-MMM-yyyy in both the command and the heading.
TEST_P(StatusReportType, FirstCharacterPicksTheOptionAndTheTitleStays) {
    const TypeCase c = GetParam();
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    // Guards that the table's index matches Types(), so OptionFor is checked against the very text
    // the window offers.
    ASSERT_EQ(arRep_FacturasRecogen2::Types().value(c.index), c.text);
    EXPECT_EQ(arRep_FacturasRecogen2::OptionFor(c.text), c.option);

    auto report = arRep_FacturasRecogen2::Prepare(c.text, QDate(2024, 3, 5), QDate(2024, 12, 31));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->run());
    EXPECT_EQ(gateway.commandTexts("report"),
              QStringList{QStringLiteral("Exec nuvGetFacturas @FECHA_INICIAL='05-Mar-2024', "
                                         "@FECHA_FINAL='31-Dec-2024', @OPCION='%1'")
                              .arg(c.option)});
    const ReportDocument& document = report->document();
    EXPECT_EQ(textsOf(document, "lReporte"), QStringList{"REPORTE DE FACTURAS DE RECOGEN"});
    EXPECT_EQ(textsOf(document, "lTipo"), QStringList{c.text});
    EXPECT_EQ(textsOf(document, "lRangos"), QStringList{"DE:  05-Mar-2024  A:  31-Dec-2024"});
    // An empty result: headings and footer only.
    EXPECT_EQ(document.pageCount(), 1);
    EXPECT_EQ(textsOf(document, "hTNOMBRE"), QStringList{"CLIENTE"});
    EXPECT_EQ(textsOf(document, "lPagina"), QStringList{"PAGINA:"});
    EXPECT_TRUE(textsOf(document, "NUMERO").isEmpty());
}

// The options do not follow a sequence (the fourth type gives "29"), so each mapping is listed.
INSTANTIATE_TEST_SUITE_P(Types, StatusReportType,
                         ::testing::Values(TypeCase{0, "1.- ENTREGADAS - FACTURAS RECOGEN", "L"},
                                           TypeCase{1, "2.- PENDIENTES DE ENTREGAR - FACTURAS RECOGEN", "M"},
                                           TypeCase{2, "3.- PENDIENTES DE DESPACHO - DESPACHOS", "U"},
                                           TypeCase{3, "4.- DESPACHADAS EN RUTA PENDIENTES DE LIQUIDAR",
                                                    "29"}));

// A null type, an unknown number and a leading space all yield an empty option; Prepare then
// returns nullptr, and opening that null report opens no preview and sends no command.
TEST(StatusReport, ATypeOfNoKnownOptionFormsNoCall) {
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    for (const QString& type : {QString(), QStringLiteral("5.- OTRO"), QStringLiteral(" 1.- ENTREGADAS")}) {
        EXPECT_TRUE(arRep_FacturasRecogen2::OptionFor(type).isEmpty());
        EXPECT_EQ(arRep_FacturasRecogen2::Prepare(type, QDate(2024, 1, 1), QDate(2024, 1, 2)), nullptr);
        EXPECT_EQ(
            ReportPreview::open(arRep_FacturasRecogen2::Prepare(type, QDate(2024, 1, 1), QDate(2024, 1, 2))),
            nullptr);
    }
    EXPECT_TRUE(gateway.commandTexts().isEmpty());
    EXPECT_TRUE(test::openPreviews().isEmpty());
}

// 75 rows are enough to spill onto a second page, so per-page headings and page counts can be
// checked.
TEST(StatusReport, LandscapeRowsOnWhiteThenSilverWithHeadingsOnEveryPage) {
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    gateway.answer("Exec nuvGetFacturas", StatusColumns, statusRows(75));
    auto report = arRep_FacturasRecogen2::Prepare(arRep_FacturasRecogen2::Types()[0], QDate(2024, 3, 1),
                                                  QDate(2024, 3, 31));
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    EXPECT_EQ(document.orientation(), QPageLayout::Landscape);
    EXPECT_GT(document.pageSize().width(), document.pageSize().height());
    EXPECT_EQ(report->margins(), QMargins(720, 720, 720, 720));
    const int pages = document.pageCount();
    ASSERT_GE(pages, 2);

    QStringList headings;
    // REPORTDATE is left out: it has no column heading, only the footer field.
    for (const char* column : {"NUMERO", "FECHA", "IDCLIENTE", "TNOMBRE", "TNIT", "RECIBE", "FECHA_RECIBE",
                               "USUARIO_ENTREGA", "NOTAS"})
        headings += textsOf(document, 0, QStringLiteral("h") + QLatin1String(column));
    EXPECT_EQ(headings, (QStringList{"NUMERO", "FECHA", "CODIGO", "CLIENTE", "NIT", "RECIBE", "FECHA RECIBE",
                                     "ENTREGA", "NOTAS"}));
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(textsOf(document, page, "hTNOMBRE"), QStringList{"CLIENTE"});
        // The report title prints on the first page only, while column headings repeat on every
        // page.
        EXPECT_EQ(textsOf(document, page, "lReporte").size(), page == 0 ? 1 : 0);
        // The footer shows the first row's REPORTDATE, with three spaces between date and time.
        EXPECT_EQ(textsOf(document, page, "REPORTDATE"), QStringList{"06-Mar-2024   08:00:01"});
        EXPECT_EQ(textsOf(document, page, "nPagina"), QStringList{QString::number(page + 1)});
        EXPECT_EQ(textsOf(document, page, "nPaginas"), QStringList{QString::number(pages)});
    }
    EXPECT_EQ(textsOf(document, "NUMERO").size(), 75);
    EXPECT_EQ(textsOf(document, "FECHA").first(), "04-Mar-2024");
    // FECHA shows the date alone, while FECHA_RECIBE adds a 12-hour time: 14:33 becomes 02:33 PM.
    EXPECT_EQ(textsOf(document, "FECHA_RECIBE").first(), "05-Mar-2024 02:33 PM");
    // One shBack fill per detail row: row 0 white, row 1 silver, row 74 white.
    const std::vector<QRgb> fills = fillsOf(document, "shBack");
    ASSERT_EQ(fills.size(), 75u);
    for (size_t i = 0; i < fills.size(); ++i)
        EXPECT_EQ(fills[i], i % 2 ? Silver : White) << i;
}

// ---------------------------------------------------------------------------------------------
// The window

struct StatusWindowFixture {
    // Answers are registered before the window is built so its opening queries find them; GETDATE
    // gives 05-Mar-2024, the date both date boxes take.
    StatusWindowFixture() {
        gateway.answer("SELECT GETDATE() AS FECHA", {"FECHA"},
                       {{QDateTime(QDate(2024, 3, 5), QTime(10, 30))}});
        gateway.answer("Exec nuvGetFacturas", StatusColumns, statusRows(3));
        window = std::make_unique<frmRep_FacturasRecogen>();
        window->show();
        QApplication::processEvents();
        cbTipo = window->findChild<QComboBox*>("cbTipo");
        fInicial = window->findChild<QDateEdit*>("fInicial");
        fFinal = window->findChild<QDateEdit*>("fFinal");
    }
    // Previews opened by printing are closed before the window, so none carries over into the next
    // test.
    ~StatusWindowFixture() {
        test::closePreviews();
        window->close();
    }
    // Declared before window, so these scopes exist while the window is built and are destroyed
    // only after it.
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    std::unique_ptr<frmRep_FacturasRecogen> window;
    QComboBox* cbTipo = nullptr;
    QDateEdit* fInicial = nullptr;
    QDateEdit* fFinal = nullptr;
};

// A click on cImprimir runs the report at once and opens exactly one preview, with the window
// enabled again afterwards.
TEST(StatusReportWindow, OpensOnTypeOneAndTodayAndPrintsAtOnce) {
    StatusWindowFixture f;
    EXPECT_EQ(f.window->windowTitle(), "Reporte de Facturas de Recogen");
    ASSERT_EQ(f.cbTipo->count(), 4);
    EXPECT_EQ(f.cbTipo->currentText(), "1.- ENTREGADAS - FACTURAS RECOGEN");
    EXPECT_EQ(f.fInicial->date(), QDate(2024, 3, 5));
    EXPECT_EQ(f.fFinal->date(), QDate(2024, 3, 5));
    EXPECT_EQ(f.fInicial->text(), "05-Mar-2024");

    f.window->findChild<QPushButton*>("cImprimir")->click();
    ASSERT_EQ(test::openPreviews().size(), 1);
    EXPECT_EQ(f.gateway.commandTexts("report"),
              QStringList{"Exec nuvGetFacturas @FECHA_INICIAL='05-Mar-2024', @FECHA_FINAL='05-Mar-2024', "
                          "@OPCION='L'"});
    EXPECT_TRUE(f.window->isEnabled());
}

// A start date after the end date is not rejected: it passes unchanged into the command and the
// printed range.
TEST(StatusReportWindow, TypeFourWithAnUncheckedRange) {
    StatusWindowFixture f;
    f.cbTipo->setCurrentIndex(3);
    f.fInicial->setDate(QDate(2024, 12, 31));
    f.fFinal->setDate(QDate(2024, 1, 2));
    // imprimir() is called directly, taking the same path as the print button.
    f.window->imprimir();
    QList<ReportPreview*> previews = test::openPreviews();
    ASSERT_EQ(previews.size(), 1);
    const ReportDocument& document = previews.front()->report().document();
    EXPECT_EQ(textsOf(document, "lTipo"), QStringList{"4.- DESPACHADAS EN RUTA PENDIENTES DE LIQUIDAR"});
    EXPECT_EQ(textsOf(document, "lReporte"), QStringList{"REPORTE DE FACTURAS DE RECOGEN"});
    EXPECT_EQ(textsOf(document, "lRangos"), QStringList{"DE:  31-Dec-2024  A:  02-Jan-2024"});
    EXPECT_EQ(f.gateway.commandTexts("report"),
              QStringList{"Exec nuvGetFacturas @FECHA_INICIAL='31-Dec-2024', @FECHA_FINAL='02-Jan-2024', "
                          "@OPCION='29'"});
}

// Runs type one against the demo database over a range wide enough to include every row, and
// compares with a direct count of invoices that need no route and have a receive date.
TEST(StatusReport, DemoDeliveredPickupsOfTheYear) {
    test::DemoDatabase demo;
    ASSERT_TRUE(demo.isValid());
    const int delivered = demo.sqlValue("SELECT COUNT(*) FROM Facturas WHERE RequiereRuta = 0 AND "
                                        "FechaRecibe IS NOT NULL")
                              .toInt();
    ASSERT_GT(delivered, 0);
    auto report = arRep_FacturasRecogen2::Prepare(arRep_FacturasRecogen2::Types()[0], QDate(2000, 1, 1),
                                                  QDate(2099, 12, 31));
    ASSERT_TRUE(report->run());
    // One NUMERO field per delivered invoice, so the report matches the direct count.
    EXPECT_EQ(textsOf(report->document(), "NUMERO").size(), delivered);
    EXPECT_FALSE(textsOf(report->document(), "RECIBE").isEmpty());
}

} // namespace
} // namespace despachos
