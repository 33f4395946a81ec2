/*
 * Accepts panel connections, keeps one Session per socket and pushes model changes out to the
 * connected panels. Incoming bytes take the path readyRead → receive → the session's MessageCutter
 * → handle, which either answers through send or raises crosspointRequested or salvoRequested.
 * Sessions are owned by sessions_ and always looked up again by socket pointer, so a session
 * erased by forget is simply not found afterwards. Closing is queued through closeLater rather
 * than done at once, paused_ stops both reading and sending, and table replies are cached by
 * request mask and model revision.
 */
#include "TcpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace sim {

// One per accepted socket; socket is a QPointer, so it reads as null once the socket object is
// deleted.
struct TcpServer::Session {
    QPointer<QTcpSocket> socket;
    QString name;
    wire::MessageCutter cutter;
    bool loggedIn = false;
    // Mirrors the last result of repliesBackedUp, so resumeReading knows whether reading has to be
    // restarted.
    bool readingPaused = false;
    int wrongLogins = 0;
    // OR of every table-request mask received before login; these are answered together in one
    // reply on a successful login.
    int heldRequests = 0;
    // Counts malformed or unhandled messages and receive-buffer overflows; it is only reported
    // when the panel disconnects.
    int ignored = 0;
    // Set by closeLater; from then on receive reads nothing and send writes nothing for this
    // session.
    bool closing = false;
};

namespace {

// Receive only reads when the cutter holds no complete message, so leftover bytes plus a full
// chunk can exceed the cutter's 4096-byte capacity: 100 leftover bytes plus 4096 gives 4196, so
// 100 bytes are dropped and counted in ignored.
constexpr qint64 ReadChunk = 4096;

bool sameBytes(const wire::Bytes& a, const wire::Bytes& b)
{
    // Compares every byte whatever the first difference, so the time taken
    // says nothing about how much of a guess was right.
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    // The different-length case can't slip through zero padding: for a = {1,2} and b = {1,2,0},
    // every x ^ y is 0, but difference already starts at 1.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const unsigned x = i < a.size() ? a[i] : 0U;
        const unsigned y = i < b.size() ? b[i] : 0U;
        difference |= x ^ y;
    }
    return difference == 0;
}

} // namespace

// model_ is held by reference, so the model must outlive the server.
TcpServer::TcpServer(const SwitcherModel& model, QObject* parent) : QObject(parent), model_(model)
{
    connect(&server_, &QTcpServer::newConnection, this, &TcpServer::accept);
    connect(&server_, &QTcpServer::acceptError, this, &TcpServer::acceptFailed);
}

TcpServer::~TcpServer()
{
    // Cuts every socket's connections to this object before the sockets are torn down, so none of
    // their signals reaches receive, forget or resumeReading during destruction.
    for (auto& session : sessions_)
        if (session->socket)
            session->socket->disconnect(this);
}

void TcpServer::setPassword(const std::u16string& password)
{
    // passwordRequired_ is what mayUse and handleLogin test. expectedCharacters_ counts UTF-16
    // units and must equal the count a login carries, as well as the bytes matching.
    passwordRequired_ = !password.empty();
    expectedPassword_ = msg::passwordBytes(password);
    expectedCharacters_ = static_cast<int>(password.size());
}

bool TcpServer::listen(const QHostAddress& address, quint16 port, QString& error)
{
    if (server_.listen(address, port))
        return true;
    // error is written only on failure.
    error = server_.errorString();
    return false;
}

