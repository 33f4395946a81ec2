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
//    300 ms (BM_TableSetToInitialDisplay);
//  - a 200 MB flood of garbage caught up with in at most 5 s, random 8-bit
//    or 7-bit bytes, with the trace on or off (BM_GarbageFlood: its counter
//    catch_up_s_200MB).
#include "ground/PanelState.h"
#include "link/ByteManipulation.h"
#include "link/Dispatcher.h"
#include "link/Connection.h"
#include "link/Inbound.h"
#include "link/RxDrain.h"
#include "ground/TcpSocket.h"
#include "ground/Trace.h"
#include "LargestSwitcher.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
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

// ---- a flood of garbage ----

// A server that sends random bytes without end, as fast as the panel reads
// them: each read finds as much as the socket holds ahead (its read-ahead
// buffer, 256 KiB in the panel's socket) and it refills between events.
// What the panel writes back is taken and forgotten.
class FloodSocket : public platform::TcpSocket {
public:
    static constexpr std::size_t ReadAhead = 256 * 1024;

    explicit FloodSocket(const std::string& pattern) : pattern_(pattern) {}
    bool connectToHost(const std::string&, std::int32_t) override { return true; }
    void close() override {}
    bool isConnected() const override { return true; }
    std::string readAvailable(std::size_t maxBytes) override {
        const std::size_t n = std::min(maxBytes, held_);
        std::string out;
        out.reserve(n);
        while (out.size() < n) {
            const std::size_t piece = std::min(n - out.size(), pattern_.size() - at_);
            out.append(pattern_, at_, piece);
            at_ = (at_ + piece) % pattern_.size();
        }
        held_ -= n;
        read_ += n;
        return out;
    }
    std::int64_t write(const std::string& bytes) override { return static_cast<std::int64_t>(bytes.size()); }
    std::int64_t pendingWriteBytes() const override { return 0; }

    void refill() { held_ = ReadAhead; }
    std::uint64_t bytesRead() const { return read_; }

private:
    const std::string& pattern_;
    std::size_t at_ = 0;
    std::size_t held_ = 0;
    std::uint64_t read_ = 0;
};

const std::string& garbage(int bits) {
    static std::string eight, seven;
    std::string& g = bits == 8 ? eight : seven;
    if (g.empty()) {
        std::mt19937 random(static_cast<unsigned>(bits));
        g.resize(16 * 1024 * 1024);
        for (char& c : g) c = static_cast<char>(random() & (bits == 8 ? 0xFF : 0x7F));
    }
    return g;
}

// Random 8-bit or 7-bit garbage through the receive path and the decoder, as
// the main window's event loop delivers it. The flood always fills the
// socket's read-ahead again; when a read made room there, the socket's next
// data-arrival event follows at once, and the 10 ms decode timer fires when
// it is due (late when an event overran it, as a timer does). The loop is
// played on a clock of its own that runs by the measured time of each event
// and stands still between events only while waiting for a tick, so the time
// to catch up on a 200 MB flood is where that clock ends, scaled (counter
// catch_up_s_200MB: on this machine, as loaded as it is). The same sum with
// the processor time of each event in place of its wall time is what a quiet
// machine takes (catch_up_quiet_s_200MB). longest_event_ms is the longest
// event the window waited for. Arguments: bits, trace on (1) or off (0).
void BM_GarbageFlood(benchmark::State& st) {
    using Duration = std::chrono::duration<double>;
    const int bits = static_cast<int>(st.range(0));
    const bool traced = st.range(1) != 0;
    constexpr std::uint64_t FloodBytes = 64ULL * 1024 * 1024;
    constexpr Duration TickPeriod = std::chrono::milliseconds(10);
    const std::string& pattern = garbage(bits);
    const std::filesystem::path tracePath = std::filesystem::temp_directory_path() / "routelet-bench-flood.trace";
    if (traced) {
        std::string error;
        if (!trace::open(tracePath.string(), error)) {
            st.SkipWithError(error.c_str());
            return;
        }
    }
    Duration catchUp{};
    Duration catchUpQuiet{};
    Duration longest{};
    std::uint64_t decoded = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto link = std::make_unique<Link>();
        FloodSocket socket(pattern);
        link->panel.socket = &socket;
        link->state.TcpIpMode = True;
        OnSocketConnected(link->panel);
        st.ResumeTiming();
        Duration now{};
        Duration quiet{};
        Duration nextTick = TickPeriod;
        bool arrivalDue = true;
        // Runs one event on the loop's clock; true when it read from the socket.
        auto run = [&](auto&& event) {
            socket.refill();
            const std::uint64_t before = socket.bytesRead();
            const std::clock_t cpuStart = std::clock();
            const auto start = std::chrono::steady_clock::now();
            event();
            const Duration took = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took);
            now += took;
            quiet += Duration(static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
            return socket.bytesRead() != before;
        };
        while (socket.bytesRead() < FloodBytes) {
            const bool ticking = link->view.timerEnabled(MainTimer::Decode);
            if (ticking && now >= nextTick) {
                const Duration firedAt = now;
                arrivalDue = run([&] { DecodeTick(link->panel); }) || arrivalDue;
                nextTick += TickPeriod;
                if (nextTick < firedAt) nextTick = firedAt + TickPeriod;
            } else if (arrivalDue) {
                arrivalDue = run([&] { OnSocketDataArrival(link->panel); });
            } else if (ticking) {
                quiet += nextTick - now;
                now = nextTick;  // idle until the timer fires
            } else {
                arrivalDue = true;  // the socket still holds bytes: it says so
            }
        }
        decoded += socket.bytesRead();
        catchUp += now;
        catchUpQuiet += quiet;
        st.PauseTiming();
        link.reset();
        st.ResumeTiming();
    }
    if (traced) {
        trace::close();
        std::error_code ec;
        std::filesystem::remove(tracePath, ec);
    }
    st.counters["catch_up_s_200MB"] = catchUp.count() * (200.0e6 / static_cast<double>(decoded));
    st.counters["catch_up_quiet_s_200MB"] = catchUpQuiet.count() * (200.0e6 / static_cast<double>(decoded));
    st.counters["longest_event_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    st.SetBytesProcessed(static_cast<std::int64_t>(decoded));
}
BENCHMARK(BM_GarbageFlood)
    ->ArgNames({"bits", "trace"})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Args({7, 0})
    ->Args({7, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
