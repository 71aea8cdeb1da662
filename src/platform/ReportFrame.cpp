/*
 * Lays out and fills the frame that reports share. AddCompanyHeading and AddPageFooterLine place
 * named controls while a report's sections are built. FillReportFrame later looks those controls
 * up by name and sets the company name, logo and user code from the run context, so it needs both
 * helpers to have been used on that report.
 */
#include "platform/ReportFrame.h"

#include "core/RunContext.h"
#include "core/SharedImageList.h"
#include "platform/Report.h"
#include "platform/ReportSection.h"

namespace despachos {

void AddCompanyHeading(ReportSection& header, int nameTop, int nameWidth) {
    header.addPicture(QStringLiteral("LogCorp"), {0, 0, 1440, 1440});
    header.addLabel(QStringLiteral("NomCorp"), QString(), {1600, nameTop, nameWidth, 400})
        .setBold()
        .setPointSize(14);
}

void AddPageFooterLine(ReportSection& footer, int top, int pagesLeft) {
    footer
        .addField(QStringLiteral("REPORTDATE"), QStringLiteral("REPORTDATE"), {0, top, 3400, 260},
                  QStringLiteral("dd-MMM-yyyy   HH:MM:SS"))
        .setPointSize(8);
    footer.addLabel(QStringLiteral("lUsuario"), QString(), {3600, top, 2400, 260}).setPointSize(8);
    footer.addLabel(QStringLiteral("lPagina"), QStringLiteral("PAGINA:"), {pagesLeft, top, 900, 260})
        .setPointSize(8);
    // Positions step from pagesLeft: with 7000, "PAGINA:" sits at 7000, the page number at 7900,
    // "DE:" at 8700 and the page count at 9200.
    footer.addPageNumber(QStringLiteral("nPagina"), {pagesLeft + 900, top, 700, 260}).setPointSize(8);
    footer.addLabel(QStringLiteral("lDe"), QStringLiteral("DE:"), {pagesLeft + 1700, top, 500, 260})
        .setPointSize(8);
    footer.addPageCount(QStringLiteral("nPaginas"), {pagesLeft + 2200, top, 700, 260}).setPointSize(8);
}

void FillReportFrame(Report& report) {
    const RunContext& context = runContext();
    report.label(QStringLiteral("NomCorp"))->setText(context.CompanyName);
    report.control(QStringLiteral("LogCorp"))->setImage(sharedImageList().image(context.LogoIndex));
    report.label(QStringLiteral("lUsuario"))->setText(context.UserCode);
}

} // namespace despachos
