// trqntpnl.ini and DisplayList.dat in AppDir.
#pragma once

#include "ground/Panel.h"

#include <optional>
#include <string>

namespace routelet {

inline constexpr const char* ConfigFileName = "trqntpnl.ini";
inline constexpr const char* DisplayListFileName = "DisplayList.dat";
// Where a configuration or display list file that failed to read is set aside
// (file name + this suffix), so it is not read again but nothing is lost.
inline constexpr const char* SetAsideSuffix = ".bad";

// Renames a file that failed to read to file + SetAsideSuffix (replacing an
// older one) and makes it readable by its owner only where it can; false
// when it could not be renamed.
bool SetFileAside(const std::string& file);

inline const std::string DisplayListUnreadableTitle = "Display List Error";
inline const std::string DisplayListUnreadableText =
    "The display list file DisplayList.dat could not be read. It has been set aside as DisplayList.dat.bad.\r"
    "Every source is offered until the display list is edited again (File > Edit Display List).";

inline const std::string StoredIpPasswordTitle = "Password Error";
inline const std::string StoredIpPasswordAdvice =
    "\rThe password stored in trqntpnl.ini is not sent: the panel asks for it when the server wants one.\r"
    "Please enter another server password in Setup.";

inline const std::string ConfigUnreadableTitle = "Configuration Error";
inline const std::string ConfigUtf16Text =
    "The configuration file trqntpnl.ini is saved as Unicode (UTF-16) text, which the panel cannot read.\r"
    "Save it again as ANSI or UTF-8 text, then start the panel again.\r"
    "Until then the panel is not configured, and it leaves the file as it is.";

// Reads the configuration and then the display list into the panel state and
// applies the timer period, status panel 3 and the z-order to the window.
// False for a missing file and for one that failed to read; a file that
// failed to read is renamed with SetAsideSuffix (replacing an older one) and
// made readable by its owner only. Periods and time-outs below 1 are read as
// 1 (noted in the trace). A display list file that fails to read is set aside
// the same way, but the configuration stays read: every source is offered and
// the operator is told (DisplayListUnreadableText). A stored server password
// that the login message cannot carry is kept as it stands, and the operator
// is told it will not be sent (StoredIpPasswordAdvice). A UTF-16 file is neither
// read nor set aside: PanelState::ConfigFileUnreadable is set and the
// operator told (ConfigUtf16Text). Values the file holds in a text other than
// the one the panel writes for the value read ("yes" read as No) are noted in
// PanelState::ConfigTextAsRead.
bool ReadIniFile(Panel& panel);
// Saves the display list, then writes the whole configuration (readable and
// writable by its owner only, from its creation on) through a temporary file,
// so the previous file stays intact when the write fails. A setting that
// still has the value read from a text of the file's own is written as that
// text. False, with the previous file untouched, while
// PanelState::ConfigFileUnreadable, and when a value cannot be stored in the
// file: a line break in any text, or a password character whose stored code
// would leave 0..255 or be a line break.
bool WriteIniFile(const PanelState& s);
// Little-endian int16 1, int16 length, the flag bytes. The file is replaced
// whole through a temporary file (never left empty or torn), keeping the
// bytes of a longer previous file beyond the new content. Failures are quiet.
void SaveDisplayList(const PanelState& s);

// Stored forms of the two passwords: the IP password's character i (from 1)
// is stored as code - i, the user password's as code + i. Nothing when a code
// would leave 0..255 (or, when storing, would become CR or LF), and when a
// stored text holds CR or LF.
std::optional<std::string> EncodeIpPassword(const std::string& clear);
std::optional<std::string> DecodeIpPassword(const std::string& stored);
std::optional<std::string> EncodeUserPassword(const std::string& clear);
std::optional<std::string> DecodeUserPassword(const std::string& stored);

enum class PasswordKind { Ip, User };
// The characters of a clear password that cannot be stored where they stand
// (their stored code would leave 0..255 or be CR or LF), each once, in the
// order met; empty when the whole password can be stored.
std::string UnstorablePasswordCharacters(const std::string& clear, PasswordKind kind);

}  // namespace routelet
