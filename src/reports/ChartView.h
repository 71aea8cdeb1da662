#pragma once

// Shows one chart of the statistics view, drawn in the colours of the widget's theme and drawn
// again when the theme changes. To the keyboard and to a screen reader the chart is one stop of
// the focus, reached by Tab, named by its title and described by its values.

#include "reports/ScoreChart.h"

#include <QWidget>

namespace despachos {

class ChartView : public QWidget {
    Q_OBJECT

public:
    explicit ChartView(QWidget* parent = nullptr);

    void setChart(Chart chart);
    const Chart& chart() const { return m_chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Chart m_chart;
};

} // namespace despachos
