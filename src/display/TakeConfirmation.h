// Whether the switcher carried out what the panel asked, and whether what the
// Source window shows is still confirmed by the switcher's state.
//
// A Take that sent its command starts a wait: the label reads "Take pending"
// until the switcher's state, read after the Take (a take message or
// crosspoint map over TCP/IP, a refresh cycle in File Mode), has the Source
// window show the taken source. Then it reads "Take confirmed" for a few
// seconds. Past the deadline, or at once when another source is routed
// there, it reads "Take NOT confirmed"; a confirmation that comes later still
// counts. The switcher carrying out an earlier Take is no news for the latest.
//
// While neither the server nor its switcher link confirms the tables, the
// Source window keeps its last source dimmed, saying since when.
#pragma once

#include "ground/Panel.h"

#include <chrono>
#include <cstdint>

namespace routelet {

constexpr std::chrono::milliseconds TakeDeadlineTcp{2000};
// File Mode waits this long beyond three refresh periods.
constexpr std::chrono::milliseconds TakeDeadlineFileExtra{2000};
constexpr std::chrono::milliseconds TakeConfirmedShownFor{5000};

// How long a Take in the current link mode waits for its confirmation.
std::chrono::milliseconds TakeDeadline(const PanelState& s);

// A Take sent `source` to `destination`: a new wait starts.
void StartTakeWait(Panel& panel, std::int32_t source, std::int32_t destination);

// The switcher's state for `destination` has been read (and stored in
// Crosspoints): the next drawing judges the wait by it.
void ReportRoutedSource(Panel& panel, std::int32_t destination, std::int32_t source);
// The same for the controlled destination.
void ReportControlledRoute(Panel& panel);

// Judges the wait by what the Source window shows now; run by the drawing,
// so that "Take confirmed" never disagrees with the window.
void EvaluateTakeWatch(Panel& panel);

// Runs often (a short timer): ends waits past their deadline and clears the
// confirmed label after its time, then draws.
void TakeWatchTick(Panel& panel);

// Whether the switcher's state backs what the panel shows: in File Mode a
// server that is not lost and whose switcher link is not down; over TCP/IP a
// link that is up with the names and the crosspoint map in.
bool SwitcherStateConfirmed(const PanelState& s);

}  // namespace routelet
