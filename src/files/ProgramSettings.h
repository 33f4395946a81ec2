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
// backup (noted in the trace). A backup directory is given its trailing
// separator when it was stored without one.
void ReadBackupSettings(PanelState& s);
// Once the main server is known: a backup that is the main server itself
// (same address and port, or the same directory) is no backup; it is
// dropped from the state, noted in the trace, and the file keeps it.
void DropBackupsEqualToMain(PanelState& s);

// Whether each backup names the main server of its mode.
bool TcpBackupIsMain(const PanelState& s);
bool FileBackupIsMain(const PanelState& s);
// Two server directories are the same when their names are (with or without
// the trailing separator) or when both name one existing directory.
bool SameServerDirectory(const std::string& a, const std::string& b);
// A directory path with a directory separator at its end (empty stays empty).
std::string WithDirectorySeparator(std::string path);
// Writes [Backup] from the state. False, with the previous file untouched,
// when the file cannot be written or a value holds a line break.
bool WriteBackupSettings(const PanelState& s);

// The saved window geometry as bytes, or nothing when none is saved.
std::optional<std::string> ReadWindowGeometry(const std::string& appDir);
bool WriteWindowGeometry(const std::string& appDir, const std::string& geometry);

}  // namespace routelet
