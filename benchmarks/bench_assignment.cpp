// The invoice assignment window on a large embedded suite database: the list of pending invoices
// of a centre with about 20,000 of them, as the window loads it (the real 'E' call through the
// gateway, every row with its dates and colour, the columns sized, the view brought up to date),
// and a text filter on the customer column of that list, as the filter dialog applies it.
// With a trip's load gauge shown: "Marcar Todas" over that list, and one mark clicked with every
// other row marked (the gauge adds up the marked weights after each change).
// Aims: the list under 400 ms, the filter under 50 ms, a click under 16 ms (one frame).
//
// The database (despachos-db init --scale 67: about 20,000 pending invoices over every centre)
// is built once in a folder of its own and removed at the end. DESPACHOS_BENCH_DB names an
// existing suite database to use instead; the centre whose list is nearest 20,000 rows is taken.

#include "BenchSupport.h"
#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "suitedb/SuiteDb.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/DropDown.h"
#include "widgets/GridFilter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

using namespace despachos;

namespace {

constexpr int kScale = 67;
constexpr int kWantedRows = 20000;
constexpr int ColCliente = 6;

struct LoadDatabase {
    bench::ScaleDatabase file{kScale};
    int centre = 0;
    qsizetype rows = 0;
    bool ok = false;

    LoadDatabase() {
        const QString& path = file.path;
        if (path.isEmpty())
            return;
        bench::UseDatabase(path);
        chooseCentre();
    }

    // The centre (0 for every centre) whose pending list is nearest the wanted size.
    void chooseCentre() {
        DbGateway& gateway = db();
        if (!gateway.OpenDb(QString(), 0))
            return;
        for (int candidate = 0; candidate <= 3; ++candidate) {
            RowSet list =
                gateway.RunQuery(QStringLiteral("Exec nuvGetDespachos @OPCION='E', @IdCD=%1").arg(candidate));
            if (!list.ok())
                continue;
            const qsizetype count = list.rowCount();
            if (!ok || qAbs(count - kWantedRows) < qAbs(rows - kWantedRows)) {
                centre = candidate;
                rows = count;
                ok = true;
            }
        }
        gateway.CloseDb();
        std::fprintf(stderr, "centre %d lists %lld pending invoices\n", centre, static_cast<long long>(rows));
    }
};

LoadDatabase& load() {
    static LoadDatabase database;
    return database;
}

// The window on screen with the chosen centre's list.
frmMov_DespachosAdd* openWindow(benchmark::State& state, std::optional<VehicleLoad> trip = std::nullopt) {
    if (!load().ok) {
        state.SkipWithError("no load database");
        return nullptr;
    }
    frmMov_DespachosAdd& window = frmMov_DespachosAdd::instance();
    window.setTripLoad(trip);
    window.resize(1200, 700);
    window.show();
    QCoreApplication::processEvents();
    auto* centres = window.findChild<DropDown*>(QStringLiteral("idCD"));
    const int index = centres->findKey(QString::number(load().centre));
    if (index >= 0) {
        centres->setCurrentIndex(index);
        emit centres->activated(index);
    }
    QCoreApplication::processEvents();
    return &window;
}

void BM_AssignmentList(benchmark::State& state) {
    frmMov_DespachosAdd* window = openWindow(state);
    if (!window)
        return;
    const CheckGridModel& grid = *window->findChild<CheckGrid*>(QStringLiteral("vsData"))->gridModel();
    for (auto _ : state) {
        window->GetDataDes();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(grid.rowCount());
    window->close();
}
BENCHMARK(BM_AssignmentList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The 'E' call alone, every value read, for comparison: what the list costs beyond it is the
// window's own.
void BM_PendingCallOnly(benchmark::State& state) {
    if (!load().ok) {
        state.SkipWithError("no load database");
        return;
    }
    const QString command = QStringLiteral("Exec nuvGetDespachos @OPCION='E', @IdCD=%1").arg(load().centre);
    qsizetype rows = 0;
    for (auto _ : state) {
        DbGateway& gateway = db();
        gateway.OpenDb(QString(), 0);
        RowSet list = gateway.RunQuery(command);
        rows = 0;
        for (; !list.eof(); list.moveNext()) {
            for (int column = 0; column < list.columns().size(); ++column)
                benchmark::DoNotOptimize(list.value(column));
            ++rows;
        }
        list.close();
        gateway.CloseDb();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_PendingCallOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_AssignmentTextFilter(benchmark::State& state) {
    frmMov_DespachosAdd* window = openWindow(state);
    if (!window)
        return;
    CheckGridModel& grid = *window->findChild<CheckGrid*>(QStringLiteral("vsData"))->gridModel();
    if (grid.rowCount() == 0) {
        state.SkipWithError("empty list");
        return;
    }
    ColumnFilter filter;
    // One customer's name: a filter that hides nearly every row, the slow case for a view.
    filter.text = grid.text(grid.rowCount() / 2, ColCliente).trimmed();
    despachos::bench::timeColumnFilter(state, grid, ColCliente, filter);
    state.counters["rows"] = double(grid.rowCount());
    window->close();
}
BENCHMARK(BM_AssignmentTextFilter)->Unit(benchmark::kMillisecond);

// The trip of a vehicle that the whole list would overload many times.
const VehicleLoad GaugedTrip{8000.0, 1500.0};

void BM_MarcarTodasWithGauge(benchmark::State& state) {
    frmMov_DespachosAdd* window = openWindow(state, GaugedTrip);
    if (!window)
        return;
    CheckGridModel& grid = *window->findChild<CheckGrid*>(QStringLiteral("vsData"))->gridModel();
    for (auto _ : state) {
        grid.checkVisibleRows(frmMov_DespachosAdd::ColSeleccionar);
        QCoreApplication::processEvents();
        state.PauseTiming();
        window->GetDataDes();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(grid.rowCount());
    window->close();
}
BENCHMARK(BM_MarcarTodasWithGauge)->Unit(benchmark::kMillisecond);

void BM_OneMarkWithGauge(benchmark::State& state) {
    frmMov_DespachosAdd* window = openWindow(state, GaugedTrip);
    if (!window)
        return;
    CheckGridModel& grid = *window->findChild<CheckGrid*>(QStringLiteral("vsData"))->gridModel();
    grid.checkVisibleRows(frmMov_DespachosAdd::ColSeleccionar);
    const int row = grid.rowCount() / 2;
    for (auto _ : state) {
        grid.toggleChecked(row, frmMov_DespachosAdd::ColSeleccionar);
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(grid.rowCount());
    window->close();
}
BENCHMARK(BM_OneMarkWithGauge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return despachos::bench::runBenchmarks<QApplication>(argc, argv,
                                                         [] { delete &frmMov_DespachosAdd::instance(); });
}
