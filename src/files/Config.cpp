#include "files/Config.h"

#include "files/ProgramSettings.h"

#include "display/MainWindowDrawing.h"
#include "ground/LoginPassword.h"
#include "ground/Trace.h"
#include "files/IniFile.h"
#include "platform/FileAccess.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

namespace routelet {

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t MaxRefreshRate = 32500;
constexpr std::int32_t MaxTimeOut = 3600;
constexpr std::int32_t MaxOutputChannel = 16384;
constexpr std::size_t MaxDisplayListLength = 32767;  // the file's 16-bit length

fs::path appFile(const PanelState& s, const char* name) { return fs::path(s.AppDir) / name; }

// ---------------------------------------------------------------- numbers

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipLeadingBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

// A decimal number filling the whole text (blanks around it allowed), with an
// optional sign, fraction and exponent. Nothing for anything else, the empty
// text, infinities and values beyond a double.
std::optional<double> parseNumber(std::string_view text) {
    text = skipLeadingBlanks(text);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The number at the start of the text as far as one can be read, leading
// blanks skipped; 0 when there is none. Too large a number gives an infinity.
double leadingNumber(std::string_view text) {
    text = skipLeadingBlanks(text);
    std::size_t n = 0;
    bool negative = false;
    if (n < text.size() && (text[n] == '+' || text[n] == '-')) negative = text[n++] == '-';
    const std::size_t mantissaStart = n;
    std::size_t digits = 0;
    auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    while (isDigit(n)) ++n, ++digits;
    if (n < text.size() && text[n] == '.') {
        ++n;
        while (isDigit(n)) ++n, ++digits;
    }
    if (digits == 0) return 0;
    if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
        std::size_t e = n + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (isDigit(e)) {
            while (isDigit(e)) ++e;
            n = e;
        }
    }
    std::string number(text.substr(mantissaStart, n - mantissaStart));
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    else if (ec != std::errc() || end == number.data())
        value = 0;
    return negative ? -value : value;
}

// Nearest whole number (halves to even) when it lies within lo..hi.
std::optional<std::int64_t> roundWithin(double value, std::int64_t lo, std::int64_t hi) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= static_cast<double>(lo) && rounded <= static_cast<double>(hi))) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// Below lo gives lo, above hi gives hi, otherwise the nearest whole number.
std::int32_t clampRounded(double value, std::int32_t lo, std::int32_t hi) {
    if (value < lo) return lo;
    if (value > hi) return hi;
    return static_cast<std::int32_t>(roundHalfEven(value));
}

// The setup dialog accepts no period or time-out below 1; a file edited by
// hand gets the same floor, so a poll period of 0 cannot turn the poll timer
// into a flood. The trace says when a value was raised.
constexpr std::int32_t MinTiming = 1;

void traceRaised(const char* key, std::string_view text, std::int32_t minimum) {
    if (trace::enabled())
        trace::line(std::string("config \"") + key + "\" " + std::string(text) +
                    " is below the setup's minimum; read as " + std::to_string(minimum));
}

std::optional<std::int32_t> readClamped(const char* key, std::string_view text, std::int32_t lo, std::int32_t hi) {
    const auto value = parseNumber(text);
    if (!value) return std::nullopt;
    if (*value < lo) traceRaised(key, text, lo);
    return clampRounded(*value, lo, hi);
}

std::optional<std::int32_t> readWhole(std::string_view text, std::int64_t lo, std::int64_t hi) {
    const auto value = parseNumber(text);
    if (!value) return std::nullopt;
    const auto rounded = roundWithin(*value, lo, hi);
    if (!rounded) return std::nullopt;
    return static_cast<std::int32_t>(*rounded);
}

// A 16-bit period or time-out: a value too large for its field fails the
// read; one below MinTiming is read as MinTiming.
std::optional<std::int32_t> readTiming16(const char* key, std::string_view text) {
    const auto value = readWhole(text, INT16_MIN, INT16_MAX);
    if (!value || *value >= MinTiming) return value;
    traceRaised(key, text, MinTiming);
    return MinTiming;
}

std::int32_t readOutputChannel(std::string_view text) {
    return clampRounded(leadingNumber(text) - 1, 0, MaxOutputChannel);
}

// ---------------------------------------------------------------- passwords

constexpr int IpPasswordStep = -1;    // stored as code - position
constexpr int UserPasswordStep = +1;  // stored as code + position

bool isLineBreak(long long code) { return code == '\r' || code == '\n'; }

