#include "files/IniFile.h"

#include "platform/FileAccess.h"

namespace routelet {

namespace {

namespace fs = std::filesystem;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool isCommentOrEmpty(std::string_view trimmedLine) {
    return trimmedLine.empty() || trimmedLine.front() == ';' || trimmedLine.front() == '#';
}

bool isValidSectionName(std::string_view name) {
    return !hasLineBreak(name) && name.find(']') == std::string_view::npos && trimBlanks(name) == name;
}

bool isValidKeyName(std::string_view key) {
    if (key.empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos) return false;
    if (trimBlanks(key) != key) return false;
    return key.front() != '[' && key.front() != ';' && key.front() != '#';
}

}  // namespace

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    Section* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        const std::string_view trimmed = trimBlanks(line);
        if (isCommentOrEmpty(trimmed)) continue;
        if (trimmed.front() == '[') {
            const std::size_t close = trimmed.find(']');
            if (close == std::string_view::npos) continue;
            const std::string_view name = trimBlanks(trimmed.substr(1, close - 1));
            current = ini.findSection(name);
            if (current == nullptr) {
                ini.sections_.push_back(Section{std::string(name), {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || current == nullptr) continue;
        const std::string_view key = trimBlanks(line.substr(0, eq));
        if (key.empty()) continue;
        bool seen = false;
        for (const auto& kv : current->keys) seen = seen || kv.first == key;
        if (!seen) current->keys.emplace_back(std::string(key), std::string(line.substr(eq + 1)));
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const fs::path& path) {
    platform::File file = platform::OpenRegularFile(path);
    const auto size = file.size();
    if (!size || *size > MaxFileBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    const auto got = file.read({reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    if (!got) return std::nullopt;
    bytes.resize(*got);
    return parse(bytes);
}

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
        for (const auto& [key, value] : sections_[i].keys) out += key + "=" + value + "\r\n";
    }
    return out;
}

bool IniFile::save(const fs::path& path) const { return platform::ReplaceFile(path, toText()); }

}  // namespace routelet
