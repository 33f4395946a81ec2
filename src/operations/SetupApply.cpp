#include "operations/SetupApply.h"

#include "display/ChannelError.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "files/Config.h"
#include "files/NetworkFiles.h"
#include "ground/Failover.h"
#include "ground/Trace.h"
#include "link/Connection.h"
#include "operations/LeadingNumber.h"
#include "operations/RefreshCycle.h"
#include "operations/SalvoMode.h"
#include "operations/ServerLocationChecks.h"
#include "operations/StorablePassword.h"

#include <cmath>

namespace routelet {

namespace {

const std::string LocationVerified =
    "TRQ Gridhost location has been verified.\rYou may now select the Destination to be\r"
    "controlled and set the Stay on Top option";
const std::string Between1And3600 = "Please enter a value between 1 and 3600";
const std::string Between1And32500 = "Please enter a value between 1 and 32500";
const std::string ServerFilesUnreadable = "Error Reading Server Information Files";
const std::string IniNotWritten = "Error Writing Trqntpnl.ini File";

bool inFileMode(const PanelState& s) { return !isTrue(s.TcpIpMode); }

// A timing box's value: its leading number rounded halves to even, when that
// lies in 1..maximum.
std::optional<std::int32_t> wholeNumberIn(const std::string& text, std::int32_t maximum) {
    const double rounded = std::nearbyint(LeadingNumber(text));  // ties to even
    if (!(rounded >= 1 && rounded <= maximum)) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

// What OK puts into effect once every field has passed its check.
struct CheckedSetup {
    std::string ipAddress;  // TCP/IP Mode: the address in its normal form
    std::int32_t ipPort = 0;
    std::int32_t pollPeriod = 0;
    std::int32_t refreshRate = 0;
    std::int32_t timeOut = 0;
    std::int32_t ipTimeOut = 0;
    // TCP/IP Mode: the chosen destination's position in the tables at OK.
    std::optional<std::int32_t> offeredAtOk;
};

// --------------------------------------------------------------- checking
// The checks show their messages and change nothing.

SetupField checkTimings(PanelView& v, const SetupInput& in, CheckedSetup& checked) {
    const auto refused = [&](const std::string& text, SetupField field) {
        v.messageBox(text, "Input Error", MsgIcon::None);
        return field;
    };
    const auto pollPeriod = wholeNumberIn(in.pollPeriod, 3600);
    if (!pollPeriod) return refused(Between1And3600, SetupField::PollPeriod);
    const auto refreshRate = wholeNumberIn(in.refreshRate, 32500);
    if (!refreshRate) return refused(Between1And32500, SetupField::RefreshRate);
    const auto timeOut = wholeNumberIn(in.timeOut, 3600);
    if (!timeOut) return refused(Between1And3600, SetupField::TimeOut);
    const auto ipTimeOut = wholeNumberIn(in.ipTimeOut, 3600);
    if (!ipTimeOut) return refused(Between1And3600, SetupField::IpTimeOut);
    checked.pollPeriod = *pollPeriod;
    checked.refreshRate = *refreshRate;
    checked.timeOut = *timeOut;
    checked.ipTimeOut = *ipTimeOut;
    return SetupField::None;
}

// The directory OK will read: the chosen one, or the backup directory when
// the chosen one holds no server files and the backup does.
std::string directoryReadAtOk(const PanelState& s, const std::string& chosen) {
    PanelState probe;
    probe.TcpIpMode = False;
    probe.ServerPath = chosen;
    probe.BackupServerPath = s.BackupServerPath;
    ApplyFailover(probe, FailoverEvent::ConnectRequested, SwitchReason::ConnectRequested);
    PreferWorkingDirectory(probe);
    return ActiveServerPath(probe);
}

// The names of a directory, read aside without touching the tables the
// panel runs on.
std::optional<PanelState> namesOf(const std::string& directory) {
    PanelState probe;
    probe.ServerPath = directory;
    if (!LoadNamesQuietly(probe)) return std::nullopt;
    probe.SwitcherLinkOk = True;  // the names just read are that directory's
    return probe;
}

// The position of a destination the tables hold and use: what the
// destination list offers, and the only destinations the panel controls.
std::optional<std::int32_t> destinationOffered(const PanelState& s, std::int32_t number) {
    return DestinationInUse(s, number) ? DestinationPosition(s, number) : std::nullopt;
}

SetupField refusedDestination(PanelView& v, const std::string& text) {
    v.messageBox(text, DestinationErrorTitle, MsgIcon::Exclamation);
    return SetupField::Destination;
}

// The chosen entry names a destination by its number; it must be one the
// tables OK will run on hold. Without a choice the destination under control
// stays, provided there is a destination at all.
SetupField checkDestination(PanelView& v, PanelState& tables, const SetupInput& in,
                            std::optional<std::int32_t>& position) {
    if (!in.destination) {
        if (HasDestinationTables(tables) && ActivationDestinations(tables).empty())
            return refusedDestination(v, NoDestinationText);
        return SetupField::None;
    }
    position = destinationOffered(tables, *in.destination);
    if (!position) return refusedDestination(v, StaleDestinationText);
    return SetupField::None;
}

// File Mode: the directory must hold server names, and the chosen destination
// must be one of them.
SetupField checkServerDirectory(Panel& panel, const SetupInput& in) {
    PanelView& v = panel.view;
    if (!AcceptStorablePath(v, in.serverPath)) return SetupField::ServerDirectory;
    auto names = namesOf(directoryReadAtOk(panel.state, in.serverPath));
    if (!names) {
        v.messageBox(ServerFilesUnreadable, "Error Reading File", MsgIcon::Critical);
        return SetupField::ServerDirectory;
    }
    std::optional<std::int32_t> unused;
    return checkDestination(v, *names, in, unused);
}

// Backups entered in setup are compared with the main server as it will be
// after OK: the boxes of the mode chosen, the stored server of the other.
SetupField checkBackups(Panel& panel, const SetupInput& in, const CheckedSetup& checked) {
    const PanelState& s = panel.state;
    const MainServerEntered main{in.tcpIpMode ? checked.ipAddress : s.IpAddress,
                                 std::to_string(in.tcpIpMode ? checked.ipPort : s.IpPort),
                                 in.tcpIpMode ? s.ServerPath : in.serverPath};
    for (const auto* backup : {&in.tcpBackup, &in.fileBackup})
        if (*backup && !CheckBackupServer(panel, **backup, main).accepted) return SetupField::Backup;
    return SetupField::None;
}

SetupField checkSetup(Panel& panel, const SetupInput& in, CheckedSetup& checked, SetupOutcome& outcome) {
    PanelView& v = panel.view;
    if (in.tcpIpMode) {
        if (!AcceptStorablePassword(v, in.ipPassword, PasswordKind::Ip)) return SetupField::IpPassword;
        const auto address = AcceptIpAddress(v, in.ipAddress);
        if (!address) return SetupField::IpAddress;
        outcome.ipAddress = address;
        checked.ipAddress = *address;
        const auto port = AcceptIpPort(v, in.ipPort);
        if (!port) return SetupField::IpPort;
        checked.ipPort = *port;
    }
    if (const SetupField refused = checkTimings(v, in, checked); refused != SetupField::None) return refused;
    const SetupField place = in.tcpIpMode ? checkDestination(v, panel.state, in, checked.offeredAtOk)
                                          : checkServerDirectory(panel, in);
    if (place != SetupField::None) return place;
    return checkBackups(panel, in, checked);
}

// --------------------------------------------------------------- applying

// Address, port and mode; the link is made again only when one of them changed.
void applyIpSettings(Panel& panel, const CheckedSetup& checked) {
    PanelState& s = panel.state;
    bool linkChanged = false;
    if (checked.ipPort != s.IpPort) {
        s.IpPort = checked.ipPort;
        DisconnectFromServer(panel);
        linkChanged = true;
    }
    if (checked.ipAddress != s.IpAddress) {
        s.IpAddress = checked.ipAddress;
        DisconnectFromServer(panel);
        linkChanged = true;
    }
    if (inFileMode(s)) {
        s.TcpIpMode = True;
        DisconnectFromServer(panel);
        linkChanged = true;
        s.LinkShown = LinkReport::NotConnected;
        DrawMainWindow(panel);
    }
    if (linkChanged) ConnectToMainServer(panel);
}

void leaveIpMode(Panel& panel) {
    PanelState& s = panel.state;
    if (inFileMode(s)) return;
    s.TcpIpMode = False;
    if (!isFalse(s.SalvoMode)) ToggleSalvoMode(panel);  // salvos exist only over TCP/IP
    StopConnecting(panel);
    DrawMainWindow(panel);
}

// Poll periods and time-outs beyond a 16-bit count are held in wide fields
// and work as set.
void applyTimings(PanelState& s, const CheckedSetup& checked) {
    s.IpPollPeriod = checked.pollPeriod;
    s.RefreshRate = checked.refreshRate;
    s.TimeOut = checked.timeOut;
    s.IpTimeOut = checked.ipTimeOut;
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);
}

// The TCP/IP password box belongs to TCP/IP Mode: File Mode stores it only
// when it can be stored, and otherwise keeps the password stored before.
void acceptIpPassword(PanelState& s, const SetupInput& in) {
    if (!in.tcpIpMode && !UnstorablePasswordMessage(in.ipPassword, PasswordKind::Ip).empty()) {
        if (trace::enabled()) trace::line("setup: the TCP/IP password entered cannot be stored; File Mode keeps the one stored");
        return;
    }
    s.IpPassword = in.ipPassword;
}

// What a failed read of the chosen directory puts back: the directory
// configured and the one in use. The link shows as down, so the next refresh
// cycle reads every table of the directory in use afresh.
struct DirectoryInUse {
    std::string serverPath;
    ServerRole activeServer;
    bool filesFailedOver;
    std::int32_t outputChannel;
    bool noControlledDestination;
};

void keepDirectoryInUse(Panel& panel, const DirectoryInUse& before) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    s.ServerPath = before.serverPath;
    s.ActiveServer = before.activeServer;
    s.FilesFailedOver = before.filesFailedOver;
    s.OutputChannel = before.outputChannel;
    s.NoControlledDestination = before.noControlledDestination;
    s.SwitcherLinkOk = False;
    s.LinkShown = LinkReport::NotConnected;
    s.DestinationShown = DestinationReport::NotConnected;
    s.ServerLossShown = false;
    // The destination is the one before again: so are its inhibits.
    KeepPresetInTables(s);
    DrawMainWindow(panel);
    v.messageBox(ServerFilesUnreadable, "Error Reading File", MsgIcon::Critical);
}

// The reader checks the controlled destination against the new tables; it is
// given the destination the operator chose, not the one being replaced, so a
// replaced destination that the new server does not use raises no channel
// error. The checks made sure the directory offers the choice.
bool readChosenServerFiles(Panel& panel, const SetupInput& in) {
    PanelState& s = panel.state;
    const DirectoryInUse before{s.ServerPath, s.ActiveServer, s.FilesFailedOver, s.OutputChannel,
                                s.NoControlledDestination};
    s.ServerPath = in.serverPath;
    ApplyFailover(s, FailoverEvent::ConnectRequested, SwitchReason::ConnectRequested);  // the main directory first
    s.FilesFailedOver = false;
    PreferWorkingDirectory(s);
    if (in.destination) s.OutputChannel = *in.destination;
    if (ReadServerFiles(panel)) return true;
    keepDirectoryInUse(panel, before);
    return false;
}

// The directory held its names when checked but could not be read a moment
// later: the panel goes back to the mode it was in.
void returnToIpMode(Panel& panel) {
    panel.state.TcpIpMode = True;
    ConnectToMainServer(panel);
    DrawMainWindow(panel);
}

// The destination chosen, placed by its number in the tables as they are
// now, so a list built before the tables changed cannot put another
// destination's name or position in effect. In TCP/IP Mode a link made again
// by OK replaces the tables with the "NoSystem" stand-in until the server's
// tables arrive, and those then place the destination by its number.
SetupField applyDestination(Panel& panel, const SetupInput& in, const CheckedSetup& checked) {
    PanelState& s = panel.state;
    if (in.destination) {
        // File Mode: the directory's names changed between the check and the
        // read; the choice is no longer offered.
        if (inFileMode(s) && !destinationOffered(s, *in.destination))
            return refusedDestination(panel.view, StaleDestinationText);
        if (!inFileMode(s) && !checked.offeredAtOk) return refusedDestination(panel.view, StaleDestinationText);
        ControlDestination(s, *in.destination);
    }
    if (const auto position = DestinationPosition(s, s.OutputChannel)) s.DestIndex = *position;
    return SetupField::None;
}

// The options (hide inhibits) are in effect first: they change what the
// selector offers, and the preset stays an entry it offers whether or not
// the display below moves it onto the routed source.
void showControlledDestination(Panel& panel) {
    PanelState& s = panel.state;
    KeepPresetInTables(s);
    if (!inFileMode(s) && !isTrue(s.SwitcherLinkOk)) return;
    s.DestinationShown = DestinationReport::Named;
    DisplayCurrentInput(panel, true);
}

void acceptOptions(PanelState& s, const SetupInput& in) {
    s.StayOnTop = in.stayOnTop ? ZOrderTopMost : ZOrderNotTopMost;
    s.HideInhibits = toVb(in.hideInhibits);
}

bool applyBackups(Panel& panel, const SetupInput& in) {
    for (const auto* backup : {&in.tcpBackup, &in.fileBackup})
        if (*backup && !ApplyBackupServer(panel, **backup).accepted) return false;
    return true;
}

// The main timer follows the mode at once, whatever happens to the saving.
void programMainTimer(Panel& panel) {
    const PanelState& s = panel.state;
    PanelView& v = panel.view;
    const bool tcpIp = !inFileMode(s);
    v.setTimerInterval(MainTimer::FileCheck, tcpIp ? std::int64_t{s.IpPollPeriod} * 1000 : s.RefreshRate);
    DrawMainWindow(panel);
}

// Mode, server and timings. False when File Mode's directory could not be
// read after all; the panel then stays as it was.
bool applyLinkAndTimings(Panel& panel, const SetupInput& in, const CheckedSetup& checked) {
    PanelState& s = panel.state;
    if (in.tcpIpMode) {
        applyTimings(s, checked);  // the link made again polls with the new period
        applyIpSettings(panel, checked);
        return true;
    }
    const bool wasTcpIp = !inFileMode(s);
    leaveIpMode(panel);
    if (!readChosenServerFiles(panel, in)) {
        if (wasTcpIp) returnToIpMode(panel);
        programMainTimer(panel);
        return false;
    }
    applyTimings(s, checked);
    return true;
}

}  // namespace

