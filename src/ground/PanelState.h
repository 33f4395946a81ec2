// The one shared record of the panel: settings, link state, the switcher's
// tables and their counts. Every routine of the panel reads and writes these
// fields directly; InitPanelState gives them their start-up values.
//
// Booleans follow the panel's convention of 16-bit integers holding -1 (true)
// or 0 (false); use the helpers below rather than comparing by hand.
// Texts are single-byte character strings (Latin-1), exactly as the switcher's
// files and messages carry them.
#pragma once

#include "ground/FileReadMark.h"
#include "ground/InhibitFileRead.h"
#include "ground/InhibitTable.h"
#include "ground/RxStream.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace routelet {

using VbBool = std::int16_t;
constexpr VbBool True = -1;
constexpr VbBool False = 0;
constexpr VbBool toVb(bool b) { return b ? True : False; }

// Text colours are indexes into the 16-colour console palette.
constexpr int PaletteLightGrey = 7;
constexpr int PaletteDarkGrey = 8;
constexpr int PaletteRed = 12;

// z-order arguments for the main window
constexpr std::int32_t ZOrderTopMost = -1;
constexpr std::int32_t ZOrderNotTopMost = -2;

// Switcher models known by number; the 1301 has a pseudo-source "- OFF -"
// (nothing routed) after its real sources.
constexpr std::int16_t SwitcherType1201 = 1201;
constexpr std::int16_t SwitcherType1301 = 1301;
inline const std::string OffSourceName = "- OFF -";
// The name the TCP/IP source-name table gives that source in SourceAlphas.
inline const std::string OffSourceAlpha = "- Off -";
// A destination name marking a channel that is not in use.
inline const std::string ChannelPlaceholder = "{{{{{{{{";
// SalvoSent when no salvo execute is pending.
constexpr std::int16_t NoSalvoSent = 16383;
// The source number a 1301's "- OFF -" goes out under over TCP/IP, and may
// come back as.
constexpr std::int32_t OffSourceWireNumber = 16383;

// PendingRequests bits: tables not yet received over TCP/IP
constexpr std::int32_t PendingXptMap = 0x80;
constexpr std::int32_t PendingSourceNames = 0x100;
constexpr std::int32_t PendingDestNames = 0x200;
constexpr std::int32_t PendingInhibitMap = 0x1000;
constexpr std::int32_t PendingSalvos = 0x4000;
constexpr std::int32_t PendingAll = 0x5380;

// Which of the two servers the panel uses (see ground/Failover.h).
enum class ServerRole : std::uint8_t { Main, Backup };

// What the status bar's take label says about the last Take.
enum class TakeStatus { None, Pending, Confirmed, NotConfirmed };

// What the switcher said of a destination it described: a source is routed
// (Sources[0]), or nothing is.
enum class RouteKind : std::uint8_t { Source, Nothing };

// What is routed to one destination.
struct OutputRec {
    static constexpr int MaxEntries = 65;
    static constexpr int MaxLinked = 32;

    std::int16_t Sources[MaxEntries] = {};
    std::uint8_t EntryStatus = 0;
    std::uint8_t SourceCount = 0;
    std::int16_t Levels[MaxEntries] = {};
    std::int16_t Extras[MaxEntries] = {};
    std::int16_t LinkedDests[MaxLinked] = {};
    std::int16_t LinkedLevels[MaxLinked] = {};
    std::int16_t LinkedExtras[MaxLinked] = {};
    std::uint8_t LinkedCount = 0;
    // The switcher's state has described this destination (a crosspoint
    // map or take message, a map file read). A record that only came with a
    // larger destination table, or before any map, holds no source anybody
    // reported.
    bool Reported = false;
    RouteKind Route = RouteKind::Source;
};

// The wait for the switcher to show a Take carried out, and whether the
// Source window is shown as confirmed by the switcher's state.
struct TakeWatch {
    using TimePoint = std::chrono::steady_clock::time_point;

    bool waiting = false;       // the taken source has not been seen routed yet
    bool overdue = false;       // the deadline passed; a late confirmation still counts
    std::int32_t source = -1;
    // The Take meant "- OFF -": a 1301's number for it, which may come back
    // as any number from the last source up, and which a later source count
    // gives to a real source. Judged at the Take.
    bool sourceMeantOff = false;
    std::int32_t destination = -1;
    std::int32_t sourceBefore = -1;  // what was routed there at the latest Take
    TimePoint started{};
    TimePoint deadline{};
    bool showingConfirmed = false;
    TimePoint clearAt{};        // when "Take confirmed" gives way to an empty label
    // The switcher's state for the destination has been read since the Take
    // (a take message or map over TCP/IP, a refresh cycle in File Mode).
    bool stateReadSinceTake = false;
    // Sources of earlier Takes still on their way: the switcher carrying one
    // of them out is no news for the latest Take.
    std::vector<std::int32_t> earlierSources;
    TakeStatus status = TakeStatus::None;  // what the take label says

