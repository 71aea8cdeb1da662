/*
 * Checks the dispatch score window against figures worked out separately from the same five
 * nuvGetFacturas calls, run straight on the demo database. expectedFor derives counts, average,
 * percentile, weights, backlog ages and the slowest customers from those raw rows. The tests
 * compare these with the DispatchScore the view keeps, its grids and charts, the .xls export read
 * back with xlrd, and the PDF of its preview. Other tests cover a refused date range, an empty
 * period, cancelling a long load, the widths of lists and chart labels, and a failing call.
 */
#include "DocumentTestSupport.h"
#include "WindowTestSupport.h"
#include "XlrdTestSupport.h"
#include "core/Format.h"
#include "documents/DispatchScore.h"
#include "reports/ChartView.h"
#include "reports/ScoreChart.h"
#include "reports/frmRep_Estadistica.h"
#include "widgets/ReportList.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>

namespace despachos::test {
namespace {

// The figures of a period worked out here, from the rows of the same data calls run straight on
// the demo database, without DispatchScore: the days from the DIAS column the delivery times call
// returns (checked against its two dates), the backlog ages from the rows' dates.
struct Expected {
    // The five commands in the order the view must send them, with both dates formatted as
    // dd-MMM-yyyy.
    QStringList calls;
    int delivered = 0;
    // Buckets by DIAS: 0, 1, 2 or 3, and more than 3; each delivered row falls in exactly one.
    int sameDay = 0, nextDay = 0, twoToThree = 0, later = 0;
    double average = 0;
    int percentile90 = 0;
    double weight = 0;
    // Keyed by delivery date: the invoices delivered that day and their summed estimated weight.
    QMap<QDate, QPair<int, double>> perDay;
    int pickupsDelivered = 0;
    // Indexed by backlog kind: 0 pending dispatch, 1 on the road, 2 pickups waiting, the same
    // order backlogCall maps to calls.
    int backlog[3] = {0, 0, 0};
    int onTheRoadListed = 0; // lines of the '29' list, delivered ones included
    // Age in days of the oldest row of each kind; it stays -1 while the kind has no row.
    int oldest[3] = {-1, -1, -1};
    // Customer codes, slowest first, at most ten.
    QStringList slowest;
};

// Runs the five calls itself and derives each figure from their rows. A failing call records a
// test failure through EXPECT and the function goes on with what the result holds.
Expected expectedFor(const DemoDatabase& demo, const QDate& from, const QDate& to) {
    Expected e;
    // Options W, L, M, U and 29 become calls 0 to 4, and the rest of the function uses these
    // indexes: 0 delivered, 1 pickups delivered, 2 pickups waiting, 3 pending dispatch, 4 on the
    // road.
    for (const char* option : {"W", "L", "M", "U", "29"})
        e.calls.append(
            QStringLiteral("Exec nuvGetFacturas @FECHA_INICIAL='%1', @FECHA_FINAL='%2', @OPCION='%3'")
                .arg(Format(from, "dd-MMM-yyyy"), Format(to, "dd-MMM-yyyy"), QLatin1String(option)));
    std::vector<QList<QVariantList>> results;
    std::vector<QStringList> columns;
    for (const QString& call : e.calls) {
        QString error;
        const RowSet rows = demo.execute(call, &error);
        EXPECT_TRUE(rows.ok()) << error.toStdString();
        results.push_back(rows.rows());
        columns.push_back(rows.columns());
    }
    // Reads a column by name from a row of the given call; a name the call lacks gives index -1,
    // and value() then returns an invalid QVariant.
    const auto at = [&](int call, const QVariantList& row, const char* name) {
        return row.value(int(columns[size_t(call)].indexOf(QLatin1String(name))));
    };

    // Backlog ages are counted to this date: the period's end, lowered below to the first
    // REPORTDATE found.
    QDate ageDate = to;
    std::vector<int> days;
    QMap<QString, QPair<int, int>> customers; // code -> invoices, days
    for (const QVariantList& row : results[0]) {
        const int d = at(0, row, "DIAS").toInt();
        // The DIAS a row carries must equal the days from FECHA to ENTREGA, e.g. invoiced 3 March
        // and delivered 5 March gives 2.
        EXPECT_EQ(d,
                  at(0, row, "FECHA").toDateTime().date().daysTo(at(0, row, "ENTREGA").toDateTime().date()));
        days.push_back(d);
        e.sameDay += d == 0;
        e.nextDay += d == 1;
        e.twoToThree += d == 2 || d == 3;
        e.later += d > 3;
        const double weight = at(0, row, "PESO_ESTIMADO").toDouble();
        e.weight += weight;
        auto& day = e.perDay[at(0, row, "ENTREGA").toDateTime().date()];
        ++day.first;
        day.second += weight;
        auto& customer = customers[at(0, row, "IDCLIENTE").toString()];
        ++customer.first;
        customer.second += d;
    }
    e.delivered = int(days.size());
    if (!days.empty()) {
        // The integer sum of the days divided by their count, e.g. days 0, 1, 1 and 4 give 1.5.
        e.average = double(std::accumulate(days.begin(), days.end(), 0)) / double(days.size());
        std::sort(days.begin(), days.end());
        // Nearest-rank 90th percentile over the sorted days: with 4 days ceil(3.6) is 4, so index
        // 3, the largest; with 5 days ceil(4.5) is 5, so index 4.
        e.percentile90 = days[size_t(std::ceil(0.9 * double(days.size()))) - 1];
    }
    for (const auto& result : results) {
        if (!result.isEmpty()) {
            // The first call with any row sets the age date, capped at the period's end: a period
            // ending 31 March with REPORTDATE 20 March ages every backlog row to 20 March.
            ageDate = std::min(to, result.first().last().toDateTime().date()); // REPORTDATE comes last
            break;
        }
    }
    e.pickupsDelivered = int(results[1].size());
    e.onTheRoadListed = int(results[4].size());
    // Maps each backlog kind to the index of the call that lists it.
    const int backlogCall[3] = {3, 4, 2}; // pending dispatch, on the road, pickups waiting
    for (int kind = 0; kind < 3; ++kind) {
        const int call = backlogCall[kind];
        for (const QVariantList& row : results[size_t(call)]) {
            // On the road counts only what has nothing recorded: no delivery confirmed.
            if (call == 4 &&
                (!at(call, row, "RECIBE").toString().isEmpty() || !at(call, row, "FECHA_RECIBE").isNull()))
                continue;
            ++e.backlog[kind];
            // Age is days from the row's FECHA to ageDate; max keeps the oldest, starting from -1.
            e.oldest[kind] =
                std::max(e.oldest[kind], int(at(call, row, "FECHA").toDateTime().date().daysTo(ageDate)));
        }
    }
    // Sort keys are negated so ascending order puts the highest average first, then more invoices,
    // then the lower code: B with 4 invoices over 16 days comes before A with 3 over 12, both
    // averaging 4.
    QList<std::tuple<double, int, QString>> ranking;
    for (auto it = customers.cbegin(); it != customers.cend(); ++it) {
        if (it->first >= 3) // customers with three invoices or more
            ranking.append({-double(it->second) / it->first, -it->first, it.key()});
    }
    std::sort(ranking.begin(), ranking.end());
    for (qsizetype i = 0; i < std::min<qsizetype>(10, ranking.size()); ++i)
        e.slowest.append(std::get<2>(ranking[i]));
    return e;
}

// The sheets of an .xls file as xlrd reads them: [name, rows of cell values].
QJsonArray readSheets(const QString& path) {
    // The script dumps the whole workbook as JSON through the xlrd helper, each sheet as [name,
    // rows]; xlrd gives date cells as serial numbers.
    const QString script = QStringLiteral("import sys, json, xlrd\n"
                                          "book = xlrd.open_workbook(sys.argv[1])\n"
                                          "sys.stdout.write(json.dumps([[s.name, [s.row_values(r) for r in "
                                          "range(s.nrows)]] for s in book.sheets()]))\n");
    return QJsonDocument::fromJson(test::runXlrd(script, path)).array();
}

// Sums every value of every series in the chart the view holds, so a bar chart's total equals the
// count it plots.
double barTotal(const ChartView* view) {
    double total = 0;
    for (const Chart::Series& series : view->chart().series)
        total += std::accumulate(series.values.begin(), series.values.end(), 0.0);
    return total;
}

// Fixture that shows the window frmRep_Estadistica::instance() returns and waits until it is
// active, and closes any open report previews before the base teardown.
class DispatchScoreView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        view = &frmRep_Estadistica::instance();
        view->show();
        waitActive(view);
    }
    void TearDown() override {
        closePreviews();
        WindowTest::TearDown();
    }

