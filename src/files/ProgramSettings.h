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
#include <string_view>

namespace routelet {

inline constexpr const char* ProgramSettingsFileName = "routelet.ini";

enum class ProgramSettingsRead {
    Read,         // read, or there is no file yet
    SetAside,     // could not be read; renamed routelet.ini.bad
    LeftInPlace,  // could not be read nor renamed; nothing writes it
};

inline const std::string ProgramSettingsErrorTitle = "Settings Error";
inline const std::string ProgramSettingsSetAsideText =
    "The panel's own settings file routelet.ini could not be read (it may belong to another user, or be "
    "too large).\rIt has been set aside as routelet.ini.bad, with the backup servers it names.\r"
    "Until a backup server is set again in File > Setup, the panel runs without one.";
inline const std::string ProgramSettingsLeftText =
    "The panel's own settings file routelet.ini could not be read (it may belong to another user, or be "
    "too large), nor set aside.\rThe panel runs without a backup server and leaves the file as it is: "
    "backup servers and the window's place are not saved until it can be read.";

// Reads [Backup] into the state. A missing file or section leaves no backup;
// a backup port that is not a whole number within 1..65535 leaves no TCP/IP
// backup (noted in the trace). A backup directory is given its trailing
// separator when it was stored without one. A file that is there but cannot
// be read (unreadable, over IniFile::MaxFileBytes, UTF-16) leaves no backup
// and is set aside, or left in place when it cannot be renamed; the caller
// tells the operator.
ProgramSettingsRead ReadBackupSettings(PanelState& s);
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
// A server directory as a configuration file may hold it, typed by hand:
// without the blanks around it and the double quotes around those, ending in
// a directory separator (empty stays empty).
std::string ServerDirectoryFromSetting(std::string_view text);
// Writes [Backup] from the state. False, with the previous file untouched,
// when the file cannot be written, a value holds a line break, or a file
// that is there cannot be read (what it holds would be lost).
bool WriteBackupSettings(const PanelState& s);

// The saved window geometry as bytes, or nothing when none is saved.
std::optional<std::string> ReadWindowGeometry(const std::string& appDir);
bool WriteWindowGeometry(const std::string& appDir, const std::string& geometry);

}  // namespace routelet
