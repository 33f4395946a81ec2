// Messages the panel sends to the server module, and the one routine that
// puts them on the socket.
//
//   poll            F5
//   poll answer     F4
//   table request   F2, mask (six 7-bit groups), 0 0 0 0, checksum, 255
//   crosspoint      FE, take mode (2), source (2), destination (2), checksum, 255
//   salvo execute   EA, 100, salvo (2), checksum, 255
//   login           80, 0, length, password bytes, checksum, 255
#include "link/Outbound.h"

#include "display/Selector.h"

#include "ground/LoginPassword.h"
#include "link/ByteManipulation.h"
#include "link/Connection.h"
#include "link/TraceSummary.h"
#include "ground/TcpSocket.h"

#include <chrono>

namespace routelet {

namespace {

constexpr std::int32_t OrdinaryTakeMode = 1028;
constexpr std::int32_t OffSourceTakeMode = 1024;
constexpr std::uint8_t SalvoExecuteKind = 100;

// The socket's send buffer. Beyond this many bytes still queued the server
// has stopped reading, and the socket counts as refusing to take more.
constexpr std::int64_t SendBacklogLimit = 16384;
// How long, and how often, a message the socket takes only in part is
// offered again before the connection is given up.
constexpr auto SendTimeLimit = std::chrono::milliseconds(500);
constexpr int MaxSendAttempts = 64;

bool socketUsable(const Panel& panel) { return panel.socket != nullptr && panel.socket->isConnected(); }

template <typename Build>
bool buildAndSend(Panel& panel, Build&& build) {
    std::string message;
    try {
        message = build();
    } catch (const LinkFault&) {
        return false;  // a value that cannot be carried: nothing is sent
    }
    return SendToSwitcher(panel, message);
}

}  // namespace

bool SendToSwitcher(Panel& panel, const std::string& message) {
    if (!socketUsable(panel)) {
        // An attempt under way is not this message's to end: it has its own
        // time-out, and the connection it makes starts afresh.
        if (panel.state.ConnectAttemptPending) {
            TraceSendFailed(message, "not connected; the connection attempt under way goes on");
            return false;
        }
        TraceSendFailed(message, "not connected");
        DisconnectFromServer(panel);
        return false;
    }
    platform::TcpSocket& socket = *panel.socket;
    if (socket.pendingWriteBytes() > SendBacklogLimit) {
        // The server takes nothing any more; waiting on the panel's only
        // thread would freeze it. The connection is given up.
        TraceSendFailed(message, "the server takes nothing more; the connection is given up");
        DisconnectFromServer(panel);
        return false;
    }

    // Offer what has not gone out yet; a part already taken is never sent
    // twice, as that would corrupt the stream.
    const auto deadline = std::chrono::steady_clock::now() + SendTimeLimit;
    std::size_t sent = 0;
    for (int attempt = 0; attempt < MaxSendAttempts; ++attempt) {
        const std::int64_t taken = socket.write(message.substr(sent));
        if (taken < 1) {
            // Nothing was taken: the message is dropped. If part of it went
            // out already, the stream is broken and the connection with it.
            TraceSendFailed(message, sent > 0 ? "refused part-way; the connection is given up" : "refused by the socket");
            if (sent > 0) DisconnectFromServer(panel);
            return false;
        }
        sent += static_cast<std::size_t>(taken);
        if (sent >= message.size()) {
            TraceSent(message);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline || !socketUsable(panel)) break;
    }
    TraceSendFailed(message, "not all taken in time; the connection is given up");
    DisconnectFromServer(panel);
    return false;
}

void SendInfoRequest(Panel& panel, std::int32_t mask) {
    std::string message(1, '\xF2');
    AppendMask32(message, mask);
    message.append(4, '\0');
    AppendTrailer(message);
    SendToSwitcher(panel, message);
    // Tables asked for earlier and not yet in stay awaited.
    panel.state.PendingRequests |= mask;
}

bool SendCrosspointChange(Panel& panel, std::int32_t destination, std::int32_t source) {
    const PanelState& s = panel.state;
    std::int32_t takeMode = OrdinaryTakeMode;
    // "- OFF -" only when the list ends with that entry: a 1301 whose type
    // came after its names has no such entry, and its last number is a
    // real source.
    if (source == s.NumSources - 1 && SourceListEndsWithOff(s)) {
        takeMode = OffSourceTakeMode;
        source = OffSourceWireNumber;
    }
    return buildAndSend(panel, [&] {
        std::string message(1, '\xFE');
        AppendNumber14(message, takeMode);
        AppendNumber14(message, source);
        AppendNumber14(message, destination);
        AppendTrailer(message);
        return message;
    });
}

void SendSalvoExecute(Panel& panel, std::int16_t& salvo) {
    std::string message(1, '\xEA');
    message.push_back(static_cast<char>(SalvoExecuteKind));
    try {
        AppendNumber14(message, salvo);
    } catch (const LinkFault&) {
        return;
    }
    AppendTrailer(message);
    SendToSwitcher(panel, message);
    salvo = NoSalvoSent;
}

void SendServerPassword(Panel& panel, const std::string& password) {
    if (!LoginPasswordProblem(password).empty()) return;  // refused where it was entered
    std::string message("\x80\x00", 2);
    message.push_back(static_cast<char>(password.size()));
    // Each character is a 16-bit code unit sent low byte then high byte, zero
    // bytes left out: for single-byte text, the character codes themselves.
    for (char c : password)
        if (c != '\0') message.push_back(c);
    AppendTrailer(message);
    SendToSwitcher(panel, message);
}

void SendPoll(Panel& panel) { SendToSwitcher(panel, std::string(1, '\xF5')); }

}  // namespace routelet
