// The statistics view ("Puntaje de Despachos") on a load-test database (despachos-db init
// --scale 100: about 140,000 invoices and 7,600 trips): the thirty days up to today loaded with
// "Cargar Cubo" and drawn (the five data calls on the report channel, the figures computed, the
// grid filled and the three charts painted), and the calls alone, the figures alone and the
// one-page report with its charts as pictures. Aim: the month loaded and drawn under 1 s.
//
// The database is built once in a folder of its own and removed at the end. DESPACHOS_BENCH_DB
// names an existing suite database to use instead.

#include "BenchSupport.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "documents/DispatchScore.h"
#include "documents/arRep_Estadistica.h"
#include "reports/ScoreChart.h"
#include "reports/frmRep_Estadistica.h"
#include "suitedb/SuiteDb.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace despachos;

namespace {

constexpr int kScale = 100;

struct LoadDatabase {
    bench::ScaleDatabase file{kScale};
    bool ok = false;

    LoadDatabase() {
        const QString& path = file.path;
        if (path.isEmpty())
            return;
        bench::UseDatabase(path);
        ok = true;
    }
};

LoadDatabase& database() {
    static LoadDatabase loaded;
    return loaded;
}

const QDate To = QDate::currentDate();
const QDate From = To.addDays(-29);

void rowCounters(benchmark::State& state, const DispatchScore& score) {
    state.counters["delivered"] = score.delivered;
    state.counters["backlog"] = score.backlog[0].count + score.backlog[1].count + score.backlog[2].count;
}

void BM_ScoreMonthLoadedAndDrawn(benchmark::State& state) {
    if (!database().ok) {
        state.SkipWithError("no database");
        return;
    }
    frmRep_Estadistica& view = frmRep_Estadistica::instance();
    view.show();
    QApplication::processEvents();
    view.findChild<QDateEdit*>(QStringLiteral("De"))->setDate(From);
    view.findChild<QDateEdit*>(QStringLiteral("A"))->setDate(To);
    for (auto _ : state) {
        if (!view.cargarCubo()) {
            state.SkipWithError("the month did not load");
            break;
        }
        view.repaint(); // every chart and the grid painted now, not later
        QApplication::processEvents();
    }
    if (view.score())
        rowCounters(state, *view.score());
    view.close();
}
BENCHMARK(BM_ScoreMonthLoadedAndDrawn)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ScoreMonthCallsOnly(benchmark::State& state) {
    if (!database().ok) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        ScoreRows rows;
        if (LoadScoreRows(From, To, &rows) != ScoreLoad::Loaded) {
            state.SkipWithError("the calls failed");
            break;
        }
        benchmark::DoNotOptimize(rows.delivered.rowCount());
    }
}
BENCHMARK(BM_ScoreMonthCallsOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The month's rows read once before a case that works on them; false (the case skipped) when
// they cannot be.
bool loadMonth(benchmark::State& state, ScoreRows* rows) {
    if (!database().ok) {
        state.SkipWithError("no database");
        return false;
    }
    if (LoadScoreRows(From, To, rows) != ScoreLoad::Loaded) {
        state.SkipWithError("the calls failed");
        return false;
    }
    return true;
}

void BM_ScoreMonthFiguresOnly(benchmark::State& state) {
    ScoreRows rows;
    if (!loadMonth(state, &rows))
        return;
    DispatchScore score;
    for (auto _ : state) {
        score = DispatchScore::compute(From, To, rows);
        benchmark::DoNotOptimize(score.percentile90);
    }
    rowCounters(state, score);
}
BENCHMARK(BM_ScoreMonthFiguresOnly)->Unit(benchmark::kMillisecond);

void BM_ScoreMonthReport(benchmark::State& state) {
    ScoreRows rows;
    if (!loadMonth(state, &rows))
        return;
    const DispatchScore score = DispatchScore::compute(From, To, rows);
    for (auto _ : state) {
        auto report =
            arRep_Estadistica::Prepare(score, ScoreChart::Pictures(score, arRep_Estadistica::ChartPixels()));
        if (!report->run()) {
            state.SkipWithError("the report did not run");
            break;
        }
        benchmark::DoNotOptimize(report->document().pageCount());
    }
}
BENCHMARK(BM_ScoreMonthReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return despachos::bench::runBenchmarks<QApplication>(argc, argv,
                                                         [] { delete &frmRep_Estadistica::instance(); });
}
