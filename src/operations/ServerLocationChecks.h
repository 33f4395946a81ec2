// The checks and messages a server's location goes through, shared by the
// setup and the backup server apply steps so both answer alike. Each shows
// its message through the view and yields nothing when it refuses.
#pragma once

#include "ground/PanelState.h"
#include "ground/PanelView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace routelet {

inline const std::string BadIpAddress = "Please Enter IP Address In The Following Format: 192.168.1.1";
inline const std::string BadIpPort = "Invalid IP Port #. Please reenter a number between 1 and 65535";
inline const std::string AlphaFileNotFound = "Server Alphas Data File Not Found!";

// The address text checked and normalised ("010.1.2.300" gives "10.1.2.255").
std::optional<std::string> AcceptIpAddress(PanelView& view, std::string text);
// The port text's leading number rounded halves to even, when within 1..65535.
std::optional<std::int32_t> AcceptIpPort(PanelView& view, const std::string& text);

// A directory whose name holds a line break cannot be stored in the settings
// files, and every later save would fail: such a path is refused.
bool AcceptStorablePath(PanelView& view, const std::string& path);

// The address text normalised, or nothing when it is not an address; shows
// nothing.
std::optional<std::string> NormalIpAddress(std::string text);
// The port a text names (leading number, halves to even), or nothing; shows
// nothing.
std::optional<std::int32_t> IpPortOf(const std::string& text);

// Reads the names of probe.ServerPath into the probe, a state of its own
// that the panel does not run on; false when they cannot be read.
bool LoadNamesQuietly(PanelState& probe);

}  // namespace routelet
