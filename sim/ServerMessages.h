// The messages the server module sends to panels, built from the switcher
// model, and the readers of what panels send to it. Framing, 14-bit numbers
// and checksums as in Wire.h.
//
// To a panel:
//   F4 / F1        poll answer: switcher link up / down (one byte)
//   E5 1 0 0 type 0 0 cs FF                  switcher type
//   FC t 8 N F (8 name bytes, number)* cs FF names, t = 10 / 20 / 50
//   F6 mode C D0 (E status (source level)*)* cs FF   crosspoint map
//   F8 0 C D0 (R (low high)*)* cs FF          inhibit map as runs
//   EB 0 N 0 0 (key M (13-byte record)*)* cs FF       salvo keys and events
//   FE mode source destination cs FF          a crosspoint was made
//   F2 2 0 0 0 0 0 0 0 0 0 cs FF              please log in
//   81 100 cs FF                              device query
// From a panel:
//   F5 poll, F4 poll answer, F3
//   F2 mask(6 groups) 0 0 0 0 cs FF           table request
//   FE mode source destination cs FF          crosspoint change
//   EA 100 salvo cs FF                        salvo execute
//   80 0 n password-bytes cs FF               login
//   81 4 1 5 FF                               device answer (81 100 .. is a query)
#pragma once

#include "SwitcherModel.h"
#include "Wire.h"

#include <optional>
#include <string>

namespace sim::msg {

using wire::Bytes;

constexpr std::uint8_t Poll = 0xF5;
constexpr std::uint8_t LinkUp = 0xF4;
constexpr std::uint8_t LinkDown = 0xF1;

// Table request bits.
constexpr int WantCrosspointMap = 128;
constexpr int WantSourceNames = 256;
constexpr int WantDestinationNames = 512;
constexpr int WantInhibitMap = 4096;
constexpr int WantSalvos = 16384;
constexpr int WantAll = 21376;

// Take modes of a crosspoint change.
constexpr int TakeModeSource = 1028;
constexpr int TakeModeOff = 1024;
constexpr int OffSourceOnWire = 16383;

constexpr int SourceTable = 10;
constexpr int DestinationTable = 20;
constexpr int SalvoTable = 50;

Bytes switcherType(const SwitcherModel& model);
Bytes sourceNames(const SwitcherModel& model);
Bytes destinationNames(const SwitcherModel& model);
Bytes salvoNames(const SwitcherModel& model);
Bytes crosspointMap(const SwitcherModel& model);
// The inhibit rows of count destinations from first on.
Bytes inhibitMap(const SwitcherModel& model, int first, int count);
Bytes salvoEvents(const SwitcherModel& model);
// destination's current crosspoint as a take message.
Bytes take(const SwitcherModel& model, int destination);
// What a server sends when a destination's route changed: a take, or, for
// nothing routed on a type without OFF (which a take cannot say), that
// destination's block of the crosspoint map, with no entries.
Bytes routeReport(const SwitcherModel& model, int destination);
Bytes passwordRequest();
Bytes deviceQuery();
Bytes deviceAnswer();

// A run of the inhibit map: v in bit 6 of the low byte, length
// high * 128 + (low & 63). Runs longer than one piece can carry are split.
void appendInhibitRuns(Bytes& out, const std::vector<bool>& row);

struct CrosspointChange {
    int mode = 0;
    int source = 0;
    int destination = 0;
};

// Readers: each checks command byte, length, fixed bytes and checksum, and
// gives nothing for a message that fails any of them.
std::optional<int> tableRequestMask(const Bytes& message);
std::optional<CrosspointChange> crosspointChange(const Bytes& message);
std::optional<int> salvoExecute(const Bytes& message);
// The password bytes of a login, with the character count it claims.
struct Login {
    int characters = 0;
    Bytes password;
};
std::optional<Login> login(const Bytes& message);
bool isDeviceQuery(const Bytes& message);
bool isDeviceAnswer(const Bytes& message);

// The bytes a panel sends for a password: each 16-bit code unit as its low
// then high byte, zero bytes left out.
Bytes passwordBytes(const std::u16string& password);

} // namespace sim::msg
