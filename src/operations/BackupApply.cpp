/*
 * Checks and applies the backup server for one link mode. CheckBackupServer compares the backup
 * with the main server as entered in the dialog. ApplyBackupServer checks it again against the
 * main server in state, stores it, writes the settings and undoes the change on a failed write.
 * The checks show their own messages and report which field to correct.
 */
#include "operations/BackupApply.h"

#include "files/ProgramSettings.h"
#include "ground/Failover.h"
#include "link/Connection.h"
#include "operations/RefreshCycle.h"
#include "operations/ServerLocationChecks.h"


namespace routelet {

namespace {

const std::string BackupVerified = "TRQ Gridhost location has been verified.";

bool isBlank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

BackupOutcome refuse(BackupField field) { return {false, field, {}}; }

BackupOutcome checkIpBackup(PanelView& view, const BackupInput& in, const std::string& mainAddress,
                            std::optional<std::int32_t> mainPort) {
    // A blank address means no backup and is accepted without checking the port. Its empty outcome
    // address later clears the stored backup.
    if (isBlank(in.ipAddress)) return {true, BackupField::None, {}};
    const auto address = AcceptIpAddress(view, in.ipAddress);
    if (!address) return refuse(BackupField::IpAddress);
    const auto port = AcceptIpPort(view, in.ipPort);
    if (!port) return refuse(BackupField::IpPort);
    // Refused only when both address and port match the main server, so the same host on another
    // port is accepted. An unreadable main port is an empty optional and never matches.
    if (*address == mainAddress && mainPort == *port) {
        view.messageBox(BackupIsMainServer, BackupServerTitle, MsgIcon::Exclamation);
        return refuse(BackupField::IpAddress);
    }
    return {true, BackupField::None, *address};
}

BackupOutcome checkDirectoryBackup(PanelView& view, const BackupInput& in, const std::string& mainPath) {
    if (!AcceptStorablePath(view, in.serverPath)) return refuse(BackupField::ServerDirectory);
    if (SameServerDirectory(in.serverPath, mainPath)) {
        view.messageBox(BackupIsMainDirectory, BackupServerTitle, MsgIcon::Exclamation);
        return refuse(BackupField::ServerDirectory);
    }
    return {true, BackupField::None, {}};
}

// The panel must not go on with a backup that is no longer the one set: it
// starts again from the main server, as File > Connect does.
void leaveChangedBackup(Panel& panel, bool tcpIpMode) {
    PanelState& s = panel.state;
    // Only a panel now on the backup, in the mode whose backup changed, is moved; otherwise
    // nothing happens.
    if (s.ActiveServer != ServerRole::Backup || isTrue(s.TcpIpMode) != tcpIpMode) return;
    if (tcpIpMode) {
        DisconnectFromServer(panel);
        ConnectToMainServer(panel);
    } else {
        ReturnToMainDirectory(panel);
    }
}

}  // namespace

BackupOutcome CheckBackupServer(Panel& panel, const BackupInput& in, const MainServerEntered& main) {
    if (in.tcpIpMode)
        return checkIpBackup(panel.view, in, NormalIpAddress(main.ipAddress).value_or(std::string()), IpPortOf(main.ipPort));
    return checkDirectoryBackup(panel.view, in, main.serverPath);
}

BackupOutcome ApplyBackupServer(Panel& panel, const BackupInput& in) {
    PanelState& s = panel.state;
    const BackupOutcome checked = in.tcpIpMode ? checkIpBackup(panel.view, in, s.IpAddress, s.IpPort)
                                               : checkDirectoryBackup(panel.view, in, s.ServerPath);
    if (!checked.accepted) return checked;

    struct Backup {
        std::string address;
        std::int32_t port;
        std::string path;
    };
    // The previous backup of both modes is kept so that a failed write can restore all three
    // fields.
    const Backup before{s.BackupIpAddress, s.BackupIpPort, s.BackupServerPath};
    if (in.tcpIpMode) {
        s.BackupIpAddress = checked.ipAddress;
        // The port is stored only together with an address, and it has already passed AcceptIpPort
        // in checkIpBackup.
        if (!checked.ipAddress.empty()) s.BackupIpPort = *IpPortOf(in.ipPort);
    } else {
        s.BackupServerPath = in.serverPath;
    }
    if (!WriteBackupSettings(s)) {
        s.BackupIpAddress = before.address;
        s.BackupIpPort = before.port;
        s.BackupServerPath = before.path;
        panel.view.messageBox(BackupSettingsNotWritten, "Error Writing File", MsgIcon::Critical);
        return refuse(BackupField::None);
    }
    // The change is judged against the values before the write, so storing the same backup again
    // leaves the panel's connection alone.
    const bool changed = in.tcpIpMode
                             ? (before.address != s.BackupIpAddress || before.port != s.BackupIpPort)
                             : before.path != s.BackupServerPath;
    if (changed) leaveChangedBackup(panel, in.tcpIpMode);
    return checked;
}

bool HoldsServerNames(const std::string& directory) {
    // A throwaway state holds the directory, so loading names into it leaves the panel's own
    // tables untouched.
    PanelState probe;
    probe.ServerPath = directory;
    return LoadNamesQuietly(probe);
}

bool VerifyBackupLocation(Panel& panel, const std::string& directory) {
    if (!HoldsServerNames(directory)) {
        panel.view.messageBox(AlphaFileNotFound, "Error Reading File", MsgIcon::Critical);
        return false;
    }
    panel.view.messageBox(BackupVerified, "Server Location Verified", MsgIcon::Exclamation);
    return true;
}

}  // namespace routelet
