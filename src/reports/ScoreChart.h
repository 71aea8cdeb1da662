#pragma once

// The charts of the statistics view, built from a dispatch score: invoices by days to delivery,
// delivered weight per day, and the backlog by age stacked by kind. The view shows them in chart
// views, in the colours of the screen's theme; the report gets them drawn as pictures on white:
//
//     auto chart = ScoreChart::DeliveryDays(score);
//     ScoreChart::Paint(*chart, chDias->palette());
//     chDias->setAccessibleDescription(ScoreChart::Description(*chart));
//     chDias->setChart(chart.release());
//     arRep_Estadistica::Prepare(score, ScoreChart::Pictures(score, arRep_Estadistica::ChartPixels()));
//
// Every series is told apart by its pattern as well as by its colour (solid, hatched, crossed; a
// line has a marker on each point), and every colour stands at least 3:1 against the background.

#include "documents/arRep_Estadistica.h"

#include <QChart>
#include <QImage>
#include <QPalette>
#include <QSize>
#include <memory>

namespace despachos::ScoreChart {

std::unique_ptr<QChart> DeliveryDays(const DispatchScore& score);
std::unique_ptr<QChart> WeightPerDay(const DispatchScore& score);
std::unique_ptr<QChart> BacklogByAge(const DispatchScore& score);

// Colours the chart after `palette`: its background, texts and lines as the theme's lists (base
// and text), its series in colours that stand at least 3:1 against that background.
void Paint(QChart& chart, const QPalette& palette);

// What a screen reader says of the chart beyond its title: each series with its value at each
// category or point, e.g. "Facturas: 0 días 12, 1 día 30, 2-3 días 4, 4+ días 1."
QString Description(const QChart& chart);

// The chart drawn on white at `pixels`, laid out as on a screen two and a half times smaller, so
// that its texts stay legible on paper.
QImage Picture(std::unique_ptr<QChart> chart, const QSize& pixels);

// The three charts as pictures of the same size.
ScoreCharts Pictures(const DispatchScore& score, const QSize& pixels);

} // namespace despachos::ScoreChart
