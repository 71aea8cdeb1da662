/*
 * Builds the shared frame of printed documents: the company heading, the footer line with report
 * date, user and page numbers, and the rows of headings and bound fields described by a
 * ReportColumn table. The builders run in a report's constructor and create controls under fixed
 * names (LogCorp, NomCorp, lUsuario). FillReportFrame later looks those controls up by the same
 * names on the finished Report, so it depends on AddCompanyHeading and AddPageFooterLine having
 * been called on that report first.
 */
#include "documents/ReportFrame.h"

#include "core/RunContext.h"
#include "core/SharedImageList.h"
#include "printing/Report.h"
#include "printing/ReportSection.h"

namespace despachos {

namespace {

// The one flag aligns both the heading and the field, so a figure column and its caption share the
// right edge.
Qt::Alignment AlignmentOf(const ReportColumn& column) {
    return column.right ? Qt::AlignRight : Qt::AlignLeft;
}

// An empty pattern is no pattern: the value's general form.
QString FormatOf(const ReportColumn& column) {
    // The pointer is tested before its first character is read, so both nullptr and "" give an
    // empty QString.
    return column.format && *column.format ? QString::fromLatin1(column.format) : QString();
}

} // namespace

// Name and title start at 1600 twips, leaving 160 twips between them and the 1,440-twip logo.
void AddCompanyHeading(ReportSection& header, int nameTop, int titleTop, int width, const QString& title) {
    header.addPicture(QStringLiteral("LogCorp"), {0, 0, 1440, 1440});
    header.addLabel(QStringLiteral("NomCorp"), QString(), {1600, nameTop, width, 400})
        .setBold()
        .setPointSize(14);
    header.addLabel(QStringLiteral("lReporte"), title, {1600, titleTop, width, 340})
        .setBold()
        .setPointSize(11);
}

// The page-number block needs 2,900 twips from pagesLeft (label 900, number 700, "DE:" at 1700,
// count at 2200 for 700). With pagesLeft 7400 it ends at 10,300, inside a 10,800-twip page.
void AddPageFooterLine(ReportSection& footer, int top, int pagesLeft) {
    footer
        .addField(QStringLiteral("REPORTDATE"), QStringLiteral("REPORTDATE"), {0, top, 3400, 260},
                  QStringLiteral("dd-MMM-yyyy   HH:MM:SS"))
        .setPointSize(8);
    // Left empty here; FillReportFrame writes the user code into it.
    footer.addLabel(QStringLiteral("lUsuario"), QString(), {3600, top, 2400, 260}).setPointSize(8);
    footer.addLabel(QStringLiteral("lPagina"), QStringLiteral("PAGINA:"), {pagesLeft, top, 900, 260})
        .setPointSize(8);
    footer.addPageNumber(QStringLiteral("nPagina"), {pagesLeft + 900, top, 700, 260}).setPointSize(8);
    footer.addLabel(QStringLiteral("lDe"), QStringLiteral("DE:"), {pagesLeft + 1700, top, 500, 260})
        .setPointSize(8);
    footer.addPageCount(QStringLiteral("nPaginas"), {pagesLeft + 2200, top, 700, 260}).setPointSize(8);
}

void AddColumnHeadings(ReportSection& section, std::span<const ReportColumn> columns, int top, int height,
                       int pointSize) {
    for (const ReportColumn& column : columns) {
        // When headingName is null the heading is named "h" + column, so column must then be set.
        const QString name = column.headingName ? QString::fromLatin1(column.headingName)
                                                : QStringLiteral("h") + QLatin1String(column.column);
        section.addLabel(name, QLatin1String(column.heading), {column.left, top, column.width, height})
            .setBold()
            .setPointSize(pointSize)
            .setAlignment(AlignmentOf(column));
    }
}

void AddColumnFields(ReportSection& section, std::span<const ReportColumn> columns, int top, int height,
                     int pointSize) {
    // Each field takes its data column's name as its own control name.
    for (const ReportColumn& column : columns) {
        section
            .addField(QLatin1String(column.column), QLatin1String(column.column),
                      {column.left, top, column.width, height}, FormatOf(column))
            .setPointSize(pointSize)
            .setAlignment(AlignmentOf(column))
            .setCanGrow(column.grows);
    }
}

// Copies the company name, logo and user code from the run context into the controls the frame
// builders created.
void FillReportFrame(Report& report) {
    const RunContext& context = runContext();
    report.label(QStringLiteral("NomCorp"))->setText(context.CompanyName);
    report.control(QStringLiteral("LogCorp"))->setImage(sharedImageList().image(context.LogoIndex));
    report.label(QStringLiteral("lUsuario"))->setText(context.UserCode);
}

} // namespace despachos
