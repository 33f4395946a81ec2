// Main and backup server: which one the panel uses, and when it changes.
//
// A backup is optional in each link mode (a second address and port, or a
// second server directory). Without one the panel always uses the main server
// and nothing here changes anything. With one, every failure of the server in
// use moves the next attempt to the other one, so the panel alternates while
// both are down and stays on whichever answers; an operator's Connect always
// starts again from the main server.
#pragma once

#include "ground/PanelState.h"

#include <string>

namespace routelet {

enum class FailoverEvent {
    ConnectRequested,  // the operator (or start-up, or setup) asks for a connection
    Failed,            // the server in use closed, timed out, refused, or was declared lost
    Answered,          // the server in use answered
};

// Why the panel changed servers, for the trace.
enum class SwitchReason { ConnectRequested, Closed, TimedOut, ConnectFailed, FilesLost };

// The server to use after the event.
ServerRole NextServer(ServerRole active, bool backupConfigured, FailoverEvent event);

const char* ServerRoleName(ServerRole role);
const char* SwitchReasonText(SwitchReason reason);

// Whether a backup is set for the link mode in use; one that names the main
// server itself is none (there is nothing to fail over to).
bool HasTcpBackup(const PanelState& s);
bool HasFileBackup(const PanelState& s);

// The address, port and directory of the server in use.
const std::string& ActiveIpAddress(const PanelState& s);
std::int32_t ActiveIpPort(const PanelState& s);
const std::string& ActiveServerPath(const PanelState& s);

// Applies the event to PanelState::ActiveServer. True when the server changed;
// the change is written to the trace with its reason.
bool ApplyFailover(PanelState& s, FailoverEvent event, SwitchReason reason);

}  // namespace routelet
