// Resident memory of a panel holding the protocol's largest switcher
// (16383 x 16383, 1 % of the cells inhibited), in each link mode. Each
// iteration loads the tables in a fresh process (bench_rss_probe) and
// reports, in MiB:
//   tables     what loading added to the process's resident size
//   resident   the process's resident size with the tables loaded
//   peak       the largest resident size while loading
//   inhibits   what the inhibit map holds
// The budget is 64 MiB for the whole panel, of which the window toolkit's
// own baseline is about 30 MiB: the tables get the rest.
// Run a Release build: build-bench/bin/bench_memory
#include "LargestSwitcher.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace routelet;

namespace {

const std::string& probe() {
    static const std::string path = std::string(ROUTELET_BIN_DIR) + "/bench_rss_probe";
    return path;
}

struct Fixture {
    test::ServerDir dir;
    std::string stream = dir.path() + "table-set.bin";
    std::string output = dir.path() + "probe.txt";
    Fixture() {
        bench::WriteServerFiles(dir, bench::LargestChannels);
        std::ofstream(stream, std::ios::binary) << bench::TableSetStream(bench::LargestChannels);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void runProbe(benchmark::State& state, const std::string& mode, const std::string& input) {
    const Fixture& f = fixture();
    const std::string command = "\"" + probe() + "\" " + mode + " \"" + input + "\" > \"" + f.output + "\"";
    constexpr double KiBPerMiB = 1024.0;
    double before = 0, after = 0, peak = 0, inhibits = 0;
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the probe did not load the tables");
            return;
        }
        std::ifstream in(f.output);
        long b = 0, a = 0, p = 0;
        std::size_t bytes = 0;
        in >> b >> a >> p >> bytes;
        before += static_cast<double>(b);
        after += static_cast<double>(a);
        peak += static_cast<double>(p);
        inhibits += static_cast<double>(bytes) / 1024.0;
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["tables_MiB"] = (after - before) / runs / KiBPerMiB;
    state.counters["resident_MiB"] = after / runs / KiBPerMiB;
    state.counters["peak_MiB"] = peak / runs / KiBPerMiB;
    state.counters["inhibits_MiB"] = inhibits / runs / KiBPerMiB;
}

void BM_ResidentTcp(benchmark::State& state) { runProbe(state, "tcp", fixture().stream); }
BENCHMARK(BM_ResidentTcp)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ResidentFileMode(benchmark::State& state) { runProbe(state, "files", fixture().dir.path()); }
BENCHMARK(BM_ResidentFileMode)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
