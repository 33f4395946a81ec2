/*
 * listNames reads and sorts a directory's names, and findIn returns the first one equal to the
 * wanted name except in letter case; ExactOrOtherCase tries the exact path before either. The
 * cached OtherCaseName keeps the list in a DirectoryListing and lists again only when the
 * directory string or its last write time differs. Paths are built by string concatenation, so the
 * directory must already end in a separator.
 */
#include "files/NameCase.h"

#include "platform/FileAccess.h"

#include <algorithm>
#include <exception>
#include <system_error>

namespace routelet::ndf {

namespace {

// Only ASCII letters fold; every other byte must match exactly.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return lower(x) == lower(y); });
}

// The directory's file names in name order; empty when it cannot be listed.
std::vector<std::string> listNames(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error ends the listing, and the names gathered so far are kept.
    for (std::filesystem::directory_iterator it(std::filesystem::path(directory), ec), end; !ec && it != end;
         it.increment(ec)) {
        try {
            names.push_back(it->path().filename().string());
        } catch (const std::exception&) {
            // a name the system's narrow code page cannot hold is no data file's
        }
    }
    // Byte order puts upper case first, so LALPHA.NDF is chosen over lalpha.ndf.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::filesystem::path> findIn(const std::vector<std::string>& names, const std::string& directory,
                                            std::string_view name) {
    for (const std::string& candidate : names)
        if (candidate != name && sameIgnoringCase(candidate, name)) return std::filesystem::path(directory + candidate);
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> OtherCaseName(const std::string& directory, std::string_view name) {
    if (directory.empty()) return std::nullopt;
    return findIn(listNames(directory), directory, name);
}

std::optional<std::filesystem::path> OtherCaseName(DirectoryListing& listing, const std::string& directory,
                                                   std::string_view name) {
    if (directory.empty()) return std::nullopt;
    const auto written = platform::LastWriteTime(std::filesystem::path(directory));
    // With no directory time, nothing is found and the cached list is left as it was.
    if (!written) return std::nullopt;
    if (listing.directory != directory || listing.written != written) {
        listing.directory = directory;
        listing.written = written;
        listing.names = listNames(directory);
    }
    return findIn(listing.names, directory, name);
}

std::filesystem::path ExactOrOtherCase(const std::string& directory, std::string_view name) {
    std::filesystem::path exact(directory + std::string(name));
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    // With no match, the exact path is returned even though it does not exist.
    return OtherCaseName(directory, name).value_or(exact);
}

}  // namespace routelet::ndf
