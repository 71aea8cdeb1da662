#pragma once

// What the benchmark programs share: their main() with the Qt application they need (on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), the timing of a column filter and
// the process's peak memory.

#include "widgets/CheckGridModel.h"
#include "widgets/GridFilter.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <functional>

namespace despachos::bench {

// Runs the benchmarks given on the command line inside an application of type App;
// `atEnd` runs before the application goes (to delete windows still alive).
template <class App> int runBenchmarks(int argc, char** argv, const std::function<void()>& atEnd = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}

// The peak resident memory of the process so far, from /proc (0 where there is none).
inline double peakMemoryMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Times one filter on a column of a grid, the grid shown whole again (untimed) before each run;
// the rows left visible are counted as "shown".
inline void timeColumnFilter(benchmark::State& state, CheckGridModel& model, int column,
                             const ColumnFilter& filter) {
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model.showAllRows();
        ClearFilterMarks(model);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        ApplyColumnFilter(model, column, filter);
        QCoreApplication::processEvents();
        shown = model.visibleRowCount();
    }
    state.counters["shown"] = shown;
}

} // namespace despachos::bench
