// The connection's life cycle against a real server on 127.0.0.1: connect,
// data arrival, the switcher link, the poll and its time-out, drops and
// reconnects, the once-per-connection set-up and the receive drain.
#include "display/MainWindowDrawing.h"
#include "link/Connection.h"
#include "link/Dispatcher.h"
#include "link/Outbound.h"
#include "link/RxDrain.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"
#include "support/LoopbackLink.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>

using namespace routelet;
using routelet::test::PlacePresetAt;
using routelet::test::FakeView;

namespace {

// The exact 13 bytes the server must read once the switcher link comes up; the explicit length
// keeps the embedded zero bytes, where the plain C-string constructor would stop at the first one.
const std::string TableRequestAll("\xF2\x00\x27\x01\x00\x00\x00\x00\x00\x00\x00\x28\xFF", 13);

// The panel of one test: state, a recording main window and the real socket,
// plus the server it talks to.
using Link = test::LoopbackLink;

// Shared check of the main window after each path into the not-connected state: refused connect,
// server drop, operator's disconnect and poll time-out all end with these texts and colours.
void verifyNotConnectedTexts(const FakeView& v) {
    QCOMPARE(v.menuCaptions.at(MainMenu::Connect), std::string("&Connect"));
    QCOMPARE(v.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));
    QCOMPARE(v.status[1], std::string("Switcher Link (NC) "));
    QCOMPARE(v.input, std::string("NoSystem"));
    QCOMPARE(v.preset, std::string("NoSystem"));
    QCOMPARE(v.inputColor, 12);
    QCOMPARE(v.presetColor, 7);
}

}  // namespace

