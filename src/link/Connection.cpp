// The TCP/IP connection to the server module.
//
// Life of a connection: ConnectToServer starts the attempt; the connected
// event marks the socket up; the first poll tick sends F5, the server's F4
// raises the switcher link (SetSwitcherLink(true)), which asks for every
// table; once all tables are in, one tick does the set-up (output channel
// checks and the first full display). The closed event, DisconnectFromServer
// and the poll time-out bring everything back to "not connected".
//
// Modal windows run nested event loops, so timer ticks and socket events can
// arrive while a dialog opened from here is up. The flags LinkInitialised and
// ServerPasswordOpen are set before such windows open so nothing is started
// twice, and the set-up looks at LinkInitialised again after every dialog.
#include "link/Connection.h"

#include "display/ChannelError.h"
#include "display/FirstSalvo.h"
#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "link/ByteManipulation.h"
#include "link/Dispatcher.h"
#include "link/Outbound.h"
#include "link/RxDrain.h"
#include "link/TraceSummary.h"
#include "ground/Failover.h"
#include "ground/TcpSocket.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace routelet {

namespace {

const std::string ProgramTitle = "TRQ KVR-3 Routelet";
const std::string UnableToConnect = "Unable to connect to remote host";

// Table requests still unanswered go out again on every 22nd tick.
constexpr std::int32_t RequestRetryLimit = 20;

// Socket events and timer ticks are the outermost frames of the link: a fault
// inside one ends that event quietly instead of taking the program down.
template <typename Work>
void quietly(Work&& work) {
    try {
        work();
    } catch (const std::exception&) {
    }
}

void closeSocket(Panel& panel) {
    if (panel.socket) panel.socket->close();
}

void closePasswordPromptIfOpen(Panel& panel) {
    if (isTrue(panel.state.ServerPasswordOpen)) panel.view.closeServerPasswordPrompt();
}

void resetLinkState(PanelState& s) {
    s.SocketConnected = False;
    s.ConnectAttemptPending = false;  // the socket it used is closed
    s.PendingRequests = PendingAll;
    s.LinkInitialised = False;
    s.UnansweredPolls = 0;
    // The next connection's set-up checks the destination afresh.
    s.WithdrawnChannelToReport = 0;
}

enum class ControlledStatus { Keep, Clear };

// Everything that brings the panel back to "not connected", whoever ended the
// connection. Only a disconnection of the panel's own also clears status
// panel 2; a closed connection leaves it as it was.
void tearDownConnection(Panel& panel, const char* why, ControlledStatus controlled) {
    TraceLinkEvent(why);
    closeSocket(panel);
    quietly([&] { DropBytesOfEndedConnection(panel); });
    if (controlled == ControlledStatus::Clear) panel.state.DestinationShown = DestinationReport::None;
    SetSwitcherLink(panel, false);
    resetLinkState(panel.state);
    DrawMainWindow(panel);
    closePasswordPromptIfOpen(panel);
}

// The configured destination, checked against this connection's tables:
// one beyond them or not in use is not controlled (nor replaced by another)
// while the operator is sent through login and setup; only a destination
// chosen there is controlled afterwards. False when the login failed.
bool checkControlledDestination(Panel& panel) {
    PanelState& s = panel.state;
    s.WithdrawnChannelToReport = 0;
    if (DestinationInUse(s, s.OutputChannel)) {
        ControlDestination(s, s.OutputChannel);
        return true;
    }
    ControlNoDestination(s);
    DrawMainWindow(panel);
    return RunChannelErrorSequence(panel, static_cast<long long>(s.OutputChannel) + 1);
}

// The once-per-connection set-up after every table has arrived. False when
// the rest of the tick is to be skipped: a failed login, or a link that
// dropped (or was rebuilt by the setup dialog) while a window was open.
bool runLinkSetUp(Panel& panel) {
    PanelState& s = panel.state;
    s.LinkInitialised = True;
    if (!checkControlledDestination(panel)) return false;
    if (!isTrue(s.LinkInitialised)) return false;
    if (isFalse(s.SalvoMode))
        DisplayCurrentInput(panel, true);
    else
        DisplayFirstSalvo(panel);
    s.LinkInitialised = True;
    DrawMainWindow(panel);
    return true;
}

// A time-out shorter than that pace asks again within it, so that tables a
// server left out follow within the time-out once it answers again.
void retryTableRequests(Panel& panel) {
    PanelState& s = panel.state;
    if (s.PendingRequests <= 0) return;
    if (s.RequestRetryTicks > std::min(RequestRetryLimit, std::max(0, s.IpTimeOut - 1))) {
        SendInfoRequest(panel, s.PendingRequests);
        s.RequestRetryTicks = 0;
    } else {
        ++s.RequestRetryTicks;
    }
}

enum class NextAttempt { Now, NextTick };

// With a backup, a failure of the server in use sends the next attempt to
// the other one. A connection that worked is replaced at once; a failed
// attempt waits for the next tick, so two dead servers are tried in turn at
// the poll pace rather than in a tight loop.
void moveToOtherServer(Panel& panel, SwitchReason why, NextAttempt when) {
    PanelState& s = panel.state;
    if (!s.FailoverArmed || !HasTcpBackup(s)) return;
    ApplyFailover(s, FailoverEvent::Failed, why);
    DrawMainWindow(panel);
    if (when == NextAttempt::Now) ConnectToServer(panel);
}

// While an attempt is under way the tick waits for it instead of polling (a
// poll on a socket not yet connected would give the attempt up); an attempt
// that neither connects nor fails within the time-out counts as failed. With
// a backup and no connection, the tick makes the next attempt. True when the
// tick is used up.
bool attemptInsteadOfPoll(Panel& panel) {
    PanelState& s = panel.state;
    if (isTrue(s.SocketConnected)) return false;
    const bool failover = s.FailoverArmed && HasTcpBackup(s);
    if (!s.ConnectAttemptPending) {
        if (!failover) return false;
        ConnectToServer(panel);
        return true;
    }
    if (++s.UnansweredPolls <= s.IpTimeOut) return true;
    TraceLinkEvent("connect attempt timed out");
    s.ConnectAttemptPending = false;
    s.UnansweredPolls = 0;
    if (!failover) {
        DisconnectFromServer(panel);
        return true;
    }
    closeSocket(panel);
    // The time-out has paced this attempt already: the other server is
    // tried at once.
    moveToOtherServer(panel, SwitchReason::ConnectFailed, NextAttempt::Now);
    return true;
}

// IpTimeOut counts ticks: a server silent for more than IpTimeOut polls is
// dropped on the (IpTimeOut + 2)-th tick after its last answer.
void pollOrTimeOut(Panel& panel) {
    PanelState& s = panel.state;
    if (s.UnansweredPolls > s.IpTimeOut) {
        TraceTimeOut(s.UnansweredPolls);
        DisconnectFromServer(panel);
        s.UnansweredPolls = 0;
        moveToOtherServer(panel, SwitchReason::TimedOut, NextAttempt::Now);
        return;
    }
    ++s.UnansweredPolls;
    SendPoll(panel);
}

// A connection that ends before its server answered a poll, or within one
// poll period of opening however far it got, is retried at the pace of
// failed attempts, not at once: two servers that accept and drop would
// otherwise pass the panel between them as fast as the network allows.
bool connectionLasted(const Panel& panel) {
    const PanelState& s = panel.state;
    const auto pollPeriod = std::chrono::seconds(std::max<std::int32_t>(s.IpPollPeriod, 1));
    return s.ServerAnswered && panel.time().now() - s.SocketConnectedAt >= pollPeriod;
}

// Reads what the socket holds, up to the limit of undecoded bytes.
void readFromSocket(Panel& panel) {
    if (!panel.socket) return;
    PanelState& s = panel.state;
    const std::size_t held = RxPending(s).size();
    const std::size_t limit = RxHoldLimit(s);
    if (held < limit) s.RxBuffer += panel.socket->readAvailable(limit - held);
}

}  // namespace

