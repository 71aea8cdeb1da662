/*
 * Constructs report controls and their chainable setters: each setter returns the control itself,
 * so a layout can write addField(...).setAlignment(...).setBold() in one statement. Setters that
 * change something the report resolves during a run (the column, the font, the image) put the
 * matching cached index back to -1, so the next lookup resolves it afresh instead of reusing an
 * index that no longer fits the control.
 */
#include "printing/ReportControl.h"

#include "printing/ReportFace.h"

#include <algorithm>

namespace despachos {

namespace {

QFont defaultFont() {
    // Every control starts in ReportFace's family at 9 points until setFont or setPointSize
    // replaces it.
    QFont font(ReportFace::family());
    font.setPointSizeF(9);
    return font;
}

} // namespace

ReportControl::ReportControl(ReportControlKind kind, const QString& name, const QRect& rect)
    : m_kind(kind), m_name(name), m_rect(rect), m_font(defaultFont()) {
    // A shape gets no frame unless setLineWidth asks for one; every other kind keeps the 15-twip
    // default.
    if (kind == ReportControlKind::Shape)
        m_lineWidth = 0;
}

ReportControl& ReportControl::setRect(const QRect& rect) {
    m_rect = rect;
    return *this;
}

ReportControl& ReportControl::setText(const QString& text) {
    m_text = text;
    return *this;
}

ReportControl& ReportControl::setColumn(const QString& column) {
    m_column = column;
    m_columnIndex = -1;
    return *this;
}

ReportControl& ReportControl::setFormat(const QString& pattern) {
    m_format = pattern;
    return *this;
}

ReportControl& ReportControl::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    return *this;
}

ReportControl& ReportControl::setFont(const QFont& font) {
    m_font = font;
    m_fontIndex = -1;
    return *this;
}

ReportControl& ReportControl::setBold(bool bold) {
    m_font.setBold(bold);
    m_fontIndex = -1;
    return *this;
}

ReportControl& ReportControl::setPointSize(double points) {
    // A size of zero or below leaves the size as it was, but the font index is still reset.
    if (points > 0)
        m_font.setPointSizeF(points);
    m_fontIndex = -1;
    return *this;
}

ReportControl& ReportControl::setForeColor(const QColor& color) {
    m_foreColor = color;
    return *this;
}

ReportControl& ReportControl::setBackColor(const QColor& color) {
    m_backColor = color;
    return *this;
}

ReportControl& ReportControl::setLineWidth(int twips) {
    // A negative width is kept as 0, which draws no rule or frame.
    m_lineWidth = std::max(0, twips);
    return *this;
}

ReportControl& ReportControl::setWordWrap(bool wrap) {
    m_wordWrap = wrap;
    return *this;
}

ReportControl& ReportControl::setCanGrow(bool grow) {
    m_canGrow = grow;
    // Turning growth off leaves word wrap as it was.
    if (grow)
        m_wordWrap = true;
    return *this;
}

ReportControl& ReportControl::setVisible(bool visible) {
    m_visible = visible;
    return *this;
}

ReportControl& ReportControl::setImage(const QImage& image) {
    m_image = image;
    m_imageIndex = -1;
    return *this;
}

ReportControl& ReportControl::setSummaryFunction(SummaryFunction function) {
    m_summary = function;
    return *this;
}

} // namespace despachos