// The character at 0-based index i shifted by `step * (i + 1)`; nothing when
// its code leaves 0..255 or, when the result is to be stored as a line of
// text, becomes a line break.
std::optional<char> shiftedCharacter(char c, std::size_t i, int step, bool forStorage) {
    const long long code = static_cast<unsigned char>(c) + step * static_cast<long long>(i + 1);
    if (code < 0 || code > 255) return std::nullopt;
    if (forStorage && isLineBreak(code)) return std::nullopt;
    return static_cast<char>(static_cast<unsigned char>(code));
}

std::optional<std::string> shiftByPosition(const std::string& text, int step, bool forStorage) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto shifted = shiftedCharacter(text[i], i, step, forStorage);
        if (!shifted) return std::nullopt;
        out.push_back(*shifted);
    }
    return out;
}

// A stored password holding a line break cannot be written back (a line of
// the file ends there), so it is not taken as one: a password once loaded
// can always be saved again.
std::optional<std::string> unshiftStored(const std::string& stored, int storedStep) {
    if (stored.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return shiftByPosition(stored, -storedStep, false);
}

// ---------------------------------------------------------------- reading

const char* yesNo(bool yes) { return yes ? "Yes" : "No"; }

// Reads the keys in the order they are written, storing each value at once,
// so the fields read before a failure keep their new values.
bool readSettings(const IniFile& ini, PanelState& s) {
    auto text = [&ini](const char* section, const char* key) { return ini.value(section, key).value_or(""); };

    s.TcpIpMode = toVb(text("SETUP", "TCP/IP Mode") == "Yes");

    s.ServerPath = ServerDirectoryFromSetting(text("SERIAL", "Server path"));
    const auto refreshRate = readClamped("Refresh Rate", text("SERIAL", "Refresh Rate"), MinTiming, MaxRefreshRate);
    if (!refreshRate) return false;
    s.RefreshRate = *refreshRate;
    const auto timeOut = readClamped("Time Out", text("SERIAL", "Time Out"), MinTiming, MaxTimeOut);
    if (!timeOut) return false;
    s.TimeOut = *timeOut;
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);

    s.IpAddress = text("TCP/IP", "IP Address");
    const auto port = readWhole(text("TCP/IP", "TCP/IP Port"), INT32_MIN, INT32_MAX);
    if (!port) return false;
    s.IpPort = *port;
    const auto pollPeriod = readTiming16("IP Poll Period", text("TCP/IP", "IP Poll Period"));
    if (!pollPeriod) return false;
    s.IpPollPeriod = *pollPeriod;
    const auto ipTimeOut = readTiming16("IP Time Out", text("TCP/IP", "IP Time Out"));
    if (!ipTimeOut) return false;
    s.IpTimeOut = *ipTimeOut;
    s.IpPassword.clear();
    const auto ipPassword = DecodeIpPassword(text("TCP/IP", "IP Password"));
    if (!ipPassword) return false;
    s.IpPassword = *ipPassword;

    s.OutputChannel = readOutputChannel(text("CONFIG", "Output"));
    s.HideInhibits = toVb(text("CONFIG", "Hide Inhibits") == "Yes");
    s.DisplayListFlags = text("CONFIG", "Display List");
    if (s.DisplayListFlags.empty())
        s.DisplayListFlags.assign(static_cast<std::size_t>(std::max(0, s.NumSources)), '1');
    s.StayOnTop = text("CONFIG", "Stay On Top") == "Yes" ? ZOrderTopMost : ZOrderNotTopMost;

    s.UserName = text("SECURITY", "User Name");
    s.UserPassword.clear();
    const auto userPassword = DecodeUserPassword(text("SECURITY", "Password"));
    if (!userPassword) return false;
    s.UserPassword = *userPassword;
    return true;
}

void applyToWindow(Panel& panel) {
    const PanelState& s = panel.state;
    if (isFalse(s.TcpIpMode))
        panel.view.setTimerInterval(MainTimer::FileCheck, s.RefreshRate);
    else
        panel.view.setTimerInterval(MainTimer::FileCheck, static_cast<std::int64_t>(s.IpPollPeriod) * 1000);
    DrawMainWindow(panel);
    panel.view.setZOrder(s.StayOnTop);
}

