// Hostile and costly inputs of the embedded database: reading a call of N parameters (linear in
// N; 80,000 parameters once took 25 s) and checking one password with today's rounds (the cost
// of every login and of every demo database's users once per process). And of the protocol test
// server: one value of N MB answered in packets of 512 bytes (linear in N; 32 MB once took 49 s
// of CPU, each packet erased from the front of the answer).

#include "suitedb/CommandParser.h"
#include "suitedb/Password.h"
#include "suitedb/SuiteDb.h"
#include "tds/TdsSession.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void ParseManyParameters(benchmark::State& state) {
    std::string text = "Exec nuvPermisos";
    for (int i = 0; i < state.range(0); ++i) {
        text += (i == 0 ? " @P" : ", @P") + std::to_string(i) + "='valor " + std::to_string(i) + "'";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(suitedb::CommandParser::parse(text));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ParseManyParameters)
    ->RangeMultiplier(4)
    ->Range(1000, 80000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

void CheckPassword(benchmark::State& state) {
    const suitedb::StoredPassword stored = suitedb::Password::protect("demo");
    for (auto _ : state) {
        benchmark::DoNotOptimize(suitedb::Password::matches("demo", stored));
    }
}
BENCHMARK(CheckPassword)->Unit(benchmark::kMillisecond);

void AnswerLargeValueInSmallPackets(benchmark::State& state) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("bench_hostile_" + std::to_string(::getpid()) + ".sqlite");
    suitedb::Database::create(path.string(), 1);
    auto database = suitedb::Database::open(path.string());
    database->setServed(true);
    tds::ServerShared shared;
    tds::SessionState session;
    session.packetSize = 512;
    const std::string text = "SELECT zeroblob(" + std::to_string(state.range(0) * 1000000) + ") AS X";
    for (auto _ : state) {
        bool complete = false;
        benchmark::DoNotOptimize(tds::TdsSession::answerBatch(shared, *database, text, &complete, session));
    }
    state.SetComplexityN(state.range(0));
    database.reset();
    std::filesystem::remove(path);
}
BENCHMARK(AnswerLargeValueInSmallPackets)
    ->RangeMultiplier(2)
    ->Range(4, 32)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
