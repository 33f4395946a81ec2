// The entries of the setup dialog's destination list, and which destination
// each entry stands for. The list keeps this mapping itself, so that an entry
// always controls the destination it names, whatever was left out before it.
#pragma once

#include "ground/PanelState.h"

#include <optional>
#include <string>
#include <vector>

namespace routelet {

struct DestinationEntry {
    std::string text;
    // Position in DestList and destination number; both -1 for the
    // "Not Connected" entry, which names no destination.
    std::int32_t position = -1;
    std::int32_t number = -1;

    bool isDestination() const { return position >= 0; }
};

inline const std::string NotConnectedEntry = "Not Connected";

// "MIC 1   (ch 3)" for destination number 2 named "MIC 1".
std::string DestinationEntryText(const std::string& name, std::int32_t number);

// The list as the dialog opens: every destination in use (names beginning
// with "{" left out) while the link is up or the TCP/IP tables have been
// shown, else the single entry "Not Connected" (and
// SetupOutput becomes 0). Tables that stand in for a switcher link that is
// down ("NoSystem") name no destination: they give "Not Connected" too.
std::vector<DestinationEntry> ActivationDestinations(PanelState& s);

// Whether the panel holds the switcher's destination table: the link is up
// or the TCP/IP tables have been shown, the TCP/IP destination names are in,
// and they are not the "NoSystem" stand-in of a switcher link that is down.
bool HasDestinationTables(const PanelState& s);

// The first position of the current destination table that names this
// destination number, or nothing (no tables, or the number is not in them).
std::optional<std::int32_t> DestinationPosition(const PanelState& s, std::int32_t number);

// The list after a server directory has been verified: destinations not in use
// (names beginning with "{") are left out, and SetupOutput moves to the
// position of OutputChannel, or to 0 when OutputChannel is beyond the table or
// names the placeholder "{{{{{{{{".
std::vector<DestinationEntry> VerifiedDestinations(PanelState& s);

// The entry to select for SetupOutput: the one at that table position, else
// the first entry; -1 for an empty list.
int EntryForSetupOutput(const std::vector<DestinationEntry>& entries, std::int32_t setupOutput);

}  // namespace routelet
