// Fuzz target: bytes from the server, fed to the decoder in chunks, starting
// from a panel that already holds a switcher's tables (64 sources, 48
// destinations, salvos, crosspoint and inhibit maps). The tables are small so
// that each input runs in well under a millisecond: what the fuzzer explores
// is the decoder's handling of the bytes, which does not depend on the
// tables' size.
//
// The input's first byte picks the chunk size; the rest is the byte stream.
// After every chunk the decoder runs until it takes nothing more, as the
// data-arrival event and the decode timer do. The same stream decoded in one
// piece must leave the panel in the same state: what is applied may not
// depend on how the bytes were cut up. An unfinished message is never held
// longer than its layout allows.
//
// Long run (Debug build with -DROUTELET_FUZZ=ON -DROUTELET_SANITIZE=ON):
//   mkdir -p fuzz/corpus-link
//   build-tests/bin/fuzz_link_dispatch fuzz/corpus-link -max_total_time=3600 \
//       -rss_limit_mb=4096 -jobs=2
// The short run in CTest (fuzz/link_dispatch) lasts 20 seconds.
#include "ground/PanelState.h"
#include "link/ByteManipulation.h"
#include "link/Dispatcher.h"
#include "link/MessageBounds.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"

#include <cstdlib>

using namespace routelet;

namespace {

constexpr int Sources = 64;
constexpr int Destinations = 48;

std::string finished(std::string m) {
    AppendTrailer(m);
    return m;
}

std::string nameTable(int type, int count) {
    std::string m{'\xFC', static_cast<char>(type), 8};
    AppendNumber14(m, count);
    AppendNumber14(m, 0);
    for (int k = 0; k < count; ++k) {
        std::string name = "N" + std::to_string((k * 37) % count);
        name.resize(8, ' ');
        m += name;
        AppendNumber14(m, k);
    }
    return finished(m);
}

std::string crosspointMap() {
    std::string m{'\xF6', 0x4A};
    AppendNumber14(m, Destinations);
    AppendNumber14(m, 0);
    for (int d = 0; d < Destinations; ++d) {
        AppendNumber14(m, 2);
        m.push_back(0);
        for (int e = 0; e < 2; ++e) {
            m.push_back(e == 1 && d % 5 == 0 ? 10 : 1);
            AppendNumber14(m, (d * 3 + e) % Sources);
            AppendNumber14(m, e);
            AppendNumber14(m, 0);
        }
    }
    return finished(m);
}

std::string inhibitMap() {
    std::string m{'\xF8', 0};
    AppendNumber14(m, Destinations);
    AppendNumber14(m, 0);
    for (int d = 0; d < Destinations; ++d) {
        AppendNumber14(m, 2);
        m += std::string{static_cast<char>(0x40 | (d % 60)), 0};  // inhibited run
        m += std::string{0x3F, 3};                                // free run
    }
    return finished(m);
}

std::string salvoEvents() {
    std::string m{'\xEB', 0};
    AppendNumber14(m, 20);
    AppendNumber14(m, 0);
    for (int k = 0; k < 20; ++k) {
        AppendNumber14(m, k % 3);
        AppendNumber14(m, 1);
        m += std::string(13, '\x01');
    }
    return finished(m);
}

struct Link {
    PanelState state;
    test::FakeView view;
    test::FakeSocket socket;
    Panel panel{state, view, &socket};
};

const PanelState& loadedState() {
    static const PanelState loaded = [] {
        Link link;
        InitPanelState(link.state);
        link.state.OutputChannel = 3;
        link.state.SwitcherType = 1301;
        link.state.RxBuffer = nameTable(10, Sources) + nameTable(20, Destinations) + nameTable(50, 20) +
                              crosspointMap() + inhibitMap() + salvoEvents();
        while (ProcessCommand(link.panel)) {
        }
        if (link.state.PendingRequests != 0) std::abort();  // the set-up itself must load
        return link.state;
    }();
    return loaded;
}

// The decoded messages left the two panels in the same state.
bool sameOutcome(const Link& a, const Link& b) {
    const PanelState& s = a.state;
    const PanelState& t = b.state;
    auto sameRecords = [](const std::vector<OutputRec>& x, const std::vector<OutputRec>& y) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].Sources[0] != y[i].Sources[0] || x[i].SourceCount != y[i].SourceCount) return false;
        return true;
    };
    return a.socket.sent == b.socket.sent && s.PendingRequests == t.PendingRequests && s.NumSalvos == t.NumSalvos &&
           s.SwitcherType == t.SwitcherType && RxPending(s) == RxPending(t) &&
           s.RxStreamed.active == t.RxStreamed.active && s.RxStreamed.total == t.RxStreamed.total &&
           s.SourceList == t.SourceList && s.SalvoKeys == t.SalvoKeys && sameRecords(s.Crosspoints, t.Crosspoints) &&
           s.InhibitMap == t.InhibitMap;
}

void drain(Link& link) {
    while (ProcessCommand(link.panel)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] * 4u;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    Link inChunks;
    inChunks.state = loadedState();
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        inChunks.state.RxBuffer.append(stream, at, chunk);
        drain(inChunks);
        if (inChunks.state.RxReadPos > inChunks.state.RxBuffer.size()) std::abort();
        const std::string_view held = RxPending(inChunks.state);
        if (!held.empty() && held.size() >= LongestMessage(held)) std::abort();
    }

    Link atOnce;
    atOnce.state = loadedState();
    atOnce.state.RxBuffer = stream;
    drain(atOnce);
    if (!sameOutcome(atOnce, inChunks)) std::abort();
    return 0;
}
