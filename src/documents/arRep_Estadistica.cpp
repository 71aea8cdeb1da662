/*
 * Lays out the one-page statistics report and fills it from a DispatchScore that has already been
 * computed, without a data call. Prepare turns the figures grid and the slowest-customers list
 * into in-memory rows. Their column names match the data columns of the Columns table, plus
 * REPORTDATE for the footer's date field. The three charts are images drawn by the caller, at the
 * size ChartPixels gives, and set into the picture controls of the header.
 */
#include "documents/arRep_Estadistica.h"

#include "documents/ReportFrame.h"
#include "documents/arRep_FacturasRecogen2.h"

#include <QVariant>

namespace despachos {

namespace {

// Landscape letter between margins of 720 twips: 14,400 by 10,800 twips.
constexpr int Width = 14400;
constexpr int ChartTop = 1500;
constexpr int ChartWidth = 4700;
constexpr int ChartHeight = 3100;
// (14,400 − 3 × 4,700) / 2 = 150 twips between neighbouring charts.
constexpr int ChartGap = (Width - 3 * ChartWidth) / 2;
constexpr int Row = 250;

// The first two columns show the figures grid and the last four the slowest customers. No
// headingName is given, so the headings are named "h" + the data column.
constexpr ReportColumn Columns[] = {
    {"CIFRA", "CONCEPTO", 0, 4600},
    {"VALOR", "VALOR", 4650, 2100, "", false, true},
    {"CLIENTE", "IDCLIENTE", 7300, 1200},
    {"NOMBRE", "TNOMBRE", 8550, 3500},
    {"FACTURAS", "FACTURAS", 12100, 1000, "#,##0", false, true},
    {"DIAS PROM.", "PROMEDIO", 13150, 1250, "#,##0.00", false, true},
};

} // namespace

arRep_Estadistica::arRep_Estadistica() {
    setTitle(QStringLiteral("Puntaje de Despachos"));
    setOrientation(QPageLayout::Landscape);

    // ---- Company, title, period, and the three charts side by side.
    ReportSection& header = reportHeader();
    // 1500 + 3100 + 200 = 4,800 twips: the charts plus a gap before the page header.
    header.setHeight(ChartTop + ChartHeight + 200);
    AddCompanyHeading(header, 60, 500, Width - 1600, QStringLiteral("PUNTAJE DE DESPACHOS"));
    // Empty until Prepare writes the period's range line.
    header.addLabel(QStringLiteral("lRangos"), QString(), {1600, 880, Width - 1600, 260}).setPointSize(9);
    int left = 0;
    // The pictures start at 0, 4,850 and 9,700, so the last one ends exactly at 14,400.
    for (const char* name : {"picDias", "picPeso", "picPendientes"}) {
        header.addPicture(QLatin1String(name), {left, ChartTop, ChartWidth, ChartHeight});
        left += ChartWidth + ChartGap;
    }

    // ---- The figures at the left, the slowest customers at the right.
    pageHeader().setHeight(600);
    pageHeader()
        .addLabel(QStringLiteral("lCifras"), QStringLiteral("CIFRAS DEL PERIODO"), {0, 0, 6750, 260})
        .setBold()
        .setPointSize(9);
    pageHeader()
        .addLabel(
            QStringLiteral("lClientes"),
            QStringLiteral("CLIENTES CON LA ENTREGA MAS LENTA (%1 FACTURAS O MAS)").arg(SlowestMinInvoices),
            {7300, 0, Width - 7300, 260})
        .setBold()
        .setPointSize(9);
    // The headings occupy 290 to 540, and the rule at 570 stays inside the 600-twip page header.
    AddColumnHeadings(pageHeader(), Columns, 290, 250, 8);
    pageHeader().addLine(QStringLiteral("lnEncabezado"), 0, 570, Width, 570);

    detail().setHeight(Row);
    // Fields from 10 to 240 leave a 10-twip gap at the top and the bottom of each 250-twip row.
    AddColumnFields(detail(), Columns, 10, Row - 20, 8);

    ReportSection& footer = pageFooter();
    footer.setHeight(380);
    // The page-number block starts at 11,000 and ends at 13,900.
    AddPageFooterLine(footer, 80, Width - 3400);
}

QSize arRep_Estadistica::ChartPixels() {
    // Twips become pixels at 300 per 1,440-twip inch, with integer division: 4700 × 300 / 1440 =
    // 979 and 3100 × 300 / 1440 = 645.
    return {ChartWidth * 300 / 1440, ChartHeight * 300 / 1440};
}

std::unique_ptr<arRep_Estadistica> arRep_Estadistica::Prepare(const DispatchScore& score,
                                                              const ScoreCharts& charts) {
    auto report = std::make_unique<arRep_Estadistica>();
    FillReportFrame(*report);
    report->label(QStringLiteral("lRangos"))
        ->setText(arRep_FacturasRecogen2::RangeLine(score.from, score.to));
    report->control(QStringLiteral("picDias"))->setImage(charts.days);
    report->control(QStringLiteral("picPeso"))->setImage(charts.weight);
    report->control(QStringLiteral("picPendientes"))->setImage(charts.backlog);

    // One row per line of the longer list; the shorter one leaves its columns empty.
    const std::vector<ScoreFigure> figures = score.figures();
    const size_t count = std::max(figures.size(), score.slowest.size());
    QList<QVariantList> rows;
    for (size_t i = 0; i < count; ++i) {
        // Seven cells, one per name given to setRows; cells left unset stay null QVariants and
        // print empty.
        QVariantList row(7);
        if (i < figures.size()) {
            row[0] = figures[i].label;
            row[1] = figures[i].text;
        }
        if (i < score.slowest.size()) {
            const CustomerTime& customer = score.slowest[i];
            row[2] = customer.code;
            row[3] = customer.name;
            row[4] = customer.invoices;
            // A double; the PROMEDIO field formats it with "#,##0.00".
            row[5] = customer.averageDays;
        }
        // Repeated on every row so the footer's REPORTDATE field has a value on every page. It is
        // an invalid QDateTime when no row came.
        row[6] = score.reportDate;
        rows.append(row);
    }
    // The names must follow the order of the cell indices above, since a row's cells are matched
    // to these names by position.
    report->setRows({QStringLiteral("CONCEPTO"), QStringLiteral("VALOR"), QStringLiteral("IDCLIENTE"),
                     QStringLiteral("TNOMBRE"), QStringLiteral("FACTURAS"), QStringLiteral("PROMEDIO"),
                     QStringLiteral("REPORTDATE")},
                    rows);
    return report;
}

} // namespace despachos
