// Budgets of the File-Mode readers:
//  - an idle refresh cycle (no file changed) costs about the file-system
//    touches it needs: the status file's time, one byte of the crosspoint map,
//    the times of the name and inhibit files, and the check that the map is a
//    regular file (compare BM_IdleCycle with
//    BM_IdleCycleSystemCalls);
//  - a full read of a 4096-source x 4096-destination switcher (16 MiB inhibit
//    map) stays within 3x of reading the same bytes into memory (compare
//    BM_FullRead with BM_FullReadBytesOnly).
// Run a Release build: build-bench/bin/bench_ndf
#include "ground/PanelState.h"
#include "operations/RefreshCycle.h"
#include "files/NetworkFiles.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace routelet;
using namespace routelet::test;

namespace {

constexpr int Channels = 4096;

ServerDir& bigSwitcher() {
    static ServerDir dir = [] {
        ServerDir d;
        d.write("lalpha.ndf", LalphaFile(1201, NumberedChannels("IN ", Channels), NumberedChannels("OUT ", Channels)));
        std::vector<std::vector<int>> records(Channels);
        for (int i = 0; i < Channels; ++i) records[static_cast<std::size_t>(i)] = {(i * 7) % Channels};
        d.write("lxptmap.ndf", LxptmapFile(1, records));
        std::string cells(static_cast<std::size_t>(Channels) * Channels, '0');
        for (std::size_t i = 0; i < cells.size(); i += 97) cells[i] = '1';
        d.write("linhbt.ndf", LinhbtFile(Channels, Channels, cells));
        d.write("Status.ndf", StatusFile(1));
        return d;
    }();
    return dir;
}

struct LoadedPanel {
    PanelState s;
    FakeView v;
    Panel panel{s, v};
    LoadedPanel() {
        InitPanelState(s);
        s.ServerPath = bigSwitcher().path();
        s.OutputChannel = Channels - 1;
        if (!ReadServerFiles(panel)) throw std::runtime_error("read failed");
    }
};

void BM_IdleCycle(benchmark::State& state) {
    LoadedPanel p;
    FileModeTick(p.panel);
    for (auto _ : state) FileModeTick(p.panel);
    if (p.s.MissedCycles != 0 || !isTrue(p.s.SwitcherLinkOk)) state.SkipWithError("cycle did not complete");
}
BENCHMARK(BM_IdleCycle);

void BM_IdleCycleSystemCalls(benchmark::State& state) {
    const std::string dir = bigSwitcher().path();
    const std::string status = dir + "Status.ndf", map = dir + "lxptmap.ndf", names = dir + "lalpha.ndf",
                      inhibits = dir + "linhbt.ndf";
    for (auto _ : state) {
#if defined(__unix__) || defined(__APPLE__)
        struct stat info;
        benchmark::DoNotOptimize(::stat(status.c_str(), &info));
        // Opened without blocking and checked to be a regular file, as the panel must.
        const int fd = ::open(map.c_str(), O_RDONLY | O_NONBLOCK);
        benchmark::DoNotOptimize(::fstat(fd, &info));
        char counter = 0;
        benchmark::DoNotOptimize(::read(fd, &counter, 1));
        ::close(fd);
        benchmark::DoNotOptimize(::stat(names.c_str(), &info));
        benchmark::DoNotOptimize(::stat(inhibits.c_str(), &info));
#else
        benchmark::DoNotOptimize(std::filesystem::last_write_time(status));
        std::ifstream in(map, std::ios::binary);
        char counter = static_cast<char>(in.get());
        benchmark::DoNotOptimize(counter);
        benchmark::DoNotOptimize(std::filesystem::last_write_time(names));
        benchmark::DoNotOptimize(std::filesystem::last_write_time(inhibits));
#endif
    }
}
BENCHMARK(BM_IdleCycleSystemCalls);

void BM_FullRead(benchmark::State& state) {
    LoadedPanel p;
    for (auto _ : state) {
        if (!ReadServerFiles(p.panel)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.s.InhibitMap.at(1, 1));
    }
}
BENCHMARK(BM_FullRead)->Unit(benchmark::kMillisecond);

// The first read of a panel: the tables are allocated afresh.
void BM_FirstRead(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<LoadedPanel>();
        p->s = PanelState{};
        InitPanelState(p->s);
        p->s.ServerPath = bigSwitcher().path();
        p->s.OutputChannel = Channels - 1;
        state.ResumeTiming();
        if (!ReadServerFiles(p->panel)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p->s.InhibitMap.at(1, 1));
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRead)->Unit(benchmark::kMillisecond);

Bytes readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void BM_FullReadBytesOnly(benchmark::State& state) {
    const std::string dir = bigSwitcher().path();
    for (auto _ : state) {
        for (const char* name : {"lalpha.ndf", "lxptmap.ndf", "linhbt.ndf", "Status.ndf"}) {
            Bytes bytes = readWhole(dir + name);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
}
BENCHMARK(BM_FullReadBytesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
