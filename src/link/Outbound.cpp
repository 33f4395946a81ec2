// Placeholder until the TCP/IP link is built: nothing is sent.
#include "link/Outbound.h"

namespace routelet {

bool SendToSwitcher(Panel&, const std::string&) { return false; }
void SendInfoRequest(Panel&, std::int32_t) {}
void SendCrosspointChange(Panel&, std::int32_t, std::int32_t) {}
void SendSalvoExecute(Panel&, std::int16_t& salvo) { salvo = 16383; }
void SendServerPassword(Panel&, const std::string&) {}
void SendPoll(Panel&) {}

}  // namespace routelet
