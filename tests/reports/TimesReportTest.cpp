/*
 * Tests the delivery-times report built by arRep_TiemposEntrega, from the data it asks for to the
 * Excel file it writes and the window that launches it. Each test registers scripted answers on a
 * recording gateway for the stored-procedure call or the server-date query, then runs the report
 * or opens a preview and inspects the resulting document, the queued dialog messages or the file
 * read back with xlrd. Fixtures build ui, gateway and context scopes as members, so each test gets
 * its own scripted UI and gateway; export tests also wait for the preview to finish rendering
 * before pressing its Excel tool and then wait for the preview to close.
 */
#include "DocumentTestSupport.h"
#include "RecordingBackend.h"
#include "ScriptedUi.h"
#include "XlrdTestSupport.h"
#include "documents/arRep_TiemposEntrega.h"
#include "reports/frmRep_TiemposEntrega.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace despachos {
namespace {

using test::textsOf;

// Expected fills of the detail bands, which alternate in the printed run.
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Silver = 0xC0C0C0;

// Column names of the scripted result, in the same order as the values built by timesRows.
const QStringList TimesColumns{"FACTURA", "IDCLIENTE", "TNOMBRE",       "FECHA",
                               "ENTREGA", "DIAS",      "PESO_ESTIMADO", "REPORTDATE"};

// Days 1, 2, 4, 1, 2, 4, ...
QList<QVariantList> timesRows(int count) {
    // Delivery days cycle by row index, so for example row i=2 gets 4 days and its ENTREGA falls
    // on March 5.
    static const int days[] = {1, 2, 4};
    QList<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("FQ-%1").arg(12000 + i),
                     QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("CLIENTE %1").arg(i), QDateTime(QDate(2024, 3, 1), QTime(8, 2)),
                     QDateTime(QDate(2024, 3, 1 + days[i % 3]), QTime(11, 0)), days[i % 3], 1234.5 + i,
                     QDateTime(QDate(2024, 3, 6), QTime(8, 0, 1))});
    return rows;
}

// Fill colours of the detail bands, in order.
std::vector<QRgb> detailFills(const ReportDocument& document) {
    return test::fillsOf(document, QStringLiteral("Detail"));
}

struct TimesFixture {
    // The members are built before this body runs, so the answer is registered on a live gateway
    // before any report is prepared.
    explicit TimesFixture(int rows) { gateway.answer("Exec nuvGetFacturas", TimesColumns, timesRows(rows)); }
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
};

