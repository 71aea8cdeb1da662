#pragma once

// The frame every printed document shares: the company's logo (LogCorp), name (NomCorp) and the
// document's title (lReporte) at the top, and on every page the report date, the user (lUsuario)
// and "PAGINA:" n "DE:" m. Tabular documents describe their columns once, in a table of
// ReportColumn, and build the headings and the bound fields of the detail from it.

#include <QColor>
#include <QString>
#include <span>

namespace despachos {

class Report;
class ReportSection;

// One column of a tabular document: the heading over it and the field bound to its data column.
// A table used only for headings may leave the column out (nullptr) if it names every heading, and
// one used only for fields may leave the headings out.
struct ReportColumn {
    const char* heading; // text over the column
    const char* column;  // the data column; it names the field and, after "h", the heading
    int left;
    int width;
    const char* format = "";
    bool grows = false;                // long texts wrap and make the band taller
    bool right = false;                // figures stand at the right edge, and so do their headings
    const char* headingName = nullptr; // a heading named otherwise than "h" + column
};

// The logo in its 1,440-twip square at the top left, the company name beside it and the title in
// bold beneath the name at titleTop, both width wide.
void AddCompanyHeading(ReportSection& header, int nameTop, int titleTop, int width, const QString& title);

// REPORTDATE ("dd-MMM-yyyy   HH:MM:SS") and the user at the left; "PAGINA:" n "DE:" m from pagesLeft.
void AddPageFooterLine(ReportSection& footer, int top, int pagesLeft);

// The headings of the columns in bold, in one row of the given top and height.
void AddColumnHeadings(ReportSection& section, std::span<const ReportColumn> columns, int top, int height,
                       int pointSize);

// One field per column bound to its data column, in one row of the given top and height.
void AddColumnFields(ReportSection& section, std::span<const ReportColumn> columns, int top, int height,
                     int pointSize);

// The background of a document's rows, alternating between two colours: the first row of a run
// on `first`, the next on `second`, and so on.
class AlternatingBands {
public:
    AlternatingBands(QRgb first, QRgb second) : m_first(first), m_second(second) {}

    // The next row is on `first` again.
    void restart() { m_rows = 0; }
    // The colour of the next row.
    QColor next() { return QColor((m_rows++ % 2 == 0) ? m_first : m_second); }

private:
    QRgb m_first;
    QRgb m_second;
    qint64 m_rows = 0;
};

// Company name, logo and user code from the run context.
void FillReportFrame(Report& report);

} // namespace despachos
