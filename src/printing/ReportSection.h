#pragma once

// A band of a report layout: report header and footer, page header and footer, group header and
// footer, detail. A section has a height in twips and its controls in drawing order (the first
// added is drawn first, so a shaded band added first sits behind the texts).

#include "printing/ReportControl.h"

#include <QColor>
#include <QString>
#include <memory>
#include <vector>

namespace despachos {

enum class ReportSectionKind {
    ReportHeader,
    PageHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    PageFooter,
    ReportFooter
};

class ReportSection {
public:
    ReportSection(ReportSectionKind kind, const QString& name);

    ReportSectionKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }

    int height() const { return m_height; }
    ReportSection& setHeight(int twips);

    // A hidden section takes no room and prints nothing.
    bool isVisible() const { return m_visible; }
    ReportSection& setVisible(bool visible);

    // A group header kept together starts a new page rather than stay alone at the foot of one:
    // it needs room for itself and one detail band. (Every band is always kept whole.)
    bool keepTogether() const { return m_keepTogether; }
    ReportSection& setKeepTogether(bool keep);

    // Background of the whole band; an invalid or transparent colour fills nothing.
    QColor backColor() const { return m_backColor; }
    ReportSection& setBackColor(const QColor& color);

    // The column whose change starts a new group (group headers only).
    const QString& groupKey() const { return m_groupKey; }
    ReportSection& setGroupKey(const QString& column);

    ReportControl& addField(const QString& name, const QString& column, const QRect& rect,
                            const QString& format = QString());
    ReportControl& addLabel(const QString& name, const QString& text, const QRect& rect);
    ReportControl& addLine(const QString& name, int x1, int y1, int x2, int y2);
    ReportControl& addBox(const QString& name, const QRect& rect);
    ReportControl& addShape(const QString& name, const QRect& rect, const QColor& fill);
    ReportControl& addPicture(const QString& name, const QRect& rect, const QImage& image = QImage());
    ReportControl& addPageNumber(const QString& name, const QRect& rect);
    ReportControl& addPageCount(const QString& name, const QRect& rect);
    ReportControl& addSummary(const QString& name, const QString& column, SummaryFunction function,
                              const QRect& rect, const QString& format = QString());

    // nullptr when the section has no control of that name.
    ReportControl* control(const QString& name) const;
    const std::vector<std::unique_ptr<ReportControl>>& controls() const { return m_controls; }

private:
    friend class Report;

    ReportControl& add(ReportControlKind kind, const QString& name, const QRect& rect);

    ReportSectionKind m_kind;
    QString m_name;
    int m_height = 0;
    bool m_visible = true;
    bool m_keepTogether = false;
    QColor m_backColor;
    QString m_groupKey;
    std::vector<std::unique_ptr<ReportControl>> m_controls;
    int m_sourceIndex = -1; // kept by the report during a run
};

} // namespace despachos