    // Controls are found by object name, so renaming one in the window breaks these lookups.
    QDateEdit* De() const { return control<QDateEdit>(view, "De"); }
    QDateEdit* A() const { return control<QDateEdit>(view, "A"); }
    void click(const char* name) const { control<QAbstractButton>(view, name)->click(); }
    // Counts only the commands sent on the report connection; commands() holds those of the main
    // connection.
    QStringList reportCommands() const { return gateway.commandTexts(QStringLiteral("report")); }

    frmRep_Estadistica* view = nullptr;
    const QDate today = QDate::currentDate();
    // First day of the current month, the start date the window must offer when it opens.
    const QDate firstOfMonth = QDate(today.year(), today.month(), 1);
};

// Opening asks nothing. Cubo must then send exactly the five calls on the report connection, show
// no message, and leave a score equal to Expected field by field.
TEST_F(DispatchScoreView, CurrentMonthFiguresMatchTheRowsOfTheSameCalls) {
    // Opening offers the month so far and asks the database nothing.
    EXPECT_EQ(De()->date(), firstOfMonth);
    EXPECT_EQ(A()->date(), today);
    EXPECT_EQ(De()->displayFormat(), "dd-MMM-yyyy");
    EXPECT_TRUE(gateway.opens().isEmpty());

    click("Cubo");
    const Expected e = expectedFor(demo, firstOfMonth, today);
    EXPECT_EQ(reportCommands(), e.calls);
    EXPECT_TRUE(commands().isEmpty()); // nothing on the main connection
    EXPECT_TRUE(ui.messages().isEmpty());
    ASSERT_NE(view->score(), nullptr);
    const DispatchScore& score = *view->score();
    ASSERT_FALSE(score.isEmpty());

    EXPECT_EQ(score.delivered, e.delivered);
    EXPECT_EQ(score.leftOut, 0);
    EXPECT_EQ(score.sameDay, e.sameDay);
    EXPECT_EQ(score.nextDay, e.nextDay);
    EXPECT_EQ(score.twoToThree, e.twoToThree);
    EXPECT_EQ(score.later, e.later);
    EXPECT_NEAR(score.averageDays, e.average, 1e-9);
    EXPECT_EQ(score.percentile90, e.percentile90);
    EXPECT_NEAR(score.deliveredWeight, e.weight, 1e-6);
    EXPECT_EQ(score.pickupsDelivered, e.pickupsDelivered);
    for (int kind = 0; kind < 3; ++kind) {
        EXPECT_EQ(score.backlog[size_t(kind)].count, e.backlog[kind]) << kind;
        EXPECT_EQ(score.backlog[size_t(kind)].oldestDays, e.oldest[kind]) << kind;
    }
    // perDay has one entry for each day of the period, days without deliveries included: days 1 to
    // 5 of a month give 5 entries, and a day missing from e.perDay compares as 0.
    ASSERT_EQ(score.perDay.size(), size_t(firstOfMonth.daysTo(today) + 1));
    for (const DayTotal& day : score.perDay) {
        EXPECT_EQ(day.invoices, e.perDay.value(day.day).first) << day.day.toString().toStdString();
        EXPECT_NEAR(day.weight, e.perDay.value(day.day).second, 1e-6);
    }

    // The grid shows the figures; the list the slowest customers in order.
    auto* cifras = control<ReportList>(view, "lvCifras");
    ASSERT_TRUE(cifras->isVisible());
    const std::vector<ScoreFigure> figures = score.figures();
    ASSERT_EQ(cifras->rowCount(), int(figures.size()));
    for (int row = 0; row < cifras->rowCount(); ++row)
        EXPECT_EQ(cifras->text(row, 0) + "|" + cifras->text(row, 1),
                  figures[size_t(row)].label + "|" + figures[size_t(row)].text);
    // Grid row 0 is delivered invoices and row 10 pending dispatch, both formatted with thousands
    // separators.
    EXPECT_EQ(cifras->text(0, 0), "Facturas entregadas");
    EXPECT_EQ(cifras->text(0, 1), Format(double(e.delivered), "#,##0"));
    EXPECT_EQ(cifras->text(10, 0), "Pendientes de despacho");
    EXPECT_EQ(cifras->text(10, 1), Format(double(e.backlog[0]), "#,##0"));
    QStringList codes;
    auto* clientes = control<ReportList>(view, "lvClientes");
    for (int row = 0; row < clientes->rowCount(); ++row)
        codes.append(clientes->text(row, 0));
    EXPECT_EQ(codes, e.slowest);

    // The charts draw the same counts.
    EXPECT_EQ(barTotal(control<ChartView>(view, "chDias")), e.delivered);
    EXPECT_EQ(barTotal(control<ChartView>(view, "chPendientes")), e.backlog[0] + e.backlog[1] + e.backlog[2]);
    EXPECT_FALSE(control<QLabel>(view, "lMensaje")->isVisible());
}

