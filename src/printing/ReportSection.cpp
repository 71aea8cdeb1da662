/*
 * Builds a band's settings and controls through chainable setters. Each add helper makes a control
 * of its kind through add(), which owns it in m_controls and returns a reference so that further
 * setters can follow. Lookup by name scans the controls in drawing order and ignores case, so with
 * duplicate names the first one added is returned.
 */
#include "printing/ReportSection.h"

#include <algorithm>

namespace despachos {

ReportSection::ReportSection(ReportSectionKind kind, const QString& name) : m_kind(kind), m_name(name) {}

ReportSection& ReportSection::setHeight(int twips) {
    // Negative heights clamp to zero; for example, -120 becomes 0.
    m_height = std::max(0, twips);
    return *this;
}

ReportSection& ReportSection::setVisible(bool visible) {
    m_visible = visible;
    return *this;
}

ReportSection& ReportSection::setKeepTogether(bool keep) {
    m_keepTogether = keep;
    return *this;
}

ReportSection& ReportSection::setBackColor(const QColor& color) {
    m_backColor = color;
    return *this;
}

ReportSection& ReportSection::setGroupKey(const QString& column) {
    m_groupKey = column;
    return *this;
}

ReportControl& ReportSection::add(ReportControlKind kind, const QString& name, const QRect& rect) {
    m_controls.push_back(std::make_unique<ReportControl>(kind, name, rect));
    // The returned reference stays valid as the vector grows, because the control lives on the
    // heap behind its unique_ptr.
    return *m_controls.back();
}

ReportControl& ReportSection::addField(const QString& name, const QString& column, const QRect& rect,
                                       const QString& format) {
    return add(ReportControlKind::Field, name, rect).setColumn(column).setFormat(format);
}

ReportControl& ReportSection::addLabel(const QString& name, const QString& text, const QRect& rect) {
    return add(ReportControlKind::Label, name, rect).setText(text);
}

ReportControl& ReportSection::addLine(const QString& name, int x1, int y1, int x2, int y2) {
    // The end points become a rectangle whose width and height may be negative: a line from (100,
    // 500) to (900, 200) gives width 800 and height -300, so its direction is kept.
    return add(ReportControlKind::Line, name, QRect(x1, y1, x2 - x1, y2 - y1));
}

ReportControl& ReportSection::addBox(const QString& name, const QRect& rect) {
    return add(ReportControlKind::Box, name, rect);
}

ReportControl& ReportSection::addShape(const QString& name, const QRect& rect, const QColor& fill) {
    return add(ReportControlKind::Shape, name, rect).setBackColor(fill);
}

ReportControl& ReportSection::addPicture(const QString& name, const QRect& rect, const QImage& image) {
    return add(ReportControlKind::Picture, name, rect).setImage(image);
}

ReportControl& ReportSection::addPageNumber(const QString& name, const QRect& rect) {
    return add(ReportControlKind::PageNumber, name, rect);
}

ReportControl& ReportSection::addPageCount(const QString& name, const QRect& rect) {
    return add(ReportControlKind::PageCount, name, rect);
}

ReportControl& ReportSection::addSummary(const QString& name, const QString& column, SummaryFunction function,
                                         const QRect& rect, const QString& format) {
    return add(ReportControlKind::Summary, name, rect)
        .setColumn(column)
        .setSummaryFunction(function)
        .setFormat(format);
}

ReportControl* ReportSection::control(const QString& name) const {
    for (const auto& control : m_controls) {
        if (control->name().compare(name, Qt::CaseInsensitive) == 0)
            return control.get();
    }
    return nullptr;
}

} // namespace despachos