    // The last time of day the switcher's state confirmed what the Source
    // window shows, for the dimmed window's description.
    std::string confirmedAt;
};

// No entry of a table: a preset that names nothing.
constexpr std::int32_t NoEntry = -1;
// Key numbers run from 2 (selector value 0) to 256 (selector value 254).
constexpr std::int32_t FirstKeyNumber = 2;
constexpr std::int32_t LastKeyNumber = 256;

// The preset, held by what it names rather than by a list position: the
// positions are looked up in the tables as they are when needed, so a table
// that changes under the preset cannot make it name something else.
// Two entries may carry one number; the list position chosen tells them
// apart while it still holds that number.
struct PresetNumbers {
    std::int32_t source = NoEntry;  // crosspoint mode: a source number
    bool off = false;               // crosspoint mode: the 1301's "- OFF -" entry
    std::int32_t sourceEntry = NoEntry;  // the list position chosen for it
    std::int32_t salvo = NoEntry;   // salvo selection: a salvo number
    std::int32_t salvoEntry = NoEntry;   // the list position chosen for it
    std::int32_t key = FirstKeyNumber;  // key entry: the key number shown
};

// The short result of a salvo Take, shown until tmrSalvoMsg ends it.
enum class SalvoResult : std::uint8_t { None, Executed, Failed };

// What status panel 1 last reported of the switcher link ("Serial Link" in
// File Mode, "Switcher Link" over TCP/IP). Unknown shows the window's first
// text, "Serial Link (NC) ".
enum class LinkReport : std::uint8_t { Unknown, Ok, NotConnected };

// What status panel 2 says of the controlled destination: its name (looked
// up by number in the current tables), "(NC)" or "(None)".
enum class DestinationReport : std::uint8_t { NotConnected, Named, None };

struct PanelState {
    // --- settings (trqntpnl.ini) ---
    VbBool TcpIpMode = False;
    std::string ServerPath;
    std::int32_t RefreshRate = 100;    // ms, 1..32500
    std::int32_t TimeOut = 50;         // s, 1..3600
    std::int64_t TimeOutCycles = 500;  // up to 3,600,000
    std::string IpAddress = "0.0.0.0";
    std::int32_t IpPort = 1250;
    std::int32_t IpPollPeriod = 1;     // s; timer period is this × 1000 ms
    std::int32_t IpTimeOut = 30;       // poll periods
    std::string IpPassword;
    std::int32_t OutputChannel = 0;    // 0-based destination
    VbBool HideInhibits = True;
    std::string DisplayListFlags;
    std::int32_t StayOnTop = ZOrderTopMost;
    std::string UserName;
    std::string UserPassword;
    std::string AppDir;                // ends in a directory separator
    // trqntpnl.ini is there but could not be read at all (UTF-16 text): it is
    // left as it is, and nothing writes it or DisplayList.dat in this run.
    bool ConfigFileUnreadable = false;
    // Values of trqntpnl.ini held in a text the panel would write otherwise
    // ("yes", read as No): section + "/" + key -> {the text in the file, the
    // text of the value read from it}. While a setting keeps the value read,
    // it is written back as the file held it.
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> ConfigTextAsRead;

    // --- backup server (routelet.ini); empty address or path: no backup ---
    std::string BackupIpAddress;
    std::int32_t BackupIpPort = 1250;
    std::string BackupServerPath;       // ends in a directory separator

