// Messages the panel sends to the server module.
#pragma once

#include "ground/Panel.h"

#include <cstdint>
#include <string>

namespace routelet {

// Writes a whole message on the socket; false when it could not be sent.
bool SendToSwitcher(Panel& panel, const std::string& message);
// Asks for the tables in mask; they are awaited (PendingRequests) along with
// those asked for before and not yet in.
void SendInfoRequest(Panel& panel, std::int32_t mask);
// False when the message could not be built or sent.
bool SendCrosspointChange(Panel& panel, std::int32_t destination, std::int32_t source);
// Sends the execute for salvo number `salvo` and sets it to 16383 afterwards.
void SendSalvoExecute(Panel& panel, std::int16_t& salvo);
void SendServerPassword(Panel& panel, const std::string& password);
void SendPoll(Panel& panel);

}  // namespace routelet