void TcpServer::accept()
{
    // One newConnection signal may stand for several pending connections, so the loop drains them
    // all.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // With the default 64, the 65th connection is aborted at once and never gets a session.
        if (panelCount() >= maxPanels_) {
            emit report(QStringLiteral("refused a connection from %1: %2 panels are connected already")
                            .arg(socket->peerAddress().toString())
                            .arg(panelCount()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto session = std::make_unique<Session>();
        session->socket = socket;
        // Numbers keep rising and are never reused after a disconnect.
        session->name = QStringLiteral("panel %1").arg(nextPanelNumber_++);
        // Bounds what Qt buffers from this socket; once it is full, Qt stops reading and TCP flow
        // control holds the panel back.
        socket->setReadBufferSize(64 * 1024);
        // The reference stays valid after the move, because the unique_ptr moves but the Session
        // it points to does not.
        Session& s = *session;
        sessions_.push_back(std::move(session));
        // The lambdas capture the socket rather than the Session, so each call goes through find
        // and does nothing useful once the session has been forgotten.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { resumeReading(socket); });
        emit report(QStringLiteral("%1 connected from %2:%3")
                        .arg(s.name, socket->peerAddress().toString())
                        .arg(socket->peerPort()));
        // The panel is asked for the password straight away; until it logs in, only polls, device
        // queries and table requests (held) are served.
        if (passwordRequired_)
            send(s, msg::passwordRequest());
    }
}

// The listening socket has stopped accepting (Qt pauses it on a failure other
// than a transient one); it is resumed after a delay, so a machine out of
// file descriptors gets time to recover and is not asked again at once.
void TcpServer::acceptFailed(QAbstractSocket::SocketError)
{
    server_.pauseAccepting();
    // Only one retry timer runs at a time; a further failure just keeps accepting paused.
    if (acceptRetryPending_)
        return;
    acceptRetryPending_ = true;
    emit report(QStringLiteral("cannot accept a connection (%1); trying again in %2 ms")
                    .arg(server_.errorString())
                    .arg(AcceptRetryDelayMs));
    QTimer::singleShot(AcceptRetryDelayMs, this, [this] {
        acceptRetryPending_ = false;
        server_.resumeAccepting();
    });
}

void TcpServer::forget(QTcpSocket* socket)
{
    const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                                 [socket](const auto& s) { return s->socket == socket; });
    // Disconnected before deleteLater so no further readyRead or bytesWritten for this socket
    // reaches the server in between.
    socket->disconnect(this);
    if (it != sessions_.end()) {
        const Session& s = **it;
        emit report(s.ignored > 0 ? QStringLiteral("%1 disconnected (%2 malformed messages ignored)").arg(s.name).arg(s.ignored)
                                  : QStringLiteral("%1 disconnected").arg(s.name));
        // Erasing destroys the Session through its unique_ptr.
        sessions_.erase(it);
    }
    socket->deleteLater();
}

// Linear search by socket pointer; returns null after forget, which is why callers look the
// session up again instead of keeping it.
TcpServer::Session* TcpServer::find(const QTcpSocket* socket)
{
    const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                                 [socket](const auto& s) { return s->socket == socket; });
    return it == sessions_.end() ? nullptr : it->get();
}

bool TcpServer::repliesBackedUp(Session& session)
{
    // More than 1 MiB (ReadPauseOutput) still waiting to go out counts as backed up. A null socket
    // never does.
    const bool backedUp = session.socket && session.socket->bytesToWrite() > ReadPauseOutput;
    // Reported only on the change from reading to paused, not on every check.
    if (backedUp && !session.readingPaused)
        emit report(QStringLiteral("%1 is not taking its replies; reading from it paused").arg(session.name));
    session.readingPaused = backedUp;
    return backedUp;
}

// Messages already cut are handled before more bytes are read, one at a
// time, so that reading stops as soon as the replies pile up.
void TcpServer::receive(QTcpSocket* socket)
{
    if (paused_)
        return;  // what arrives waits in the socket until resumed
    // Looked up again on every pass, so the loop ends as soon as the session is gone.
    while (Session* session = find(socket)) {
        if (session->closing || repliesBackedUp(*session))
            return;
        // Complete messages are used up before any more bytes are read.
        if (auto message = session->cutter.next()) {
            handle(*session, *message);
            continue;
        }
        if (socket->bytesAvailable() <= 0)
            return;
        const QByteArray chunk = socket->read(ReadChunk);
        if (chunk.isEmpty())
            return;
        // A false return means old bytes were dropped to stay within the cutter's capacity.
        if (!session->cutter.append(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                                    static_cast<std::size_t>(chunk.size())))
            ++session->ignored;
    }
}

