#include "operations/Take.h"

#include "operations/SalvoMode.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "files/NameCase.h"
#include "files/TraceFileMode.h"
#include "ground/Failover.h"
#include "link/Outbound.h"
#include "platform/FileAccess.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

namespace routelet {

namespace {

// The server software picks up a crosspoint command from one of two files in
// its directory, by switcher model:
//   1201:   "xpt00001.wcf"  offset 0: source, 1 byte;  offset 1: destination, 1 byte
//   others: "xpt00002.wcf"  offset 0: source, int16 LE; offset 2: destination, int16 LE
// Numbers are 0-based. There is no header, count or checksum; bytes after the
// command in a longer existing file are left as they are.

struct CommandFile {
    std::string name;
    std::string bytes;
};

bool fits(int value, int low, int high) { return value >= low && value <= high; }

void appendInt16Le(std::string& out, int value) {
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    out.push_back(static_cast<char>(bits & 0xFF));
    out.push_back(static_cast<char>(bits >> 8));
}

// False when the numbers do not fit the layout of this switcher type.
bool buildCommandFile(std::int16_t switcherType, int source, int destination, CommandFile& file) {
    if (switcherType == SwitcherType1201) {
        if (!fits(source, 0, 255) || !fits(destination, 0, 255)) return false;
        file.name = "xpt00001.wcf";
        file.bytes.clear();
        file.bytes.push_back(static_cast<char>(source));
        file.bytes.push_back(static_cast<char>(destination));
        return true;
    }
    constexpr int low = std::numeric_limits<std::int16_t>::min();
    constexpr int high = std::numeric_limits<std::int16_t>::max();
    if (!fits(source, low, high) || !fits(destination, low, high)) return false;
    file.name = "xpt00002.wcf";
    file.bytes.clear();
    appendInt16Le(file.bytes, source);
    appendInt16Le(file.bytes, destination);
    return true;
}

// The server may pick the command up the moment the name appears, so a
// missing file appears with its bytes; an existing longer file is written in
// place and keeps its length; on a share that tells letter case apart, a
// command file the server keeps under its name in another case is the one
// written. A name that is a symbolic link or anything but
// a regular file (a FIFO would block the panel) is refused.
bool writeAtStart(const std::filesystem::path& path, const std::string& bytes) {
    return platform::WriteAtStart(path, bytes);
}

// Over TCP/IP the source names of this connection are in (or asked for
// again after a count change, when the ones held are out of date).
bool sourceNamesIn(const PanelState& s) {
    return !isTrue(s.TcpIpMode) || (s.PendingRequests & PendingSourceNames) == 0;
}

// Sends the preset's own number to the destination status panel 2 names. A
// preset that is not an entry of the current tables (none held, or its source
// gone), or a destination the panel does not name (its server's switcher
// link reported down), sends nothing.
void crosspointTake(Panel& panel) {
    PanelState& s = panel.state;
    const int position = PresetSourcePosition(s);
    if (position < 0 || !sourceNamesIn(s) || !ControlledDestinationNamed(s)) return;
    const int source = s.SourceListNumbers[static_cast<std::size_t>(position)];
    const int destination = s.OutputChannel;
    const bool sent = isTrue(s.TcpIpMode) ? SendCrosspointChange(panel, destination, source)
                                          : SendCrosspointFile(panel, source, destination);
    if (sent) StartTakeWait(panel, source, destination);
}

}  // namespace

void Take(Panel& panel) {
    PanelState& s = panel.state;
    if (isFalse(s.SwitcherLinkOk) || s.NoSystem) return;
    if (isTrue(s.SalvoKeyEntry))
        KeyTake(panel);
    else if (isTrue(s.SalvoMode))
        SalvoTake(panel);
    else
        crosspointTake(panel);
    DrawMainWindow(panel);
}

bool SendCrosspointFile(Panel& panel, int source, int destination) {
    const PanelState& s = panel.state;
    CommandFile file;
    const bool sent = buildCommandFile(s.SwitcherType, source, destination, file) &&
                      writeAtStart(ndf::ExactOrOtherCase(ActiveServerPath(s), file.name), file.bytes);
    TraceCommandFile(file.name, file.bytes, source, destination, sent);
    if (!sent)
        panel.view.messageBox("Error Sending Crosspoint Command To Server!", "Command Error", MsgIcon::Critical);
    return sent;
}

}  // namespace routelet