// The cells of an .xls file as Debian's xlrd reads them, one line per row, cells separated by
// " | " (numbers as Python writes floats).
QStringList readWorkbook(const QString& path) {
    // Prints each row of the first sheet with its values joined by " | ", which gives the lines
    // compared below.
    const QString script = QStringLiteral("import sys, xlrd\n"
                                          "sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                          "for r in range(sheet.nrows):\n"
                                          "    print(' | '.join(str(v) for v in sheet.row_values(r)))\n");
    // Empty parts are skipped, so the trailing newline of the script's output adds no line.
    return QString::fromUtf8(test::runXlrd(script, path)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(TimesReport, LaysOutRowsAverageRangeAndSideMargins) {
    TimesFixture f(5);
    auto report = arRep_TiemposEntrega::Prepare(QDate(2024, 3, 1), QDate(2024, 3, 5));
    ASSERT_TRUE(report->run());
    // The dates go to the procedure as dd-MMM-yyyy, always with OPCION W.
    EXPECT_EQ(f.gateway.commandTexts("report"),
              QStringList{"Exec nuvGetFacturas @FECHA_INICIAL='01-Mar-2024', @FECHA_FINAL='05-Mar-2024', "
                          "@OPCION='W'"});
    const ReportDocument& document = report->document();
    EXPECT_EQ(document.orientation(), QPageLayout::Portrait);
    // The rule below spans 11520 for the eight inches the comment gives, so 360 is a quarter inch
    // on the left and 180 an eighth on the right.
    EXPECT_EQ(report->margins(), QMargins(360, 720, 180, 720));
    // The layout starts at the left margin and its rules span the eight inches.
    const std::vector<ReportDrawItem> rule = document.itemsOf(0, "lnEncabezado");
    ASSERT_EQ(rule.size(), 1u);
    EXPECT_EQ(rule.front().x, 360);
    EXPECT_EQ(rule.front().width, 11520);
    // 360 + 11520 = 11880 must still fall inside the right margin of the page.
    EXPECT_LE(rule.front().x + rule.front().width, document.pageSize().width() - 180);

    EXPECT_EQ(textsOf(document, "lReporte"), QStringList{"REPORTE DE TIEMPOS DE ENTREGA"});
    EXPECT_EQ(textsOf(document, "lRangos"), QStringList{"DE:  01-Mar-2024  A:  05-Mar-2024"});
    EXPECT_EQ(textsOf(document, "lNota"),
              QStringList{"** Solo se toman tiempos de facturas entregadas y que requieren una ruta."});
    EXPECT_TRUE(textsOf(document, "Exported").isEmpty()); // hidden
    QStringList headings;
    for (const char* name : {"hFactura", "hCliente", "hFecha", "hEntrega", "hDias", "hPeso"})
        headings += textsOf(document, name);
    EXPECT_EQ(headings, (QStringList{"FACTURA", "CLIENTE", "FECHA", "ENTREGA", "DIAS", "PESO EST. Kg."}));
    // Row dates show a two-digit year, while the range caption above shows four digits.
    EXPECT_EQ(textsOf(document, "FECHA").first(), "01-Mar-24");
    EXPECT_EQ(textsOf(document, "ENTREGA"),
              (QStringList{"02-Mar-24", "03-Mar-24", "05-Mar-24", "02-Mar-24", "03-Mar-24"}));
    EXPECT_EQ(textsOf(document, "DIAS"), (QStringList{"1", "2", "4", "1", "2"}));
    // The weight shows thousands grouping and two decimals: 1234.5 becomes "1,234.50".
    EXPECT_EQ(textsOf(document, "PESO_ESTIMADO").first(), "1,234.50");
    // (1 + 2 + 4 + 1 + 2) / 5 = 2
    EXPECT_EQ(textsOf(document, "sDias"), QStringList{"2"});
    // First row white, second silver, and so on.
    EXPECT_EQ(detailFills(document), (std::vector<QRgb>{White, Silver, White, Silver, White}));
    // The run date keeps its seconds, with three spaces between date and time.
    EXPECT_EQ(textsOf(document, "REPORTDATE"), QStringList{"06-Mar-2024   08:00:01"});
    EXPECT_EQ(textsOf(document, "lUsuario"), QStringList{"demo"});
}

// Days for each row, and the text the average field should then show.
struct AverageCase {
    QList<int> days;
    const char* shown;
};

class TimesReportAverage : public ::testing::TestWithParam<AverageCase> {};

TEST_P(TimesReportAverage, AverageOfTheDaysAsWholeNumber) {
    const AverageCase c = GetParam();
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    QList<QVariantList> rows;
    for (int day : c.days)
        rows.append({"F-1", "C1", "CLIENTE", QDate(2024, 3, 1), QDate(2024, 3, 1).addDays(day), day, 1.0,
                     QDateTime(QDate(2024, 3, 6), QTime(8, 0))});
    gateway.answer("Exec nuvGetFacturas", TimesColumns, rows);
    auto report = arRep_TiemposEntrega::Prepare(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_TRUE(report->run());
    EXPECT_EQ(textsOf(report->document(), "sDias"), QStringList{c.shown});
}

// {1,2} averages 1.5 and shows "2"; {1,1,2} averages 1.33 and shows "1"; 1500 gets grouped as
// "1,500"; with no rows the field is empty.
INSTANTIATE_TEST_SUITE_P(Cases, TimesReportAverage,
                         ::testing::Values(AverageCase{{1, 2}, "2"}, AverageCase{{1, 1, 2}, "1"},
                                           AverageCase{{1000, 2000}, "1,500"}, AverageCase{{}, ""}));

// ---------------------------------------------------------------------------------------------
// The export run

struct ExportFixture : TimesFixture {
    explicit ExportFixture(int rows) : TimesFixture(rows) {
        // Opens a preview like the one the window shows, over the whole of March.
        preview = ReportPreview::open(arRep_TiemposEntrega::Prepare(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        if (preview) {
            auto* owned = &preview->report();
            // Counts how often the report's end handler fires; each export test expects exactly
            // one call, whether the file was written, refused or cancelled.
            owned->setEndHandler([this] { ++ended; });
            // The Excel tool is only pressed after this wait, once the preview has finished
            // rendering.
            test::processUntil([&] { return !preview->isRunning(); });
        }
    }
    // Closes any preview a test left open, so none lingers into the next test.
    ~ExportFixture() { test::closePreviews(); }
    // Dereferences the preview, so callers first assert it is not null.
    QAction* excel() const { return preview->toolAction(arRep_TiemposEntrega::ExcelTool); }

    // Guarded pointer: it becomes null when the export closes and deletes the preview, which the
    // tests wait for.
    QPointer<ReportPreview> preview;
    int ended = 0;
    QTemporaryDir dir;
};

TEST(TimesReportExport, ExcelWritesHeadingsAndEveryRowThenClosesThePreview) {
    ExportFixture f(130);
    ASSERT_FALSE(f.preview.isNull());
    // 130 rows fill at least three pages, so the file can only hold every row if the export
    // gathers them from all pages.
    ASSERT_GE(f.preview->pageCount(), 3);
    ASSERT_NE(f.excel(), nullptr);
    EXPECT_EQ(f.excel()->text(), "Excel");
    EXPECT_TRUE(f.excel()->isEnabled());

    // Queues the answer for the next save dialog, given without an extension.
    f.ui.setNextFileName(f.dir.filePath("tiempos"));
    f.excel()->trigger();
    ASSERT_TRUE(test::processUntil([&] { return f.preview.isNull(); }));
    EXPECT_EQ(f.ended, 1);
    EXPECT_TRUE(f.ui.messages().isEmpty());
    // The dialog asked for an .xls without a name.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"tiempos.xls"});

    const QStringList lines = readWorkbook(f.dir.filePath("tiempos.xls"));
    // One heading row plus the 130 data rows.
    ASSERT_EQ(lines.size(), 131);
    // The heading row has an empty cell between CLIENTE and FECHA.
    EXPECT_EQ(lines[0], "FACTURA | CLIENTE |  | FECHA | ENTREGA | DIAS | PESO EST. Kg.");
    // Dates as dates (the day the report shows, without the time it hides), numbers as numbers.
    const QJsonArray cells = test::readSheetWithXlrd(f.dir.filePath("tiempos.xls"));
    ASSERT_EQ(cells.size(), 131);
    // A date cell as the sheet reader returns it: kind 3, which xlrd uses for dates, then the date
    // with a zero time.
    const auto date = [](int day) { return QJsonArray{3, QJsonValue(), QJsonArray{2024, 3, day, 0, 0, 0}}; };
    const auto withoutValue = [](QJsonArray cell) {
        // For date cells the raw value is blanked, so only the kind and the decoded date are
        // compared.
        if (cell[0].toInt() == 3)
            cell[1] = QJsonValue();
        return cell;
    };
    // Rows 1 and 130 hold data indexes 0 and 129, both multiples of 3, so both have 1 day and
    // deliver on March 2.
    for (const int row : {1, 130}) {
        SCOPED_TRACE(row);
        const QJsonArray cellsOfRow = cells[row].toArray();
        EXPECT_EQ(cellsOfRow[0].toArray(), test::textCell(QStringLiteral("FQ-%1").arg(12000 + row - 1)));
        EXPECT_EQ(cellsOfRow[2].toArray(), test::textCell(QStringLiteral("CLIENTE %1").arg(row - 1)));
        EXPECT_EQ(withoutValue(cellsOfRow[3].toArray()), date(1));
        EXPECT_EQ(withoutValue(cellsOfRow[4].toArray()), date(2));
        EXPECT_EQ(cellsOfRow[5].toArray(), test::numberCell(1));
        EXPECT_EQ(cellsOfRow[6].toArray(), test::numberCell(1234.5 + row - 1));
    }
    for (const QString& line : lines) {
        // The page number, title and range captions of the printed run must not leak into the
        // sheet.
        EXPECT_FALSE(line.contains("PAGINA")) << line.toStdString();
        EXPECT_FALSE(line.contains("REPORTE")) << line.toStdString();
        EXPECT_FALSE(line.contains("DE:")) << line.toStdString();
    }
}

TEST(TimesReportExport, AFileThatCannotBeWrittenIsNamedWithTheReasonInSpanish) {
    ExportFixture f(3);
    ASSERT_FALSE(f.preview.isNull());
    // The folder in this path does not exist, so the write has to fail.
    const QString path = f.dir.filePath("no/existe/tiempos.xls");
    f.ui.setNextFileName(path);
    f.excel()->trigger();
    ASSERT_TRUE(test::processUntil([&] { return f.preview.isNull(); }));
    ASSERT_EQ(f.ui.messages().size(), 1);
    EXPECT_EQ(
        f.ui.messages().front().text,
        QStringLiteral("No se pudo escribir el archivo %1: la carpeta %2 no existe.")
            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(f.dir.filePath("no/existe"))));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TimesReportExport, ExportRunHasHeadingsOnceAndEveryRowOnWhite) {
    TimesFixture f(130);
    auto report = arRep_TiemposEntrega::Prepare(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // Switches the report to its export form before it runs.
    report->setExportForm();
    ASSERT_TRUE(report->isExportRun());
    ASSERT_TRUE(report->run());
    const ReportDocument& document = report->document();
    ASSERT_GE(document.pageCount(), 2);
    EXPECT_EQ(textsOf(document, "hFactura"), QStringList{"FACTURA"});
    // Headings appear once, on page 0, rather than at the top of each page.
    EXPECT_EQ(textsOf(document, 0, "hFactura").size(), 1);
    EXPECT_TRUE(textsOf(document, "lReporte").isEmpty());
    EXPECT_TRUE(textsOf(document, "lPagina").isEmpty());
    EXPECT_TRUE(textsOf(document, "REPORTDATE").isEmpty());
    // The export run has no title, page caption, run date or average.
    EXPECT_TRUE(textsOf(document, "sDias").isEmpty());
    EXPECT_EQ(textsOf(document, "FACTURA").size(), 130);
    const std::vector<QRgb> fills = detailFills(document);
    ASSERT_EQ(fills.size(), 130u);
    // Each band is white, so the export does not alternate fills.
    for (QRgb fill : fills)
        EXPECT_EQ(fill, White);
}

struct NameCase {
    const char* chosen;
    const char* written;
};

class TimesReportExportName : public ::testing::TestWithParam<NameCase> {};

TEST_P(TimesReportExportName, XlsIsAppendedOnlyWhenMissing) {
    const NameCase c = GetParam();
    ExportFixture f(4);
    ASSERT_FALSE(f.preview.isNull());
    f.ui.setNextFileName(f.dir.filePath(c.chosen));
    f.excel()->trigger();
    ASSERT_TRUE(test::processUntil([&] { return f.preview.isNull(); }));
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{c.written});
}

// ".xls" is added only when the chosen name does not already end in it, matched without regard to
// case; "marzo.2024" ends in another suffix and still gets it.
INSTANTIATE_TEST_SUITE_P(Names, TimesReportExportName,
                         ::testing::Values(NameCase{"tiempos", "tiempos.xls"},
                                           NameCase{"tiempos.xls", "tiempos.xls"},
                                           NameCase{"TIEMPOS.XLS", "TIEMPOS.XLS"},
                                           NameCase{"marzo.2024", "marzo.2024.xls"}));

TEST(TimesReportExport, CancelledDialogClosesThePreviewWithoutAFile) {
    ExportFixture f(4);
    ASSERT_FALSE(f.preview.isNull());
    // With no name queued the save dialog is cancelled, yet the preview closes and the end handler
    // still fires once.
    f.excel()->trigger(); // no file name queued: the dialog is cancelled
    ASSERT_TRUE(test::processUntil([&] { return f.preview.isNull(); }));
    EXPECT_EQ(f.ended, 1);
    EXPECT_TRUE(QDir(f.dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(f.ui.messages().isEmpty());
}

TEST(TimesReportExport, AFileThatCannotBeWrittenIsSaid) {
    ExportFixture f(4);
    ASSERT_FALSE(f.preview.isNull());
    f.ui.setNextFileName(f.dir.filePath("no/existe/tiempos"));
    f.excel()->trigger();
    ASSERT_TRUE(test::processUntil([&] { return f.preview.isNull(); }));
    ASSERT_EQ(f.ui.messages().size(), 1);
    // The failure is reported under the title "Error", and no file is left behind.
    EXPECT_EQ(f.ui.messages().front().title, "Error");
    EXPECT_FALSE(QFile::exists(f.dir.filePath("no/existe/tiempos.xls")));
}

// ---------------------------------------------------------------------------------------------
// The window

struct WindowCase {
    QDate today;
    QDate first;
};

class TimesWindowOpening : public ::testing::TestWithParam<WindowCase> {};

// On opening, the window asks the server for today's date and sets the range from the first of
// that month to that day.
TEST_P(TimesWindowOpening, FirstOfTheMonthToToday) {
    const WindowCase c = GetParam();
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    test::ReportContextScope context;
    // A time of 23:59 checks that only the date part of the server's answer is used.
    gateway.answer("SELECT GETDATE() AS FECHA", {"FECHA"}, {{QDateTime(c.today, QTime(23, 59))}});
    frmRep_TiemposEntrega window;
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.windowTitle(), "Tiempos de Entrega");
    EXPECT_EQ(window.findChild<QDateEdit*>("fInicial")->date(), c.first);
    EXPECT_EQ(window.findChild<QDateEdit*>("fFinal")->date(), c.today);
    window.close();
}

// The February case falls in a leap year, so today can be the 29th and the range still starts on
// February 1.
INSTANTIATE_TEST_SUITE_P(Days, TimesWindowOpening,
                         ::testing::Values(WindowCase{QDate(2024, 3, 1), QDate(2024, 3, 1)},
                                           WindowCase{QDate(2024, 2, 29), QDate(2024, 2, 1)},
                                           WindowCase{QDate(2024, 12, 31), QDate(2024, 12, 1)}));

// Printing opens one preview with the Excel tool over the window's range, and leaves the window
// enabled.
TEST(TimesWindow, ImprimirShowsTheRangeAndStaysEnabled) {
    TimesFixture f(3);
    f.gateway.answer("SELECT GETDATE() AS FECHA", {"FECHA"}, {{QDateTime(QDate(2024, 3, 20), QTime(9, 0))}});
    frmRep_TiemposEntrega window;
    window.show();
    QApplication::processEvents();
    window.findChild<QPushButton*>("cImprimir")->click();
    QList<ReportPreview*> previews = test::openPreviews();
    ASSERT_EQ(previews.size(), 1);
    EXPECT_NE(previews.front()->toolAction(arRep_TiemposEntrega::ExcelTool), nullptr);
    EXPECT_EQ(f.gateway.commandTexts("report"),
              QStringList{"Exec nuvGetFacturas @FECHA_INICIAL='01-Mar-2024', @FECHA_FINAL='20-Mar-2024', "
                          "@OPCION='W'"});
    EXPECT_TRUE(window.isEnabled());
    test::closePreviews();
    window.close();
}

} // namespace
} // namespace despachos