// Export takes the name the scripted file dialog returns, puntaje without an extension, and must
// write puntaje.xls with five sheets in a fixed order.
TEST_F(DispatchScoreView, ExportWritesOneSheetPerTableThatXlrdReadsBack) {
    click("Cubo");
    const Expected e = expectedFor(demo, firstOfMonth, today);
    QTemporaryDir dir;
    ui.setNextFileName(dir.filePath("puntaje"));
    click("Exportar");
    EXPECT_TRUE(ui.messages().isEmpty());
    // Export reuses the score already loaded, so the command count stays at five.
    EXPECT_EQ(reportCommands().size(), 5); // the period loaded is used
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"puntaje.xls"});

    const QJsonArray sheets = readSheets(dir.filePath("puntaje.xls"));
    QStringList names;
    for (const QJsonValue& sheet : sheets)
        names.append(sheet.toArray()[0].toString());
    EXPECT_EQ(names, (QStringList{"Cifras", "Por día", "Días a la entrega", "Pendientes por antigüedad",
                                  "Clientes más lentos"}));
    ASSERT_EQ(sheets.size(), 5);

    const QJsonArray cifras = sheets[0].toArray()[1].toArray();
    // The Cifras sheet starts with a header row, so each figure sits one row below its grid row:
    // pending dispatch is grid row 10 and sheet row 11.
    EXPECT_EQ(cifras[0].toArray(), (QJsonArray{"CONCEPTO", "VALOR", "DETALLE"}));
    EXPECT_EQ(cifras[1].toArray()[0].toString(), "Facturas entregadas");
    EXPECT_EQ(cifras[1].toArray()[1].toDouble(), e.delivered);
    EXPECT_EQ(cifras[7].toArray()[0].toString(), "Percentil 90 de días a la entrega");
    // With no deliveries Expected keeps the percentile at 0, so the cell is not compared.
    if (e.delivered > 0) {
        EXPECT_EQ(cifras[7].toArray()[1].toDouble(), e.percentile90);
    }
    EXPECT_EQ(cifras[8].toArray()[0].toString(), "Peso entregado (Kg.)");
    // Sums to the cent, without the noise of adding binary fractions.
    EXPECT_EQ(cifras[8].toArray()[1].toDouble(), std::round(e.weight * 100) / 100);
    // Rounded to the cent as the view shows it, not the quotient's binary noise.
    EXPECT_EQ(cifras[9].toArray()[0].toString(), "Peso entregado por día (Kg.)");
    // Divides by every day of the period, days without deliveries included.
    const double perDay = e.weight / double(firstOfMonth.daysTo(today) + 1);
    EXPECT_EQ(cifras[9].toArray()[1].toDouble(), std::round(perDay * 100) / 100);
    EXPECT_EQ(cifras[11].toArray()[0].toString(), "Pendientes de despacho");
    EXPECT_EQ(cifras[11].toArray()[1].toDouble(), e.backlog[0]);

    const QJsonArray days = sheets[1].toArray()[1].toArray();
    EXPECT_EQ(days[0].toArray(), (QJsonArray{"FECHA", "FACTURAS", "PESO Kg."}));
    // One header row plus one row per day of the period.
    ASSERT_EQ(days.size(), firstOfMonth.daysTo(today) + 2);
    for (int i = 1; i < days.size(); ++i) {
        const QJsonArray row = days[i].toArray();
        // Row i holds day i-1 counted from the first of the month; its date cell counts days from
        // 30 Dec 1899, so 1 Jan 1900 would read as 2.
        const QDate day = firstOfMonth.addDays(i - 1);
        // A date cell: the day's number as the workbook counts days.
        EXPECT_EQ(row[0].toDouble(), QDate(1899, 12, 30).daysTo(day))
            << Format(day, "dd-MMM-yyyy").toStdString();
        EXPECT_EQ(row[1].toDouble(), e.perDay.value(day).first);
        EXPECT_EQ(row[2].toDouble(), std::round(e.perDay.value(day).second * 100) / 100);
    }

    // The fifth sheet has a header and then one row per slowest customer: the code in the first
    // column and the average days, rounded to the cent, in the fourth.
    const QJsonArray slowest = sheets[4].toArray()[1].toArray();
    ASSERT_EQ(slowest.size(), e.slowest.size() + 1);
    for (int i = 0; i < e.slowest.size(); ++i) {
        EXPECT_EQ(slowest[i + 1].toArray()[0].toString(), e.slowest[i]);
        const double average = slowest[i + 1].toArray()[3].toDouble();
        EXPECT_EQ(std::round(average * 100) / 100, average);
    }
}