// True when the file is absent (the flags from the configuration stay) or was
// read completely; false for a negative length, missing flag bytes, or a name
// that is not a regular file.
bool readDisplayListFile(const fs::path& path, PanelState& s) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    platform::File file = platform::OpenRegularFile(path);
    std::uint8_t header[4] = {};
    if (file.read(header) != std::optional<std::size_t>(sizeof header)) return false;
    const auto length = static_cast<std::int16_t>(static_cast<std::uint16_t>(header[2] | (header[3] << 8)));
    if (length < 0) return false;
    std::string flags(static_cast<std::size_t>(length), '\0');
    if (file.read({reinterpret_cast<std::uint8_t*>(flags.data()), flags.size()}) != std::optional<std::size_t>(flags.size()))
        return false;
    s.DisplayListFlags = std::move(flags);
    return true;
}

void setAside(const fs::path& path) { SetFileAside(path.string()); }

// ---------------------------------------------------------------- writing

// Any flag other than "1" hides its source, so a line break read from
// DisplayList.dat is kept in the configuration file as "0", which means the
// same and fits on the line.
std::string storableFlags(std::string flags) {
    for (char& c : flags)
        if (c == '\r' || c == '\n') c = '0';
    return flags;
}

struct ConfigValue {
    const char* section;
    const char* key;
    std::string text;
};

// The fifteen keys in their order, each with the text its setting is written
// as; nothing when a password cannot be stored.
std::optional<std::vector<ConfigValue>> configValues(const PanelState& s) {
    const auto ipPassword = EncodeIpPassword(s.IpPassword);
    const auto userPassword = EncodeUserPassword(s.UserPassword);
    if (!ipPassword || !userPassword) return std::nullopt;
    return std::vector<ConfigValue>{
        {"SETUP", "TCP/IP Mode", yesNo(isTrue(s.TcpIpMode))},
        {"SERIAL", "Server path", s.ServerPath},
        {"SERIAL", "Refresh Rate", std::to_string(s.RefreshRate)},
        {"SERIAL", "Time Out", std::to_string(s.TimeOut)},
        {"TCP/IP", "IP Address", s.IpAddress},
        {"TCP/IP", "TCP/IP Port", std::to_string(s.IpPort)},
        {"TCP/IP", "IP Poll Period", std::to_string(s.IpPollPeriod)},
        {"TCP/IP", "IP Time Out", std::to_string(s.IpTimeOut)},
        {"TCP/IP", "IP Password", *ipPassword},
        {"CONFIG", "Output", std::to_string(static_cast<std::int64_t>(s.OutputChannel) + 1)},
        {"CONFIG", "Hide Inhibits", yesNo(isTrue(s.HideInhibits))},
        {"CONFIG", "Display List", storableFlags(s.DisplayListFlags)},
        {"CONFIG", "Stay On Top", yesNo(s.StayOnTop == ZOrderTopMost)},
        {"SECURITY", "User Name", s.UserName},
        {"SECURITY", "Password", *userPassword},
    };
}

std::string asReadKey(const ConfigValue& v) { return std::string(v.section) + "/" + v.key; }

// Notes the values whose text in the file differs from the text of the value
// read from it, so that a save does not replace what was not understood.
void noteTextsAsRead(const IniFile& ini, PanelState& s) {
    s.ConfigTextAsRead.clear();
    const auto values = configValues(s);
    if (!values) return;
    for (const ConfigValue& v : *values) {
        const auto inFile = ini.value(v.section, v.key);
        if (inFile && *inFile != v.text) s.ConfigTextAsRead.push_back({asReadKey(v), {*inFile, v.text}});
    }
}

// The text to write: the file's own while the setting keeps the value read.
const std::string& textToWrite(const PanelState& s, const ConfigValue& v) {
    for (const auto& [key, texts] : s.ConfigTextAsRead)
        if (key == asReadKey(v) && texts.second == v.text) return texts.first;
    return v.text;
}

std::optional<IniFile> buildConfig(const PanelState& s) {
    const auto values = configValues(s);
    if (!values) return std::nullopt;
    IniFile ini;
    for (const ConfigValue& v : *values)
        if (!ini.set(v.section, v.key, textToWrite(s, v))) return std::nullopt;
    return ini;
}

// The bytes of an existing display list file from `offset` on. A file is at
// most 4 + 32767 bytes as written here; a longer one keeps what lies within
// a generous bound.
std::string previousTail(const fs::path& path, std::size_t offset) {
    constexpr std::uint64_t MaxKept = 1024 * 1024;
    platform::File file = platform::OpenRegularFile(path);
    const auto size = file.size();
    if (!size) return {};
    const std::uint64_t end = std::min(*size, MaxKept);
    if (end <= offset || !file.seek(offset)) return {};
    std::string tail(static_cast<std::size_t>(end - offset), '\0');
    const auto got = file.read({reinterpret_cast<std::uint8_t*>(tail.data()), tail.size()});
    tail.resize(got.value_or(0));
    return tail;
}

