#include "files/IniFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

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
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > MaxFileBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || bytes.size() > MaxFileBytes) return std::nullopt;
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

bool IniFile::save(const fs::path& path, fs::perms permissions) const {
    return replaceFileAtomically(path, toText(), permissions);
}

bool replaceFileAtomically(const fs::path& path, std::string_view bytes, fs::perms permissions) {
    fs::path temp = path;
    temp += ".tmp";
    std::error_code ec;
    fs::remove(temp, ec);  // a leftover of an interrupted save
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        // Restrict the file before any content reaches it.
        fs::permissions(temp, permissions, fs::perm_options::replace, ec);
        if (ec) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
        out.close();
        if (out.fail()) {
            fs::remove(temp, ec);
            return false;
        }
    }
    // A read-only target could not be replaced on every platform.
    if (fs::exists(path, ec)) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace routelet
