// A small INI file reader and writer for the panel's configuration, reading
// what a Windows INI reader reads.
//
// Layout handled:
//   [Section name]
//   Key name=value
// Lines end in CR LF or LF when read; they are always written with CR LF.
// A UTF-8 byte-order mark at the start of the file is layout, as are the
// blanks (spaces, tabs) around section names, key names and values: "Key = Value"
// reads as "Key=Value". A value enclosed in a pair of double or single quotes
// loses them, so the quotes keep blanks at a value's ends; the writer adds
// them exactly where a value would not read back the same without them.
// Otherwise values are single-byte text taken byte for byte, never escaped.
// Section and key names are matched exactly as written, blanks inside and "/"
// included ("TCP/IP Mode"). Lines starting with ";" or "#" and lines without
// "=" are ignored. When a key appears twice in a section the first one
// counts. Sections and keys keep the order in which they were first read or
// set. A file in UTF-16 is not read (see LoadFailure).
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

    enum class LoadFailure { None, Missing, Unreadable, TooLarge, Utf16 };

    static IniFile parse(std::string_view text);
    // Nothing when the file is missing, unreadable, larger than MaxFileBytes
    // or UTF-16 text; `why` (when given) says which.
    static std::optional<IniFile> load(const std::filesystem::path& path, LoadFailure* why = nullptr);
    // Whether the bytes are UTF-16 text: a UTF-16 byte-order mark, or a first
    // line whose every other byte is 0.
    static bool isUtf16(std::string_view bytes);

    // The value of a key, or nothing when the section or the key is absent.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets a key, creating its section at the end and the key at the end of its
    // section when new. False (and nothing changed) when the text could not be
    // read back the same: a line break in any part, "]" in a section name, "="
    // in a key name, or a key name that is empty, starts with "[", ";" or "#",
    // or has blanks at its ends.
    bool set(std::string_view section, std::string_view key, std::string_view value);

    // Blank line between sections, "key=value" lines, CR LF line ends; a
    // value with blanks at an end, or enclosed in quotes, is written in
    // double quotes.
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
