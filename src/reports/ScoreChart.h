#pragma once

// The charts of the statistics view, built from a dispatch score and drawn by the program itself:
// invoices by days to delivery, delivered weight per day, and the backlog by age stacked by kind.
// The view shows them in ChartViews, in the colours of the screen's theme; the report gets them
// drawn as pictures on white:
//
//     chDias->setChart(ScoreChart::DeliveryDays(score));   // named and described by the view
//     arRep_Estadistica::Prepare(score, ScoreChart::Pictures(score, arRep_Estadistica::ChartPixels()));
//
// Every series is told apart by its pattern as well as by its colour (solid, hatched, crossed; a
// line has a marker on each point), and every colour stands at least 3:1 against the background.

#include "documents/arRep_Estadistica.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPalette>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <vector>

class QPainter;

namespace despachos {

// What a chart shows: its series of values over the places along its horizontal axis (a bar or a
// point each), the names of those places, and the labels the axis carries.
struct Chart {
    enum class Kind { Bars, StackedBars, Line };
    struct Series {
        QString name;
        std::vector<double> values; // one per place
    };

    Kind kind = Kind::Bars;
    QString title;
    // Under the horizontal axis; empty for none.
    QString axisTitle;
    // Each bar's or point's name, as the description says it, and its place along the axis.
    QStringList names;
    std::vector<double> places;
    // The ends of the horizontal axis, in places.
    double from = 0;
    double to = 1;
    // The labels under the axis, each at its place: some of the names, or all.
    QList<QPair<double, QString>> axisLabels;
    std::vector<Series> series;
    // The value axis: from 0 to `top` in steps of `step`.
    double top = 1;
    double step = 1;
    bool legend = false;
};

namespace ScoreChart {

Chart DeliveryDays(const DispatchScore& score);
Chart WeightPerDay(const DispatchScore& score);
Chart BacklogByAge(const DispatchScore& score);

// The colours a chart is drawn in on `palette`: its background, texts and lines as the theme's
// lists (base and text), its series in colours that stand at least 3:1 against that background,
// each with its own pattern.
struct Look {
    QColor background;
    QColor text;
    QColor grid;
    QList<QBrush> series; // fill of each series in turn; its outline, line and markers in the brush's colour
};
Look LookOn(const QPalette& palette);

// Where a chart's parts go in `area`: the plot and its axes' scales.
struct Geometry {
    QRectF plot;
    double from = 0;
    double to = 1;
    double top = 1;

    double xOf(double place) const { return plot.left() + (place - from) / (to - from) * plot.width(); }
    double yOf(double value) const { return plot.bottom() - value / top * plot.height(); }
};
Geometry GeometryOf(const Chart& chart, const QRectF& area);

// The axes' labels and the legend: a size smaller than the title, so that sixteen bars or three
// long series names still fit a chart a third of a page wide.
QFont LabelFont();

// Draws the chart into `area`, on the palette's background.
void Draw(QPainter& painter, const QRectF& area, const Chart& chart, const QPalette& palette);

// What a screen reader says of the chart beyond its title: each series with its value at each
// bar or point, e.g. "Facturas: 0 días 12, 1 día 30, 2-3 días 4, 4+ días 1."
QString Description(const Chart& chart);

// The chart drawn on white at `pixels`, laid out as on a screen two and a half times smaller, so
// that its texts stay legible on paper.
QImage Picture(const Chart& chart, const QSize& pixels);

// The three charts as pictures of the same size.
ScoreCharts Pictures(const DispatchScore& score, const QSize& pixels);

} // namespace ScoreChart
} // namespace despachos
