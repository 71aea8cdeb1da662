#pragma once

// The charts of the statistics view, built from a dispatch score: invoices by days to delivery,
// delivered weight per day, and the backlog by age stacked by kind. The view shows them in chart
// views; the report gets them drawn as pictures:
//
//     chDias->setChart(ScoreChart::DeliveryDays(score).release());
//     arRep_Estadistica::Prepare(score, ScoreChart::Pictures(score, arRep_Estadistica::ChartPixels()));

#include "documents/arRep_Estadistica.h"

#include <QChart>
#include <QImage>
#include <QSize>
#include <memory>

namespace despachos::ScoreChart {

std::unique_ptr<QChart> DeliveryDays(const DispatchScore& score);
std::unique_ptr<QChart> WeightPerDay(const DispatchScore& score);
std::unique_ptr<QChart> BacklogByAge(const DispatchScore& score);

// The chart drawn on white at `pixels`, laid out as on a screen two and a half times smaller, so
// that its texts stay legible on paper.
QImage Picture(std::unique_ptr<QChart> chart, const QSize& pixels);

// The three charts as pictures of the same size.
ScoreCharts Pictures(const DispatchScore& score, const QSize& pixels);

} // namespace despachos::ScoreChart
