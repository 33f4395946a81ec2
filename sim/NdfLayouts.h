// The network data files the server software keeps for File-Mode panels, and
// the crosspoint command files panels leave for it. Integers are 16-bit
// little-endian, names 8 single-byte characters, channel numbers 0-based.
//
//   lalpha.ndf   type, S, S names, S numbers, D, D names, D numbers
//   Alpha.ndf    256 names, 256 number bytes, for sources then destinations
//   lxptmap.ndf  counter byte, N, then per destination: k, k source numbers
//   Xptmap.ndf   counter byte, 256 source bytes
//   linhbt.ndf   R, C, then R x C characters '0'/'1', row by destination
//   Inhbt.ndf    256 x 256 bytes 0/1, row by destination
//   Status.ndf   one byte: 1 serial link up, 0 down
//   xpt00001.wcf source byte, destination byte
//   xpt00002.wcf source, destination as 16-bit signed little-endian
#pragma once

#include "SwitcherModel.h"
#include "Wire.h"

#include <optional>

namespace sim::ndf {

using wire::Bytes;

constexpr int FixedChannels = 256;

inline constexpr const char* VariableAlphaName = "lalpha.ndf";
inline constexpr const char* FixedAlphaName = "Alpha.ndf";
inline constexpr const char* VariableMapName = "lxptmap.ndf";
inline constexpr const char* FixedMapName = "Xptmap.ndf";
inline constexpr const char* VariableInhibitName = "linhbt.ndf";
inline constexpr const char* FixedInhibitName = "Inhbt.ndf";
inline constexpr const char* StatusName = "Status.ndf";
inline constexpr const char* NarrowCommandName = "xpt00001.wcf";
inline constexpr const char* WideCommandName = "xpt00002.wcf";

// True when the switcher fits the fixed layouts (type without OFF, at most
// 256 sources and destinations).
bool fitsFixedLayouts(const SwitcherModel& model);

Bytes variableAlphaFile(const SwitcherModel& model);
Bytes fixedAlphaFile(const SwitcherModel& model);
Bytes variableCrosspointMap(const SwitcherModel& model, std::uint8_t counter);
Bytes fixedCrosspointMap(const SwitcherModel& model, std::uint8_t counter);
Bytes variableInhibitMap(const SwitcherModel& model);
Bytes fixedInhibitMap(const SwitcherModel& model);
Bytes statusFile(const SwitcherModel& model);

// The crosspoint a command file asks for; nothing while the file is shorter
// than its layout (bytes beyond the layout are ignored).
std::optional<Crosspoint> narrowCommand(const Bytes& content);
std::optional<Crosspoint> wideCommand(const Bytes& content);

} // namespace sim::ndf
