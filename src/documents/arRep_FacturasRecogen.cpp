/*
 * Builds the handover sheet of one pickup invoice: the invoice, customer and column headings
 * repeated on every page, one band per product line on alternating backgrounds, and the notes,
 * signature line and notices once after the last line. Prepare binds the data call to the run
 * context's main connection, fills the company frame and titles the sheet with the series and
 * number. When a run starts, onReportStart sets the margins and restarts the band colours.
 * onBeforeDetail then colours each row's background shape before that row is printed.
 */
#include "documents/arRep_FacturasRecogen.h"

#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "documents/ReportFrame.h"

#include <QColor>

namespace despachos {

namespace {

// 720 twips is half an inch on each side.
constexpr int Margin = 720;
constexpr int Width = 10800; // letter upright between the margins
constexpr int Line = 280;
constexpr int Row = 280;
// Only the shape's initial colour; onBeforeDetail replaces it for every row.
const QColor White(0xFFFFFF);

// The product lines of the invoice; the quantity stands at the right.
constexpr ReportColumn Lines[] = {
    {"CODIGO", "IDARTICULO", 0, 1800, "", false, false, "hCodigo"},
    {"ARTICULO", "ARTICULO", 1800, 4900, "", false, false, "hArticulo"},
    {"PRESENTACION", "PRESENTACION", 6800, 2200, "", false, false, "hPresentacion"},
    {"CANTIDAD", "CANTIDAD", 9000, 1800, "#,##0.00", false, true, "hCantidad"},
};

} // namespace

arRep_FacturasRecogen::arRep_FacturasRecogen() {
    setTitle(QStringLiteral("Entrega de Productos"));

    // ---- Report header (first page): company and title.
    ReportSection& header = reportHeader();
    // 1,600 twips covers the 1,440-twip logo and the title beneath the name.
    header.setHeight(1600);
    // The title runs from 1,600 to 10,800, the full printable width.
    AddCompanyHeading(header, 120, 600, 9200, QStringLiteral("HOJA DE ENTREGA DE PRODUCTOS"));

    // ---- Every page: the invoice, its customer and date, the column headings.
    ReportSection& top = pageHeader();
    // Holds the invoice and customer lines, a blank line, the headings at 900 to 1,180 and the
    // rule at 1,200.
    top.setHeight(1300);
    top.addLabel(QStringLiteral("lFactura"), QStringLiteral("Factura:"), {0, 60, 1100, Line})
        .setBold()
        .setPointSize(9);
    top.addField(QStringLiteral("SERIE"), QStringLiteral("SERIE"), {1100, 60, 900, Line})
        .setBold()
        .setPointSize(9);
    top.addField(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), {2000, 60, 2000, Line})
        .setBold()
        .setPointSize(9);
    top.addLabel(QStringLiteral("lFecha"), QStringLiteral("Fecha:"), {7400, 60, 900, Line})
        .setBold()
        .setPointSize(9);
    top.addField(QStringLiteral("FECHA"), QStringLiteral("FECHA"), {8300, 60, 2500, Line},
                 QStringLiteral("d-mmm-yyyy"))
        .setPointSize(9);
    top.addLabel(QStringLiteral("lCliente"), QStringLiteral("Cliente:"), {0, 60 + Line, 1100, Line})
        .setBold()
        .setPointSize(9);
    top.addField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), {1100, 60 + Line, 9700, Line})
        .setPointSize(9);
    // 60 + 3 × 280 = 900, which leaves one empty line under the customer.
    const int headings = 60 + 3 * Line;
    AddColumnHeadings(top, Lines, headings, Line, 9);
    top.addLine(QStringLiteral("lnEncabezado"), 0, headings + Line + 20, Width, headings + Line + 20);

    // ---- One band per product line over a shaded background.
    detail().setHeight(Row);
    // The shape spans the whole band, 10,800 by 280 twips, so the row's colour fills the full
    // line.
    detail().addShape(QStringLiteral("shBack"), {0, 0, Width, Row}, White);
    // Fields from 20 with height 260 end on the band's bottom edge at 280.
    AddColumnFields(detail(), Lines, 20, Row - 20, 9);

    // ---- Every page: date of the report, user, page n of m.
    ReportSection& footer = pageFooter();
    footer.setHeight(380);
    // The page-number block runs from 7,400 to 10,300.
    AddPageFooterLine(footer, 60, 7400);

    // ---- After the last line: notes, the collector's mark and name, the notices.
    ReportSection& end = reportFooter();
    // The last notice ends at 2360 + 2 × 280 = 2,920, just inside the 3,000-twip footer.
    end.setHeight(3000);
    end.addLine(QStringLiteral("lnFin"), 0, 80, Width, 80);
    end.addLabel(QStringLiteral("lNotas"), QStringLiteral("NOTAS:"), {0, 240, 1000, Line})
        .setBold()
        .setPointSize(9);
    // 900 twips high with word wrap: room for about three lines of notes.
    end.addField(QStringLiteral("NOTAS"), QStringLiteral("NOTAS"), {1000, 240, 9800, 900})
        .setPointSize(9)
        .setWordWrap(true);
    end.addLabel(QStringLiteral("lFirma"), QStringLiteral("(f):"), {5200, 1560, 600, Line})
        .setBold()
        .setPointSize(9);
    end.addLine(QStringLiteral("lnFirma"), 5800, 1820, Width, 1820);
    // The receiver's name goes under the signature rule at 1,820, centred on it.
    end.addField(QStringLiteral("RECIBE"), QStringLiteral("RECIBE"), {5800, 1880, 5000, Line})
        .setPointSize(9)
        .setAlignment(Qt::AlignHCenter);
    end.addLabel(
           QStringLiteral("lAcepto"),
           QStringLiteral("* Acepto que he revisado el producto y lo recibo en perfectas condiciones y en la "
                          "cantidad exacta."),
           {0, 2360, Width, Line})
        .setPointSize(9);
    end.addLabel(QStringLiteral("lCambios"), QStringLiteral("* NO SE ACEPTAN CAMBIOS NI DEVOLUCIONES"),
                 {0, 2360 + Line, Width, Line})
        .setBold()
        .setPointSize(9);
}

// Only returns the text of the call; Prepare passes it to setDataSource.
QString arRep_FacturasRecogen::DataCall(const QString& serie, qint64 numero) {
    return DespachosCalls::HandoverRows(serie, numero);
}

std::unique_ptr<arRep_FacturasRecogen> arRep_FacturasRecogen::Prepare(const QString& serie, qint64 numero) {
    const RunContext& context = runContext();
    auto report = std::make_unique<arRep_FacturasRecogen>();
    report->setDataSource(context.MainConnectionString, DataCall(serie, numero));
    FillReportFrame(*report);
    // Example: serie "A", numero 15 gives "Entrega A-15".
    report->setTitle(QStringLiteral("Entrega %1-%2").arg(serie).arg(numero));
    return report;
}

void arRep_FacturasRecogen::onReportStart() {
    setMargins(Margin);
    // Without the restart a second run of the same report would continue the row count and could
    // begin on the second colour.
    m_bands.restart();
}

void arRep_FacturasRecogen::onBeforeDetail(const ReportRow&) {
    // next() advances the count each time, so consecutive product lines alternate between the two
    // colours, the first on the first.
    control(QStringLiteral("shBack"))->setBackColor(m_bands.next());
}

} // namespace despachos
