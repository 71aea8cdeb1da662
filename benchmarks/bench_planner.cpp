// The planner document of a large load: 2,000 stops of 10 articles each, built member by member
// into the ordered JSON and rendered to the text that is posted. No network, no database.

#include "BenchSupport.h"
#include "net/StopGroup.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace despachos;

namespace {

// 2,000 stops of 10 articles each give 20,000 items in one document.
constexpr int Stops = 2000;
constexpr int ArticlesPerStop = 10;

// Every value comes from the stop index i and the article index a, so each call builds the same
// group. For i = 3: serviceTime 5 + (3 % 4) * 5 = 20; for i = 4 it is 5. priority runs from 1 to
// 3.
StopGroup largeLoad() {
    StopGroup group{.name = QStringLiteral("ENTREGAS BEETRACK CENTRAL 13/12"), .stops = {}};
    group.stops.reserve(Stops);
    for (int i = 0; i < Stops; ++i) {
        PlannerStop stop{
            .identifier = QStringLiteral("FA-%1").arg(100000 + i),
            .latitude = 14.5 + i * 0.000137,
            .longitude = -90.6 + i * 0.000211,
            .address =
                QStringLiteral("%1 CALLE %2-%3 ZONA %4").arg(i % 30).arg(i % 17).arg(i % 90).arg(i % 21),
            .minDispatchDate = QStringLiteral("2026-12-13"),
            .maxDispatchDate = QStringLiteral("2026-12-13"),
            .windowOneStart = QStringLiteral("08:30:00"),
            .windowOneEnd = QStringLiteral("16:45:00"),
            .serviceTime = 5 + i % 4 * 5,
            .priority = 1 + i % 3,
            .dispatchCenter = QStringLiteral("CD CENTRAL ZONA 12")};
        // For i = 0, a = 1: quantity 1 + 1 + 0.5 = 2.5. capacity is empty for a = 0 and a = 5, so
        // two of each stop's ten items go without it.
        for (int a = 0; a < ArticlesPerStop; ++a)
            stop.items.append({.code = QStringLiteral("P-%1").arg(a * 7 + i % 50),
                               .description = QStringLiteral("AGUA PURA SALVAVIDAS FARDO 12 UNIDADES"),
                               .quantity = 1 + (i + a) % 9 + (a % 2 ? 0.5 : 0),
                               .capacity = a % 5 ? std::optional<double>(12) : std::nullopt});
        stop.contact = {.name = QStringLiteral("TIENDA LA ESQUINA %1").arg(i),
                        .identification = QStringLiteral("C%1").arg(i),
                        .phone = QStringLiteral("2222-3333"),
                        .email = QStringLiteral("compras.tienda%1@gmail.com").arg(i)};
        // Moving the stop avoids copying its items list.
        group.stops.append(std::move(stop));
    }
    return group;
}

void BM_RenderLargeLoad(benchmark::State& state) {
    // Built once, outside the loop, so only RenderStopGroup is timed.
    const StopGroup group = largeLoad();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray text = RenderStopGroup(group);
        bytes = text.size();
        // Keeps the rendered bytes in use so that the call is not dropped.
        benchmark::DoNotOptimize(text.constData());
    }
    // The size of the last rendering; every round renders the same group.
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_RenderLargeLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
