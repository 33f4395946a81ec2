#include "files/NetworkFiles.h"

#include "ground/Failover.h"

#include "display/ChannelError.h"
#include "files/TraceFileMode.h"
#include "files/NdfFileAccess.h"
#include "files/NdfTables.h"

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
    panel.view.messageBox(messages[static_cast<int>(step)], ReadErrorTitle, MsgIcon::Critical);
    if (step != ReadStep::Inhibits) panel.state.SwitcherLinkOk = False;
    return false;
}

enum class Checked { Valid, Invalid, LoginFailed };

// The controlled destination must exist and be in use. An invalid one falls
// back to destination 0 before the operator is sent through login and setup,
// so that the destination chosen in setup is the one that stays.
Checked checkOutputChannel(Panel& panel) {
    PanelState& s = panel.state;
    if (s.OutputChannel > s.NumDestinations - 1) {
        const long long configured = s.OutputChannel + 1LL;
        s.OutputChannel = 0;
        if (!isTrue(s.SetupOpen) && !RunChannelErrorSequence(panel, configured)) return Checked::LoginFailed;
    }
    const auto position = ndf::FindFirstDestPosition(s);
    if (position && s.DestList.at(static_cast<std::size_t>(*position)) == ChannelPlaceholder) {
        const long long configured = s.OutputChannel + 1LL;
        s.OutputChannel = 0;
        if (!RunChannelErrorSequence(panel, configured)) return Checked::LoginFailed;
    }
    return Checked::Valid;
}

// Current source and preset onto the routed source, then the windows.
void showFirstDisplay(Panel& panel) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    if (const auto d = ndf::FindLastDestPosition(s)) s.DestIndex = *d;
    if (const auto k = ndf::FindRoutedSourcePosition(s)) s.CurrentIndex = s.PresetIndex = *k;

    const std::string& current = s.SourceList.at(static_cast<std::size_t>(s.CurrentIndex));
    v.setInputColor(s.CurrentColor);
    v.setInputText(current);
    v.setSelectorValue(s.PresetIndex);
    const std::string& preset = s.SourceList.at(static_cast<std::size_t>(s.PresetIndex));
    v.setPresetColor(s.PresetColor);
    v.setPresetText(preset);
    v.setStatusText(3, ActiveServerPath(s));
    v.setStatusText(2, texts::destControlled(s.DestList.at(static_cast<std::size_t>(s.DestIndex))));
}

// The inhibit map and everything that rests on the names, the map and the
// output channel. Any fault here is reported as an inhibit-file error.
Checked readInhibitsAndShow(Panel& panel) {
    PanelState& s = panel.state;
    if (ndf::LoadInhibits(s, ndf::Reread::Always) != ndf::Load::Read) return Checked::Invalid;
    if (!ndf::RebuildSourcePositions(s)) return Checked::Invalid;
    const Checked channel = checkOutputChannel(panel);
    if (channel != Checked::Valid) return channel;
    showFirstDisplay(panel);
    return Checked::Valid;
}

}  // namespace

void ShowSerialLinkStatus(Panel& panel) {
    if (panel.state.StatusByte == 1) panel.view.setStatusText(1, texts::SerialLinkOk);
    else if (panel.state.StatusByte == 0) panel.view.setStatusText(1, texts::SerialLinkNc);
}

bool ReadAlphaFile(Panel& panel) {
    try {
        if (ndf::LoadNames(panel.state, ndf::Reread::Always) != ndf::Load::Read) return false;
        panel.view.setSelectorMax(panel.state.NumSources - 1);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool HasNamesFile(const std::string& directory) {
    return !directory.empty() && (ndf::FileExists(std::filesystem::path(directory + "lalpha.ndf")) ||
                                  ndf::FileExists(std::filesystem::path(directory + "Alpha.ndf")));
}

bool ReadServerFiles(Panel& panel) {
    PanelState& s = panel.state;
    if (s.ServerPath.empty()) return false;

    if (!ReadAlphaFile(panel)) return failRead(panel, ReadStep::Names);

    bool mapRead = false;
    try {
        mapRead = ndf::LoadCrosspoints(s, ndf::Reread::Always).result == ndf::Load::Read;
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
        statusRead = ndf::LoadStatus(s, ndf::Reread::Always) == ndf::Load::Read;
    } catch (const std::exception&) {
    }
    if (!statusRead) return failRead(panel, ReadStep::Status);
    ShowSerialLinkStatus(panel);

    s.SwitcherLinkOk = True;
    return true;
}

}  // namespace routelet
