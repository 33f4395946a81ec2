#include "display/MainWindowDrawing.h"

#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "ground/Failover.h"

#include <algorithm>
#include <cstdio>

namespace routelet {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr int HighestKeySelectorValue = LastKeyNumber - FirstKeyNumber;

bool inSalvoMode(const PanelState& s) { return !isFalse(s.SalvoMode); }

// A name as the windows show it: control bytes (a name that begins with NUL
// would show as nothing) in caret form, "^@" for NUL; the rest as it is.
std::string visible(const std::string& name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown.push_back('^');
            shown.push_back(static_cast<char>(byte ^ 0x40));
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

std::string sourceEntryName(const PanelState& s, int position) {
    return inRange(position, s.SourceList.size()) ? visible(s.SourceList[at(position)]) : std::string();
}

std::string salvoNameAt(const PanelState& s, int position) {
    return position >= 0 ? visible(s.SalvoNames[at(position)]) : std::string();
}

// A salvo's name; the preset's own entry when it holds that salvo, so that
// of two entries with one number the one chosen is named.
std::string salvoName(const PanelState& s, int salvo) {
    const int preset = PresetSalvoPosition(s);
    if (preset >= 0 && s.Preset.salvo == salvo) return salvoNameAt(s, preset);
    return salvoNameAt(s, SalvoListPosition(s, salvo));
}

// Name of the destination feeding a destination whose entries are all
// linked ones; false when the tables do not know it.
bool linkedDestinationName(const PanelState& s, const OutputRec& r, std::string& name) {
    const int position = valueAt<std::int16_t>(s.DestPosition, r.LinkedDests[0], -1);
    if (!inRange(position, s.DestList.size())) return false;
    name = visible(s.DestList[at(position)]);
    return true;
}

// A route no entry of the tables stands for: nothing routed where the
// list has no "- OFF -", or a number the tables do not list (a negative one
// names no channel at all).
std::string unknownRouteText(int routed) {
    if (routed == NothingRouted) return texts::NothingRoutedShown;
    return routed < 0 ? std::string() : "Ch. " + std::to_string(static_cast<long long>(routed) + 1);
}

std::string unknownRouteDescription(int routed) {
    if (routed == NothingRouted) return "Nothing routed; the switcher's tables have no entry for it";
    return "Routed source not in the switcher's tables";
}

// No source to show: the window stays empty, dimmed, and says why.
SourceWindow noSourceWindow(const PanelState& s, const char* why) {
    return {std::string(), s.CurrentColor, true, why, NoEntry};
}

// The Source window in crosspoint mode: the routed source, dimmed while the
// switcher's state does not confirm it. A last known source is shown only
// when the switcher's state reported one for this destination.
SourceWindow routedSourceWindow(const Panel& panel) {
    const PanelState& s = panel.state;
    if (s.NoControlledDestination) return noSourceWindow(s, "No destination controlled");
    if (!RoutedSourceReported(s)) return noSourceWindow(s, "No source reported for the destination yet");
    SourceWindow w;
    w.color = s.CurrentColor;
    const OutputRec& r = s.Crosspoints[at(s.OutputChannel)];
    bool known = true;
    if (r.SourceCount > 0 && r.LinkedCount == r.SourceCount) {
        known = linkedDestinationName(s, r, w.text);
    } else {
        const int routed = RouteNumber(s, s.OutputChannel);
        const int position = RoutedEntryPosition(s);
        known = position >= 0;
        w.text = known ? sourceEntryName(s, position) : unknownRouteText(routed);
        w.description = known ? std::string() : unknownRouteDescription(routed);
        if (known) w.confirmedSource = IsOffEntry(s, position) ? s.NumSources - 1 : s.SourceListNumbers[at(position)];
    }
    if (!known) {
        w.dimmed = true;
        if (w.description.empty()) w.description = "Routed source not in the switcher's tables";
        w.confirmedSource = NoEntry;
    } else if (!SwitcherStateConfirmed(s)) {
        w.dimmed = true;
        w.description = "Last known source; not confirmed since " + s.Confirmation.confirmedAt;
        w.confirmedSource = NoEntry;
    }
    return w;
}

std::string presetText(const PanelState& s) {
    if (s.NoSystem) return texts::NoSystem;
    switch (s.SalvoShown) {
        case SalvoResult::Executed: return texts::SalvoExecuted;
        case SalvoResult::Failed: return texts::SalvoFailed;
        case SalvoResult::None: break;
    }
    if (isTrue(s.SalvoKeyEntry)) return texts::keyNumber(s.Preset.key);
    if (inSalvoMode(s)) {
        // With no salvo named (no salvos, or none received yet) the first
        // entry shows: empty, or "No Salvos".
        return SalvoEntryCount(s) == 0 ? visible(valueAt(s.SalvoNames, 0)) : salvoNameAt(s, PresetSalvoPosition(s));
    }
    return sourceEntryName(s, PresetSourcePosition(s));
}

struct SelectorRange {
    int maximum;
    int value;  // -1: leave the value where it is
};

SelectorRange selectorRange(const PanelState& s) {
    if (isTrue(s.SalvoKeyEntry)) return {HighestKeySelectorValue, std::clamp(s.Preset.key - FirstKeyNumber, 0, HighestKeySelectorValue)};
    if (inSalvoMode(s)) return {std::max(SalvoEntryCount(s) - 1, 0), std::max(PresetSalvoPosition(s), 0)};
    return {std::max(SourceEntryCount(s) - 1, 0), PresetSourcePosition(s)};
}

// The program's own move of the selector: the change event it raises finds
// SelectorBusy set and does nothing.
void drawSelector(Panel& panel) {
    PanelState& s = panel.state;
    if (s.NoSystem) return;  // the selector may move freely; nothing to show
    const SelectorRange range = selectorRange(s);
    const VbBool wasBusy = s.SelectorBusy;
    s.SelectorBusy = True;
    if (panel.view.selectorMax() != range.maximum) panel.view.setSelectorMax(range.maximum);
    if (range.value >= 0 && panel.view.selectorValue() != range.value) panel.view.setSelectorValue(range.value);
    s.SelectorBusy = wasBusy;
}

std::string linkPanelText(const PanelState& s) {
    const bool tcp = isTrue(s.TcpIpMode);
    switch (s.LinkShown) {
        case LinkReport::Ok: return tcp ? texts::SwitcherLinkOk : texts::SerialLinkOk;
        case LinkReport::NotConnected: return tcp ? texts::SwitcherLinkNc : texts::SerialLinkNc;
        case LinkReport::Unknown: break;
    }
    return texts::SerialLinkNc;
}

// The controlled destination's name, looked up by its number in a table the
// server sent (over TCP/IP, not while this connection's is still awaited).
bool controlledDestinationName(const PanelState& s, std::string& name) {
    if (s.NoSystem || (isTrue(s.TcpIpMode) && (s.PendingRequests & PendingDestNames) != 0)) return false;
    const int count = static_cast<int>(std::min(s.DestList.size(), s.DestListNumbers.size()));
    const int mapped = valueAt<std::int16_t>(s.DestPosition, s.OutputChannel, -1);
    int position = (mapped >= 0 && mapped < count && s.DestListNumbers[at(mapped)] == s.OutputChannel) ? mapped : -1;
    for (int p = 0; position < 0 && p < count; ++p)
        if (s.DestListNumbers[at(p)] == s.OutputChannel) position = p;
    if (position < 0) return false;
    name = visible(s.DestList[at(position)]);
    return true;
}

// The name is looked up by number in the tables held; while they are away
// the name last found for the same destination stands.
std::string destinationPanelText(PanelState& s) {
    if (s.DestinationShown == DestinationReport::None || s.NoControlledDestination) return texts::DestControlledNone;
    std::string name;
    if (s.DestinationShown == DestinationReport::Named && controlledDestinationName(s, name)) {
        s.LastDestinationName = name;
        s.LastDestinationNumber = s.OutputChannel;
    }
    return ControlledDestinationNamed(s) ? texts::destControlled(s.LastDestinationName) : texts::DestControlledNc;
}

// With a backup configured the panel also says which server is in use.
std::string withServerRole(const PanelState& s, const std::string& location, bool backupConfigured) {
    if (!backupConfigured) return location;
    return location + (s.ActiveServer == ServerRole::Backup ? " (backup)" : " (main)");
}

std::string serverPanelText(const PanelState& s) {
    if (isTrue(s.TcpIpMode)) return withServerRole(s, ActiveIpAddress(s), HasTcpBackup(s));
    if (s.ServerLossShown) return texts::NoServerDetected;
    if (s.ServerPath.empty()) return texts::ServerNotDefined;
    return withServerRole(s, ActiveServerPath(s), HasFileBackup(s));
}

bool connected(const PanelState& s) {
    if (isTrue(s.TcpIpMode)) return isTrue(s.SocketConnected);
    return isTrue(s.SwitcherLinkOk) && !isTrue(s.ServerLost) && s.StatusByte == 1;
}

void drawStatusBar(Panel& panel) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    const std::string panels[3] = {linkPanelText(s), destinationPanelText(s), serverPanelText(s)};
    for (int i = 0; i < 3; ++i)
        if (v.statusText(i + 1) != panels[i]) v.setStatusText(i + 1, panels[i]);
    const std::string& caption = connected(s) ? texts::CaptionConnected : texts::CaptionNotConnected;
    if (v.caption() != caption) v.setCaption(caption);
    v.setTakeStatus(s.Confirmation.status);
}

void drawMenus(Panel& panel) {
    const PanelState& s = panel.state;
    PanelView& v = panel.view;
    const bool tcp = isTrue(s.TcpIpMode);
    v.setMenuCaption(MainMenu::Connect, tcp && ConnectingOrConnected(s) ? texts::MenuDisconnect : texts::MenuConnect);
    v.setMenuEnabled(MainMenu::Connect, tcp);
    v.setMenuCaption(MainMenu::SalvoMode, inSalvoMode(s) ? texts::MenuCrosspointMode : texts::MenuSalvoMode);
    v.setMenuEnabled(MainMenu::SalvoMode, tcp);
}

void drawSourceWindows(Panel& panel) {
    const PanelState& s = panel.state;
    PanelView& v = panel.view;
    const SourceWindow source = DeriveSourceWindow(panel);
    v.setInputColor(source.color);
    if (v.inputText() != source.text) v.setInputText(source.text);
    v.setInputDimmed(source.dimmed, source.description);
    v.setPresetColor(s.PresetColor);
    const std::string preset = presetText(s);
    if (v.presetText() != preset) v.setPresetText(preset);
}

// Whether the switcher's state, as last read, backs what is shown. In File
// Mode a cycle that missed its files read nothing, so the time the state was
// confirmed stays at the last cycle that did read it.
bool stateReadAndConfirmed(const PanelState& s) {
    return SwitcherStateConfirmed(s) && (isTrue(s.TcpIpMode) || s.MissedCycles == 0);
}

}  // namespace

