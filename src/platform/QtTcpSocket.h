// TcpSocket over QTcpSocket: IPv4 only, never blocks, and raises its events
// on the thread that owns it (the user-interface thread).
//
// Events are posted rather than raised from inside QTcpSocket's own signals.
// A handler may open a modal window (the server's password prompt); were it
// running inside readyRead, QTcpSocket would hold back every further readyRead
// until the window closed, and the receive path would stall behind the
// prompt. Posting also keeps a handler's close() out of the middle of
// QTcpSocket's state changes. Events posted by an earlier connection are
// dropped once close() or a new connectToHost() has been called.
#pragma once

#include "ground/TcpSocket.h"

#include <QObject>
#include <QTcpSocket>

namespace routelet::platform {

class QtTcpSocket : public QObject, public TcpSocket {
    Q_OBJECT
public:
    // What the socket takes from the network ahead of the reader; beyond it
    // the network holds the rest and slows the sender down.
    static constexpr qint64 ReadAheadBytes = 256 * 1024;

    explicit QtTcpSocket(QObject* parent = nullptr);
    ~QtTcpSocket() override;

    bool connectToHost(const std::string& address, std::int32_t port) override;
    void close() override;
    bool isConnected() const override;
    std::string readAvailable(std::size_t maxBytes) override;
    std::int64_t write(const std::string& bytes) override;
    std::int64_t pendingWriteBytes() const override;

    // Dotted IPv4 form, four decimal parts of 0..255; the unspecified address
    // 0.0.0.0 (the panel's "nothing configured") is not a server address.
    static bool isServerAddress(const std::string& address);

private:
    void post(const std::function<void()>& event);
    void onStateChanged(QAbstractSocket::SocketState state);

    QTcpSocket socket_;
    unsigned generation_ = 0;   // bumped by connectToHost and close
    bool closeReported_ = true; // nothing to report until an attempt starts
};

}  // namespace routelet::platform
