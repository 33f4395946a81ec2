// The TCP/IP half: the server module that panels connect to. Serves several
// panels at once; each connection has its own receive buffer (bounded) and
// login state. Malformed messages are dropped without an answer.
//
// The server protects itself: it serves a bounded number of panels, closing
// connections beyond them; it stops reading from a panel that does not take
// its replies; and when the system refuses a new connection (no file
// descriptors left, say) it stops accepting for a while instead of retrying
// at once.
//
// With a password set, each panel is asked for it as soon as it connects and
// gets tables, takes and salvos only after logging in with the right one; a
// table request made before that is answered on login. A wrong password is
// asked for again after a second; the third wrong one closes the connection.
// The password itself is never printed.
#pragma once

#include "ServerMessages.h"
#include "SwitcherModel.h"
#include "Wire.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

namespace sim {

class TcpServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxWrongLogins = 3;
    static constexpr int LoginRetryDelayMs = 1000;
    static constexpr qint64 MaxPendingOutput = 64 * 1024 * 1024;
    // A panel whose replies pile up beyond this is not read from until they
    // have gone out: its requests wait in the network instead of costing
    // table builds nobody takes.
    static constexpr qint64 ReadPauseOutput = 1024 * 1024;
    static constexpr int DefaultMaxPanels = 64;
    static constexpr int AcceptRetryDelayMs = 1000;

    explicit TcpServer(const SwitcherModel& model, QObject* parent = nullptr);
    ~TcpServer() override;

    // An empty password means panels need not log in.
    void setPassword(const std::u16string& password);
    // Connections beyond this many panels are closed at once.
    void setMaxPanels(int count) { maxPanels_ = count; }
    bool listen(const QHostAddress& address, quint16 port, QString& error);
    quint16 port() const { return server_.serverPort(); }
    int panelCount() const { return static_cast<int>(sessions_.size()); }

    // Reports to every logged-in panel.
    void crosspointChanged(int destination);
    void namesChanged(bool sources);
    void inhibitsChanged(int destination);
    void linkChanged();
    void sendDeviceQuery();
    void dropAll();
    // Paused, the server reads nothing and sends nothing, but keeps every
    // connection open: a panel sees a server that has stopped answering.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

signals:
    void crosspointRequested(int source, int destination, const QString& panel);
    void salvoRequested(int salvo, const QString& panel);
    void report(const QString& line);

private:
    struct Session;

    void accept();
    void acceptFailed(QAbstractSocket::SocketError);
    void resumeReading(QTcpSocket* socket);
    bool repliesBackedUp(Session& session);
    Session* find(const QTcpSocket* socket);
    void receive(QTcpSocket* socket);
    void closeLater(Session& session, bool hard);
    void handle(Session& session, const wire::Bytes& message);
    void handleLogin(Session& session, const msg::Login& login);
    void handleCrosspointChange(Session& session, const msg::CrosspointChange& change);
    void sendTables(Session& session, int mask);
    const wire::Bytes& tableReply(int mask);
    void send(Session& session, const wire::Bytes& message);
    void broadcast(const wire::Bytes& message, bool loggedInOnly = true);
    bool mayUse(const Session& session) const;
    void forget(QTcpSocket* socket);

    const SwitcherModel& model_;
    QTcpServer server_;
    wire::Bytes expectedPassword_;
    int expectedCharacters_ = 0;
    bool passwordRequired_ = false;
    bool paused_ = false;
    int nextPanelNumber_ = 1;
    int maxPanels_ = DefaultMaxPanels;
    // The last answer to a table request: built once for as long as the
    // model and the request stay the same, however many panels ask.
    struct TableReply {
        int mask = 0;
        std::uint64_t revision = 0;
        wire::Bytes bytes;
    };
    std::optional<TableReply> tableReply_;
    bool acceptRetryPending_ = false;
    std::vector<std::unique_ptr<Session>> sessions_;
};

} // namespace sim
