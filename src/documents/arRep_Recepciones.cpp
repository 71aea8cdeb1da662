#include "documents/arRep_Recepciones.h"

#include "core/DespachosCalls.h"
#include "core/RunContext.h"
#include "documents/ReportFrame.h"

#include <QColor>

namespace despachos {

namespace {

constexpr int Margin = 720;
constexpr int Width = 14400; // letter across between the margins
constexpr int Row = 260;

const QColor Grey(0xE0E0E0);

// Customer and notes take the widest columns.
constexpr ReportColumn Columns[] = {
    {"SERIE", "SERIE", 0, 900, "", false},
    {"NUMERO", "NUMERO_F", 950, 1200, "", false},
    {"FECHA", "FECHA", 2250, 1300, "dd-mmm-yyyy", false},
    {"CLIENTE", "TNOMBRE", 3600, 4300, "", true},
    {"PERSONA QUE RECIBE", "PERSONA_RECIBE", 8000, 2700, "", true},
    {"NOTA", "NOTAS", 10800, Width - 10800, "", true},
};

} // namespace

arRep_Recepciones::arRep_Recepciones() {
    setOrientation(QPageLayout::Landscape);
    setTitle(QStringLiteral("Recepcion"));

    // ---- Report header: company, title, the trip number in its box, the column headings (once).
    ReportSection& header = reportHeader();
    header.setHeight(2000);
    AddCompanyHeading(header, 120, 600, 9000, QStringLiteral("RECEPCION DE DOCUMENTOS DE DESPACHOS"));
    header.addBox(QStringLiteral("bxNumero"), {Width - 2400, 0, 2400, 1200});
    header.addLabel(QStringLiteral("lNumero"), QStringLiteral("NUMERO"), {Width - 2400, 60, 2400, 280})
        .setBold()
        .setPointSize(9)
        .setAlignment(Qt::AlignHCenter);
    header.addLine(QStringLiteral("lnNumero"), Width - 2400, 380, Width, 380);
    header.addLabel(QStringLiteral("Numero"), QString(), {Width - 2400, 480, 2400, 620})
        .setBold()
        .setPointSize(24)
        .setAlignment(Qt::AlignHCenter);
    AddColumnHeadings(header, Columns, 1640, 280, 9);
    header.addLine(QStringLiteral("lnEncabezado"), 0, 1940, Width, 1940);

    // The headings are not repeated on later pages.
    pageHeader().setHeight(0);

    // ---- One band per invoice over a shaded background.
    detail().setHeight(Row);
    detail().addShape(QStringLiteral("shBack"), {0, 0, Width, Row}, Grey);
    AddColumnFields(detail(), Columns, 20, Row - 20, 9);

    // ---- Every page: date of the report, user, page n of m, above a rule.
    ReportSection& footer = pageFooter();
    footer.setHeight(420);
    AddPageFooterLine(footer, 60, Width - 3400);
    footer.addLine(QStringLiteral("lnPie"), 0, 380, Width, 380);

    reportFooter().setHeight(200);
    reportFooter().addLine(QStringLiteral("lnFin"), 0, 100, Width, 100);
}

QString arRep_Recepciones::DataCall(int numero) {
    return DespachosCalls::ReceptionRows(numero);
}

std::unique_ptr<arRep_Recepciones> arRep_Recepciones::Prepare(int numero) {
    const RunContext& context = runContext();
    auto report = std::make_unique<arRep_Recepciones>();
    report->setDataSource(context.MainConnectionString, DataCall(numero));
    report->label(QStringLiteral("Numero"))->setText(QString::number(numero));
    FillReportFrame(*report);
    report->setTitle(QStringLiteral("Recepcion %1").arg(numero));
    return report;
}

void arRep_Recepciones::onReportStart() {
    setOrientation(QPageLayout::Landscape);
    setMargins(Margin);
    m_bands.restart();
}

void arRep_Recepciones::onBeforeDetail(const ReportRow&) {
    control(QStringLiteral("shBack"))->setBackColor(m_bands.next());
}

} // namespace despachos
