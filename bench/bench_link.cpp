// Budgets of the server link's decoder:
//  - a full crosspoint map of 16383 destinations arriving in 16 KiB chunks is
//    cut and applied in at most 5x the time of one plain pass that takes the
//    same chunks in and sums their bytes (BM_CrosspointMapInChunks against
//    BM_PlainPassOverChunks);
//  - a burst of 1000 take messages (BM_TakeBurst);
//  - a 4096-name source table well under 20 ms, a 16383-name table with many
//    equal names under 1 s (BM_SourceTable);
//  - a source or destination table of 16383 names that changes the count,
//    applied, under 10 ms (BM_NameTableChangingCount);
//  - the whole table set of the largest switcher (16383 x 16383, 1 % of the
//    inhibit map set) from its first byte to the initial display, under
//    300 ms (BM_TableSetToInitialDisplay).
#include "ground/PanelState.h"
#include "link/ByteManipulation.h"
#include "link/Dispatcher.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "link/RxDrain.h"
#include "LargestSwitcher.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace routelet;

namespace {

constexpr int Destinations = 16383;
constexpr int LevelsPerDestination = 8;
constexpr std::size_t ChunkSize = 16 * 1024;

std::string withTrailer(std::string m) {
    AppendTrailer(m);
    return m;
}

// Tagged, three numbers per entry: the widest form of the map.
const std::string& fullCrosspointMap() {
    static const std::string map = [] {
        std::mt19937 random(1);
        std::string m(1, '\xF6');
        m.push_back(0x4A);
        AppendNumber14(m, Destinations);
        AppendNumber14(m, 0);
        for (int d = 0; d < Destinations; ++d) {
            AppendNumber14(m, LevelsPerDestination);
            m.push_back(0);
            for (int level = 0; level < LevelsPerDestination; ++level) {
                m.push_back(1);
                AppendNumber14(m, static_cast<int>(random() % 4096));
                AppendNumber14(m, level);
                AppendNumber14(m, 0);
            }
        }
        return withTrailer(m);
    }();
    return map;
}

struct Link {
    PanelState state;
    test::FakeView view;
    test::FakeSocket socket;
    Panel panel{state, view, &socket};
    explicit Link(int destinations = 256) {
        InitPanelState(state);
        state.NumDestinations = destinations;
        state.Crosspoints.assign(static_cast<std::size_t>(destinations), OutputRec{});
    }
};

void BM_PlainPassOverChunks(benchmark::State& st) {
    const std::string& map = fullCrosspointMap();
    for (auto _ : st) {
        std::string buffer;
        unsigned sum = 0;
        for (std::size_t at = 0; at < map.size(); at += ChunkSize) {
            const std::string_view chunk = std::string_view(map).substr(at, ChunkSize);
            buffer.append(chunk);
            for (unsigned char b : chunk) sum += b;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(buffer.data());
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * map.size()));
}
BENCHMARK(BM_PlainPassOverChunks)->Unit(benchmark::kMillisecond);

void BM_CrosspointMapInChunks(benchmark::State& st) {
    const std::string& map = fullCrosspointMap();
    Link link(Destinations);
    for (auto _ : st) {
        link.state.PendingRequests = PendingXptMap;
        for (std::size_t at = 0; at < map.size(); at += ChunkSize) {
            link.state.RxBuffer.append(map, at, ChunkSize);
            // the data-arrival event, then a few decode ticks before more comes
            for (int call = 0; call < 4; ++call) ProcessCommand(link.panel);
        }
        if (link.state.PendingRequests != 0) st.SkipWithError("map not applied");
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * map.size()));
}
BENCHMARK(BM_CrosspointMapInChunks)->Unit(benchmark::kMillisecond);

