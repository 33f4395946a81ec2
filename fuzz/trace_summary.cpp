// Fuzz target: any bytes as one message, read for the trace in both
// directions. The reading must stay inside the bytes, whatever their counts
// claim, and a login message must never show its password bytes.
//
// Long run (Debug build with -DROUTELET_FUZZ=ON -DROUTELET_SANITIZE=ON):
//   mkdir -p fuzz/corpus-trace
//   build-tests/bin/fuzz_trace_summary fuzz/corpus-trace -max_total_time=3600 -jobs=2
// The short run in CTest (fuzz/trace_summary) lasts 20 seconds.
#include "link/TraceSummary.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view message(reinterpret_cast<const char*>(data), size);
    (void)routelet::SummarizeMessage(message, routelet::Direction::Received);
    (void)routelet::SummarizeMessage(message, routelet::Direction::Sent);
    const std::string hex = routelet::TraceHex(message);
    // A login shows its command, its zero and its length byte, and no more.
    if (size > 4 && data[0] == 0x80) {
        const std::string_view afterLength = std::string_view(hex).substr(9);
        if (afterLength.rfind("**", 0) != 0) std::abort();
    }
    return 0;
}
