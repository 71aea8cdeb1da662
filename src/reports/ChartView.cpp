/*
 * Paints the chart given to setChart through ScoreChart::Draw in the widget's palette, and sets
 * the widget's accessible name and description from that same chart each time it is replaced.
 */
#include "reports/ChartView.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace despachos {

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    setMinimumSize(300, 210);
}

void ChartView::setChart(Chart chart) {
    m_chart = std::move(chart);
    setAccessibleName(m_chart.title);
    setAccessibleDescription(ScoreChart::Description(m_chart));
    update();
}

void ChartView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    ScoreChart::Draw(painter, rect(), m_chart, palette());
    // Where the focus is, for those who move through the window with Tab.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().color(QPalette::Base);
        // Drawn after the chart so the frame lies on top, against the Base colour the chart fills
        // behind itself.
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace despachos