void BM_TakeBurst(benchmark::State& st) {
    std::string burst;
    for (int k = 0; k < 1000; ++k) {
        std::string m(1, '\xFE');
        AppendNumber14(m, 1028);
        AppendNumber14(m, k % 256);
        AppendNumber14(m, (k * 7) % 256);
        burst += withTrailer(m);
    }
    Link link;
    for (auto _ : st) {
        link.state.RxBuffer = burst;
        int handled = 0;
        while (ProcessCommand(link.panel)) ++handled;
        if (handled != 1000) st.SkipWithError("not every take handled");
    }
    st.counters["takes"] = 1000;
}
BENCHMARK(BM_TakeBurst)->Unit(benchmark::kMicrosecond);

// A source table of n names; with fewDistinct, names repeat in varying case.
std::string sourceTable(int n, bool fewDistinct) {
    std::mt19937 random(3);
    std::vector<int> numbers(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) numbers[static_cast<std::size_t>(k)] = k;
    std::shuffle(numbers.begin(), numbers.end(), random);
    std::string m(1, '\xFC');
    m.push_back(10);
    m.push_back(8);
    AppendNumber14(m, n);
    AppendNumber14(m, 0);
    for (int k = 0; k < n; ++k) {
        std::string name;
        if (fewDistinct) {
            name = "CAM" + std::to_string(random() % 40);
            for (char& c : name)
                if (random() % 2 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        } else {
            name = "SRC" + std::to_string(random() % 100000);
        }
        name.resize(8, ' ');
        m += name;
        AppendNumber14(m, numbers[static_cast<std::size_t>(k)]);
    }
    return withTrailer(m);
}

void BM_SourceTable(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    const std::string table = sourceTable(n, st.range(1) != 0);
    Link link;
    for (auto _ : st) {
        link.state.PendingRequests = PendingSourceNames;
        ProcessAlphaTable(link.panel, table);
        if (link.state.NumSources != n) st.SkipWithError("table not applied");
    }
}
BENCHMARK(BM_SourceTable)->Args({4096, 0})->Args({16383, 1})->Unit(benchmark::kMillisecond);

// A panel holding the largest switcher gets a name table of one channel more
// or less, turn about: every table changes the count, so the inhibit map is
// re-dimensioned and asked for again.
void BM_NameTableChangingCount(benchmark::State& st) {
    const int type = static_cast<int>(st.range(0));
    const std::string tables[] = {bench::NameTableMessage(type, bench::LargestChannels),
                                  bench::NameTableMessage(type, bench::LargestChannels - 1)};
    Link link;
    link.state.RxBuffer = bench::TableSetStream(bench::LargestChannels);
    while (!link.state.RxBuffer.empty()) DrainRxBuffer(link.panel);
    std::size_t next = 1;
    for (auto _ : st) {
        ProcessAlphaTable(link.panel, tables[next]);
        const int expected = bench::LargestChannels - static_cast<int>(next);
        if ((type == 10 ? link.state.NumSources : link.state.NumDestinations) != expected) st.SkipWithError("table not applied");
        next = 1 - next;
    }
}
BENCHMARK(BM_NameTableChangingCount)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// As the socket delivers it: 16 KiB pieces, each drained as it arrives, the
// decode ticks for what is left, then the poll tick's initial display.
void BM_TableSetToInitialDisplay(benchmark::State& st) {
    const std::string stream = bench::TableSetStream(bench::LargestChannels);
    for (auto _ : st) {
        st.PauseTiming();
        auto link = std::make_unique<Link>();
        link->state.TcpIpMode = True;
        OnSocketConnected(link->panel);
        st.ResumeTiming();
        for (std::size_t at = 0; at < stream.size(); at += ChunkSize) {
            link->state.RxBuffer.append(stream, at, ChunkSize);
            DrainRxBuffer(link->panel);
        }
        while (!link->state.RxBuffer.empty()) DecodeTick(link->panel);
        TcpPollTick(link->panel);
        if (!isTrue(link->state.LinkInitialised)) st.SkipWithError("no initial display");
        st.PauseTiming();
        link.reset();
        st.ResumeTiming();
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * stream.size()));
}
BENCHMARK(BM_TableSetToInitialDisplay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
