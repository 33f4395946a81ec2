/*
 * Reads and writes the panel's own INI file in the application directory: the [Backup] address,
 * port and server directory into PanelState, and the window geometry as hex text under [Window]. A
 * missing file counts as empty. A file that is there but cannot be read is set aside by
 * ReadBackupSettings, and loadExisting then refuses every save, so nothing it holds is
 * overwritten. Each save loads the current file, sets only its own keys and writes the whole file
 * back, so the other save's keys survive.
 */
#include "files/ProgramSettings.h"

#include "files/Config.h"
#include "files/IniFile.h"
#include "ground/Trace.h"

#include <charconv>
#include <filesystem>
#include <string_view>

namespace routelet {

namespace {

namespace fs = std::filesystem;

constexpr const char* BackupSection = "Backup";
constexpr const char* WindowSection = "Window";
constexpr const char* GeometryKey = "Geometry";

fs::path settingsPath(const std::string& appDir) { return fs::path(appDir) / ProgramSettingsFileName; }

// Blanks around "=" are allowed in this file, so values are taken without
// the blanks at their ends.
std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// The whole text must be one decimal number in 1..65535: "1250" gives 1250, while "1250x" fails
// the end check, "0" and "70000" fail the range, and "" or "+80" fail the parse.
std::optional<std::int32_t> readPort(const std::string& text) {
    std::int32_t port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) return std::nullopt;
    return port;
}

// The existing file, so that a save keeps the sections it does not write;
// nothing when a file is there that cannot be read, so that no save
// replaces it.
std::optional<IniFile> loadExisting(const std::string& appDir) {
    // A missing file gives an empty IniFile, so the first save creates the file; any other failure
    // gives nothing, and callers treat that as "do not save".
    IniFile::LoadFailure failure = IniFile::LoadFailure::None;
    auto ini = IniFile::load(settingsPath(appDir), &failure);
    if (ini) return ini;
    if (failure == IniFile::LoadFailure::Missing) return IniFile{};
    return std::nullopt;
}

// Two lowercase digits per byte, high half first: byte 0x3C becomes "3c".
std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// An odd length is rejected. Each pair is parsed in base 16, either case; the end check rejects a
// pair such as "3g", where only one digit parses.
std::optional<std::string> fromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes(hex.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned value = 0;
        const char* first = hex.data() + 2 * i;
        const auto [end, ec] = std::from_chars(first, first + 2, value, 16);
        if (ec != std::errc() || end != first + 2) return std::nullopt;
        bytes[i] = static_cast<char>(value);
    }
    return bytes;
}

}  // namespace

// Both backups are cleared first, so every early return leaves no backup unless a later step sets
// it.
ProgramSettingsRead ReadBackupSettings(PanelState& s) {
    s.BackupIpAddress.clear();
    s.BackupServerPath.clear();
    IniFile::LoadFailure failure = IniFile::LoadFailure::None;
    const auto ini = IniFile::load(settingsPath(s.AppDir), &failure);
    if (!ini) {
        if (failure == IniFile::LoadFailure::Missing) return ProgramSettingsRead::Read;
        const bool setAside = SetFileAside(settingsPath(s.AppDir).string());
        if (trace::enabled())
            trace::line(std::string("routelet.ini could not be read; ") + (setAside ? "set aside" : "left as it is"));
        return setAside ? ProgramSettingsRead::SetAside : ProgramSettingsRead::LeftInPlace;
    }
    // A missing section or key reads as the empty string.
    auto text = [&](const char* key) { return trimmed(ini->value(BackupSection, key).value_or("")); };
    // The directory is read whatever happens to the TCP/IP backup below.
    s.BackupServerPath = ServerDirectoryFromSetting(text("Server path"));
    const std::string address = text("IP Address");
    if (address.empty()) return ProgramSettingsRead::Read;
    const auto port = readPort(text("IP Port"));
    if (!port) {
        if (trace::enabled()) trace::line("routelet.ini: backup \"IP Port\" is not a port number; no TCP/IP backup");
        return ProgramSettingsRead::Read;
    }
    // The address is stored only after the port has passed, so a bad port leaves no TCP/IP backup
    // rather than one without a usable port.
    s.BackupIpAddress = address;
    s.BackupIpPort = *port;
    return ProgramSettingsRead::Read;
}

std::string WithDirectorySeparator(std::string path) {
    constexpr char separator = static_cast<char>(fs::path::preferred_separator);
    // Either the platform separator or '/' counts as already ending the path: "/srv/b" becomes
    // "/srv/b/", and "/srv/b/" stays as it is.
    if (!path.empty() && path.back() != separator && path.back() != '/') path += separator;
    return path;
}

std::string ServerDirectoryFromSetting(std::string_view text) {
    std::string path = trimmed(text);
    // The inner text is trimmed again: '  " /srv/b "  ' becomes "/srv/b", then "/srv/b/". A lone
    // '"' is too short to strip.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = trimmed(std::string_view(path).substr(1, path.size() - 2));
    return WithDirectorySeparator(std::move(path));
}

bool SameServerDirectory(const std::string& a, const std::string& b) {
    // An empty name never matches, so an unset backup is never the main server. fs::equivalent
    // fails, and gives false, when either path does not exist.
    if (a.empty() || b.empty()) return false;
    if (WithDirectorySeparator(a) == WithDirectorySeparator(b)) return true;
    std::error_code ec;
    return fs::equivalent(fs::path(a), fs::path(b), ec) && !ec;
}

bool TcpBackupIsMain(const PanelState& s) {
    return !s.BackupIpAddress.empty() && s.BackupIpAddress == s.IpAddress && s.BackupIpPort == s.IpPort;
}

bool FileBackupIsMain(const PanelState& s) { return SameServerDirectory(s.BackupServerPath, s.ServerPath); }

void DropBackupsEqualToMain(PanelState& s) {
    if (TcpBackupIsMain(s)) {
        if (trace::enabled()) trace::line("routelet.ini: the TCP/IP backup is the main server; no TCP/IP backup");
        s.BackupIpAddress.clear();
    }
    if (FileBackupIsMain(s)) {
        if (trace::enabled()) trace::line("routelet.ini: the backup directory is the main directory; no File-Mode backup");
        s.BackupServerPath.clear();
    }
}

bool WriteBackupSettings(const PanelState& s) {
    auto ini = loadExisting(s.AppDir);
    if (!ini) return false;
    // The && chain stops at the first key that cannot be set, and the file is then not saved. The
    // port is written even when the address is empty.
    const bool stored = ini->set(BackupSection, "IP Address", s.BackupIpAddress) &&
                        ini->set(BackupSection, "IP Port", std::to_string(s.BackupIpPort)) &&
                        ini->set(BackupSection, "Server path", s.BackupServerPath);
    return stored && ini->save(settingsPath(s.AppDir));
}

std::optional<std::string> ReadWindowGeometry(const std::string& appDir) {
    const auto ini = IniFile::load(settingsPath(appDir));
    if (!ini) return std::nullopt;
    const auto hex = ini->value(WindowSection, GeometryKey);
    if (!hex) return std::nullopt;
    auto bytes = fromHex(trimmed(*hex));
    // An empty value decodes to no bytes and counts as no saved geometry.
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

bool WriteWindowGeometry(const std::string& appDir, const std::string& geometry) {
    auto ini = loadExisting(appDir);
    return ini && ini->set(WindowSection, GeometryKey, toHex(geometry)) && ini->save(settingsPath(appDir));
}

}  // namespace routelet