void ConnectToServer(Panel& panel) {
    PanelState& s = panel.state;
    const std::string& address = ActiveIpAddress(s);
    const std::int32_t port = ActiveIpPort(s);
    TraceConnectAttempt(address, port);
    // Whatever came before belongs to a connection this attempt replaces.
    quietly([&] { DropBytesOfEndedConnection(panel); });
    const bool backup = HasTcpBackup(s);
    s.FailoverArmed = true;  // a backup set later still takes over on a failure
    const bool started = panel.socket && panel.socket->connectToHost(address, port);
    s.ConnectAttemptPending = started;
    s.UnansweredPolls = 0;
    if (started) return;  // the connected or the closed event follows
    TraceLinkEvent("connect attempt could not start");
    closeSocket(panel);
    // With a backup the other server is tried on the next tick; a message
    // box per attempt would pile up while both servers are unreachable.
    if (backup)
        moveToOtherServer(panel, SwitchReason::ConnectFailed, NextAttempt::NextTick);
    else
        panel.view.messageBox(UnableToConnect, ProgramTitle, MsgIcon::None, MsgButtons::Ok);
}

void ConnectToMainServer(Panel& panel) {
    PanelState& s = panel.state;
    ApplyFailover(s, FailoverEvent::ConnectRequested, SwitchReason::ConnectRequested);
    DrawMainWindow(panel);
    ConnectToServer(panel);
}

