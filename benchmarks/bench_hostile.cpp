// Hostile and costly inputs of the embedded database: reading a call of N parameters (linear in
// N; 80,000 parameters once took 25 s) and checking one password with today's rounds (the cost
// of every login and of every demo database's users once per process).

#include "suitedb/CommandParser.h"
#include "suitedb/Password.h"

#include <benchmark/benchmark.h>
#include <string>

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

} // namespace

BENCHMARK_MAIN();