// Moving De after a load makes Exportar load again: five more calls for the new period, and
// afterwards the score starts at the new date.
TEST_F(DispatchScoreView, DatesChangedSinceTheLoadAreLoadedBeforeExporting) {
    click("Cubo");
    De()->setDate(firstOfMonth.addDays(-7));
    QTemporaryDir dir;
    ui.setNextFileName(dir.filePath("semana.xls"));
    click("Exportar");
    const QStringList sent = reportCommands();
    ASSERT_EQ(sent.size(), 10);
    EXPECT_EQ(sent.mid(5), expectedFor(demo, firstOfMonth.addDays(-7), today).calls);
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"semana.xls"});
    EXPECT_EQ(view->score()->from, firstOfMonth.addDays(-7));
}

// The preview works from the loaded score and sends no call of its own. It must show one landscape
// page with the three charts drawn as pictures, and the saved PDF must read back the title, range,
// company, figures and slowest codes.
TEST_F(DispatchScoreView, PrintPreviewShowsOnePageWhosePdfReadsBack) {
    click("Cubo");
    const Expected e = expectedFor(demo, firstOfMonth, today);
    click("PrintPreviewButton");
    const QList<ReportPreview*> previews = openPreviews();
    ASSERT_EQ(previews.size(), 1);
    ReportPreview* preview = previews.front();
    // The preview renders while events run; processUntil waits for it to finish before its pages
    // are counted.
    ASSERT_TRUE(processUntil([&] { return !preview->isRunning(); }));
    EXPECT_EQ(reportCommands().size(), 5); // the report reads no rows of its own
    EXPECT_EQ(preview->pageCount(), 1);
    const ReportDocument& document = preview->report().document();
    EXPECT_EQ(document.orientation(), QPageLayout::Landscape);
    for (const char* chart : {"picDias", "picPeso", "picPendientes"}) {
        const std::vector<ReportDrawItem> items = document.itemsOf(0, chart);
        ASSERT_EQ(items.size(), 1u) << chart;
        EXPECT_EQ(items.front().kind, ReportDrawItem::Picture) << chart;
    }
    EXPECT_TRUE(view->isEnabled());

    QTemporaryDir dir;
    ui.setNextFileName(dir.filePath("puntaje.pdf"));
    preview->savePdf();
    ASSERT_TRUE(ui.messages().isEmpty());
    const QString text = pdfText(dir.filePath("puntaje.pdf"));
    // pdftotext ends each page with a form feed, so exactly one form feed means one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << text.toStdString(); // one page
    EXPECT_TRUE(text.contains("PUNTAJE DE DESPACHOS"));
    // The range line, as pdftotext spaces it.
    const QRegularExpression range("DE:\\s+" + Format(firstOfMonth, "dd-MMM-yyyy") + "\\s+A:\\s+" +
                                   Format(today, "dd-MMM-yyyy"));
    EXPECT_TRUE(text.contains(range)) << text.toStdString();
    EXPECT_TRUE(text.contains(runContext().CompanyName)) << runContext().CompanyName.toStdString();
    const QRegularExpression delivered(
        "Facturas entregadas\\s+" + QRegularExpression::escape(Format(double(e.delivered), "#,##0")) + "\\s");
    EXPECT_TRUE(text.contains(delivered)) << text.toStdString();
    const QRegularExpression pending("Pendientes de despacho\\s+" +
                                     QRegularExpression::escape(Format(double(e.backlog[0]), "#,##0")) +
                                     "\\s");
    EXPECT_TRUE(text.contains(pending)) << text.toStdString();
    EXPECT_TRUE(text.contains("Entregadas el mismo día (%)"));
    EXPECT_TRUE(text.contains("CLIENTES CON LA ENTREGA MAS LENTA"));
    for (const QString& code : e.slowest)
        EXPECT_TRUE(text.contains(code)) << code.toStdString();
    EXPECT_TRUE(text.contains("PAGINA:"));
}

