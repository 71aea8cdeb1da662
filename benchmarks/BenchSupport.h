#pragma once

// What the benchmark programs share: their main() with the Qt application they need (on the
// offscreen platform unless QT_QPA_PLATFORM says otherwise), the load-test database, the timing of
// a column filter and the process's peak memory.

#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/StartUp.h"
#include "suitedb/SuiteDb.h"
#include "widgets/CheckGridModel.h"
#include "widgets/GridFilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace despachos::bench {

// Runs the benchmarks given on the command line inside an application of type App;
// `atEnd` runs before the application goes (to delete windows still alive).
template <class App> int runBenchmarks(int argc, char** argv, const std::function<void()>& atEnd = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PinLocalTimeZone();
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

// The run context of a user "demo" of the demo company working on the suite database at `path`.
inline void UseDatabase(const QString& path) {
    RunContext& context = runContext();
    context.ProgramFolder = QFileInfo(path).absolutePath();
    context.MainConnectionString = connectionTextFor(QStringLiteral("sqlite:") + path);
    context.UserCode = QStringLiteral("demo");
    context.CompanyName = QStringLiteral("Distribuidora La Económica, S.A.");
    context.LogoIndex = 1;
}

// The load-test database of a benchmark program: the suite database DESPACHOS_BENCH_DB names,
// else one of `scale` (despachos-db init --scale) built in a folder of its own and removed with
// this object. `path` is empty when it could not be built (the reason went to stderr).
class ScaleDatabase {
public:
    explicit ScaleDatabase(int scale) {
        if (const char* given = std::getenv("DESPACHOS_BENCH_DB"); given != nullptr && *given != '\0') {
            path = QDir(QString::fromLocal8Bit(given)).absolutePath();
            return;
        }
        m_folder = std::make_unique<QTemporaryDir>();
        const QString built = m_folder->filePath(QStringLiteral("carga.sqlite"));
        QElapsedTimer timer;
        timer.start();
        try {
            suitedb::Database::create(QFile::encodeName(built).toStdString(), scale);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cannot build the scale %d database: %s\n", scale, e.what());
            return;
        }
        std::fprintf(stderr, "scale %d database built in %.1f s\n", scale, double(timer.elapsed()) / 1000);
        path = built;
    }

    QString path;

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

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
