// How the dialogs read a server directory out of their directory lists.
#pragma once

#include <string>

namespace routelet {

class DirectoryList;

// The directory list's path as a server path: native separators, the file
// system's encoding, a separator at the end.
std::string ServerPathOf(const DirectoryList& list);

}  // namespace routelet