SetupOutcome ApplySetup(Panel& panel, const SetupInput& in) {
    PanelState& s = panel.state;
    SetupOutcome outcome;
    CheckedSetup checked;
    if (const SetupField refused = checkSetup(panel, in, checked, outcome); refused != SetupField::None) {
        outcome.refused = refused;
        return outcome;
    }
    if (!applyLinkAndTimings(panel, in, checked)) {
        outcome.refused = SetupField::ServerDirectory;
        return outcome;
    }
    acceptIpPassword(s, in);
    if (const SetupField refused = applyDestination(panel, in, checked); refused != SetupField::None) {
        outcome.refused = refused;
        return outcome;
    }
    acceptOptions(s, in);
    showControlledDestination(panel);
    programMainTimer(panel);
    if (!WriteIniFile(s)) {
        panel.view.messageBox(IniNotWritten, "Error Writing File", MsgIcon::Critical);
        return outcome;
    }
    const bool backupsApplied = applyBackups(panel, in);
    // A backup set now changes what the window shows (the server panel, the
    // Connect menu of a panel that fails over by itself).
    DrawMainWindow(panel);
    if (!backupsApplied) {
        outcome.refused = SetupField::Backup;
        return outcome;
    }
    s.SetupOpen = False;
    panel.view.setZOrder(s.StayOnTop);
    outcome.accepted = true;
    return outcome;
}

