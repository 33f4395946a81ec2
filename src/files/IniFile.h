// A small INI file reader and writer for the panel's configuration.
//
// Layout handled:
//   [Section name]
//   Key name=value
// Lines end in CR LF or LF when read; they are always written with CR LF.
// Section and key names are matched exactly as written, blanks and "/"
// included ("TCP/IP Mode"); blanks around a key name are not part of it.
// A value is everything after the first "=" up to the line end, byte for
// byte: single-byte text, never trimmed, never escaped. Lines starting with
// ";" or "#" and lines without "=" are ignored. When a key appears twice in a
// section the first one counts. Sections and keys keep the order in which
// they were first read or set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace routelet {

class IniFile {
public:
    // Configuration files are a few kilobytes; anything beyond this is not one.
    static constexpr std::uintmax_t MaxFileBytes = 1024 * 1024;

    static IniFile parse(std::string_view text);
    // Nothing when the file is missing, unreadable or larger than MaxFileBytes.
    static std::optional<IniFile> load(const std::filesystem::path& path);

    // The value of a key, or nothing when the section or the key is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets a key, creating its section at the end and the key at the end of its
    // section when new. False (and nothing changed) when the text could not be
    // read back the same: a line break in any part, "]" in a section name, "="
    // in a key name, or a key name that is empty, starts with "[", ";" or "#",
    // or has blanks at its ends.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // Blank line between sections, "key=value" lines, CR LF line ends.
    std::string toText() const;

    // Writes the file readable and writable by its owner only, through a
    // temporary file renamed over the target once complete (platform
    // ReplaceFile), so a failed write leaves the previous file as it was.
    // False on any failure.
    bool save(const std::filesystem::path& path) const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };

    Section* findSection(std::string_view name);
    const Section* findSection(std::string_view name) const;

    std::vector<Section> sections_;
};

}  // namespace routelet