// With De after A, each of the three buttons shows the same single error and does nothing else:
// nothing is opened, no preview appears and no score is kept.
TEST_F(DispatchScoreView, InitialDateAfterTheFinalIsRefused) {
    De()->setDate(today);
    A()->setDate(today.addDays(-1));
    for (const char* button : {"Cubo", "Exportar", "PrintPreviewButton"}) {
        // Clearing the messages lets each button be judged on its own.
        ui.clear();
        click(button);
        ASSERT_EQ(ui.messages().size(), 1) << button;
        EXPECT_EQ(ui.messages().front().text, "La fecha inicial no puede ser mayor que la fecha final");
        EXPECT_EQ(ui.messages().front().title, "Error");
    }
    EXPECT_TRUE(gateway.opens().isEmpty());
    EXPECT_TRUE(openPreviews().isEmpty());
    EXPECT_EQ(view->score(), nullptr);
}

// A period in 2001 with no rows: the label says so and the chart is hidden. Exportar and the
// preview show the same text as messages, write nothing and do not load again.
TEST_F(DispatchScoreView, EmptyPeriodSaysSoAndHasNothingToExportOrPrint) {
    De()->setDate(QDate(2001, 1, 1));
    A()->setDate(QDate(2001, 1, 31));
    click("Cubo");
    EXPECT_EQ(reportCommands().size(), 5);
    const QString said = "No hay facturas entregadas ni pendientes del 01-Jan-2001 al 31-Jan-2001.";
    auto* message = control<QLabel>(view, "lMensaje");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), said);
    EXPECT_FALSE(control<ChartView>(view, "chDias")->isVisible());
    EXPECT_TRUE(ui.messages().isEmpty());

    QTemporaryDir dir;
    ui.setNextFileName(dir.filePath("vacio.xls"));
    click("Exportar");
    click("PrintPreviewButton");
    EXPECT_EQ(ui.messageTexts(), (QStringList{said, said}));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(openPreviews().isEmpty());
    EXPECT_EQ(reportCommands().size(), 5); // not loaded again
}