std::optional<std::vector<DestinationEntry>> VerifyServerLocation(Panel& panel, const std::string& directory) {
    PanelState& s = panel.state;
    // The names in memory are that directory's only while the panel reads it
    // in File Mode and the last cycle could read it.
    const bool namesCurrent = inFileMode(s) && isTrue(s.SwitcherLinkOk) && directory == ActiveServerPath(s);
    std::vector<DestinationEntry> entries;
    if (namesCurrent) {
        entries = VerifiedDestinations(s);
    } else {
        // Another directory's names serve only to list its destinations here:
        // taking them into the running panel would put that directory's names
        // over the tables the panel runs on, and a Take could route the wrong
        // source. OK reads the directory for real.
        PanelState probe;
        probe.ServerPath = directory;
        probe.OutputChannel = s.OutputChannel;
        probe.SetupOutput = s.SetupOutput;
        if (!LoadNamesQuietly(probe)) {
            panel.view.messageBox(AlphaFileNotFound, "Error Reading File", MsgIcon::Critical);
            return std::nullopt;
        }
        entries = VerifiedDestinations(probe);
        s.SetupOutput = probe.SetupOutput;
    }
    panel.view.messageBox(LocationVerified, "Server Location Verified", MsgIcon::Exclamation);
    return entries;
}

}  // namespace routelet