void StopConnecting(Panel& panel) {
    panel.state.FailoverArmed = false;
    panel.state.ConnectAttemptPending = false;
    DisconnectFromServer(panel);
    DrawMainWindow(panel);
}

void DisconnectFromServer(Panel& panel) {
    tearDownConnection(panel, "disconnected", ControlledStatus::Clear);
}

void SetSwitcherLink(Panel& panel, bool ok) {
    PanelState& s = panel.state;
    s.ServerLinkState = toVb(ok);
    if (!ok) {
        // The tables go with the link. The preset keeps the numbers it names
        // for when they come back; the salvo keys and any salvo choice end,
        // since they belong to the tables they came with.
        s.DestIndex = 0;
        s.SourceList.assign(1, texts::NoSystem);
        s.DestList.assign(1, texts::NoSystem);
        s.SalvoNames.assign(1, texts::NoSystem);
        // The stand-in entries stand for no source, destination or salvo:
        // a table that has not come back yet matches no number.
        s.SourceListNumbers.assign(1, NoEntry);
        s.DestListNumbers.assign(1, NoEntry);
        s.SalvoListNumbers.assign(1, NoEntry);
        s.SalvoKeys.clear();
        s.SalvoKeysCurrent = false;
        EndSalvoChoice(s);
        s.NoSystem = true;
        s.LinkShown = LinkReport::NotConnected;
        s.SwitcherLinkOk = False;
        DrawMainWindow(panel);
        return;
    }
    // The link is marked up before the table request goes out: when the
    // request finds the connection gone, the teardown it runs has the last
    // word and the panel does not show a link that no longer exists.
    s.LinkShown = LinkReport::Ok;
    s.SwitcherLinkOk = True;
    DrawMainWindow(panel);
    SendInfoRequest(panel, PendingAll);
}

void OnSocketConnected(Panel& panel) {
    TraceLinkEvent("connected");
    PanelState& s = panel.state;
    s.SocketConnected = True;
    s.ConnectAttemptPending = false;
    s.ServerAnswered = false;
    s.SocketConnectedAt = panel.time().now();
    s.UnansweredPolls = 0;
    DrawMainWindow(panel);
    // With a backup the first poll goes out at once, so that after a switch
    // the server's tables follow within one poll period.
    if (s.FailoverArmed && HasTcpBackup(s)) quietly([&] { pollOrTimeOut(panel); });
}

void OnSocketDataArrival(Panel& panel) {
    quietly([&] {
        readFromSocket(panel);
        if (panel.state.RxBuffer.empty()) return;
        panel.view.setTimerEnabled(MainTimer::Decode, true);
        DrainRxBuffer(panel);
    });
}

void OnSocketClosed(Panel& panel) {
    PanelState& s = panel.state;
    const bool attemptFailed = s.ConnectAttemptPending;
    const bool lasted = connectionLasted(panel);
    s.ConnectAttemptPending = false;
    s.ServerAnswered = false;
    tearDownConnection(panel, attemptFailed ? "connect attempt failed" : "connection closed by the server or the network",
                       ControlledStatus::Keep);
    if (attemptFailed)
        moveToOtherServer(panel, SwitchReason::ConnectFailed, NextAttempt::NextTick);
    else
        moveToOtherServer(panel, SwitchReason::Closed, lasted ? NextAttempt::Now : NextAttempt::NextTick);
}

void DecodeTick(Panel& panel) {
    // Bytes the socket held back while the buffer was full come in here.
    quietly([&] { readFromSocket(panel); });
    if (panel.state.RxBuffer.empty()) {
        panel.view.setTimerEnabled(MainTimer::Decode, false);
        return;
    }
    quietly([&] { DrainRxBuffer(panel); });
}

void TcpPollTick(Panel& panel) {
    quietly([&] {
        const PanelState& s = panel.state;
        if (attemptInsteadOfPoll(panel)) return;
        if (s.PendingRequests == 0 && isFalse(s.LinkInitialised) && !runLinkSetUp(panel)) return;
        if (isTrue(s.LinkInitialised) && ReportWithdrawnDestination(panel) && !isTrue(s.LinkInitialised)) return;
        retryTableRequests(panel);
        pollOrTimeOut(panel);
    });
    DrawMainWindow(panel);
}

}  // namespace routelet
