#include "files/NetworkFiles.h"

#include "ground/Failover.h"

#include "display/ChannelError.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "files/TraceFileMode.h"
#include "files/NdfFileAccess.h"
#include "files/NdfTables.h"
#include "files/NameCase.h"

#include <exception>

namespace routelet {

namespace {

const std::string ReadErrorTitle = "Error Reading File";

enum class ReadStep { Names, Crosspoints, Inhibits, Status };

// Reports the failed step and ends the read with False. Only the inhibit step
// leaves SwitcherLinkOk as it was.
bool failRead(Panel& panel, ReadStep step) {
    static const char* const messages[] = {
        "Error Reading Alpha Information File!",
        "Error Reading Crosspoint Map Information File!",
        "Error Reading Inhibit Information File!",
        "Error Reading Status Information File!",
    };
    TraceServerFilesFailed(messages[static_cast<int>(step)]);
    if (step != ReadStep::Names) {
        // The names were read before the step that failed: the preset stays
        // an entry the selector offers under them.
        PadDisplayListToSources(panel.state);
        KeepPresetInTables(panel.state);
    }
    panel.view.messageBox(messages[static_cast<int>(step)], ReadErrorTitle, MsgIcon::Critical);
    if (step != ReadStep::Inhibits) panel.state.SwitcherLinkOk = False;
    return false;
}

enum class Checked { Valid, Invalid, LoginFailed };

// The controlled destination must exist and be in use. An invalid one is not
// controlled (and not replaced by another) before the operator is sent
// through login and setup: only a destination chosen in setup is controlled
// then. While setup itself reads the files, its own destination step decides,
// without a second setup.
Checked checkOutputChannel(Panel& panel) {
    PanelState& s = panel.state;
    if (DestinationInUse(s, s.OutputChannel)) {
        ControlDestination(s, s.OutputChannel);
        return Checked::Valid;
    }
    ControlNoDestination(s);
    s.WithdrawnChannelToReport = 0;
    if (isTrue(s.SetupOpen)) return Checked::Valid;
    DrawMainWindow(panel);
    if (!RunChannelErrorSequence(panel, s.OutputChannel + 1LL)) return Checked::LoginFailed;
    return Checked::Valid;
}

// The tables are in: the preset moves onto the routed source and the
// windows show both.
void showFirstDisplay(Panel& panel) {
    PanelState& s = panel.state;
    if (const auto d = ndf::FindLastDestPosition(s)) s.DestIndex = *d;
    if (const auto k = ndf::FindRoutedSourcePosition(s)) s.CurrentIndex = *k;
    s.NoSystem = false;
    s.ServerLossShown = false;
    s.DestinationShown = DestinationReport::Named;
    PadDisplayListToSources(s);
    SetPresetToRoutedSource(s);
    DrawMainWindow(panel);
}

// The inhibit map and everything that rests on the names, the map and the
// output channel. Any fault here is reported as an inhibit-file error.
Checked readInhibitsAndShow(Panel& panel) {
    PanelState& s = panel.state;
    if (ndf::LoadInhibits(s, ndf::Reread::Always) != ndf::Load::Read) return Checked::Invalid;
    if (!ndf::RebuildSourcePositions(s)) return Checked::Invalid;
    const Checked channel = checkOutputChannel(panel);
    if (channel != Checked::Valid) return channel;
    // The first display looks up what the map routes to the controlled
    // destination: a map without its record fails the read here.
    if (!s.NoControlledDestination && !inRange(s.OutputChannel, s.Crosspoints.size())) return Checked::Invalid;
    showFirstDisplay(panel);
    return Checked::Valid;
}

}  // namespace

void ShowSerialLinkStatus(Panel& panel) {
    PanelState& s = panel.state;
    if (s.StatusByte == 1) s.LinkShown = LinkReport::Ok;
    else if (s.StatusByte == 0) s.LinkShown = LinkReport::NotConnected;
}

bool ReadAlphaFile(Panel& panel) {
    try {
        return ndf::LoadNames(panel.state, ndf::Reread::Always, panel.time().now()) == ndf::Load::Read;
    } catch (const std::exception&) {
        return false;
    }
}

bool HasNamesFile(const std::string& directory) {
    return !directory.empty() && (ndf::FileExists(ndf::ExactOrOtherCase(directory, "lalpha.ndf")) ||
                                  ndf::FileExists(ndf::ExactOrOtherCase(directory, "Alpha.ndf")));
}

bool ReadServerFiles(Panel& panel) {
    PanelState& s = panel.state;
    if (s.ServerPath.empty()) return false;

    if (!ReadAlphaFile(panel)) return failRead(panel, ReadStep::Names);

    bool mapRead = false;
    try {
        mapRead = ndf::LoadCrosspoints(s, ndf::Reread::Always, panel.time().now()).result == ndf::Load::Read;
    } catch (const std::exception&) {
    }
    if (!mapRead) return failRead(panel, ReadStep::Crosspoints);

    Checked inhibits = Checked::Invalid;
    try {
        inhibits = readInhibitsAndShow(panel);
    } catch (const std::exception&) {
    }
    if (inhibits == Checked::LoginFailed) return false;
    if (inhibits == Checked::Invalid) return failRead(panel, ReadStep::Inhibits);

    bool statusRead = false;
    try {
        statusRead = ndf::LoadStatus(s, ndf::Reread::Always, panel.time().now()) == ndf::Load::Read;
    } catch (const std::exception&) {
    }
    if (!statusRead) return failRead(panel, ReadStep::Status);
    ShowSerialLinkStatus(panel);

    s.SwitcherLinkOk = True;
    DrawMainWindow(panel);
    return true;
}

}  // namespace routelet
