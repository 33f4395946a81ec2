#include "operations/RefreshCycle.h"

#include "display/TakeConfirmation.h"
#include "files/TraceFileMode.h"
#include "files/NdfReaders.h"
#include "files/NdfTables.h"
#include "files/NetworkFiles.h"
#include "ground/Failover.h"

#include <chrono>
#include <exception>

namespace routelet {

namespace {

using ndf::Load;

const std::string LostTitle = "Error Reading Network Files";
const std::string LostText =
    "Error Reading TRQ Server Network Data Files!\r\r"
    "Please verify the TRQ Server Software is running "
    "and that the network connection\r"
    "to that computer is functional. Until the Server connection "
    "is reestablished this\r"
    "software control panel will not function.";

enum class Cycle {
    Complete,  // every file looked at could be read
    Missed,    // a file is missing or could not be read
    Ended,     // names with a count below 1: neither complete nor missed
};

bool unreadable(Load result) { return result == Load::Absent || result == Load::Failed; }

// A large inhibit map is read over several ticks, this much of each, so the
// window answers in between.
constexpr std::chrono::milliseconds InhibitSliceBudget{40};

void setCaption(PanelView& v, const std::string& caption) {
    if (v.caption() != caption) v.setCaption(caption);
}

// Shows the source routed to the controlled destination when the source list
// has it; otherwise the window keeps what it shows.
void showRoutedSource(Panel& panel) {
    PanelState& s = panel.state;
    const auto position = ndf::FindRoutedSourcePosition(s);
    if (!position) return;
    const std::string& name = s.SourceList.at(static_cast<std::size_t>(*position));
    s.CurrentIndex = *position;
    panel.view.setInputColor(s.CurrentColor);
    panel.view.setInputText(name);
}

// After new names: the number-to-position map, the controlled destination's
// position and name, and both source windows. The map is rebuilt first, so a
// preset or destination position left over from the old lists cannot keep it
// stale; such a position leaves its window as it is.
bool showNewNames(Panel& panel) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    const bool numbersValid = ndf::RebuildSourcePositions(s);
    if (!numbersValid) TraceCycleProblem("names: a source number outside the source list");
    if (const auto d = ndf::FindFirstDestPosition(s)) s.DestIndex = *d;
    if (inRange(s.PresetIndex, s.SourceList.size())) {
        v.setPresetColor(s.PresetColor);
        v.setPresetText(s.SourceList[static_cast<std::size_t>(s.PresetIndex)]);
    }
    if (inRange(s.DestIndex, s.DestList.size()))
        v.setStatusText(2, texts::destControlled(s.DestList[static_cast<std::size_t>(s.DestIndex)]));
    showRoutedSource(panel);
    return numbersValid;
}

Cycle readChangedFiles(Panel& panel) {
    PanelState& s = panel.state;
    // While the link is down every file counts as changed, so the first
    // complete cycle after a loss reads everything. The tables go on counting
    // as changed until a cycle has actually read them: one that found the
    // switcher link down (status byte 0) has not.
    const bool linkUp = isTrue(s.SwitcherLinkOk);
    const ndf::Reread statusWhen = linkUp ? ndf::Reread::WhenChanged : ndf::Reread::Always;
    const bool rereadTables = !linkUp || s.TablesUnreadAfterLoss;
    const ndf::Reread when = rereadTables ? ndf::Reread::Always : ndf::Reread::WhenChanged;

    const Load status = TraceLoad(s, NdfTable::Status, ndf::LoadStatus(s, statusWhen));
    if (unreadable(status)) return Cycle::Missed;
    if (status == Load::Read) {
        ShowSerialLinkStatus(panel);
        // The server answers but its switcher link is down: the tables are
        // not looked at in this cycle.
        if (s.StatusByte == 0) {
            if (rereadTables) s.TablesUnreadAfterLoss = true;
            return Cycle::Complete;
        }
    }

    const ndf::CrosspointLoad map = TraceLoad(s, ndf::LoadCrosspoints(s, when));
    if (unreadable(map.result)) return Cycle::Missed;
    if (map.variableFormat || map.result == Load::Read) showRoutedSource(panel);
    // A new map goes to the Take's confirmation once the names of this cycle
    // are in, whose count says which source numbers mean OFF.
    struct RouteReport {
        Panel& panel;
        bool due;
        ~RouteReport() {
            if (due) ReportControlledRoute(panel);
        }
    } report{panel, map.result == Load::Read};

    const std::int32_t sourcesBefore = s.NumSources;
    const Load names = TraceLoad(s, NdfTable::Names, ndf::LoadNames(s, when));
    if (unreadable(names)) return Cycle::Missed;
    if (names == Load::CountBelowOne) return Cycle::Ended;
    if (names == Load::Read && s.NumSources != sourcesBefore && map.variableFormat) {
        // The variable map was read against the old source count, which gives
        // the number that stands for "nothing routed": it is read again.
        const ndf::CrosspointLoad again = TraceLoad(s, ndf::LoadCrosspoints(s, ndf::Reread::Always));
        if (unreadable(again.result)) return Cycle::Missed;
        report.due = report.due || again.result == Load::Read;
    }
    if (names == Load::Read) {
        // The 1301's list ends with its OFF entry, which moves with the count.
        // Names read afresh (after a start-up without them, or a loss) give
        // the selector its range; otherwise a re-read keeps the range.
        if (s.SwitcherType == ndf::SwitcherTypeWithOff || rereadTables) panel.view.setSelectorMax(s.NumSources - 1);
        if (!showNewNames(panel)) return Cycle::Missed;
    }

    if (unreadable(TraceLoad(s, NdfTable::Inhibits, ndf::LoadInhibitsInSlices(s, when, InhibitSliceBudget))))
        return Cycle::Missed;
    s.TablesUnreadAfterLoss = false;
    return Cycle::Complete;
}

void completeCycle(Panel& panel) {
    PanelState& s = panel.state;
    if (!isTrue(s.SwitcherLinkOk)) panel.view.setStatusText(3, ActiveServerPath(s));
    TraceServerBack(isTrue(s.ServerLost));
    s.SwitcherLinkOk = True;
    s.MissedCycles = 0;
    s.ServerLost = False;
    s.FilesFailedOver = false;
    setCaption(panel.view, s.StatusByte == 1 ? texts::CaptionConnected : texts::CaptionNotConnected);
}

void showLinkDown(PanelView& v, const std::string& server) {
    setCaption(v, texts::CaptionNotConnected);
    v.setStatusText(1, texts::SerialLinkNc);
    v.setStatusText(2, texts::DestControlledNc);
    v.setStatusText(3, server);
}

// With a backup directory, a lost directory hands the next cycle to the other
// one. The first switch after a complete cycle is quiet: the panel shows the
// directory it now reads and reads every file there afresh. Only when that
// one is lost as well is the loss reported, once, and the two are then
// tried in turn, one time-out each. True when the switch was the quiet one.
bool switchDirectory(Panel& panel) {
    PanelState& s = panel.state;
    if (!ApplyFailover(s, FailoverEvent::Failed, SwitchReason::FilesLost)) return false;
    if (isTrue(s.ServerLost) || s.FilesFailedOver) return false;
    s.FilesFailedOver = true;
    s.SwitcherLinkOk = False;
    showLinkDown(panel.view, ActiveServerPath(s));
    return true;
}

// Counts the miss; past the time-out the server is taken as lost, which is
// reported once per loss (of both servers, when there is a backup).
void missCycle(Panel& panel) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    TraceMissedCycle(s);
    if (++s.MissedCycles <= s.TimeOutCycles) return;
    s.MissedCycles = 0;
    if (switchDirectory(panel)) return;
    if (isTrue(s.ServerLost)) return;

