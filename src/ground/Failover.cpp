/*
 * Decides which of the main and backup servers is in use and moves PanelState::ActiveServer.
 * NextServer is the bare rule. ApplyFailover checks whether the current link mode has a usable
 * backup, applies the rule and traces any change. The Active* getters follow ActiveServer but fall
 * back to the main server whenever the current mode has no usable backup, so a Backup role left
 * behind after its backup is removed still yields the main server.
 */
#include "ground/Failover.h"

#include "ground/Trace.h"

namespace routelet {

namespace {

ServerRole other(ServerRole role) { return role == ServerRole::Main ? ServerRole::Backup : ServerRole::Main; }

// The backup is used only when it is selected and also usable in the current mode.
bool backupInUse(const PanelState& s) {
    if (s.ActiveServer != ServerRole::Backup) return false;
    return isTrue(s.TcpIpMode) ? HasTcpBackup(s) : HasFileBackup(s);
}

std::string describe(const PanelState& s, ServerRole role) {
    if (isTrue(s.TcpIpMode)) {
        const bool backup = role == ServerRole::Backup;
        return (backup ? s.BackupIpAddress : s.IpAddress) + ":" +
               std::to_string(backup ? s.BackupIpPort : s.IpPort);
    }
    return role == ServerRole::Backup ? s.BackupServerPath : s.ServerPath;
}

}  // namespace

// Without a backup the answer is always Main, even when Backup was selected. With one: Main plus
// Failed gives Backup, a second Failed gives Main again, Answered keeps the current server, and
// Connect always returns to Main.
ServerRole NextServer(ServerRole active, bool backupConfigured, FailoverEvent event) {
    if (!backupConfigured) return ServerRole::Main;
    switch (event) {
        case FailoverEvent::ConnectRequested: return ServerRole::Main;
        case FailoverEvent::Failed: return other(active);
        case FailoverEvent::Answered: return active;
    }
    return active;
}

const char* ServerRoleName(ServerRole role) { return role == ServerRole::Main ? "main" : "backup"; }

const char* SwitchReasonText(SwitchReason reason) {
    switch (reason) {
        case SwitchReason::ConnectRequested: return "connect asked for: the main server first";
        case SwitchReason::Closed: return "the connection closed";
        case SwitchReason::TimedOut: return "no answer within the time-out";
        case SwitchReason::ConnectFailed: return "the connection could not be made";
        case SwitchReason::FilesLost: return "the server's files were declared lost";
    }
    return "";
}

// Address and port are compared exactly, and the directories below are compared as plain strings.
bool HasTcpBackup(const PanelState& s) {
    return !s.BackupIpAddress.empty() && !(s.BackupIpAddress == s.IpAddress && s.BackupIpPort == s.IpPort);
}
bool HasFileBackup(const PanelState& s) { return !s.BackupServerPath.empty() && s.BackupServerPath != s.ServerPath; }

const std::string& ActiveIpAddress(const PanelState& s) { return backupInUse(s) ? s.BackupIpAddress : s.IpAddress; }
std::int32_t ActiveIpPort(const PanelState& s) { return backupInUse(s) ? s.BackupIpPort : s.IpPort; }
const std::string& ActiveServerPath(const PanelState& s) { return backupInUse(s) ? s.BackupServerPath : s.ServerPath; }

bool ApplyFailover(PanelState& s, FailoverEvent event, SwitchReason reason) {
    const bool backup = isTrue(s.TcpIpMode) ? HasTcpBackup(s) : HasFileBackup(s);
    const ServerRole next = NextServer(s.ActiveServer, backup, event);
    // False tells the caller nothing changed; nothing is traced in that case.
    if (next == s.ActiveServer) return false;
    s.ActiveServer = next;
    if (trace::enabled())
        trace::event(std::string("server switch to the ") + ServerRoleName(next) + " server " + describe(s, next) + ": " +
                    SwitchReasonText(reason));
    return true;
}

}  // namespace routelet
