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

SetupOutcome refuse(SetupField field) { return {false, field, std::nullopt}; }

// A timing box's value: its leading number rounded halves to even, when that
// lies in 1..maximum.
std::optional<std::int32_t> wholeNumberIn(const std::string& text, std::int32_t maximum) {
    const double rounded = std::nearbyint(LeadingNumber(text));  // ties to even
    if (!(rounded >= 1 && rounded <= maximum)) return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

// Address, port and mode; the link is made again only when one of them changed.
SetupOutcome acceptIpSettings(Panel& panel, const SetupInput& in) {
    PanelState& s = panel.state;
    PanelView& v = panel.view;
    const auto address = AcceptIpAddress(v, in.ipAddress);
    if (!address) return refuse(SetupField::IpAddress);
    const auto port = AcceptIpPort(v, in.ipPort);
    if (!port) return {false, SetupField::IpPort, address};

    bool linkChanged = false;
    if (*port != s.IpPort) {
        s.IpPort = *port;
        DisconnectFromServer(panel);
        linkChanged = true;
    }
    if (*address != s.IpAddress) {
        s.IpAddress = *address;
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
    return {true, SetupField::None, address};
}

void leaveIpMode(Panel& panel) {
    PanelState& s = panel.state;
    if (inFileMode(s)) return;
    s.TcpIpMode = False;
    if (!isFalse(s.SalvoMode)) ToggleSalvoMode(panel);  // salvos exist only over TCP/IP
    StopConnecting(panel);
    DrawMainWindow(panel);
}

// All four timings, the hidden frame's too. Poll periods and time-outs beyond
// a 16-bit count are held in wide fields and work as set.
SetupField acceptTimings(Panel& panel, const SetupInput& in) {
    PanelState& s = panel.state;
    const auto refused = [&](const std::string& text, SetupField field) {
        panel.view.messageBox(text, "Input Error", MsgIcon::None);
        return field;
    };

    const auto pollPeriod = wholeNumberIn(in.pollPeriod, 3600);
    if (!pollPeriod) return refused(Between1And3600, SetupField::PollPeriod);
    s.IpPollPeriod = *pollPeriod;

    const auto refreshRate = wholeNumberIn(in.refreshRate, 32500);
    if (!refreshRate) return refused(Between1And32500, SetupField::RefreshRate);
    s.RefreshRate = *refreshRate;
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);

    const auto timeOut = wholeNumberIn(in.timeOut, 3600);
    if (!timeOut) return refused(Between1And3600, SetupField::TimeOut);
    s.TimeOut = *timeOut;
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);

    const auto ipTimeOut = wholeNumberIn(in.ipTimeOut, 3600);
    if (!ipTimeOut) return refused(Between1And3600, SetupField::IpTimeOut);
    s.IpTimeOut = *ipTimeOut;
    return SetupField::None;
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

// Whether the directory's names hold this destination number; read aside,
// without touching the tables the panel runs on.
bool directoryOffersDestination(const std::string& directory, std::int32_t number) {
    PanelState probe;
    probe.ServerPath = directory;
    if (!LoadNamesQuietly(probe)) return false;
    probe.SwitcherLinkOk = True;  // the names just read are that directory's
    return DestinationInUse(probe, number);
}

// The reader checks the controlled destination against the new tables; it is
// given the destination the operator chose, not the one being replaced, so a
// replaced destination that the new server does not use raises no channel
// error. A choice the directory no longer offers (its names changed while the
// dialog was up) is not given to it: the reader would take it for a channel
// error and move the destination, and the destination step refuses it anyway.
bool readChosenServerFiles(Panel& panel, const SetupInput& in) {
    PanelState& s = panel.state;
    const DirectoryInUse before{s.ServerPath, s.ActiveServer, s.FilesFailedOver, s.OutputChannel,
                                s.NoControlledDestination};
    s.ServerPath = in.serverPath;
    ApplyFailover(s, FailoverEvent::ConnectRequested, SwitchReason::ConnectRequested);  // the main directory first
    s.FilesFailedOver = false;
    PreferWorkingDirectory(s);
    if (in.destination && directoryOffersDestination(ActiveServerPath(s), *in.destination))
        s.OutputChannel = *in.destination;
    if (!ReadServerFiles(panel)) {
        keepDirectoryInUse(panel, before);
        return false;
    }
    s.TimeOutCycles = computeTimeOutCycles(s.RefreshRate, s.TimeOut);
    return true;
}

// The position of a destination the tables hold and use: what the
// destination list offers, and the only destinations the panel controls.
std::optional<std::int32_t> destinationOffered(const PanelState& s, std::int32_t number) {
    return DestinationInUse(s, number) ? DestinationPosition(s, number) : std::nullopt;
}

// The chosen entry names a destination by its number; its position is looked
// up in the tables as they are now, so a list built before the tables changed
// cannot put another destination's name or position in effect. In TCP/IP
// Mode the tables are those at OK: a link made again by OK replaces them
// with the "NoSystem" stand-in until the server's tables arrive, and those
// then place the destination by its number.
SetupField acceptDestination(Panel& panel, const SetupInput& in, std::optional<std::int32_t> offeredAtOk) {
    PanelState& s = panel.state;
    if (!in.destination) {
        if (HasDestinationTables(s) && ActivationDestinations(s).empty()) {
            panel.view.messageBox(NoDestinationText, DestinationErrorTitle, MsgIcon::Exclamation);
            return SetupField::Destination;
        }
        if (const auto position = DestinationPosition(s, s.OutputChannel)) s.DestIndex = *position;
        return SetupField::None;
    }
    const auto position = inFileMode(s) ? destinationOffered(s, *in.destination) : offeredAtOk;
    if (!position) {
        panel.view.messageBox(StaleDestinationText, DestinationErrorTitle, MsgIcon::Exclamation);
        return SetupField::Destination;
    }
    ControlDestination(s, *in.destination);
    if (const auto now = DestinationPosition(s, *in.destination)) s.DestIndex = *now;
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

void programMainTimer(Panel& panel) {
    const PanelState& s = panel.state;
    PanelView& v = panel.view;
    const bool tcpIp = !inFileMode(s);
    v.setTimerInterval(MainTimer::FileCheck, tcpIp ? std::int64_t{s.IpPollPeriod} * 1000 : s.RefreshRate);
    DrawMainWindow(panel);
}

}  // namespace

SetupOutcome ApplySetup(Panel& panel, const SetupInput& in) {
    PanelState& s = panel.state;
    SetupOutcome outcome;
    const auto offeredAtOk = in.destination ? destinationOffered(s, *in.destination) : std::nullopt;
    if (in.tcpIpMode) {
        // Checked first, so a refused password leaves every setting as it was.
        if (!AcceptStorablePassword(panel.view, in.ipPassword, PasswordKind::Ip)) return refuse(SetupField::IpPassword);
        outcome = acceptIpSettings(panel, in);
        if (!outcome.accepted) return outcome;
        outcome.accepted = false;
    } else {
        leaveIpMode(panel);
    }
    if (const SetupField refused = acceptTimings(panel, in); refused != SetupField::None) {
        outcome.refused = refused;
        return outcome;
    }
    acceptIpPassword(s, in);
    if (inFileMode(s) && !AcceptStorablePath(panel.view, in.serverPath)) {
        outcome.refused = SetupField::ServerDirectory;
        return outcome;
    }
    if (inFileMode(s) && !readChosenServerFiles(panel, in)) {
        outcome.refused = SetupField::ServerDirectory;
        return outcome;
    }
    if (const SetupField refused = acceptDestination(panel, in, offeredAtOk); refused != SetupField::None) {
        outcome.refused = refused;
        return outcome;
    }
    acceptOptions(s, in);
    showControlledDestination(panel);
    if (!WriteIniFile(s)) {
        panel.view.messageBox(IniNotWritten, "Error Writing File", MsgIcon::Critical);
        return outcome;
    }
    if (!applyBackups(panel, in)) {
        outcome.refused = SetupField::Backup;
        return outcome;
    }
    programMainTimer(panel);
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
