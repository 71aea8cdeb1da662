#pragma once

// One element of a report section: a bound field, a label, a rule, a framed box, a shaded
// rectangle, a picture, a page number or page count, or a summary of a column. Positions and
// sizes are in twips (1440 to the inch) from the top left corner of the section.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

namespace despachos {

enum class ReportControlKind {
    Field,      // a column of the current row, through the formatting routine's pattern
    Label,      // fixed text, which the layout may change before or during the run
    Line,       // a rule from one point to another
    Box,        // a framed rectangle
    Shape,      // a filled rectangle (shaded bands behind a row)
    Picture,    // an image scaled into its rectangle, keeping its proportions
    PageNumber, // the running page number
    PageCount,  // the total number of pages of the run
    Summary,    // sum, average, count, minimum or maximum of a column
};

// Summaries in a group header or footer cover the rows of that group; anywhere else, every row
// laid out so far (so a report footer shows the whole report's figure).
enum class SummaryFunction { Sum, Average, Count, Minimum, Maximum };

class ReportControl {
public:
    ReportControl(ReportControlKind kind, const QString& name, const QRect& rect);

    ReportControlKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }

    // Lines run from rect().topLeft() to topLeft() + (width, height); width or height may be 0.
    QRect rect() const { return m_rect; }
    ReportControl& setRect(const QRect& rect);

    // The text of a label, or of a field without a column.
    const QString& text() const { return m_text; }
    ReportControl& setText(const QString& text);

    const QString& column() const { return m_column; }
    ReportControl& setColumn(const QString& column);
    // A pattern of the formatting routine ("#,##0.00", "dd-MMM-yyyy"); empty gives the value's
    // general form.
    const QString& format() const { return m_format; }
    ReportControl& setFormat(const QString& pattern);

    Qt::Alignment alignment() const { return m_alignment; }
    ReportControl& setAlignment(Qt::Alignment alignment);
    // Font sizes in points, as designed.
    const QFont& font() const { return m_font; }
    ReportControl& setFont(const QFont& font);
    ReportControl& setBold(bool bold = true);
    ReportControl& setPointSize(double points);

    // Text colour, or the colour of a rule or frame.
    QColor foreColor() const { return m_foreColor; }
    ReportControl& setForeColor(const QColor& color);
    // Fill colour; an invalid or transparent colour fills nothing.
    QColor backColor() const { return m_backColor; }
    ReportControl& setBackColor(const QColor& color);
    // Width of a rule or frame, in twips (a shape gets a frame only when this is above 0).
    int lineWidth() const { return m_lineWidth; }
    ReportControl& setLineWidth(int twips);

    bool wordWrap() const { return m_wordWrap; }
    ReportControl& setWordWrap(bool wrap);
    // A text that needs more height than designed makes its section taller (implies word wrap).
    bool canGrow() const { return m_canGrow; }
    ReportControl& setCanGrow(bool grow);

    bool isVisible() const { return m_visible; }
    ReportControl& setVisible(bool visible);

    const QImage& image() const { return m_image; }
    ReportControl& setImage(const QImage& image);

    SummaryFunction summaryFunction() const { return m_summary; }
    ReportControl& setSummaryFunction(SummaryFunction function);

private:
    friend class Report;

    ReportControlKind m_kind;
    QString m_name;
    QRect m_rect;
    QString m_text;
    QString m_column;
    QString m_format;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QFont m_font;
    QColor m_foreColor = Qt::black;
    QColor m_backColor;
    int m_lineWidth = 15;
    bool m_wordWrap = false;
    bool m_canGrow = false;
    bool m_visible = true;
    QImage m_image;
    SummaryFunction m_summary = SummaryFunction::Sum;

    // State of the run in progress, kept by the report.
    int m_columnIndex = -1;
    int m_fontIndex = -1;
    int m_imageIndex = -1;
    int m_sourceIndex = -1;
    // The text this control gave last and where the document keeps it: a repeated text (a label,
    // the same customer on consecutive rows) is stored once.
    QString m_lastText;
    qint64 m_lastTextAt = -1;
    quint32 m_lastTextLength = 0;
    quint16 m_lastTextFlags = 0;
    int m_summaryLevel = -1; // group level whose header restarts the summary; -1 for none
    double m_sum = 0;
    double m_min = 0;
    double m_max = 0;
    qint64 m_count = 0;
};

} // namespace despachos