// Over a two-year period, a timer standing in for the user waits until the progress bar has passed
// the first call, then presses Cancelar; the load must stop after that call.
TEST_F(DispatchScoreView, LongPeriodShowsItsProgressAndCancelStopsAtTheNextCall) {
    De()->setDate(today.addYears(-2));
    auto* progress = control<QProgressBar>(view, "pbAvance");
    auto* cancel = control<QPushButton>(view, "cCancelar");
    EXPECT_FALSE(progress->isVisible());
    bool seenLoading = false;
    // The user presses "Cancelar" once the first call is done.
    QTimer user;
    // A zero interval fires on every pass of the event loop, so it runs inside click() while the
    // load keeps processing events.
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (progress->isVisible() && progress->value() >= 1 && cancel->isVisible()) {
            // Checked here, during the load, because the date and Cubo are enabled again once the
            // click returns.
            seenLoading = !De()->isEnabled() && !control<QPushButton>(view, "Cubo")->isEnabled();
            user.stop();
            cancel->click();
        }
    });
    user.start();
    click("Cubo");
    EXPECT_TRUE(seenLoading);
    EXPECT_EQ(reportCommands(), QStringList{expectedFor(demo, today.addYears(-2), today).calls.first()});
    // No connection is left open: the one the load opened is closed after the cancel.
    EXPECT_EQ(gateway.openCount(), 0); // the load's connection is closed
    EXPECT_EQ(view->score(), nullptr);
    EXPECT_EQ(control<QLabel>(view, "lMensaje")->text(), "Carga cancelada.");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(De()->isEnabled());

    // Loading again goes through.
    click("Cubo");
    // One call from the cancelled load plus five from the new one.
    EXPECT_EQ(reportCommands().size(), 6);
    ASSERT_NE(view->score(), nullptr);
    EXPECT_FALSE(view->score()->isEmpty());
}