    // --- link and run-time state ---
    VbBool SwitcherLinkOk = False;
    std::uint8_t StatusByte = 0;
    std::uint8_t XptMapCounter = 0;
    // File Mode: how the crosspoint map, the names and the status file
    // looked at their last good reads.
    FileReadMark CrosspointMark;
    FileReadMark NamesMark;
    FileReadMark StatusMark;
    DirectoryListing ServerDirectoryNames;
    // File Mode: a crosspoint map has been read from the server's files;
    // until then the map holds start-up records, not the switcher's routes.
    bool CrosspointMapRead = false;
    std::int64_t MissedCycles = 0;
    // File Mode: a cycle after a loss found the server's switcher link down
    // and left the tables unread; cycles read them all until one has.
    bool TablesUnreadAfterLoss = false;
    VbBool ServerLost = False;
    VbBool SocketConnected = False;
    ServerRole ActiveServer = ServerRole::Main;
    // TCP/IP: a connection attempt is under way (neither the
    // connected nor the closed event has come yet).
    bool ConnectAttemptPending = false;
    // TCP/IP with a backup: the operator wants a connection, so a failure
    // moves on to the other server instead of staying disconnected.
    bool FailoverArmed = false;
    // TCP/IP: the server of this connection has answered a poll, and when the
    // connection came up. A connection closed before an answer, or within a
    // poll period of opening, counts as a failed attempt, paced like one.
    bool ServerAnswered = false;
    std::chrono::steady_clock::time_point SocketConnectedAt{};
    // File Mode: the panel moved to the other directory after a loss and no
    // cycle has completed since.
    bool FilesFailedOver = false;
    std::int32_t PendingRequests = PendingAll;
    std::int16_t SwitcherType = 0;
    VbBool LoginOk = False;
    VbBool SalvoMode = False;
    VbBool SalvoKeyEntry = False;
    std::int16_t SalvoSent = 0;
    PresetNumbers Preset;
    SalvoResult SalvoShown = SalvoResult::None;
    // The salvo whose key was entered, while its result shows: its name
    // stays in the Source window as during key entry.
    std::int32_t KeyedSalvoShown = NoEntry;
    // TCP/IP: the salvo keys came from the salvo-events message of the
    // connection in use; until they have, no salvo is executed.
    bool SalvoKeysCurrent = false;
    // Both source windows show "NoSystem": the panel holds no switcher
    // tables (start-up without them, or a switcher link that went down).
    bool NoSystem = false;
    LinkReport LinkShown = LinkReport::Unknown;
    DestinationReport DestinationShown = DestinationReport::NotConnected;
    // The controlled destination's name as last found in the tables, kept
    // for status panel 2 while the tables are away (a dropped connection).
    std::string LastDestinationName;
    std::int32_t LastDestinationNumber = NoEntry;
    // The controlled destination was found withdrawn (beyond the destination
    // table, or named as not in use) and no valid one has been chosen or
    // found since: the panel controls none. OutputChannel keeps the
    // configured destination, which is what is saved.
    bool NoControlledDestination = false;
    // A destination withdrawn while the panel ran, as the 1-based channel
    // the next main-timer tick reports with "Channel Error"; 0 for none.
    std::int32_t WithdrawnChannelToReport = 0;
    // File Mode: the server was declared lost; panel 3 says "No Server
    // Detected " until a cycle completes or another directory is used.
    bool ServerLossShown = false;
    std::int32_t CurrentIndex = 0;
    std::int32_t DestIndex = 0;
    VbBool SelectorBusy = False;
    std::int32_t SetupOutput = 0;
    VbBool SetupOpen = False;
    std::string AlphaFileTime;
    std::string InhibitFileTime;
    // File Mode: a large inhibit map being read a slice per refresh tick.
    InhibitFileRead InhibitReading;
    std::string StatusFileTime;
    VbBool LinkInitialised = False;
    std::int32_t UnansweredPolls = 0;
    std::int32_t RequestRetryTicks = 0;
    VbBool ServerLinkState = False;
    VbBool ServerPasswordOpen = False;
    std::string RxBuffer;
    // Receive-buffer bookkeeping of the link's decoder: bytes of RxBuffer
    // before RxReadPos are already taken; no byte 255 lies between RxReadPos
    // and RxEomScan. Code other than the decoder only appends to RxBuffer.
    std::size_t RxReadPos = 0;
    std::size_t RxEomScan = 0;
    // The message being decoded as it arrives, if any: its bytes so far have
    // left RxBuffer already.
    RxStream RxStreamed;
    TakeWatch Confirmation;
    std::int16_t PresetColor = PaletteLightGrey;
    std::int16_t CurrentColor = PaletteRed;

    // --- tables ---
    std::vector<std::string> SourceAlphas;
    std::vector<std::string> SourceList;
    std::vector<std::int16_t> SourceListNumbers;
    std::vector<std::int16_t> SourcePosition;
    std::vector<std::int16_t> SourcePositionTcp;
    std::vector<std::string> DestList;
    std::vector<std::int16_t> DestListNumbers;
    std::vector<std::int16_t> DestPosition;
    std::vector<std::string> SalvoNames;
    std::vector<std::int16_t> SalvoListNumbers;
    std::vector<std::int16_t> SalvoPosition;
    std::vector<std::int16_t> SalvoKeys;
    InhibitTable InhibitMap;
    std::vector<OutputRec> Crosspoints;

    // --- counts ---
    std::int32_t NumSources = 256;
    std::int32_t NumDestinations = 256;
    std::int32_t NumSalvos = 0;
};

inline bool isTrue(VbBool b) { return b == True; }    // "is true (-1)"
inline bool isFalse(VbBool b) { return b == False; }  // "is false (0)"

// Rounds to the nearest whole number, halves to even.
std::int64_t roundHalfEven(double value);

// 1000 / refreshRate × timeOut, rounded halves to even.
std::int64_t computeTimeOutCycles(std::int32_t refreshRate, std::int32_t timeOut);

// Gives every field its start-up value. The caller applies the File-Mode timer
// period (RefreshRate) to the main window.
void InitPanelState(PanelState& s);

// Whether i indexes a table of the given size.
inline bool inRange(long long i, std::size_t size) { return i >= 0 && i < static_cast<long long>(size); }

// Bounds-checked element access for the tables: out-of-range reads give the
// fallback instead of faulting.
template <typename T>
T valueAt(const std::vector<T>& v, long long i, T fallback = T{}) {
    return (i >= 0 && i < static_cast<long long>(v.size())) ? v[static_cast<std::size_t>(i)] : fallback;
}

}  // namespace routelet