// Runs on every bytesWritten but acts only when reading was paused and output has fallen to 1 MiB
// or less. readyRead does not fire again for bytes already waiting, so this restarts reading.
void TcpServer::resumeReading(QTcpSocket* socket)
{
    Session* session = find(socket);
    if (session && session->readingPaused && !repliesBackedUp(*session))
        receive(socket);
}

// Closing is deferred to the event loop, so no session disappears while one
// of its messages is being handled.
void TcpServer::closeLater(Session& session, bool hard)
{
    session.closing = true;
    QTcpSocket* socket = session.socket;
    if (!socket)
        return;
    if (hard)
        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(socket, &QTcpSocket::disconnectFromHost, Qt::QueuedConnection);
}

// With no password every session may use the server.
bool TcpServer::mayUse(const Session& session) const { return !passwordRequired_ || session.loggedIn; }

void TcpServer::handle(Session& session, const wire::Bytes& message)
{
    // The cutter hands out messages of at least one byte, so front() always has an element.
    const std::uint8_t command = message.front();
    if (command == msg::Poll) {
        // Polls are answered whether or not the panel has logged in.
        send(session, {model_.linkUp() ? msg::LinkUp : msg::LinkDown});
    } else if (wire::isOneByteMessage(command)) {
        // poll answers and F3 need nothing
    } else if (const auto mask = msg::tableRequestMask(message)) {
        if (mayUse(session)) {
            sendTables(session, *mask);
        } else {
            // Two requests before login, for example names then maps, merge into one mask and one
            // reply.
            session.heldRequests |= *mask;
        }
    } else if (const auto change = msg::crosspointChange(message)) {
        handleCrosspointChange(session, *change);
    } else if (const auto salvo = msg::salvoExecute(message)) {
        if (mayUse(session))
            emit salvoRequested(*salvo, session.name);
        else
            emit report(QStringLiteral("%1: salvo refused, not logged in").arg(session.name));
    } else if (const auto login = msg::login(message)) {
        handleLogin(session, *login);
    } else if (msg::isDeviceQuery(message)) {
        send(session, msg::deviceAnswer());
    } else if (msg::isDeviceAnswer(message)) {
        emit report(QStringLiteral("%1 answered the device query").arg(session.name));
    } else {
        ++session.ignored;
    }
}

void TcpServer::handleCrosspointChange(Session& session, const msg::CrosspointChange& change)
{
    if (!mayUse(session)) {
        emit report(QStringLiteral("%1: take refused, not logged in").arg(session.name));
        return;
    }
    if (change.mode == msg::TakeModeSource) {
        emit crosspointRequested(change.source, change.destination, session.name);
    } else if (change.mode == msg::TakeModeOff && change.source == msg::OffSourceOnWire) {
        if (model_.hasOffSource())
            emit crosspointRequested(model_.offSourceNumber(), change.destination, session.name);
        else
            emit report(QStringLiteral("%1: take to OFF refused, this switcher type has no OFF").arg(session.name));
    } else {
        // Any other mode or source pairing is treated as malformed.
        ++session.ignored;
    }
}

void TcpServer::handleLogin(Session& session, const msg::Login& login)
{
    // Without a password any login succeeds without a report.
    if (!passwordRequired_) {
        session.loggedIn = true;
        return;
    }
    // The character count must match as well as the bytes, and the comparison takes the same time
    // wherever the bytes differ.
    if (login.characters == expectedCharacters_ && sameBytes(login.password, expectedPassword_)) {
        session.loggedIn = true;
        session.wrongLogins = 0;
        emit report(QStringLiteral("%1 logged in").arg(session.name));
        if (session.heldRequests != 0)
            sendTables(session, std::exchange(session.heldRequests, 0));
        return;
    }
    session.loggedIn = false;
    ++session.wrongLogins;
    // With MaxWrongLogins at 3, the first and second wrong passwords are asked again after 1000
    // ms, and the third closes the connection gently.
    if (session.wrongLogins >= MaxWrongLogins) {
        emit report(QStringLiteral("%1: wrong password %2 times, closing").arg(session.name).arg(session.wrongLogins));
        closeLater(session, false);
        return;
    }
    emit report(QStringLiteral("%1: wrong password, asking again").arg(session.name));
    QTcpSocket* socket = session.socket;
    // The timer is tied to the socket, so it is dropped if the socket is deleted. The lambda also
    // checks that the session still exists and has not logged in meanwhile.
    QTimer::singleShot(LoginRetryDelayMs, socket, [this, socket] {
        if (Session* s = find(socket); s && !s->loggedIn)
            send(*s, msg::passwordRequest());
    });
}