// The figures grid takes the width its texts need and the customers' list the rest: a long
// customer name shows whole, without scrolling, in the window as it opens.
TEST_F(DispatchScoreView, CustomerNamesShowWholeBesideTheFigures) {
    // The period reaches thirty days back; the next assertion requires at least one slowest
    // customer.
    De()->setDate(today.addDays(-30));
    click("Cubo");
    ASSERT_NE(view->score(), nullptr);
    ASSERT_FALSE(view->score()->slowest.empty());
    const QString longName = "DISTRIBUIDORA Y COMERCIALIZADORA DE ABARROTES EL BUEN PRECIO, S.A.";
    // The slowest customer is renamed and the period loaded again, so the long name shows in the
    // first row.
    ASSERT_TRUE(demo.sqlExec("UPDATE Clientes SET TNombre = ? WHERE IdCliente = ?",
                             {longName, view->score()->slowest.front().code}));
    click("Cubo");
    settle();
    auto* clientes = control<ReportList>(view, "lvClientes");
    ASSERT_GT(clientes->rowCount(), 0);
    EXPECT_EQ(clientes->text(0, 1), longName);
    EXPECT_EQ(control<QLabel>(view, "lClientes")->text(),
              "Clientes con la entrega más lenta (3 facturas o más)");
    const QAbstractItemView* list = clientes;
    // The name column is at least as wide as its contents need, and the list has nothing to scroll
    // horizontally.
    EXPECT_GE(clientes->header()->sectionSize(1), list->sizeHintForColumn(1));
    EXPECT_EQ(clientes->horizontalScrollBar()->maximum(), 0);
    // The figures grid leaves no room unused beyond a scroll bar's width.
    auto* cifras = control<ReportList>(view, "lvCifras");
    const QAbstractItemView* figures = cifras;
    const int needed = figures->sizeHintForColumn(0) + figures->sizeHintForColumn(1);
    // The figures grid is no wider than its two columns need, plus a vertical scroll bar, both
    // frame widths and 2 pixels of slack.
    EXPECT_LE(cifras->width(),
              needed + cifras->verticalScrollBar()->sizeHint().width() + 2 * cifras->frameWidth() + 2);
    EXPECT_EQ(cifras->horizontalScrollBar()->maximum(), 0);
}