    s.ServerLost = True;
    TraceServerLost();
    s.SwitcherLinkOk = False;
    showLinkDown(v, texts::NoServerDetected);
    v.messageBox(LostText, LostTitle, MsgIcon::Critical);
}

}  // namespace

void FileModeTick(Panel& panel) {
    if (panel.state.ServerPath.empty()) return;
    Cycle cycle = Cycle::Missed;
    try {
        cycle = readChangedFiles(panel);
    } catch (const std::exception& e) {
        TraceCycleProblem(e.what());
        cycle = Cycle::Missed;  // a table too short for a lookup, a file replaced while read
    }
    switch (cycle) {
    case Cycle::Complete: completeCycle(panel); break;
    case Cycle::Missed: missCycle(panel); break;
    case Cycle::Ended: break;
    }
}

void ReturnToMainDirectory(Panel& panel) {
    PanelState& s = panel.state;
    if (!ApplyFailover(s, FailoverEvent::ConnectRequested, SwitchReason::ConnectRequested)) return;
    s.FilesFailedOver = false;
    s.SwitcherLinkOk = False;
    showLinkDown(panel.view, ActiveServerPath(s));
}

void PreferWorkingDirectory(PanelState& s) {
    if (HasFileBackup(s) && !HasNamesFile(ActiveServerPath(s)) && HasNamesFile(s.BackupServerPath))
        ApplyFailover(s, FailoverEvent::Failed, SwitchReason::FilesLost);
}

}  // namespace routelet
