// How long the window waits for the link's work: the longest single event
// (a data-arrival event or a decode tick) while the panel takes the largest
// input the protocol allows. Budget: every event well under 250 ms, so the
// window answers within a quarter of a second at any input size.
//
//  - BM_LargestTablesLongestEvent: the largest table set over TCP/IP (16383
//    sources and destinations, a crosspoint map of 64 tagged three-number
//    entries per destination, an inhibit map of 16383 one-source runs per
//    destination: some 545 MB), delivered through the receive path as fast
//    as the decoder takes it.
//  - BM_LargestInhibitFileLongestTick: File Mode, a linhbt.ndf of 32767 x
//    32767 (1 GiB) that changed: the refresh ticks until the new map is in
//    place.
//  - BM_LargestSalvoEvents: the largest salvo-events message (16383 salvos of
//    16383 records, 3.5 GB, beyond 2 GiB), in 1 MiB pieces; the counter
//    held_MiB is the most the receive buffer held.
//
// Counters: longest_event_ms, the longest event; events, how many there
// were. The time of an iteration is the whole input.
#include "ground/PanelState.h"
#include "ground/TcpSocket.h"
#include "link/ByteManipulation.h"
#include "link/Connection.h"
#include "link/Dispatcher.h"
#include "operations/RefreshCycle.h"
#include "support/FakeView.h"
#include "support/NdfFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace routelet;

