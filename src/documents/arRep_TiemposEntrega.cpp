#include "documents/arRep_TiemposEntrega.h"

#include "core/FacturasCalls.h"
#include "core/RunContext.h"
#include "documents/ReportFrame.h"
#include "documents/arRep_FacturasRecogen2.h"
#include "printing/ReportXlsExport.h"
#include "printing/XlsWriter.h"

#include <QColor>

namespace despachos {

namespace {

// The layout is 8 inches wide and fits a letter page upright between narrow side margins.
constexpr int Top = 720;
constexpr int Bottom = 720;
constexpr int Left = 360;
constexpr int Right = 180;
constexpr int Width = 11520;
constexpr int Row = 260;

constexpr QRgb White = 0xFFFFFF;

// The fields, without headings of their own: see Headings.
constexpr ReportColumn Columns[] = {
    {nullptr, "FACTURA", 0, 1300},
    {nullptr, "IDCLIENTE", 1350, 1000},
    {nullptr, "TNOMBRE", 2400, 4100},
    {nullptr, "FECHA", 6550, 1100, "dd-mmm-yy"},
    {nullptr, "ENTREGA", 7700, 1100, "dd-mmm-yy"},
    {nullptr, "DIAS", 8850, 900, "", false, true},
    {nullptr, "PESO_ESTIMADO", 9800, 1700, "#,##0.00", false, true},
};

// The headings stand on the left edges of their columns, so that the spreadsheet puts each one
// above its values; "CLIENTE" spans customer code and name.
constexpr ReportColumn Headings[] = {
    {"FACTURA", nullptr, 0, 1300, "", false, false, "hFactura"},
    {"CLIENTE", nullptr, 1350, 5150, "", false, false, "hCliente"},
    {"FECHA", nullptr, 6550, 1100, "", false, false, "hFecha"},
    {"ENTREGA", nullptr, 7700, 1100, "", false, false, "hEntrega"},
    {"DIAS", nullptr, 8850, 900, "", false, true, "hDias"},
    {"PESO EST. Kg.", nullptr, 9800, 1700, "", false, true, "hPeso"},
};

} // namespace

const QString arRep_TiemposEntrega::ExcelTool = QStringLiteral("excel");

arRep_TiemposEntrega::arRep_TiemposEntrega() {
    setTitle(QStringLiteral("Reporte de Tiempos de Entrega"));

    // ---- Report header: company, title, range, the note, and the hidden run mark.
    ReportSection& header = reportHeader();
    header.setHeight(1600);
    AddCompanyHeading(header, 60, 500, 9900, QStringLiteral("REPORTE DE TIEMPOS DE ENTREGA"));
    header.addLabel(QStringLiteral("lRangos"), QString(), {1600, 880, 9900, 260}).setPointSize(9);
    header
        .addLabel(QStringLiteral("lNota"),
                  QStringLiteral("** Solo se toman tiempos de facturas entregadas y que requieren una ruta."),
                  {1600, 1160, 9900, 260})
        .setPointSize(8);
    header.addLabel(QStringLiteral("Exported"), QStringLiteral("0"), {10800, 0, 600, 260}).setVisible(false);

    // ---- Every page (once in the export): the column headings with a rule beneath.
    pageHeader().setHeight(360);
    AddColumnHeadings(pageHeader(), Headings, 20, 260, 8);
    pageHeader().addLine(QStringLiteral("lnEncabezado"), 0, 320, Width, 320);

    // ---- One band per invoice; its background alternates (see onBeforeDetail).
    detail().setHeight(Row);
    AddColumnFields(detail(), Columns, 20, Row - 20, 8);

    // ---- Every page: date of the report, user, page n of m.
    ReportSection& footer = pageFooter();
    footer.setHeight(380);
    AddPageFooterLine(footer, 80, Width - 3400);

    // ---- At the end: a rule and the average number of days under the days.
    ReportSection& end = reportFooter();
    end.setHeight(420);
    end.addLine(QStringLiteral("lnFin"), 0, 60, Width, 60);
    end.addSummary(QStringLiteral("sDias"), QStringLiteral("DIAS"), SummaryFunction::Average,
                   {8850, 120, 900, 260}, QStringLiteral("#,##0"))
        .setBold()
        .setPointSize(8)
        .setAlignment(Qt::AlignRight);
}

QString arRep_TiemposEntrega::DataCall(const QDate& from, const QDate& to) {
    return FacturasCalls::InvoicesOfRange(from, to, QStringLiteral("W"));
}

std::unique_ptr<arRep_TiemposEntrega> arRep_TiemposEntrega::Prepare(const QDate& from, const QDate& to) {
    const RunContext& context = runContext();
    auto report = std::make_unique<arRep_TiemposEntrega>();
    report->setDataSource(context.MainConnectionString, DataCall(from, to));
    FillReportFrame(*report);
    report->label(QStringLiteral("lRangos"))->setText(arRep_FacturasRecogen2::RangeLine(from, to));
    return report;
}

bool arRep_TiemposEntrega::isExportRun() const {
    return label(QStringLiteral("Exported"))->text() == QLatin1String("1");
}

void arRep_TiemposEntrega::setExportForm() {
    reportHeader().setVisible(false);
    reportFooter().setVisible(false);
    pageFooter().setVisible(false);
    label(QStringLiteral("Exported"))->setText(QStringLiteral("1"));
}

void arRep_TiemposEntrega::exportToExcel() {
    setExportForm();
    m_askForFile = true;
    runAgain();
}

void arRep_TiemposEntrega::onReportStart() {
    setMargins(Left, Top, Right, Bottom);
    toolbar().addTool(ExcelTool, QStringLiteral("Excel"), [this] { exportToExcel(); });
}

void arRep_TiemposEntrega::onPageStart(int pageNumber) {
    // The export shows the headings once, above the first row.
    if (isExportRun())
        pageHeader().setVisible(pageNumber == 1);
}

void arRep_TiemposEntrega::onBeforeDetail(const ReportRow&) {
    if (isExportRun()) {
        detail().setBackColor(QColor(White));
        return;
    }
    detail().setBackColor(m_bands.next());
}

void arRep_TiemposEntrega::onRunEnd() {
    if (!isExportRun() || !m_askForFile)
        return;
    ExportToAskedFile([this](const QString& path, QString* error) {
        return ReportXlsExport::save(document(), path, error);
    });
    closePreview();
}

} // namespace despachos
