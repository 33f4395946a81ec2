// The checks and messages a server's location goes through, shared by the
// setup dialog and the backup server dialog so both answer alike.
#pragma once

#include "ground/PanelView.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QLineEdit;

namespace routelet {

class DirectoryList;

inline const std::string BadIpAddress = "Please Enter IP Address In The Following Format: 192.168.1.1";
inline const std::string BadIpPort = "Invalid IP Port #. Please reenter a number between 1 and 65535";
inline const std::string AlphaFileNotFound = "Server Alphas Data File Not Found!";

// The address box's text checked and normalised (the box shows the normal
// form). On a bad address: the message, the box gets `restore` back and the
// focus, and nothing is returned.
std::optional<std::string> CheckedIpAddress(QLineEdit* box, const std::string& restore, PanelView& view);
// The port box's leading number rounded halves to even, when within
// 1..65535; otherwise the message and nothing.
std::optional<std::int32_t> CheckedIpPort(const QLineEdit* box, PanelView& view);

// A directory whose name holds a line break cannot be stored in the settings
// files, and every later save would fail: such a path is refused with a
// message, before anything takes it.
bool AcceptStorablePath(const std::string& path, PanelView& view);

// A path with the directory separator at its end, as server paths are kept.
std::string WithTrailingSeparator(std::string path);
// The directory list's path as a server path: native separators, the file
// system's encoding, a separator at the end.
std::string ServerPathOf(const DirectoryList& list);

}  // namespace routelet