namespace {

constexpr int Channels = 16383;

std::string withTrailer(std::string m) {
    AppendTrailer(m);
    return m;
}

std::string nameTable(int type) {
    std::string m{'\xFC', static_cast<char>(type), 8};
    AppendNumber14(m, Channels);
    AppendNumber14(m, 0);
    for (int k = 0; k < Channels; ++k) {
        std::string name = "CH" + std::to_string(k);
        name.resize(8, ' ');
        m += name;
        AppendNumber14(m, k);
    }
    return withTrailer(m);
}

std::string widestCrosspointMap() {
    std::string m{'\xF6', 0x4A};
    AppendNumber14(m, Channels);
    AppendNumber14(m, 0);
    for (int d = 0; d < Channels; ++d) {
        AppendNumber14(m, 64);
        m.push_back(0);
        for (int e = 0; e < 64; ++e) {
            m.push_back(1);
            AppendNumber14(m, (d + e) % Channels);
            AppendNumber14(m, e);
            AppendNumber14(m, 0);
        }
    }
    return withTrailer(m);
}

// Every destination: 16383 runs of one source, inhibited and free in turn.
std::string longestInhibitMap() {
    std::string block;
    AppendNumber14(block, Channels);
    for (int r = 0; r < Channels; ++r) {
        block.push_back(static_cast<char>(r % 2 == 0 ? 0x41 : 0x01));
        block.push_back(0);
    }
    std::string m{'\xF8', 0};
    AppendNumber14(m, Channels);
    AppendNumber14(m, 0);
    m.reserve(m.size() + block.size() * Channels + 2);
    for (int d = 0; d < Channels; ++d) m += block;
    return withTrailer(m);
}

const std::string& largestTableSet() {
    static const std::string stream = [] {
        std::string s = "\xF4";
        s += nameTable(10) + nameTable(20) + widestCrosspointMap() + longestInhibitMap();
        return s;
    }();
    return stream;
}

// Delivers a stream as the socket would: each read takes what it is
// allowed to of what is left.
class StreamSocket : public platform::TcpSocket {
public:
    explicit StreamSocket(std::string_view bytes) : bytes_(bytes) {}
    bool connectToHost(const std::string&, std::int32_t) override { return true; }
    void close() override {}
    bool isConnected() const override { return true; }
    std::string readAvailable(std::size_t maxBytes) override {
        const std::string_view out = bytes_.substr(at_, maxBytes);
        at_ += out.size();
        return std::string(out);
    }
    std::int64_t write(const std::string& bytes) override { return static_cast<std::int64_t>(bytes.size()); }
    std::int64_t pendingWriteBytes() const override { return 0; }
    bool drained() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The longest of the events timed through it.
class EventTimer {
public:
    template <typename Event>
    void time(Event&& event) {
        const auto start = std::chrono::steady_clock::now();
        event();
        longest_ = std::max(longest_, std::chrono::steady_clock::now() - start);
        ++events_;
    }
    double longestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
    double events() const { return static_cast<double>(events_); }

private:
    std::chrono::steady_clock::duration longest_{};
    long long events_ = 0;
};

void BM_LargestTablesLongestEvent(benchmark::State& st) {
    const std::string& stream = largestTableSet();
    EventTimer timer;
    for (auto _ : st) {
        st.PauseTiming();
        auto state = std::make_unique<PanelState>();
        InitPanelState(*state);
        state->TcpIpMode = True;
        test::FakeView view;
        StreamSocket socket(stream);
        Panel panel{*state, view, &socket};
        OnSocketConnected(panel);
        st.ResumeTiming();
        while (!socket.drained() || !state->RxBuffer.empty()) {
            timer.time([&] { OnSocketDataArrival(panel); });
            while (view.timerEnabled(MainTimer::Decode) && !state->RxBuffer.empty())
                timer.time([&] { DecodeTick(panel); });
        }
        if (state->PendingRequests != 0) st.SkipWithError("tables not all applied");
        st.PauseTiming();
        state.reset();
        st.ResumeTiming();
    }
    st.counters["longest_event_ms"] = timer.longestMs();
    st.counters["events"] = timer.events() / static_cast<double>(st.iterations());
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * stream.size()));
}
BENCHMARK(BM_LargestTablesLongestEvent)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LargestInhibitFileLongestTick(benchmark::State& st) {
    constexpr int Side = 32767;
    test::Bytes linhbt;
    {
        std::string cells(std::size_t{Side} * Side, '0');
        for (std::size_t at = 12345; at < cells.size(); at += 9973) cells[at] = '1';
        linhbt = test::LinhbtFile(Side, Side, cells);
    }
    EventTimer timer;
    long long ticks = 0;
    for (auto _ : st) {
        st.PauseTiming();
        test::ServerDir dir;
        dir.writeSmallSwitcher();
        auto state = std::make_unique<PanelState>();
        InitPanelState(*state);
        state->ServerPath = dir.path();
        test::FakeView view;
        Panel panel{*state, view, nullptr};
        FileModeTick(panel);  // the small switcher's tables
        dir.write("linhbt.ndf", linhbt);  // then the server writes the large map
        st.ResumeTiming();
        while (state->InhibitMap.rows() != Side + 1 && ticks < 100000) {
            timer.time([&] { FileModeTick(panel); });
            ++ticks;
        }
        if (state->InhibitMap.rows() != Side + 1) st.SkipWithError("map not read");
        st.PauseTiming();
        state.reset();
        st.ResumeTiming();
    }
    st.counters["longest_event_ms"] = timer.longestMs();
    st.counters["ticks"] = static_cast<double>(ticks) / static_cast<double>(st.iterations());
}
BENCHMARK(BM_LargestInhibitFileLongestTick)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargestSalvoEvents(benchmark::State& st) {
    std::string salvoHead;
    AppendNumber14(salvoHead, 1);
    AppendNumber14(salvoHead, Channels);
    const std::string records(std::size_t{Channels} * 13, '\x01');
    std::string header{'\xEB', 0};
    AppendNumber14(header, Channels);
    AppendNumber14(header, 0);
    std::uint32_t sum = 0;
    for (std::size_t i = 1; i < header.size(); ++i) sum += static_cast<std::uint8_t>(header[i]);
    for (const char c : salvoHead + records) sum += static_cast<std::uint8_t>(c) * std::uint32_t{Channels};
    const std::string trailer{static_cast<char>(sum & 127), '\xFF'};

    EventTimer timer;
    std::size_t held = 0;
    std::uint64_t bytes = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto state = std::make_unique<PanelState>();
        InitPanelState(*state);
        test::FakeView view;
        Panel panel{*state, view, nullptr};
        st.ResumeTiming();
        auto deliver = [&](const std::string& piece) {
            state->RxBuffer += piece;
            held = std::max(held, state->RxBuffer.size());
            bytes += piece.size();
            timer.time([&] {
                while (ProcessCommand(panel)) {
                }
            });
        };
        deliver(header);
        std::string piece;
        for (int k = 0; k < Channels; ++k) {
            piece += salvoHead;
            piece += records;
            if (piece.size() >= 1024 * 1024 || k + 1 == Channels) {
                deliver(piece);
                piece.clear();
            }
        }
        deliver(trailer);
        if (state->NumSalvos != Channels) st.SkipWithError("salvo events not applied");
        st.PauseTiming();
        state.reset();
        st.ResumeTiming();
    }
    st.counters["longest_event_ms"] = timer.longestMs();
    st.counters["held_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
    st.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_LargestSalvoEvents)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
