#include "operations/RefreshCycle.h"

#include "display/ChannelError.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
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

// The map was looked at: the Source window follows it at the drawing, and
// a Take's wait learns that the switcher's state was read after it.
void noteRoutedSource(Panel& panel) {
    PanelState& s = panel.state;
    if (const auto position = ndf::FindRoutedSourcePosition(s)) s.CurrentIndex = *position;
    ReportControlledRoute(panel);
}

// After new names: the number-to-position map first, then the preset stays
// on its source, or moves, by the names now held.
bool takeNewNames(Panel& panel) {
    PanelState& s = panel.state;
    const bool numbersValid = ndf::RebuildSourcePositions(s);
    if (!numbersValid) TraceCycleProblem("names: a source number outside the source list");
    if (const auto d = ndf::FindFirstDestPosition(s)) s.DestIndex = *d;
    s.DestinationShown = DestinationReport::Named;
    PadDisplayListToSources(s);
    KeepPresetInTables(s);
    CheckControlledDestinationStillInUse(s);
    return numbersValid;
}

// The tables after the crosspoint map: names (reading the map again when a
// new source count changes what its numbers mean, or when the map could not
// be read under the names held: a fixed map while they have fewer than 256
// destinations) and inhibits. `mapInHand` tells whether a map was read or
// found unchanged.
Cycle readNamesAndInhibits(Panel& panel, const ndf::CrosspointLoad& map, ndf::Reread when, bool& mapInHand) {
    PanelState& s = panel.state;
    mapInHand = !unreadable(map.result);
    const std::int32_t sourcesBefore = s.NumSources;
    const Load names = TraceLoad(s, NdfTable::Names, ndf::LoadNames(s, when, panel.time().now()));
    if (unreadable(names)) return Cycle::Missed;
    if (names == Load::CountBelowOne) {
        // A destination count below 1 still replaced the source list.
        KeepPresetInTables(s);
        return mapInHand ? Cycle::Ended : Cycle::Missed;
    }
    const bool sourceCountMoved = s.NumSources != sourcesBefore && map.variableFormat;
    if (names == Load::Read && (sourceCountMoved || !mapInHand)) {
        // The map was read against the old names: a variable map's number for
        // "nothing routed" comes from the source count, and a fixed map needs
        // 256 destinations. It is read again.
        const ndf::CrosspointLoad again = TraceLoad(s, ndf::LoadCrosspoints(s, ndf::Reread::Always, panel.time().now()));
        mapInHand = !unreadable(again.result);
    }
    const bool namesTaken = names != Load::Read || takeNewNames(panel);
    if (!mapInHand || !namesTaken) return Cycle::Missed;

    const Load inhibits = TraceLoad(s, NdfTable::Inhibits, ndf::LoadInhibitsInSlices(s, when, InhibitSliceBudget));
    if (unreadable(inhibits)) return Cycle::Missed;
    if (inhibits == Load::Read) KeepPresetInTables(s);
    s.TablesUnreadAfterLoss = false;
    return Cycle::Complete;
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

    const Load status = TraceLoad(s, NdfTable::Status, ndf::LoadStatus(s, statusWhen, panel.time().now()));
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

    const ndf::CrosspointLoad map = TraceLoad(s, ndf::LoadCrosspoints(s, when, panel.time().now()));
    if (map.result == Load::Absent) return Cycle::Missed;
    // The routed source is noted, and goes to the Take's confirmation, once
    // the names of this cycle are in: their count says which source numbers
    // mean OFF. Whatever the rest of the cycle finds, the map was looked at.
    bool mapInHand = false;
    const Cycle cycle = readNamesAndInhibits(panel, map, when, mapInHand);
    if (mapInHand) noteRoutedSource(panel);
    return cycle;
}

// "NoSystem" (a start-up without the server's tables) gives way only to a
// cycle that completed with the tables read: names read by a cycle that then
// missed a file are not shown as the switcher's, and a cycle that found the
// server's switcher link down read no tables.
void showTablesAfterNoSystem(PanelState& s) {
    if (!s.NoSystem || s.TablesUnreadAfterLoss) return;
    s.NoSystem = false;
    s.DestinationShown = DestinationReport::Named;
    PadDisplayListToSources(s);
    SetPresetToRoutedSource(s);
    CheckControlledDestinationStillInUse(s);
}

void completeCycle(Panel& panel) {
    PanelState& s = panel.state;
    TraceServerBack(isTrue(s.ServerLost));
    s.SwitcherLinkOk = True;
    s.MissedCycles = 0;
    s.ServerLost = False;
    s.ServerLossShown = false;
    s.FilesFailedOver = false;
    showTablesAfterNoSystem(s);
}

// The link to the directory in use is down: panels 1 and 2 say "NC"; panel 3
// names the directory, or that no server is detected.
void showLinkDown(PanelState& s, bool serverLost) {
    s.LinkShown = LinkReport::NotConnected;
    s.DestinationShown = DestinationReport::NotConnected;
    s.ServerLossShown = serverLost;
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
    showLinkDown(s, false);
    return true;
}

// Counts the miss; past the time-out the server is taken as lost, which is
// reported once per loss (of both servers, when there is a backup).
void missCycle(Panel& panel) {
    PanelState& s = panel.state;
    TraceMissedCycle(s);
    if (++s.MissedCycles <= s.TimeOutCycles) return;
    s.MissedCycles = 0;
    if (switchDirectory(panel)) return;
    if (isTrue(s.ServerLost)) return;

    s.ServerLost = True;
    TraceServerLost();
    s.SwitcherLinkOk = False;
    showLinkDown(s, true);
    DrawMainWindow(panel);
    panel.view.messageBox(LostText, LostTitle, MsgIcon::Critical);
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
    DrawMainWindow(panel);
    // A controlled destination the new names withdrew is reported as
    // start-up reports it, once the window shows the panel controlling none.
    ReportWithdrawnDestination(panel);
}

void ReturnToMainDirectory(Panel& panel) {
    PanelState& s = panel.state;
    if (!ApplyFailover(s, FailoverEvent::ConnectRequested, SwitchReason::ConnectRequested)) return;
    s.FilesFailedOver = false;
    s.SwitcherLinkOk = False;
    showLinkDown(s, false);
    DrawMainWindow(panel);
}

void PreferWorkingDirectory(PanelState& s) {
    if (HasFileBackup(s) && !HasNamesFile(ActiveServerPath(s)) && HasNamesFile(s.BackupServerPath))
        ApplyFailover(s, FailoverEvent::Failed, SwitchReason::FilesLost);
}

}  // namespace routelet
