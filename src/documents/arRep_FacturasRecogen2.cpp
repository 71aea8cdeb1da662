/*
 * Builds the landscape delivery status report and picks its data. Types gives the four type texts,
 * OptionFor turns the chosen text into the option of the data call, and Prepare makes the report,
 * points it at that call and fills the range and type lines the constructor leaves empty. While
 * running, onReportStart restarts the band colours and onBeforeDetail paints each invoice's
 * background with the next one.
 */
#include "documents/arRep_FacturasRecogen2.h"

#include "core/FacturasCalls.h"
#include "core/Format.h"
#include "core/RunContext.h"
#include "documents/ReportFrame.h"

#include <QColor>

namespace despachos {

namespace {

constexpr int Margin = 720;
// Columns sit 50 apart: NUMERO ends at 0 + 1000 = 1000 and FECHA starts at 1050. NOTAS takes Width
// - 11950 = 2450, so the last column ends exactly at Width.
constexpr int Width = 14400; // letter across between the margins
constexpr int Row = 260;

const QColor Grey(0xE0E0E0);

// Customer name and notes take the widest columns.
constexpr ReportColumn Columns[] = {
    {"NUMERO", "NUMERO", 0, 1000, "", false},
    {"FECHA", "FECHA", 1050, 1100, "dd-mmm-yyyy", false},
    {"CODIGO", "IDCLIENTE", 2200, 900, "", false},
    {"CLIENTE", "TNOMBRE", 3150, 3000, "", true},
    {"NIT", "TNIT", 6200, 1000, "", false},
    {"RECIBE", "RECIBE", 7250, 1900, "", true},
    {"FECHA RECIBE", "FECHA_RECIBE", 9200, 1750, "dd-MMM-yyyy HH:MM AMPM", false},
    {"ENTREGA", "USUARIO_ENTREGA", 11000, 900, "", false},
    {"NOTAS", "NOTAS", 11950, Width - 11950, "", true},
};

} // namespace

arRep_FacturasRecogen2::arRep_FacturasRecogen2() {
    setOrientation(QPageLayout::Landscape);
    setTitle(QStringLiteral("Reporte de Facturas de Recogen"));

    // ---- Report header (first page): company, the fixed title, range and type.
    ReportSection& header = reportHeader();
    // The 1600 height holds the type line, which runs from 1160 to 1160 + 260 = 1420.
    header.setHeight(1600);
    AddCompanyHeading(header, 60, 500, 9000, QStringLiteral("REPORTE DE FACTURAS DE RECOGEN"));
    // Both lines start empty; Prepare writes the range into lRangos and the chosen type text into
    // lTipo.
    header.addLabel(QStringLiteral("lRangos"), QString(), {1600, 880, 9000, 260}).setPointSize(9);
    header.addLabel(QStringLiteral("lTipo"), QString(), {1600, 1160, 9000, 260}).setBold().setPointSize(9);

    // ---- Every page: the column headings with a rule beneath.
    pageHeader().setHeight(360);
    AddColumnHeadings(pageHeader(), Columns, 20, 260, 8);
    pageHeader().addLine(QStringLiteral("lnEncabezado"), 0, 320, Width, 320);

    // ---- One band per invoice over a shaded background.
    detail().setHeight(Row);
    // Grey is only the starting colour: onBeforeDetail recolours shBack before every row.
    detail().addShape(QStringLiteral("shBack"), {0, 0, Width, Row}, Grey);
    AddColumnFields(detail(), Columns, 20, Row - 20, 8);

    // ---- Every page: date of the report, user, page n of m.
    ReportSection& footer = pageFooter();
    footer.setHeight(380);
    AddPageFooterLine(footer, 80, Width - 3400);

    reportFooter().setHeight(200);
    reportFooter().addLine(QStringLiteral("lnFin"), 0, 100, Width, 100);
}

const QStringList& arRep_FacturasRecogen2::Types() {
    // Built once on the first call. Each text starts with the digit that OptionFor reads.
    static const QStringList types{
        QStringLiteral("1.- ENTREGADAS - FACTURAS RECOGEN"),
        QStringLiteral("2.- PENDIENTES DE ENTREGAR - FACTURAS RECOGEN"),
        QStringLiteral("3.- PENDIENTES DE DESPACHO - DESPACHOS"),
        QStringLiteral("4.- DESPACHADAS EN RUTA PENDIENTES DE LIQUIDAR"),
    };
    return types;
}

QString arRep_FacturasRecogen2::OptionFor(const QString& type) {
    // Only the first character counts. An empty text is read as '\0' and falls to the empty
    // option, and "3.- PENDIENTES DE DESPACHO - DESPACHOS" gives "U".
    const char16_t first = type.isEmpty() ? u'\0' : type.front().unicode();
    switch (first) {
    case u'1':
        return QStringLiteral("L");
    case u'2':
        return QStringLiteral("M");
    case u'3':
        return QStringLiteral("U");
    case u'4':
        return QStringLiteral("29");
    default:
        return QString();
    }
}

QString arRep_FacturasRecogen2::DataCall(const QString& option, const QDate& from, const QDate& to) {
    // arRep_TiemposEntrega uses the same call with its own option "W".
    return FacturasCalls::InvoicesOfRange(from, to, option);
}

QString arRep_FacturasRecogen2::RangeLine(const QDate& from, const QDate& to) {
    return QStringLiteral("DE:  ") + Format(from, QStringLiteral("dd-MMM-yyyy")) + QStringLiteral("  A:  ") +
           Format(to, QStringLiteral("dd-MMM-yyyy"));
}

std::unique_ptr<arRep_FacturasRecogen2> arRep_FacturasRecogen2::Prepare(const QString& type,
                                                                        const QDate& from, const QDate& to) {
    const QString option = OptionFor(type);
    // A type with no known option stops here, before any report is made or the run context is
    // touched.
    if (option.isEmpty())
        return nullptr;
    const RunContext& context = runContext();
    auto report = std::make_unique<arRep_FacturasRecogen2>();
    report->setDataSource(context.MainConnectionString, DataCall(option, from, to));
    FillReportFrame(*report);
    report->label(QStringLiteral("lRangos"))->setText(RangeLine(from, to));
    report->label(QStringLiteral("lTipo"))->setText(type);
    return report;
}

void arRep_FacturasRecogen2::onReportStart() {
    setOrientation(QPageLayout::Landscape);
    setMargins(Margin);
    // Each run starts the bands over, so a second run begins on the first colour again rather than
    // where the last run stopped.
    m_bands.restart();
}

void arRep_FacturasRecogen2::onBeforeDetail(const ReportRow&) {
    control(QStringLiteral("shBack"))->setBackColor(m_bands.next());
}

} // namespace despachos
