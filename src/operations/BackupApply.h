// The backup server of one link mode: checking what the backup server dialog
// gathered and putting it into effect. The dialog only gathers; the setup
// dialog keeps what it gathered and applies it with its own OK, so that
// setup's Cancel leaves the backup as it was.
//
//     BackupInput in{.tcpIpMode = true, .ipAddress = "10.0.0.2", .ipPort = "1250"};
//     if (CheckBackupServer(panel, in, mainAsEntered).accepted) ...     // the dialog's OK
//     ApplyBackupServer(panel, in);                                     // setup's OK
#pragma once

#include "ground/Panel.h"

#include <string>

namespace routelet {

// What the operator entered for the backup of one mode.
struct BackupInput {
    bool tcpIpMode = true;
    std::string ipAddress;   // TCP/IP Mode: as typed; empty or blank for no backup
    std::string ipPort;      // TCP/IP Mode: as typed
    std::string serverPath;  // File Mode: a verified directory ending in a separator; empty for no backup
};

// The main server the backup is compared with, as the setup dialog shows it
// (its boxes may not be applied yet).
struct MainServerEntered {
    std::string ipAddress;
    std::string ipPort;
    std::string serverPath;
};

enum class BackupField { None, IpAddress, IpPort, ServerDirectory };

struct BackupOutcome {
    bool accepted = false;
    BackupField refused = BackupField::None;  // the field to correct when refused
    std::string ipAddress;                    // the address in its normal form, when accepted
};

inline const std::string BackupIsMainServer =
    "The backup server cannot be the main server itself.\rPlease enter another server, or choose No Backup.";
inline const std::string BackupIsMainDirectory =
    "The backup directory cannot be the main server directory itself.\rPlease choose another directory, or No Backup.";
inline const std::string BackupServerTitle = "Backup Server Error";
inline const std::string BackupSettingsNotWritten = "Error Writing routelet.ini File";

// The backup dialog's OK: the address and port (as the main's are checked),
// a storable directory, and a backup that is not the main server itself.
// Messages are shown; nothing is stored.
BackupOutcome CheckBackupServer(Panel& panel, const BackupInput& in, const MainServerEntered& main);

// Setup's OK: checks again against the main server now in effect, stores the
// backup and writes routelet.ini (on a failed write the previous backup stays
// and "Error Writing routelet.ini File" is shown). A backup that changed while
// the panel was using it sends the panel back to the main server.
BackupOutcome ApplyBackupServer(Panel& panel, const BackupInput& in);

// Verify of the backup dialog: whether the directory holds the server's
// names, read without touching the tables the panel runs on. Shows
// "TRQ Gridhost location has been verified." or the alpha-file message.
bool VerifyBackupLocation(Panel& panel, const std::string& directory);

// Whether the directory holds readable server names; shows nothing and
// leaves the panel's tables alone.
bool HoldsServerNames(const std::string& directory);

}  // namespace routelet
