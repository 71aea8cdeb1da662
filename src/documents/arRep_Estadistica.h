#pragma once

// The one-page report of the statistics view ("Puntaje de Despachos"): the company frame and the
// period, the three charts as pictures (days to delivery, weight per day, backlog by age), and
// below them, side by side, the figures of the period and the ten customers with the slowest
// delivery. The rows are given, not read: the view has loaded them already.
//
//     ReportPreview::open(arRep_Estadistica::Prepare(score, {days, weight, backlog}));

#include "documents/DispatchScore.h"
#include "printing/Report.h"

#include <QImage>
#include <memory>

namespace despachos {

struct ScoreCharts {
    QImage days;
    QImage weight;
    QImage backlog;
};

class arRep_Estadistica : public Report {
public:
    arRep_Estadistica();

    // The size the charts are drawn at for the page, in pixels: their boxes' proportions at
    // 300 dots per inch.
    static QSize ChartPixels();

    // The report of a score: company name and logo, range line, user, charts and rows.
    static std::unique_ptr<arRep_Estadistica> Prepare(const DispatchScore& score, const ScoreCharts& charts);
};

} // namespace despachos
