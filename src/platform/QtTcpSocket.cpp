#include "platform/QtTcpSocket.h"

#include <QHostAddress>
#include <QMetaObject>

#include <algorithm>

namespace routelet::platform {

QtTcpSocket::QtTcpSocket(QObject* parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::connected, this, [this] { post(onConnected); });
    connect(&socket_, &QTcpSocket::readyRead, this, [this] { post(onDataArrival); });
    connect(&socket_, &QTcpSocket::stateChanged, this, &QtTcpSocket::onStateChanged);
}

QtTcpSocket::~QtTcpSocket() {
    closeReported_ = true;
    socket_.disconnect(this);
    socket_.abort();
}

namespace {

// Parses the dotted form a.b.c.d (decimal, 0..255 each) into a host-order
// address; false for anything else.
bool parseDottedIpv4(const std::string& text, quint32& address) {
    address = 0;
    int parts = 0;
    std::size_t pos = 0;
    while (true) {
        std::size_t digits = 0;
        quint32 value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 3) {
            value = value * 10 + static_cast<quint32>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 255) return false;
        address = (address << 8) | value;
        ++parts;
        if (pos == text.size()) return parts == 4;
        if (text[pos] != '.' || parts == 4) return false;
        ++pos;
    }
}

}  // namespace

bool QtTcpSocket::isServerAddress(const std::string& address) {
    quint32 value = 0;
    return parseDottedIpv4(address, value) && value != 0;
}

bool QtTcpSocket::connectToHost(const std::string& address, std::int32_t port) {
    close();
    quint32 value = 0;
    if (!parseDottedIpv4(address, value) || value == 0 || port < 1 || port > 65535) return false;
    closeReported_ = false;
    socket_.setReadBufferSize(ReadAheadBytes);
    socket_.connectToHost(QHostAddress(value), static_cast<quint16>(port));
    return true;
}

void QtTcpSocket::close() {
    ++generation_;
    closeReported_ = true;  // our own close is not a closed event
    socket_.abort();
}

bool QtTcpSocket::isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

std::string QtTcpSocket::readAvailable(std::size_t maxBytes) {
    // A socket never opened, or closed, has nothing to read; asking would
    // only make the device warn.
    if (!socket_.isOpen()) return {};
    // QIODevice::read sizes its result by the limit it is given.
    const auto available = static_cast<std::size_t>(std::max<qint64>(socket_.bytesAvailable(), 0));
    const QByteArray bytes = socket_.read(static_cast<qint64>(std::min(maxBytes, available)));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::int64_t QtTcpSocket::write(const std::string& bytes) {
    if (!isConnected()) return -1;
    const qint64 queued = socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Hand what the network takes now to it at once, so that the bytes still
    // queued are those the peer is not reading.
    socket_.flush();
    return queued;
}

std::int64_t QtTcpSocket::pendingWriteBytes() const { return socket_.bytesToWrite(); }

void QtTcpSocket::post(const std::function<void()>& event) {
    const unsigned generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, event, generation] {
            if (generation == generation_ && event) event();
        },
        Qt::QueuedConnection);
}

void QtTcpSocket::onStateChanged(QAbstractSocket::SocketState state) {
    // A refused or failed attempt and a dropped connection both end here.
    if (state != QAbstractSocket::UnconnectedState || closeReported_) return;
    closeReported_ = true;
    post(onClosed);
}

}  // namespace routelet::platform