// Each slot builds its own Link, so state, view and server start fresh per test; the QTRY_ macros
// spin the event loop until socket signals from the server have reached the panel.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    // The poll count starts at 9 so that reading 0 afterwards shows the connected event resets it,
    // not merely that it was never raised.
    void connectedEventShowsTheLinkUp() {
        Link l;
        l.state.UnansweredPolls = 9;
        QVERIFY(l.connect());
        QCOMPARE(l.state.SocketConnected, True);
        QCOMPARE(l.state.UnansweredPolls, 0);
        QCOMPARE(l.view.menuCaptions.at(MainMenu::Connect), std::string("&Disconnect"));
        QCOMPARE(l.view.windowCaption, std::string("TRQ KVR-3 Routelet - Connected"));
        QVERIFY(l.view.messages.empty());
        // the switcher link waits for the server's word; the tables stay asked for
        QCOMPARE(l.state.ServerLinkState, False);
        QCOMPARE(l.state.LinkInitialised, False);
    }

    void attemptThatCannotStart_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::newRow("not an address") << "server.local" << 1250;
        QTest::newRow("unconfigured address") << "0.0.0.0" << 1250;
        QTest::newRow("port out of range") << "127.0.0.1" << 65536;
    }
    // The message box comes straight from ConnectToServer; the 50 ms wait then gives any stray
    // socket activity time to surface, so no closed event and no pending connection at the server
    // show no attempt was made.
    void attemptThatCannotStart() {
        QFETCH(QString, address);
        QFETCH(int, port);
        Link l;
        l.state.IpAddress = address.toStdString();
        l.state.IpPort = port;
        ConnectToServer(l.panel);
        QCOMPARE(l.view.messages.size(), std::size_t(1));
        QCOMPARE(l.view.messages[0].text, std::string("Unable to connect to remote host"));
        QCOMPARE(l.view.messages[0].title, std::string("TRQ KVR-3 Routelet"));
        QTest::qWait(50);
        QCOMPARE(l.state.SocketConnected, False);
        QCOMPARE(l.closedEvents, 0);
        QVERIFY(!l.server.hasPendingConnections());
    }

    // With the listener closed the attempt is refused; this path reports through exactly one
    // closed event and shows no message box, unlike attemptThatCannotStart.
    void refusedConnectionStaysNotConnected() {
        Link l;
        l.server.close();  // nobody listens on that port any more
        ConnectToServer(l.panel);
        QTRY_COMPARE(l.closedEvents, 1);
        QVERIFY(l.view.messages.empty());
        QCOMPARE(l.state.SocketConnected, False);
        verifyNotConnectedTexts(l.view);
    }

    // Sets everything a live link can hold (both link flags, a poll count, a preset, a named
    // destination, an open password prompt and half a message) so the drop can be shown to reset
    // each of them.
    void serverDropResetsTheLink() {
        Link l;
        QVERIFY(l.connect());
        PanelState& s = l.state;
        s.ServerLinkState = True;
        s.SwitcherLinkOk = True;
        s.PendingRequests = 0;
        s.LinkInitialised = True;
        s.UnansweredPolls = 3;
        PlacePresetAt(s, 4);
        s.DestIndex = 2;
        s.ServerPasswordOpen = True;
        s.RxBuffer = "\xFC\x0A";  // a message cut off by the drop
        s.DestList = {"CAM 1"};
        s.DestListNumbers = {static_cast<std::int16_t>(s.OutputChannel)};
        s.DestinationShown = DestinationReport::Named;
        DrawMainWindow(l.panel);

        // The server side closes, so the panel learns of the drop only through the socket's closed
        // event, which QTRY waits for.
        l.peer->disconnectFromHost();
        QTRY_COMPARE(l.closedEvents, 1);
        QCOMPARE(s.SocketConnected, False);
        QCOMPARE(s.ServerLinkState, False);
        QCOMPARE(s.SwitcherLinkOk, False);
        // The same pending-request value DisconnectFromServer leaves, so a drop and the operator's
        // disconnect end in the same state.
        QCOMPARE(s.PendingRequests, 21376);
        QCOMPARE(s.LinkInitialised, False);
        QCOMPARE(s.UnansweredPolls, 0);
        // The preset keeps the source it names; the tables are gone, so it
        // names no entry until they come back.
        QVERIFY(s.NoSystem);
        QCOMPARE(PresetPosition(s), -1);
        QCOMPARE(s.DestIndex, 0);
        QCOMPARE(s.SourceList, std::vector<std::string>{"NoSystem"});
        QCOMPARE(s.DestList, std::vector<std::string>{"NoSystem"});
        QCOMPARE(s.SalvoNames, std::vector<std::string>{"NoSystem"});
        QCOMPARE(s.RxBuffer, std::string());  // what the ended connection left goes with it
        verifyNotConnectedTexts(l.view);
        // Status slot 2 still shows the destination that DrawMainWindow drew before the drop.
        QCOMPARE(l.view.status[2], std::string("Destination Controlled (CAM 1) "));
        // The only view event is the prompt closing, because ServerPasswordOpen was set before the
        // drop.
        QCOMPARE(l.view.events, std::vector<std::string>{"serverpassword:close"});
    }

    // DisconnectFromServer resets the panel synchronously, so these checks run right after the
    // call without waiting on the event loop.
    void operatorDisconnectAndReconnect() {
        Link l;
        QVERIFY(l.connect());
        l.state.LinkInitialised = True;
        l.state.PendingRequests = 0;
        DisconnectFromServer(l.panel);
        QCOMPARE(l.view.status[2], std::string("Destination Controlled (None) "));
        QCOMPARE(l.state.SocketConnected, False);
        QCOMPARE(l.state.PendingRequests, 21376);
        QCOMPARE(l.state.LinkInitialised, False);
        verifyNotConnectedTexts(l.view);
        QVERIFY(l.view.events.empty());  // no prompt was open
        // The peer reaching UnconnectedState shows the socket really closed; the 50 ms wait after
        // it lets a closed event arrive if one were going to, and the count stays 0.
        QTRY_COMPARE(l.peer->state(), QAbstractSocket::UnconnectedState);
        QTest::qWait(50);
        QCOMPARE(l.closedEvents, 0);  // our own close is not a closed event

        // Connecting again on the same Link reuses the same state and view, showing the disconnect
        // left nothing that blocks a second connection.
        QVERIFY(l.connect());
        QCOMPARE(l.view.menuCaptions.at(MainMenu::Connect), std::string("&Disconnect"));
        QCOMPARE(l.view.windowCaption, std::string("TRQ KVR-3 Routelet - Connected"));
    }

    // Two drops on one Link give two closed events, so the handler keeps firing on every
    // connection, not just the first.
    void reconnectAfterServerDrop() {
        Link l;
        QVERIFY(l.connect());
        l.peer->disconnectFromHost();
        QTRY_COMPARE(l.closedEvents, 1);
        QVERIFY(l.connect());
        QCOMPARE(l.state.SocketConnected, True);
        QCOMPARE(l.view.windowCaption, std::string("TRQ KVR-3 Routelet - Connected"));
        l.peer->disconnectFromHost();
        QTRY_COMPARE(l.closedEvents, 2);
    }

    // A server that closes in the middle of a message: after File > Connect
    // the new server's answer to the first poll raises the link at once.
    void messageCutOffByADropDoesNotHoldBackTheNextConnection() {
        Link l;
        QVERIFY(l.connect());
        // Five bytes with no end byte stay in RxBuffer; QTRY waits until all five have been read
        // before the drop.
        l.serverSends(QByteArray("\xFC\x0A\x08\x04\x00", 5));
        QTRY_COMPARE(l.state.RxBuffer.size(), std::size_t(5));
        l.peer->disconnectFromHost();
        QTRY_COMPARE(l.closedEvents, 1);
        QVERIFY(l.connect());
        // On the new connection one F4 must be taken at once; had the five old bytes been kept,
        // they would sit in front of it as an unfinished message.
        l.serverSends("\xF4");
        QTRY_COMPARE(l.state.ServerLinkState, True);
        QCOMPARE(l.state.UnansweredPolls, 0);
        QVERIFY(l.state.RxBuffer.empty());
        // Raising the link sends the table request; left(13) compares just those bytes.
        QCOMPARE(l.serverReceived(13).left(13), QByteArray(TableRequestAll.data(), 13));
    }

    // droppedOnTick is always timeOut + 2 in these rows: time-out 5 drops on tick 7, 30 on tick
    // 32, and time-out 0 still survives one tick and drops on the second; the poll period does not
    // change the count.
    void silentServerIsDroppedAfterTheTimeOut_data() {
        QTest::addColumn<int>("pollPeriod");
        QTest::addColumn<int>("timeOut");
        QTest::addColumn<int>("droppedOnTick");
        QTest::newRow("2 s, 5 polls") << 2 << 5 << 7;
        QTest::newRow("defaults: 1 s, 30 polls") << 1 << 30 << 32;
        QTest::newRow("time-out 0") << 1 << 0 << 2;
    }
    void silentServerIsDroppedAfterTheTimeOut() {
        QFETCH(int, pollPeriod);
        QFETCH(int, timeOut);
        QFETCH(int, droppedOnTick);
        Link l;
        l.state.IpPollPeriod = pollPeriod;
        l.state.IpTimeOut = timeOut;
        QVERIFY(l.connect());  // the connected event counts as the last answer
        // Ticks 1 to droppedOnTick - 1 each add one unanswered poll without dropping, so in the
        // first row the count reaches 6 before the seventh tick.
        for (int tick = 1; tick < droppedOnTick; ++tick) {
            TcpPollTick(l.panel);
            QVERIFY2(isTrue(l.state.SocketConnected), qPrintable(QString("dropped early, tick %1").arg(tick)));
        }
        QCOMPARE(l.state.UnansweredPolls, droppedOnTick - 1);
        // The dropping tick both disconnects and zeroes the poll count, leaving the not-connected
        // texts and a closed socket at the server.
        TcpPollTick(l.panel);
        QCOMPARE(l.state.SocketConnected, False);
        QCOMPARE(l.state.UnansweredPolls, 0);
        QCOMPARE(l.view.status[2], std::string("Destination Controlled (None) "));
        verifyNotConnectedTexts(l.view);
        QTRY_COMPARE(l.peer->state(), QAbstractSocket::UnconnectedState);
    }

    // Each tick writes one poll byte, so two ticks leave the two bytes F5 F5 for the server to
    // read.
    void eachTickPollsTheServer() {
        Link l;
        QVERIFY(l.connect());
        TcpPollTick(l.panel);
        TcpPollTick(l.panel);
        QCOMPARE(l.serverReceived(2), QByteArray("\xF5\xF5"));
    }

    // A time-out of 100 keeps the panel connected through 22 ticks: RequestRetryTicks counts 1 to
    // 21, and the 22nd tick resends the request and resets the counter while the table stays
    // pending.
    void missingTablesAreAskedForAgainEvery22Ticks() {
        Link l;
        l.state.IpTimeOut = 100;
        QVERIFY(l.connect());
        l.state.PendingRequests = PendingXptMap;
        for (int tick = 1; tick <= 21; ++tick) TcpPollTick(l.panel);
        QCOMPARE(l.state.RequestRetryTicks, 21);
        TcpPollTick(l.panel);
        QCOMPARE(l.state.RequestRetryTicks, 0);
        QCOMPARE(l.state.PendingRequests, PendingXptMap);
        // 22 poll bytes plus one 13-byte request; a count of 1 shows the request went out on one
        // tick only.
        const QByteArray sent = l.serverReceived(22 + 13);
        const QByteArray request("\xF2\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01\xFF", 13);
        QCOMPARE(sent.count(request), 1);
    }

    // A shorter time-out asks again within it: the request goes out on the
    // tick after the time-out's count of ticks.
    void missingTablesAreAskedForAgainWithinAShortTimeOut() {
        // With a time-out of 4 the counter reaches only 4 before the fifth tick sends the request,
        // so the retry comes before the drop would, not after 22 ticks.
        Link l;
        l.state.IpTimeOut = 4;
        QVERIFY(l.connect());
        l.state.PendingRequests = PendingXptMap;
        for (int tick = 1; tick <= 4; ++tick) TcpPollTick(l.panel);
        QCOMPARE(l.state.RequestRetryTicks, 4);
        TcpPollTick(l.panel);
        QCOMPARE(l.state.RequestRetryTicks, 0);
        const QByteArray sent = l.serverReceived(5 + 13);
        const QByteArray request("\xF2\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01\xFF", 13);
        QCOMPARE(sent.count(request), 1);
    }

    // The decode timer is forced off first, so finding it on afterwards shows the data arrival
    // started it.
    void dataArrivalFillsRxBufferAndStartsTheDrain() {
        Link l;
        QVERIFY(l.connect());
        l.view.timersOn[MainTimer::Decode] = false;
        l.serverSends("\xE8\x0A\x05");  // no end byte yet
        QTRY_COMPARE(l.state.RxBuffer, std::string("\xE8\x0A\x05"));
        QVERIFY(l.view.timerEnabled(MainTimer::Decode));
        // Completes the first message and adds two more; once RxBuffer is empty the next
        // DecodeTick finds nothing and turns the timer off.
        l.serverSends("\x7F\xFF\xF3\xF3");  // the rest of it and two complete messages
        QTRY_VERIFY(l.state.RxBuffer.empty());
        DecodeTick(l.panel);
        QVERIFY(!l.view.timerEnabled(MainTimer::Decode));
    }

    // A poll count of 4 set beforehand, to show the F4 clears it.
    void switcherLinkUpFromTheServer() {
        Link l;
        QVERIFY(l.connect());
        l.state.UnansweredPolls = 4;
        l.serverSends("\xF4");
        QTRY_COMPARE(l.view.status[1], std::string("Switcher Link (OK) "));
        QCOMPARE(l.state.ServerLinkState, True);
        QCOMPARE(l.state.SwitcherLinkOk, True);
        QCOMPARE(l.state.UnansweredPolls, 0);
        QCOMPARE(l.serverReceived(13), QByteArray(TableRequestAll.data(), 13));
        // a repeated F4 only resets the poll count
        l.serverSends("\xF4");
        // The wait lets the second F4 be read and handled; the next byte the server reads is a
        // lone poll, so no second table request went out before it.
        QTest::qWait(100);
        TcpPollTick(l.panel);
        QCOMPARE(l.serverReceived(1), QByteArray("\xF5"));
    }

    // No connection here: SetSwitcherLink(false) works on state alone, clearing both link flags,
    // the preset position and the source list.
    void switcherLinkDown() {
        Link l;
        l.state.SwitcherLinkOk = True;
        l.state.ServerLinkState = True;
        l.state.SourceList = {"CAM 1", "CAM 2"};
        PlacePresetAt(l.state, 1);
        SetSwitcherLink(l.panel, false);
        QCOMPARE(l.state.ServerLinkState, False);
        QCOMPARE(l.state.SwitcherLinkOk, False);
        QCOMPARE(PresetPosition(l.state), -1);
        QCOMPARE(l.view.preset, texts::NoSystem);
        QCOMPARE(l.state.SourceList, std::vector<std::string>{"NoSystem"});
        QCOMPARE(l.view.status[1], std::string("Switcher Link (NC) "));
        QCOMPARE(l.view.input, std::string("NoSystem"));
        QCOMPARE(l.view.preset, std::string("NoSystem"));
    }

    // Regression: a link-up handled after the connection was gone (bytes left
    // in RxBuffer) used to leave "Switcher Link (OK) " and SwitcherLinkOk set
    // on a panel with no connection.
    void linkUpWithoutConnectionEndsNotConnected() {
        // The same call with true on a never-connected panel is refused, leaving both flags False
        // and the status at NC.
        Link l;  // never connected
        SetSwitcherLink(l.panel, true);
        QCOMPARE(l.state.SwitcherLinkOk, False);
        QCOMPARE(l.state.ServerLinkState, False);
        QCOMPARE(l.view.status[1], std::string("Switcher Link (NC) "));
    }

    // 1000 one-byte F3 messages and an unfinished one behind them; with a 30 s budget all 1000 are
    // taken, the return value counts them, and the two-byte fragment stays.
    void drainTakesEveryCompleteMessage() {
        Link l;
        l.state.RxBuffer = std::string(1000, '\xF3') + "\xE8\x0A";
        QCOMPARE(DrainRxBuffer(l.panel, std::chrono::seconds(30)), 1000);
        QCOMPARE(l.state.RxBuffer, std::string("\xE8\x0A"));
    }

    // A zero budget still takes one message, so each drain call makes progress when a complete
    // message is at the front.
    void drainWithSpentBudgetStillTakesOne() {
        Link l;
        l.state.RxBuffer = "\xF3\xF3\xF3";
        QCOMPARE(DrainRxBuffer(l.panel, std::chrono::microseconds(0)), 1);
        QCOMPARE(l.state.RxBuffer, std::string("\xF3\xF3"));
    }

    // DecodeTick keeps the timer on while unfinished bytes remain, even when nothing more can be
    // taken, and turns it off only once RxBuffer is empty.
    void decodeTickKeepsTheTimerWhileBytesRemain() {
        Link l;
        l.view.timersOn[MainTimer::Decode] = true;
        l.state.RxBuffer = "\xF3\xE8\x0A";
        DecodeTick(l.panel);
        QCOMPARE(l.state.RxBuffer, std::string("\xE8\x0A"));
        QVERIFY(l.view.timerEnabled(MainTimer::Decode));
        l.state.RxBuffer.clear();
        DecodeTick(l.panel);
        QVERIFY(!l.view.timerEnabled(MainTimer::Decode));
    }


    // The set-up runs on the first tick after every table has arrived; channel 300 lies beyond 256
    // destinations and is reported one-based as "Ch. 301 ", and the failed login ends the set-up
    // without choosing a destination.
    void setUpWithInvalidChannelAndFailedLogin() {
        Link l;
        QVERIFY(l.connect());
        PanelState& s = l.state;
        s.PendingRequests = 0;  // every table has arrived
        s.NumDestinations = 256;
        s.OutputChannel = 300;
        s.StayOnTop = ZOrderTopMost;
        l.state.NoSystem = true;
        // A placeholder caption, so the check after the tick shows the set-up redraws it from the
        // socket's state.
        l.view.windowCaption = "before";
        l.view.onLogin = [&](const std::string&) { s.LoginOk = False; };

        TcpPollTick(l.panel);
        QCOMPARE(l.view.messages.size(), std::size_t(1));
        QCOMPARE(l.view.messages[0].title, std::string("Channel Error"));
        QVERIFY(l.view.messages[0].text.rfind("Ch. 301 ", 0) == 0);
        QCOMPARE(l.view.events, (std::vector<std::string>{"message:Channel Error", "login:"}));
        // The topmost window is lowered for the message and login and put back afterwards, giving
        // these two z-order calls in this order.
        QCOMPARE(l.view.zOrders, (std::vector<std::int32_t>{ZOrderNotTopMost, ZOrderTopMost}));
        QCOMPARE(s.OutputChannel, 300);  // kept, and not controlled
        QVERIFY(s.NoControlledDestination);
        QCOMPARE(s.LinkInitialised, True);
        QCOMPARE(s.UnansweredPolls, 0);  // no poll in that tick
        QCOMPARE(l.view.windowCaption, texts::CaptionConnected);  // the caption follows the socket

        // LinkInitialised is now set, so this tick only polls: the count goes to 1 and no second
        // error box appears.
        TcpPollTick(l.panel);
        QCOMPARE(l.view.messages.size(), std::size_t(1));  // not repeated
        QCOMPARE(s.UnansweredPolls, 1);

        // a new connection runs the set-up again
        l.peer->disconnectFromHost();
        QTRY_COMPARE(l.closedEvents, 1);
        // The drop cleared LinkInitialised and reset the pending requests, so PendingRequests is
        // zeroed again to let the set-up run on the new connection's first tick.
        QVERIFY(l.connect());
        s.PendingRequests = 0;
        TcpPollTick(l.panel);
        QCOMPARE(l.view.messages.size(), std::size_t(2));
        QVERIFY(l.view.messages[1].text.rfind("Ch. 301 ", 0) == 0);
    }

    // The channel is checked against NumDestinations and against the name at its list position:
    // 256 is one past the table, and 5 with the placeholder name counts as not in use; reports are
    // one-based.
    void setUpChecksTheOutputChannel_data() {
        QTest::addColumn<int>("outputChannel");
        QTest::addColumn<bool>("placeholder");
        QTest::addColumn<QString>("reported");
        QTest::newRow("valid channel") << 5 << false << "";
        QTest::newRow("beyond the table") << 256 << false << "Ch. 257 ";
        QTest::newRow("destination not in use") << 5 << true << "Ch. 6 ";
    }
    void setUpChecksTheOutputChannel() {
        QFETCH(int, outputChannel);
        QFETCH(bool, placeholder);
        QFETCH(QString, reported);
        Link l;
        QVERIFY(l.connect());
        PanelState& s = l.state;
        s.PendingRequests = 0;
        s.NumDestinations = 256;
        s.OutputChannel = outputChannel;
        // destinations sorted by name: number 5 sits at list position 2
        s.DestList = {"CAM 1", "MON", placeholder ? "{{{{{{{{" : "VTR 2", "{{{{{{{{"};
        s.DestListNumbers = {0, 1, 5, 7};
        s.DestPosition.assign(256, 0);
        s.DestPosition[5] = 2;
        s.SourceListNumbers.assign(256, 3);  // the source list points elsewhere
        l.state.NoSystem = true;
        l.view.windowCaption = "before";
        l.view.onLogin = [&](const std::string&) { s.LoginOk = True; };

        TcpPollTick(l.panel);
        // An empty report means a valid channel: no message and no view events at all.
        if (reported.isEmpty()) {
            QVERIFY(l.view.messages.empty());
            QVERIFY(l.view.events.empty());
        } else {
            QCOMPARE(l.view.messages.size(), std::size_t(1));
            QCOMPARE(l.view.messages[0].title, std::string("Channel Error"));
            QVERIFY(l.view.messages[0].text.rfind(reported.toStdString(), 0) == 0);
            // With the login accepted, the set-up dialog opens as well, after the message and the
            // login.
            QCOMPARE(l.view.events, (std::vector<std::string>{"message:Channel Error", "login:", "setup:Initial"}));
            QCOMPARE(s.OutputChannel, outputChannel);
            QVERIFY(s.NoControlledDestination);  // setup chose nothing
        }
        QCOMPARE(s.LinkInitialised, True);
        QCOMPARE(l.view.windowCaption, std::string("TRQ KVR-3 Routelet - Connected"));
        // All three rows end with one unanswered poll after the tick.
        QCOMPARE(s.UnansweredPolls, 1);

        // A second tick repeats no message, so the check runs once per connection.
        const auto shown = l.view.messages.size();
        TcpPollTick(l.panel);
        QCOMPARE(l.view.messages.size(), shown);
    }

    // The setup dialog rebuilds the connection when its link settings
    // change; the set-up then waits for the new connection's tables.
    void setUpEndsWhenTheLinkIsRebuiltMeanwhile() {
        // onSetup disconnects from inside the dialog; the tick must then leave LinkInitialised
        // False and count no poll, since the connection it set up is gone.
        Link l;
        QVERIFY(l.connect());
        PanelState& s = l.state;
        s.PendingRequests = 0;
        s.OutputChannel = 300;
        l.view.onLogin = [&](const std::string&) { s.LoginOk = True; };
        l.view.onSetup = [&](const std::string&) { DisconnectFromServer(l.panel); };
        TcpPollTick(l.panel);
        QCOMPARE(s.LinkInitialised, False);
        QCOMPARE(s.UnansweredPolls, 0);
        QCOMPARE(l.view.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));
    }

    // A single table still pending skips the set-up: channel 300 goes unreported and the tick only
    // polls.
    void tablesStillMissingSkipTheSetUp() {
        Link l;
        QVERIFY(l.connect());
        l.state.PendingRequests = PendingInhibitMap;
        l.state.OutputChannel = 300;
        TcpPollTick(l.panel);
        QVERIFY(l.view.messages.empty());
        QCOMPARE(l.state.LinkInitialised, False);
        QCOMPARE(l.state.UnansweredPolls, 1);
    }
};

// GUI-less main: the sockets need an event loop but no window system.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_Connection.moc"
