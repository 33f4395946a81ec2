// Handlers of the messages the server module sends. Each takes one whole
// message, command byte through end byte. A message that fails its checks
// (checksum, length, fixed bytes) is ignored without notice; a number beyond
// a table ends the handler quietly, leaving what it stored so far.
#pragma once

#include "ground/Panel.h"

#include <string>

namespace routelet {

void ProcessDeviceQuery(Panel& panel, const std::string& message);      // 81
void ProcessPasswordRequest(Panel& panel, const std::string& message);  // F2
void ProcessAlphaTable(Panel& panel, const std::string& message);       // FC
void ProcessCrosspointMap(Panel& panel, const std::string& message);    // F6
void ProcessTake(Panel& panel, const std::string& message);             // FE
void ProcessInhibitMap(Panel& panel, const std::string& message);       // F8
void ProcessSwitcherType(Panel& panel, const std::string& message);     // E5
void ReceiveSalvoEvents(Panel& panel, const std::string& message);      // EB

}  // namespace routelet
