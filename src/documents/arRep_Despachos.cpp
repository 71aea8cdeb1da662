#include "documents/arRep_Despachos.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "documents/ReportFrame.h"

#include <QColor>

namespace despachos {

namespace {

constexpr int Margin = 720;
constexpr int Width = 10800; // letter upright between the margins
constexpr int Line = 280;    // height of one line of text

// The product lines of an invoice, under its delivery data; the quantity stands at the right.
constexpr ReportColumn Products[] = {
    {"CODIGO", "IDARTICULO", 0, 1800, "", false, false, "hCodigo"},
    {"ARTICULO", "ARTICULO", 1800, 4900, "", false, false, "hArticulo"},
    {"PRESENTACION", "PRESENTACION", 6800, 2200, "", false, false, "hPresentacion"},
    {"CANTIDAD", "CANTIDAD", 9000, 1800, "#,##0.00", false, true, "hCantidad"},
};

// Caption and value of one labelled line; the caption in bold.
void addLabelled(ReportSection& section, const QString& captionName, const QString& caption,
                 const QString& column, int left, int top, int captionWidth, int valueWidth,
                 const QString& format = QString()) {
    section.addLabel(captionName, caption, {left, top, captionWidth, Line}).setBold().setPointSize(9);
    section.addField(column, column, {left + captionWidth, top, valueWidth, Line}, format).setPointSize(9);
}

} // namespace

arRep_Despachos::arRep_Despachos() {
    setTitle(QStringLiteral("Despacho"));

    // ---- Report header: company, title, the trip number in its box, the trip's lines.
    ReportSection& header = reportHeader();
    header.setHeight(3240);
    AddCompanyHeading(header, 120, 600, 6500, QStringLiteral("DESPACHOS DE PRODUCTOS"));
    header.addBox(QStringLiteral("bxNumero"), {8400, 0, 2400, 1200});
    header.addLabel(QStringLiteral("lNumero"), QStringLiteral("NUMERO"), {8400, 60, 2400, 280})
        .setBold()
        .setPointSize(9)
        .setAlignment(Qt::AlignHCenter);
    header.addLine(QStringLiteral("lnNumero"), 8400, 380, 10800, 380);
    header.addField(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), {8400, 480, 2400, 620})
        .setBold()
        .setPointSize(24)
        .setAlignment(Qt::AlignHCenter);
    addLabelled(header, QStringLiteral("lFecha"), QStringLiteral("FECHA:"), QStringLiteral("Fecha"), 0, 1620,
                1700, 4000, QStringLiteral("dd-MMM-yyyy HH:MM AMPM"));
    addLabelled(header, QStringLiteral("lPiloto"), QStringLiteral("PILOTO:"), QStringLiteral("PILOTO"), 0,
                1620 + Line, 1700, 9100);
    addLabelled(header, QStringLiteral("lVehiculo"), QStringLiteral("VEHICULO:"), QStringLiteral("VEHICULO"),
                0, 1620 + 2 * Line, 1700, 9100);
    addLabelled(header, QStringLiteral("lDescripcion"), QStringLiteral("DESCRIPCION:"),
                QStringLiteral("DESCRIPCION"), 0, 1620 + 3 * Line, 1700, 9100);
    header.addShape(QStringLiteral("shFacturas"), {0, 2860, Width, 320}, QColor(0xC0C0C0));
    header.addLabel(QStringLiteral("lFacturas"), QStringLiteral(">>> FACTURAS <<<"), {0, 2860, Width, 320})
        .setBold()
        .setPointSize(10)
        .setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    // Nothing on top of the later pages: the trip header is printed once.
    pageHeader().setHeight(0);