// The switcher type goes first: a panel decides by it whether its source
// list ends in "- OFF -". Names come before the maps, whose sizes they set.
void TcpServer::sendTables(Session& session, int mask) { send(session, tableReply(mask)); }

const wire::Bytes& TcpServer::tableReply(int mask)
{
    // Reused only for the same mask at the same model revision. Panels alternating between two
    // masks cause a rebuild each time, and the returned reference is replaced by the next rebuild.
    if (tableReply_ && tableReply_->mask == mask && tableReply_->revision == model_.revision())
        return tableReply_->bytes;
    wire::Bytes out;
    const auto add = [&out](const wire::Bytes& message) { out.insert(out.end(), message.begin(), message.end()); };
    add(msg::switcherType(model_));
    if (mask & msg::WantSourceNames)
        add(msg::sourceNames(model_));
    if (mask & msg::WantDestinationNames)
        add(msg::destinationNames(model_));
    if (mask & msg::WantCrosspointMap)
        add(msg::crosspointMap(model_));
    if (mask & msg::WantInhibitMap)
        add(msg::inhibitMap(model_, 0, model_.destinationCount()));
    if (mask & msg::WantSalvos) {
        add(msg::salvoNames(model_));
        add(msg::salvoEvents(model_));
    }
    // The switcher type is always included, whatever the mask.
    tableReply_ = TableReply{mask, model_.revision(), std::move(out)};
    return tableReply_->bytes;
}

void TcpServer::setPaused(bool paused)
{
    // Anything send is asked to write while paused is dropped, not queued. Panels get no replay of
    // reports from the pause.
    paused_ = paused;
    if (paused)
        return;
    // The sockets are copied out first, so the loop does not depend on sessions_ staying unchanged
    // while receive handles the waiting messages.
    std::vector<QTcpSocket*> sockets;
    for (auto& session : sessions_)
        sockets.push_back(session->socket);
    for (QTcpSocket* socket : sockets)
        receive(socket);
}

void TcpServer::send(Session& session, const wire::Bytes& message)
{
    if (paused_)
        return;
    QTcpSocket* socket = session.socket;
    if (!socket || session.closing || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // A panel with more than 64 MiB unsent is aborted rather than buffered further.
    if (socket->bytesToWrite() > MaxPendingOutput) {
        emit report(QStringLiteral("%1 is not reading, closing").arg(session.name));
        closeLater(session, true);
        return;
    }
    socket->write(reinterpret_cast<const char*>(message.data()), static_cast<qint64>(message.size()));
}

void TcpServer::broadcast(const wire::Bytes& message, bool loggedInOnly)
{
    // The default is logged-in panels only. Without a password that is every panel.
    for (auto& s : sessions_)
        if (!loggedInOnly || mayUse(*s))
            send(*s, message);
}

void TcpServer::crosspointChanged(int destination) { broadcast(msg::routeReport(model_, destination)); }

void TcpServer::namesChanged(bool sources)
{
    broadcast(sources ? msg::sourceNames(model_) : msg::destinationNames(model_));
}

// Only the inhibit entry for the one destination that changed.
void TcpServer::inhibitsChanged(int destination) { broadcast(msg::inhibitMap(model_, destination, 1)); }

void TcpServer::linkChanged()
{
    // Link state goes to every panel, logged in or not, just as poll answers do.
    broadcast({model_.linkUp() ? msg::LinkUp : msg::LinkDown}, false);
}

void TcpServer::sendDeviceQuery() { broadcast(msg::deviceQuery(), false); }

void TcpServer::dropAll()
{
    // Each session remains in sessions_ until its socket's disconnected signal reaches forget.
    for (auto& s : sessions_)
        closeLater(*s, false);
}

} // namespace sim
