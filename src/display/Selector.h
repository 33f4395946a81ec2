// The entries the selector offers, the preset held by what it names, and
// stepping the preset through the offered entries.
//
// The preset is a source number (or the 1301's "- OFF -" entry), a salvo
// number or a key number: its list position is looked up in the tables as
// they are now, so the Preset window, the selector and a Take always agree.
#pragma once

#include "ground/Panel.h"

#include <vector>

namespace routelet {

// Change handler of the selector cmdInSel: the operator moved it.
void StepSelector(Panel& panel);
// Shows the routed source; with setPreset also moves the preset onto it.
void DisplayCurrentInput(Panel& panel, bool setPreset);

// Number of source-list entries the selector runs over: 0 .. count - 1.
int SourceEntryCount(const PanelState& s);
// Whether list position p is offered by the selector.
bool IsOffered(const PanelState& s, int position);
// Every offered position, in list order: what the selector stops on, the
// finder lists and type-to-find chooses from.
std::vector<int> OfferedSourcePositions(const PanelState& s);
// Whether position p is the 1301's "- OFF -" entry that ends the list.
bool IsOffEntry(const PanelState& s, int position);
// Whether the source list ends with the 1301's "- OFF -" entry (a 1301 whose
// type came after its names has none until they come again).
bool SourceListEndsWithOff(const PanelState& s);

// List position of a (real) source number, or -1 when the tables do not
// have it.
int ListPositionOfSource(const PanelState& s, int source);
// Whether `source`, routed to a destination, is the "- OFF -" entry: the
// number after the real sources, or the number OFF goes out under. Only a
// list that ends with that entry has one.
bool IsOffNumber(const PanelState& s, int source);
// List position of the source routed as `source` to a destination, the
// "- OFF -" entry for its numbers; -1 when unknown.
int ListPositionOfRoutedSource(const PanelState& s, int source);
// The source routed to the controlled destination, or NoEntry (none
// controlled, or no record for it).
int RoutedSourceNumber(const PanelState& s);
// Whether the switcher's state has reported what is routed to the
// controlled destination (now or on an earlier connection).
bool RoutedSourceReported(const PanelState& s);

// What the switcher said is routed to a destination, as a number a Take can
// be judged by: the routed source, the "- OFF -" number for nothing routed
// on a list with that entry, NothingRouted on one without, NoEntry when the
// panel has not been told.
constexpr int NothingRouted = -0x10000;  // no 16-bit channel number is this
int RouteNumber(const PanelState& s, int destination);
// List position of what is routed to the controlled destination (the
// routed source, or "- OFF -" for nothing routed where the list has it);
// -1 when no entry stands for it.
int RoutedEntryPosition(const PanelState& s);

// List position of the preset in crosspoint mode, or -1 when the preset is
// not an entry of the current tables (or the panel holds none).
int PresetSourcePosition(const PanelState& s);
// List position of a salvo number in the salvo table, or -1.
int SalvoListPosition(const PanelState& s, int salvo);
// Number of salvo entries the selector runs over: those the salvo table
// named (the salvo events may count more salvos than it has names for).
int SalvoEntryCount(const PanelState& s);
// List position of the preset salvo, or -1.
int PresetSalvoPosition(const PanelState& s);
// The preset names the salvo at list position p.
void SetPresetToSalvoPosition(PanelState& s, int position);
// The selector value that stands for the preset in the mode shown, or -1.
int PresetPosition(const PanelState& s);

// The preset names the entry at list position p.
void SetPresetToSourcePosition(PanelState& s, int position);
// Whether the panel has been told what is routed to the controlled
// destination (over TCP/IP: this connection's crosspoint map is in; in File
// Mode: a map has been read).
bool RoutedSourceKnown(const PanelState& s);
// The preset names the routed source when the tables have it as an entry;
// while the routed source is not known yet, the preset is kept to the tables.
void SetPresetToRoutedSource(PanelState& s);
// File Mode names read: a display list shorter than the source count is
// padded with "1" (shown), as over TCP/IP, so every source can be reached.
void PadDisplayListToSources(PanelState& s);

// After the tables changed: the preset stays on its source while that is
// still an entry that is offered; otherwise it moves to the
// routed source when that is offered, else to the first offered entry; with
// nothing offered at all it names the routed source, or nothing.
void KeepPresetInTables(PanelState& s);

}  // namespace routelet