    // ---- One block per invoice: its delivery data, then the headings of its lines.
    addGroup(QStringLiteral("ghFacturas"), QStringLiteral("gfFacturas"), QStringLiteral("IdFactura"));
    ReportSection& invoice = groupHeader();
    invoice.setHeight(1940).setKeepTogether(true);
    addLabelled(invoice, QStringLiteral("lIdFactura"), QStringLiteral("NUMERO:"), QStringLiteral("IdFactura"),
                0, 120, 1700, 3300);
    invoice.control(QStringLiteral("IdFactura"))->setBold();
    addLabelled(invoice, QStringLiteral("lFecha_F"), QStringLiteral("FECHA:"), QStringLiteral("Fecha_F"),
                5400, 120, 900, 3500, QStringLiteral("dd-MMM-yyyy HH:MM AMPM"));
    addLabelled(invoice, QStringLiteral("lCliente"), QStringLiteral("CLIENTE:"), QStringLiteral("Cliente"), 0,
                120 + Line, 1700, 9100);
    addLabelled(invoice, QStringLiteral("lEntrega"), QStringLiteral("DIR. ENTREGA:"),
                QStringLiteral("Entrega"), 0, 120 + 2 * Line, 1700, 9100);
    addLabelled(invoice, QStringLiteral("lInstrucciones"), QStringLiteral("INSTRUCCIONES:"),
                QStringLiteral("Instrucciones"), 0, 120 + 3 * Line, 1700, 9100);
    // Instructions may take two lines.
    invoice.control(QStringLiteral("Instrucciones"))
        ->setRect({1700, 120 + 3 * Line, 9100, 2 * Line})
        .setWordWrap(true);
    const int headings = 120 + 5 * Line + 60;
    AddColumnHeadings(invoice, Products, headings, Line, 9);
    invoice.addLine(QStringLiteral("lnEncabezado"), 0, headings + Line + 20, Width, headings + Line + 20);

    // ---- One line per product.
    detail().setHeight(260);
    AddColumnFields(detail(), Products, 0, 260, 9);

    groupFooter().setHeight(200);
    groupFooter().addLine(QStringLiteral("lnFactura"), 0, 100, Width, 100);

    // ---- Every page: date of the report, user, page n of m, a rule.
    ReportSection& footer = pageFooter();
    footer.setHeight(420);
    AddPageFooterLine(footer, 60, 7400);
    footer.addLine(QStringLiteral("lnPie"), 0, 380, Width, 380);

    // ---- Once at the end: the trip notes and the driver's acknowledgement.
    ReportSection& end = reportFooter();
    end.setHeight(2300);
    end.addLabel(QStringLiteral("lNotas"), QStringLiteral("NOTAS:"), {0, 200, 1000, Line})
        .setBold()
        .setPointSize(9);
    end.addField(QStringLiteral("NOTAS"), QStringLiteral("NOTAS"), {1000, 200, 9800, 720})
        .setPointSize(9)
        .setWordWrap(true);
    end.addLabel(QStringLiteral("lFirma"), QStringLiteral("(f):"), {5200, 1580, 600, Line})
        .setBold()
        .setPointSize(9);
    end.addLine(QStringLiteral("lnFirma"), 5800, 1840, Width, 1840);
    end.addField(QStringLiteral("PILOTO_F"), QStringLiteral("PILOTO"), {5800, 1900, 5000, Line})
        .setPointSize(9)
        .setAlignment(Qt::AlignHCenter);
}

QString arRep_Despachos::DataCall(int numero) {
    return DespachosCalls::DispatchSheetRows(numero);
}

std::unique_ptr<arRep_Despachos> arRep_Despachos::Prepare(int numero, bool reprint) {
    const RunContext& context = runContext();
    auto report = std::make_unique<arRep_Despachos>();
    report->setDataSource(context.MainConnectionString, DataCall(numero));
    FillReportFrame(*report);
    report->setTitle(QStringLiteral("Despacho %1").arg(numero));
    if (reprint)
        report->setTag(QStringLiteral("R"));
    return report;
}

void arRep_Despachos::onReportStart() {
    setMargins(Margin);
    // A reprint goes to paper only for users allowed to reprint; saving it as PDF would be a way
    // round that, so both tools go together. The user can still look at the sheet.
    if (tag() == QLatin1String("R") && !CheckPermission(QStringLiteral("DI0"), runContext().UserCode, true)) {
        toolbar().setEnabled(ReportToolbar::PrintIndex, false);
        toolbar().setEnabled(ReportToolbar::Pdf, false);
    }
}

} // namespace despachos
