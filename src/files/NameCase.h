// A share that tells letter case apart may hold the server's files under
// names in another case than the panel looks for (LALPHA.NDF, STATUS.NDF).
// Where the exact name is missing, the file whose name equals it without
// regard to letter case is used; the exact name is always tried first, so
// a share that holds it pays nothing for this.
#pragma once

#include "ground/FileReadMark.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace routelet::ndf {

// The file in `directory` named `name` in another letter case, if any (the
// first in name order when there are several).
std::optional<std::filesystem::path> OtherCaseName(const std::string& directory, std::string_view name);

// The same through `listing`, which is read again only when the directory's
// time moves: one look at the directory per call.
std::optional<std::filesystem::path> OtherCaseName(DirectoryListing& listing, const std::string& directory,
                                                   std::string_view name);

// `directory` + `name` when that exists or nothing else matches, else the
// name in another case.
std::filesystem::path ExactOrOtherCase(const std::string& directory, std::string_view name);

}  // namespace routelet::ndf
