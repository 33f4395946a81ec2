// routelet.ini in AppDir: the panel's own settings, apart from trqntpnl.ini
// (which keeps exactly its five sections and fifteen keys).
//
//   [Backup]
//   IP Address=10.0.0.2      empty: no backup server in TCP/IP Mode
//   IP Port=1250
//   Server path=/srv/b/      empty: no backup directory in File Mode
//   [Window]
//   Geometry=<hex bytes>     where the main window was left
//
// Each save rewrites the whole file atomically and keeps the other sections
// (and any section it does not know) as they were.
#pragma once

#include "ground/PanelState.h"

#include <optional>
#include <string>

namespace routelet {

inline constexpr const char* ProgramSettingsFileName = "routelet.ini";

// Reads [Backup] into the state. A missing file or section leaves no backup;
// a backup port that is not a whole number within 1..65535 leaves no TCP/IP
// backup (noted in the trace).
void ReadBackupSettings(PanelState& s);
// Writes [Backup] from the state. False, with the previous file untouched,
// when the file cannot be written or a value holds a line break.
bool WriteBackupSettings(const PanelState& s);

// The saved window geometry as bytes, or nothing when none is saved.
std::optional<std::string> ReadWindowGeometry(const std::string& appDir);
bool WriteWindowGeometry(const std::string& appDir, const std::string& geometry);

}  // namespace routelet