std::string texts::keyNumber(int key) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", key);
    return std::string("Key ") + digits;
}

bool ConnectingOrConnected(const PanelState& s) {
    return isTrue(s.SocketConnected) || (s.FailoverArmed && HasTcpBackup(s));
}

bool ControlledDestinationNamed(const PanelState& s) {
    if (s.DestinationShown != DestinationReport::Named || s.NoControlledDestination) return false;
    std::string name;
    return controlledDestinationName(s, name) || s.LastDestinationNumber == s.OutputChannel;
}

SourceWindow DeriveSourceWindow(const Panel& panel) {
    const PanelState& s = panel.state;
    if (s.NoSystem) return {texts::NoSystem, s.CurrentColor, false, {}, NoEntry};
    if (isTrue(s.SalvoKeyEntry)) return {salvoName(s, s.SalvoSent), s.CurrentColor, false, {}, NoEntry};
    // A keyed salvo's result: its name stays, as during key entry.
    if (inSalvoMode(s) && s.SalvoShown != SalvoResult::None && s.KeyedSalvoShown != NoEntry)
        return {salvoName(s, s.KeyedSalvoShown), s.CurrentColor, false, {}, NoEntry};
    if (inSalvoMode(s)) return {texts::SalvoModeShown, s.CurrentColor, false, {}, NoEntry};
    return routedSourceWindow(panel);
}

void DrawMainWindow(Panel& panel) {
    PanelState& s = panel.state;
    if (stateReadAndConfirmed(s) || s.Confirmation.confirmedAt.empty())
        s.Confirmation.confirmedAt = panel.time().timeOfDay();
    EvaluateTakeWatch(panel);
    drawSourceWindows(panel);
    drawSelector(panel);
    drawStatusBar(panel);
    drawMenus(panel);
}

}  // namespace routelet
