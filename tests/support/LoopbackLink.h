// A panel on the real socket, wired as the main window wires it, and the
// server it talks to on 127.0.0.1: for tests of the connection's life cycle
// and of what reaches the server.
#pragma once

#include "ground/Panel.h"
#include "link/Connection.h"
#include "platform/QtTcpSocket.h"
#include "support/FakeView.h"

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace routelet::test {

template <typename View>
struct BasicLoopbackLink {
    PanelState state;
    View view;
    platform::QtTcpSocket socket;
    Panel panel{state, view, &socket};
    QTcpServer server;
    QPointer<QTcpSocket> peer;  // the server's side, once connected
    int closedEvents = 0;

    BasicLoopbackLink() {
        InitPanelState(state);
        state.TcpIpMode = True;
        socket.onConnected = [this] { OnSocketConnected(panel); };
        socket.onDataArrival = [this] { OnSocketDataArrival(panel); };
        socket.onClosed = [this] {
            ++closedEvents;
            OnSocketClosed(panel);
        };
        server.listen(QHostAddress::LocalHost, 0);
        state.IpAddress = "127.0.0.1";
        state.IpPort = server.serverPort();
    }

    // ConnectToServer and wait for both ends.
    bool connect() {
        ConnectToServer(panel);
        if (!QTest::qWaitFor([&] { return isTrue(state.SocketConnected) && server.hasPendingConnections(); }))
            return false;
        peer = server.nextPendingConnection();
        return peer != nullptr;
    }

    void serverSends(const QByteArray& bytes) {
        peer->write(bytes);
        peer->flush();
    }

    // Everything the panel has sent to the server so far.
    QByteArray serverReceived(int atLeast) {
        (void)QTest::qWaitFor([&] { return peer && peer->bytesAvailable() >= atLeast; }, 3000);
        return peer ? peer->readAll() : QByteArray();
    }
};

using LoopbackLink = BasicLoopbackLink<FakeView>;

}  // namespace routelet::test