void putInt16(std::string& out, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
}

}  // namespace

std::optional<std::string> EncodeIpPassword(const std::string& clear) { return shiftByPosition(clear, IpPasswordStep, true); }
std::optional<std::string> DecodeIpPassword(const std::string& stored) { return unshiftStored(stored, IpPasswordStep); }
std::optional<std::string> EncodeUserPassword(const std::string& clear) { return shiftByPosition(clear, UserPasswordStep, true); }
std::optional<std::string> DecodeUserPassword(const std::string& stored) { return unshiftStored(stored, UserPasswordStep); }

std::string UnstorablePasswordCharacters(const std::string& clear, PasswordKind kind) {
    const int step = kind == PasswordKind::Ip ? IpPasswordStep : UserPasswordStep;
    std::string unstorable;
    for (std::size_t i = 0; i < clear.size(); ++i)
        if (!shiftedCharacter(clear[i], i, step, true) && unstorable.find(clear[i]) == std::string::npos)
            unstorable.push_back(clear[i]);
    return unstorable;
}

bool SetFileAside(const std::string& file) {
    const fs::path path(file);
    fs::path aside = path;
    aside += SetAsideSuffix;
    std::error_code ec;
    fs::remove(aside, ec);
    fs::rename(path, aside, ec);
    if (ec) return false;
    // It may hold passwords: narrowed like a configuration file that is
    // written (a symbolic link is left as it is, never what it points to).
    fs::permissions(aside, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace | fs::perm_options::nofollow, ec);
    return true;
}

bool ReadIniFile(Panel& panel) {
    PanelState& s = panel.state;
    const fs::path configPath = appFile(s, ConfigFileName);
    std::error_code ec;
    if (!fs::exists(configPath, ec)) return false;

    IniFile::LoadFailure failure = IniFile::LoadFailure::None;
    const auto ini = IniFile::load(configPath, &failure);
    if (failure == IniFile::LoadFailure::Utf16) {
        // Not a configuration the panel can take, nor one to replace: it is
        // left for the operator to save again in a form the panel reads.
        s.ConfigFileUnreadable = true;
        if (trace::enabled()) trace::line("trqntpnl.ini is UTF-16 text; left unread and untouched");
        panel.view.messageBox(ConfigUtf16Text, ConfigUnreadableTitle, MsgIcon::Critical);
        return false;
    }
    if (!ini || !readSettings(*ini, s)) {
        setAside(configPath);
        return false;
    }
    noteTextsAsRead(*ini, s);
    applyToWindow(panel);
    if (const std::string problem = LoginPasswordProblem(s.IpPassword); !problem.empty())
        panel.view.messageBox(problem + StoredIpPasswordAdvice, StoredIpPasswordTitle, MsgIcon::Exclamation);

    const fs::path displayListPath = appFile(s, DisplayListFileName);
    if (!readDisplayListFile(displayListPath, s)) {
        // The configuration itself was sound and stays in force: only the
        // display list is kept out of the way, and every source is offered
        // until the operator edits the list again.
        setAside(displayListPath);
        s.DisplayListFlags.assign(static_cast<std::size_t>(std::max(0, s.NumSources)), '1');
        if (trace::enabled()) trace::line("DisplayList.dat could not be read; set aside, every source offered");
        panel.view.messageBox(DisplayListUnreadableText, DisplayListUnreadableTitle, MsgIcon::Exclamation);
    }
    return true;
}

bool WriteIniFile(const PanelState& s) {
    if (s.ConfigFileUnreadable) return false;
    SaveDisplayList(s);
    const auto ini = buildConfig(s);
    if (!ini) return false;
    return ini->save(appFile(s, ConfigFileName));
}

void SaveDisplayList(const PanelState& s) {
    if (s.ConfigFileUnreadable) return;  // the list was never read
    // A longer text cannot be described by the file's length field.
    if (s.DisplayListFlags.size() > MaxDisplayListLength) return;
    const fs::path path = appFile(s, DisplayListFileName);

    std::string bytes;
    putInt16(bytes, 1);
    putInt16(bytes, static_cast<std::int16_t>(s.DisplayListFlags.size()));
    bytes += s.DisplayListFlags;
    // The file is replaced whole, but as if overwritten from its start: the
    // bytes of a longer previous file beyond the new content stay.
    bytes += previousTail(path, bytes.size());
    platform::ReplaceFile(path, bytes);
}

}  // namespace routelet
