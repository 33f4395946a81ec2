// Loads the largest switcher into a fresh panel state, the way the panel
// does, and prints what the process holds resident before and after, so a
// benchmark can measure the tables' memory in a process of their own.
//
//   bench_rss_probe tcp STREAM   the server module's bytes, from the file
//                                STREAM, arriving in 16 KiB pieces, then the
//                                poll tick that shows the initial display
//   bench_rss_probe files DIR    the full File-Mode read of the server
//                                directory DIR (ending in a separator)
//
// Prints "before-KiB after-KiB peak-KiB inhibit-map-bytes"; exit code 1 when
// the tables did not load. Resident sizes come from /proc/self/status and
// read 0 where that file does not exist.
#include "files/NetworkFiles.h"
#include "ground/PanelState.h"
#include "link/Connection.h"
#include "link/RxDrain.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace routelet;

namespace {

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return 0;
}

bool loadOverTcp(Panel& panel, const char* streamFile) {
    PanelState& s = panel.state;
    s.TcpIpMode = True;
    OnSocketConnected(panel);
    std::ifstream in(streamFile, std::ios::binary);
    std::string chunk(16 * 1024, '\0');
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        s.RxBuffer.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        DrainRxBuffer(panel);
    }
    while (!s.RxBuffer.empty()) DecodeTick(panel);
    TcpPollTick(panel);
    return s.PendingRequests == 0 && isTrue(s.LinkInitialised);
}

bool loadFromFiles(Panel& panel, const char* dir) {
    panel.state.ServerPath = dir;
    return ReadServerFiles(panel);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    PanelState s;
    InitPanelState(s);
    test::FakeView view;
    test::FakeSocket socket;
    Panel panel{s, view, &socket};
    const long before = statusKiB("VmRSS:");
    const bool loaded = mode == "tcp" ? loadOverTcp(panel, argv[2]) : loadFromFiles(panel, argv[2]);
    if (!loaded) {
        std::fprintf(stderr, "tables not loaded: pending requests %d, link initialised %d\n", s.PendingRequests, s.LinkInitialised);
        return 1;
    }
    std::printf("%ld %ld %ld %zu\n", before, statusKiB("VmRSS:"), statusKiB("VmHWM:"), s.InhibitMap.byteSize());
    return 0;
}
