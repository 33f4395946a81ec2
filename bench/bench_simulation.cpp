// How many simulated events the seeded simulation runs per second, in each
// link mode: the figure that sizes the test command's seeds and a soak.
#include "Run.h"

#include <benchmark/benchmark.h>

namespace {

void runSeeds(benchmark::State& state, simulation::LinkMode mode) {
    std::uint64_t seed = 1;
    std::int64_t events = 0;
    for (auto _ : state) {
        const simulation::RunResult result = simulation::RunOnce({seed++, 2000, mode, true, false});
        benchmark::DoNotOptimize(result.passed);
        events += result.events;
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsRate);
}

void BM_SimulationTcp(benchmark::State& state) { runSeeds(state, simulation::LinkMode::Tcp); }
void BM_SimulationFile(benchmark::State& state) { runSeeds(state, simulation::LinkMode::File); }

}  // namespace

BENCHMARK(BM_SimulationTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulationFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
