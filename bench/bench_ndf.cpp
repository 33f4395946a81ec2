// Budgets of the File-Mode readers:
//  - an idle refresh cycle (no file changed) costs about the file-system
//    touches it needs: the status file's time, one byte of the crosspoint map,
//    the times of the name and inhibit files, and the check that the map is a
//    regular file (compare BM_IdleCycle with
//    BM_IdleCycleSystemCalls);
//  - a full read of a 4096-source x 4096-destination switcher (16 MiB inhibit
//    map) stays within 3x of reading the same bytes into memory (compare
//    BM_FullRead/4096 with BM_FullReadBytesOnly/4096);
//  - the largest switcher, 16383 x 16383 with a 256 MiB linhbt.ndf: its first
//    read into a fresh panel (BM_FirstRead/16383), and the re-read of the
//    refresh cycle after linhbt.ndf changed (BM_InhibitReread/16383), each
//    within 1.5x of reading the same files' bytes once
//    (BM_FullReadBytesOnly/16383 and BM_InhibitBytesOnly/16383).
// Run a Release build: build-bench/bin/bench_ndf
#include "ground/PanelState.h"
#include "operations/RefreshCycle.h"
#include "files/NetworkFiles.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"
#include "LargestSwitcher.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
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

ServerDir& switcherFiles(int channels) {
    static std::map<int, std::unique_ptr<ServerDir>> dirs;
    auto& dir = dirs[channels];
    if (!dir) {
        dir = std::make_unique<ServerDir>();
        bench::WriteServerFiles(*dir, channels);
    }
    return *dir;
}

ServerDir& bigSwitcher() { return switcherFiles(Channels); }

struct LoadedPanel {
    PanelState s;
    FakeView v;
    Panel panel{s, v};
    explicit LoadedPanel(int channels = Channels) {
        InitPanelState(s);
        s.ServerPath = switcherFiles(channels).path();
        s.OutputChannel = channels - 1;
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
    LoadedPanel p(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!ReadServerFiles(p.panel)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.s.InhibitMap.at(1, 1));
    }
}
BENCHMARK(BM_FullRead)->Arg(Channels)->Arg(bench::LargestChannels)->Unit(benchmark::kMillisecond);

// The first read of a panel: the tables are allocated afresh.
void BM_FirstRead(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<LoadedPanel>(channels);
        p->s = PanelState{};
        InitPanelState(p->s);
        p->s.ServerPath = switcherFiles(channels).path();
        p->s.OutputChannel = channels - 1;
        state.ResumeTiming();
        if (!ReadServerFiles(p->panel)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p->s.InhibitMap.at(1, 1));
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRead)->Arg(Channels)->Arg(bench::LargestChannels)->Unit(benchmark::kMillisecond);

// A refresh tick after the server rewrote linhbt.ndf (its time moved).
void BM_InhibitReread(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    LoadedPanel p(channels);
    FileModeTick(p.panel);
    for (auto _ : state) {
        state.PauseTiming();
        const std::string before = p.s.InhibitFileTime;
        switcherFiles(channels).setTime("linhbt.ndf", std::filesystem::file_time_type::clock::now());
        state.ResumeTiming();
        FileModeTick(p.panel);
        if (p.s.InhibitFileTime == before || p.s.MissedCycles != 0) state.SkipWithError("no re-read");
    }
}
BENCHMARK(BM_InhibitReread)->Arg(bench::LargestChannels)->Unit(benchmark::kMillisecond);

Bytes readWhole(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void BM_FullReadBytesOnly(benchmark::State& state) {
    const std::string dir = switcherFiles(static_cast<int>(state.range(0))).path();
    for (auto _ : state) {
        for (const char* name : {"lalpha.ndf", "lxptmap.ndf", "linhbt.ndf", "Status.ndf"}) {
            Bytes bytes = readWhole(dir + name);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
}
BENCHMARK(BM_FullReadBytesOnly)->Arg(Channels)->Arg(bench::LargestChannels)->Unit(benchmark::kMillisecond);

void BM_InhibitBytesOnly(benchmark::State& state) {
    const std::string file = switcherFiles(static_cast<int>(state.range(0))).path() + "linhbt.ndf";
    for (auto _ : state) {
        Bytes bytes = readWhole(file);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_InhibitBytesOnly)->Arg(bench::LargestChannels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
