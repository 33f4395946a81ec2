// The setup dialog's Verify and OK as plain steps on the panel: the dialog
// gathers what the operator entered into a SetupInput and shows the outcome;
// everything that changes settings, the link or the windows happens here, so
// the windows, the tests and the simulation run the same code.
//
//     SetupInput in = ...;                  // the boxes' texts, the choices
//     SetupOutcome out = ApplySetup(panel, in);
//     if (out.accepted) ...                 // close the dialog
//     else ...                              // put the focus on out.refused
//
// Messages are shown through the panel's view, as the dialog would show them.
// Like the dialog, ApplySetup expects PanelState::SetupOpen to be True while
// it runs (the setup dialog is up) and sets it False when it succeeds.
#pragma once

#include "ground/Panel.h"
#include "operations/BackupApply.h"
#include "operations/DestinationList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace routelet {

struct SetupInput {
    bool tcpIpMode = false;  // which mode button is chosen
    // TCP/IP Mode's boxes, as typed.
    std::string ipAddress;
    std::string ipPort;
    std::string ipPassword;
    // The four timing boxes, as typed (both modes' boxes are checked).
    std::string pollPeriod;
    std::string refreshRate;
    std::string timeOut;
    std::string ipTimeOut;
    // File Mode: the chosen server directory, ending in a separator.
    std::string serverPath;
    // The destination number of the entry the operator chose from a list of
    // real destinations. Nothing keeps the destination under control.
    std::optional<std::int32_t> destination;
    bool hideInhibits = true;
    bool stayOnTop = true;
    // Backup servers entered with "Backup Server..." while setup was open;
    // they take effect with OK only.
    std::optional<BackupInput> tcpBackup;
    std::optional<BackupInput> fileBackup;
};

enum class SetupField {
    None,
    IpAddress,
    IpPort,
    IpPassword,
    PollPeriod,
    RefreshRate,
    TimeOut,
    IpTimeOut,
    ServerDirectory,
    Destination,
    Backup,
};

struct SetupOutcome {
    bool accepted = false;
    // Where the operator corrects what was refused (the message is shown).
    SetupField refused = SetupField::None;
    // The address as stored, in its normal form, once it passed its check.
    std::optional<std::string> ipAddress;
};

inline const std::string StaleDestinationText =
    "The destination chosen is no longer offered by the switcher.\rPlease choose the destination again.";
inline const std::string NoDestinationText =
    "There is no destination to control.\rPlease verify the server location or connect to a switcher that has "
    "destinations.";
inline const std::string DestinationErrorTitle = "Destination Error";

// OK. Every field is checked first, and nothing changes unless all pass: a
// refused OK shows its message and leaves the panel, the link, the timer and
// the files exactly as they were, so Cancel after it changes nothing either.
//  Checks, in order: TCP/IP Mode: the password must be storable, then the
//  address and the port. The four timings (the hidden frame's too). The
//  destination: TCP/IP Mode: the chosen number must be in the tables at OK;
//  File Mode: the directory OK will read (the chosen one, or the backup
//  directory when only that one holds server files) must hold server names
//  that offer the chosen number. Backups entered in setup must not be the
//  main server as it will be after OK.
//  Then, in order: the mode, the server and the timings (a change of address,
//  port or mode reconnects, from the main server; File Mode reads the chosen
//  directory, and should that read fail after all, the panel goes back to the
//  directory and mode it was in); the TCP/IP password (File Mode stores it
//  only when it can be stored); the destination; the options; the main timer
//  for the mode now in effect; trqntpnl.ini (a failed write leaves what was
//  applied in effect and the dialog open); the backups entered.
SetupOutcome ApplySetup(Panel& panel, const SetupInput& in);

// Verify Server Location: reads the names of the directory (ending in a
// separator) without touching the tables the panel runs on, unless they are
// the names of that directory already. On success the destinations to list
// (unused ones left out), PanelState::SetupOutput on the one to select, and
// the "verified" message; otherwise the alpha-file message and nothing.
std::optional<std::vector<DestinationEntry>> VerifyServerLocation(Panel& panel, const std::string& directory);

}  // namespace routelet
