/*
 * Reads and writes the panel's INI text. load checks the file and its size, rejects UTF-16, and
 * hands the bytes to parse, which builds sections_ in order of first appearance. value and set
 * look sections and keys up one by one; set refuses any text that parse would not read back, and
 * toText writes each value through writtenValue, the inverse of readValue, so a value that is set
 * is the value read after save and load.
 */
#include "files/IniFile.h"

#include "platform/FileAccess.h"

#include <algorithm>

namespace routelet {

namespace {

namespace fs = std::filesystem;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs count as blanks; a CR at a line's end is removed by parse before this is
// called.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool isCommentOrEmpty(std::string_view trimmedLine) {
    return trimmedLine.empty() || trimmedLine.front() == ';' || trimmedLine.front() == '#';
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool isQuote(char c) { return c == '"' || c == '\''; }

// Two or more characters with the same quote at both ends: a lone quote, or text opening with '
// and closing with ", keeps its quotes.
bool enclosedInQuotes(std::string_view s) { return s.size() >= 2 && isQuote(s.front()) && s.back() == s.front(); }

// A value as a Windows INI reader gives it: without the blanks at its ends,
// and without a pair of quotes around it.
std::string_view readValue(std::string_view raw) {
    std::string_view value = trimBlanks(raw);
    // Only one pair comes off, so a value wrapped in two pairs of double quotes reads with one
    // pair left.
    if (enclosedInQuotes(value)) value = value.substr(1, value.size() - 2);
    return value;
}

// The text that reads back as the value.
std::string writtenValue(const std::string& value) {
    // A value with a leading space is written inside double quotes, and 'x' is written as "'x'" so
    // that stripping one pair gives 'x' back.
    const bool needsQuotes = trimBlanks(value) != value || enclosedInQuotes(value);
    return needsQuotes ? '"' + value + '"' : value;
}

bool isValidSectionName(std::string_view name) {
    // parse cuts a name at its first ] and trims it, so either would change the name when it is
    // read back; an empty name is allowed, as [] reads as one.
    return !hasLineBreak(name) && name.find(']') == std::string_view::npos && trimBlanks(name) == name;
}

bool isValidKeyName(std::string_view key) {
    if (key.empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos) return false;
    if (trimBlanks(key) != key) return false;
    // A key starting with [ would read back as a section header, and one starting with ; or # as a
    // comment.
    return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

}  // namespace

bool IniFile::isUtf16(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
    // The first line ends at the first newline byte or after 64 bytes; find's npos is clamped to
    // 64 by the min.
    const std::string_view firstLine = bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 64));
    if (firstLine.size() < 4) return false;
    // "[\0S\0" (little-endian) or "\0[\0S" (big-endian)
    for (std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
        bool zeros = true;
        // Offset 0 checks the odd bytes and offset 1 the even ones; a first line of fewer than
        // four bytes is never taken for UTF-16.
        for (std::size_t i = 1 - offset; i + 1 < firstLine.size() && zeros; i += 2) zeros = firstLine[i] == '\0';
        if (zeros) return true;
    }
    return false;
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    if (text.starts_with(Utf8Mark)) text.remove_prefix(Utf8Mark.size());
    Section* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and the text is then empty, which ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string_view trimmed = trimBlanks(line);
        if (isCommentOrEmpty(trimmed)) continue;
        if (trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            // A [ without a ] is skipped, and the keys after it stay in the section before it.
            if (close == std::string_view::npos) continue;
            const std::string_view name = trimBlanks(trimmed.substr(1, close - 1));
            // A repeated section header continues the first section of that name.
            current = ini.findSection(name);
            if (current == nullptr) {
                ini.sections_.push_back(Section{std::string(name), {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        const std::size_t eq = line.find('=');
        // Keys before any section header are dropped; the first = splits the line, so a value may
        // hold more = signs.
        if (eq == std::string_view::npos || current == nullptr) continue;
        const std::string_view key = trimBlanks(line.substr(0, eq));
        if (key.empty()) continue;
        bool seen = false;
        for (const auto& kv : current->keys) seen = seen || kv.first == key;
        if (!seen) current->keys.emplace_back(std::string(key), std::string(readValue(line.substr(eq + 1))));
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const fs::path& path, LoadFailure* why) {
    LoadFailure ignored = LoadFailure::None;
    LoadFailure& failure = why ? *why : ignored;
    failure = LoadFailure::None;
    std::error_code ec;
    // A dangling symbolic link is not missing: it goes on to the open and ends as Unreadable.
    if (!fs::exists(path, ec) && !fs::is_symlink(path, ec)) {
        failure = LoadFailure::Missing;
        return std::nullopt;
    }
    platform::File file = platform::OpenRegularFile(path);
    const auto size = file.size();
    if (!size) {
        failure = LoadFailure::Unreadable;
        return std::nullopt;
    }
    if (*size > MaxFileBytes) {
        failure = LoadFailure::TooLarge;
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    const auto got = file.read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    if (!got) {
        failure = LoadFailure::Unreadable;
        return std::nullopt;
    }
    // A read that returns fewer bytes than the size keeps only those.
    bytes.resize(*got);
    if (isUtf16(bytes)) {
        failure = LoadFailure::Utf16;
        return std::nullopt;
    }
    return parse(bytes);
}

// A returned pointer stays valid only until sections_ grows.
IniFile::Section* IniFile::findSection(std::string_view name) {
    for (auto& section : sections_)
        if (section.name == name) return &section;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    for (const auto& section : sections_)
        if (section.name == name) return &section;
    return nullptr;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    if (s == nullptr) return std::nullopt;
    for (const auto& kv : s->keys)
        if (kv.first == key) return kv.second;
    return std::nullopt;
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    // Every check comes before any change, so false leaves the file as it was.
    if (!isValidSectionName(section) || !isValidKeyName(key) || hasLineBreak(value)) return false;
    Section* s = findSection(section);
    if (s == nullptr) {
        sections_.push_back(Section{std::string(section), {}});
        s = &sections_.back();
    }
    for (auto& kv : s->keys) {
        if (kv.first == key) {
            kv.second = std::string(value);
            return true;
        }
    }
    s->keys.emplace_back(std::string(key), std::string(value));
    return true;
}

std::string IniFile::toText() const {
    std::string out;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += "[" + sections_[i].name + "]\r\n";
        for (const auto& [key, value] : sections_[i].keys) out += key + "=" + writtenValue(value) + "\r\n";
    }
    return out;
}

bool IniFile::save(const fs::path& path) const { return platform::ReplaceFile(path, toText()); }

}  // namespace routelet
