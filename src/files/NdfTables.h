// Loading the network data files of ServerPath into the panel state, one
// table at a time. Shared by the full read at start-up and setup
// (ReadServerFiles) and by the refresh cycle, which re-reads what changed.
//
// For each table the variable-size file (name beginning with "l") is read
// when it exists, the fixed 256-channel one only when it does not. A table is
// replaced only by a file read completely; the file's change marker (time
// text or counter byte) is recorded only with a read that succeeded, so a
// file caught while the server rewrote it is read again at the next look.
// The crosspoint map, the names and the status are also read once more after
// a read that may have met a write under way (FileSettling.h).
#pragma once

#include "ground/PanelState.h"

#include <chrono>
#include <optional>

namespace routelet::ndf {

enum class Load {
    Read,          // the table was replaced from its file
    Unchanged,     // the file's change marker is the one recorded
    Absent,        // neither file of the table exists
    Failed,        // a file exists but could not be read completely
    CountBelowOne, // names only: a count below 1, stored as read (see LoadNames)
    InProgress,    // inhibits only: a large file is being read a slice per call
};

using SteadyTime = std::chrono::steady_clock::time_point;

// Always: read whatever the markers say (a full load, or a cycle while the
// link is down). WhenChanged: read only files whose marker moved.
enum class Reread { Always, WhenChanged };

// Names (lalpha.ndf / Alpha.ndf). A source count below 1 stores the switcher
// type and that count and leaves the lists alone; a destination count below
// 1 stores the source half and that count. With switcher type 1301 the
// source list ends with the OFF entry.
Load LoadNames(PanelState& s, Reread when, SteadyTime now = std::chrono::steady_clock::now());

struct CrosspointLoad {
    Load result = Load::Absent;
    bool variableFormat = false;  // lxptmap.ndf was the file looked at
};
// Crosspoint map (lxptmap.ndf / Xptmap.ndf): read when its counter byte
// moved, and, as the names and the status, when the file's look says so
// (see FileSettling.h). `now` is the panel's clock.
CrosspointLoad LoadCrosspoints(PanelState& s, Reread when, SteadyTime now = std::chrono::steady_clock::now());

// Inhibit map (linhbt.ndf / Inhbt.ndf), read whole before it returns.
Load LoadInhibits(PanelState& s, Reread when);

// As LoadInhibits, for the refresh cycle: a linhbt.ndf of more than
// InhibitSliceCells cells is read over several calls, each stopping once it
// has spent `budget` (after at least one slice), so the window answers
// between them. Meanwhile the panel keeps its map and the result is
// InProgress; the call that reads the last cells puts the new map in place
// and gives Read. A file that changes or goes away meanwhile is begun again.
constexpr std::size_t InhibitSliceCells = 1024 * 1024;
Load LoadInhibitsInSlices(PanelState& s, Reread when, std::chrono::microseconds budget);

// Status.ndf: its first byte into StatusByte.
Load LoadStatus(PanelState& s, Reread when, SteadyTime now = std::chrono::steady_clock::now());

// SourcePosition(SourceListNumbers(k)) = k over the source list. False, with
// the entries before it set, at the first number outside 0..NumSources-1.
bool RebuildSourcePositions(PanelState& s);

// The first source-list position whose number is the source routed to
// OutputChannel (entry 0 of its record), or nothing; nothing as well when
// the crosspoint map holds no record for OutputChannel (a map shorter than
// the destination table describes fewer destinations, not a broken cycle).
std::optional<int> FindRoutedSourcePosition(const PanelState& s);

// The first or the last destination-list position of OutputChannel.
std::optional<int> FindFirstDestPosition(const PanelState& s);
std::optional<int> FindLastDestPosition(const PanelState& s);

}  // namespace routelet::ndf
