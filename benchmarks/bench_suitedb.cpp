// The embedded suite database at load-test size (despachos-db init --scale 100: about 140,000
// invoices and 7,600 trips): the pending list of one centre, a trip's dispatch sheet, a month of
// the delivery times report and one invoice added to a trip, each as the windows send them.
// Aims: each list under 200 ms, each write under 5 ms.

#include "suitedb/SuiteDb.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kScale = 100;

std::string dayText(int offset) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t when = std::time(nullptr) + static_cast<std::time_t>(offset) * 24 * 60 * 60;
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d-%s-%04d", local.tm_mday, kMonths[local.tm_mon],
                  local.tm_year + 1900);
    return text;
}

std::string firstCell(suitedb::Database& db, const std::string& sql) {
    const suitedb::Result result = db.execute(sql);
    return result.rows.empty() ? std::string() : suitedb::toText(result.rows[0][0]);
}

// Built once for the whole run in a folder of its own, removed at the end.
struct LoadDatabase {
    fs::path folder;
    std::unique_ptr<suitedb::Database> db;
    std::string sheetTrip;
    std::string openTrip;
    std::vector<std::pair<std::string, std::string>> pending; // of centre 1

    LoadDatabase() {
        // DESPACHOS_BENCH_DB names a copy of a scale 100 database to use instead of building one
        // (it is changed: the write benchmark adds invoices to a new trip).
        if (const char* given = std::getenv("DESPACHOS_BENCH_DB"); given != nullptr && *given != '\0') {
            db = suitedb::Database::open(given);
            prepare();
            return;
        }
        std::random_device device;
        folder = fs::temp_directory_path() / ("bench-suitedb-" + std::to_string(device()));
        fs::create_directories(folder);
        const std::string path = (folder / "carga.db").string();
        const auto started = std::chrono::steady_clock::now();
        suitedb::Database::create(path, kScale);
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        db = suitedb::Database::open(path);
        std::fprintf(stderr, "scale %d database built in %.1f s: %s invoices, %s trips, %s pending\n", kScale,
                     seconds, firstCell(*db, "SELECT COUNT(*) FROM Facturas").c_str(),
                     firstCell(*db, "SELECT COUNT(*) FROM Despachos").c_str(),
                     firstCell(*db, "SELECT COUNT(*) FROM FacturasPendientes").c_str());
        prepare();
    }

    void prepare() {
        // The busiest trip of the last days for the sheet.
        sheetTrip =
            firstCell(*db, "SELECT Numero FROM DespachosDetalle GROUP BY Numero ORDER BY COUNT(*) DESC, "
                           "Numero DESC LIMIT 1");
        openTrip = suitedb::toText(db->execute("Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, "
                                               "@IDVEHICULO=1, @DESCRIPCION='PRUEBA DE CARGA', "
                                               "@IdRuta=1,@NOTAS='', @USUARIO='demo',@IdCD=1")
                                       .rows[0][0]);
        const suitedb::Result rows = db->execute("Exec nuvGetDespachos @OPCION='E', @IdCD=1");
        for (const auto& row : rows.rows) {
            pending.emplace_back(suitedb::toText(row[1]), suitedb::toText(row[2]));
        }
        std::fprintf(stderr, "centre 1 lists %zu pending invoices; sheet of trip %s\n", pending.size(),
                     sheetTrip.c_str());
    }
    ~LoadDatabase() {
        db.reset();
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }
};

LoadDatabase& load() {
    static LoadDatabase database;
    return database;
}

void run(benchmark::State& state, const std::string& text) {
    suitedb::Database& db = *load().db;
    std::size_t rows = 0;
    for (auto _ : state) {
        const suitedb::Result result = db.execute(text);
        rows = result.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_PendingOfCentre(benchmark::State& state) {
    run(state, "Exec nuvGetDespachos @OPCION='E', @IdCD=1");
}

void BM_PendingOfEveryCentre(benchmark::State& state) {
    run(state, "Exec nuvGetDespachos @OPCION='E', @IdCD=0");
}

void BM_DispatchSheet(benchmark::State& state) {
    run(state, "Exec nuvGetDespachos @NUMERO=" + load().sheetTrip + ", @OPCION='G'");
}

void BM_DeliveryTimesMonth(benchmark::State& state) {
    run(state, "Exec nuvGetFacturas @FECHA_INICIAL='" + dayText(-30) + "', @FECHA_FINAL='" + dayText(0) +
                   "', @OPCION='W'");
}

void BM_PendingDispatchReportMonth(benchmark::State& state) {
    run(state, "Exec nuvGetFacturas @FECHA_INICIAL='" + dayText(-30) + "', @FECHA_FINAL='" + dayText(0) +
                   "', @OPCION='U'");
}

// One invoice added to an open trip per iteration, each a different pending invoice.
void BM_AddInvoice(benchmark::State& state) {
    LoadDatabase& database = load();
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == database.pending.size()) {
            state.SkipWithError("no pending invoice left");
            break;
        }
        const auto& [serie, numero] = database.pending[next++];
        database.db->execute("Exec nuvSetDespachos @OPCION='C', @SERIE='" + serie + "', @NUMERO_F=" + numero +
                             ", @NUMERO=" + database.openTrip);
    }
}

BENCHMARK(BM_PendingOfCentre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingOfEveryCentre)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliveryTimesMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingDispatchReportMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddInvoice)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

BENCHMARK_MAIN();