// The labels along the horizontal axis of a chart on screen, each with the centre it is drawn at.
QList<QPair<QString, qreal>> horizontalLabels(const ChartView& view) {
    QList<QPair<QString, qreal>> labels;
    // Positions come from the geometry ScoreChart computes for the view's rect, so they are the
    // centres drawn on screen.
    const ScoreChart::Geometry at = ScoreChart::GeometryOf(view.chart(), view.rect());
    for (const auto& [place, label] : view.chart().axisLabels)
        labels.append({label, at.xOf(place)});
    return labels;
}

// A month of days: neighbouring day labels keep at least a blank between them, in a chart as
// wide as the window gives it.
TEST_F(DispatchScoreView, TheWeightPerDayOfAMonthDoesNotRunItsLabelsTogether) {
    // For each length, one delivery per day with weights 10, 20, 30 and so on is computed straight
    // into a score, without the window.
    for (const int days : {30, 31, 62}) {
        const QDate from(2024, 3, 1);
        const QDate to = from.addDays(days - 1);
        QList<QVariantList> rows;
        for (int day = 0; day < days; ++day)
            rows.append({QStringLiteral("FA-%1").arg(day), "C1", "CLIENTE", from.addDays(day),
                         from.addDays(day), 0, 10.0 * (day + 1), QDateTime(to, QTime(18, 0))});
        ScoreRows scoreRows;
        scoreRows.delivered = RowSet(
            {"FACTURA", "IDCLIENTE", "TNOMBRE", "FECHA", "ENTREGA", "DIAS", "PESO_ESTIMADO", "REPORTDATE"},
            rows);
        const DispatchScore score = DispatchScore::compute(from, to, scoreRows);
        ChartView chartView;
        // The view is sized and shown so the label positions are worked out for a 360 by 250 rect.
        chartView.resize(360, 250);
        chartView.setChart(ScoreChart::WeightPerDay(score));
        chartView.show();
        QApplication::processEvents();
        const Chart& chart = chartView.chart();
        ASSERT_EQ(chart.series.size(), 1u);
        EXPECT_EQ(chart.kind, Chart::Kind::Bars);
        EXPECT_EQ(chart.series.front().values.size(), size_t(days));

        const QList<QPair<QString, qreal>> labels = horizontalLabels(chartView);
        ASSERT_GE(labels.size(), 5) << days;
        const QFontMetricsF metrics(ScoreChart::LabelFont());
        // A month labels days by number alone, starting at 1; 62 days span two months, so the
        // labels carry the month, as in 1-Mar.
        EXPECT_EQ(labels.first().first, days == 62 ? "1-Mar" : "1");
        for (qsizetype i = 1; i < labels.size(); ++i) {
            // The gap between neighbouring centres must hold half of each label plus one space:
            // labels 20 and 30 pixels wide need 25 pixels plus the width of a space.
            const qreal room = labels[i].second - labels[i - 1].second;
            const qreal needed = (metrics.horizontalAdvance(labels[i - 1].first) +
                                  metrics.horizontalAdvance(labels[i].first)) /
                                     2 +
                                 metrics.horizontalAdvance(QLatin1Char(' '));
            EXPECT_GE(room, needed) << days << " days: " << labels[i - 1].first.toStdString() << " and "
                                    << labels[i].first.toStdString();
        }
    }
}

TEST_F(DispatchScoreView, AFailedCallShowsTheDatabasesTextAndNoScore) {
    // Every call whose text starts with this prefix fails with the given text. The load stops at
    // the first call, shows that text once, keeps no score and says the period could not be
    // loaded.
    gateway.failCommand("Exec nuvGetFacturas @FECHA_INICIAL=", "Procedimiento no disponible");
    click("Cubo");
    EXPECT_EQ(ui.messageTexts(), QStringList{"Procedimiento no disponible"});
    EXPECT_EQ(reportCommands().size(), 1);
    EXPECT_EQ(view->score(), nullptr);
    EXPECT_EQ(control<QLabel>(view, "lMensaje")->text(), "No se pudo cargar el período.");
}

} // namespace
} // namespace despachos::test
