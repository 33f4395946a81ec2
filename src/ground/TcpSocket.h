// The TCP client socket to the server module, as the link logic sees it:
// non-blocking, event-driven, delivered on the user-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace routelet::platform {

class TcpSocket {
public:
    virtual ~TcpSocket() = default;

    // Starts a connection attempt to an IPv4 address. False when it cannot
    // even start (bad address); otherwise onConnected or onClosed follows.
    virtual bool connectToHost(const std::string& address, std::int32_t port) = 0;
    virtual void close() = 0;
    virtual bool isConnected() const = 0;

    // Up to maxBytes of what has been received and not yet read; never
    // waits. What is left stays in the socket, and the socket takes no more
    // from the network than a bounded amount until it is read.
    virtual std::string readAvailable(std::size_t maxBytes) = 0;

    // Queues bytes for sending; returns the count accepted, below 1 on failure.
    virtual std::int64_t write(const std::string& bytes) = 0;
    // Bytes queued and not yet handed to the network.
    virtual std::int64_t pendingWriteBytes() const = 0;

    std::function<void()> onConnected;
    std::function<void()> onDataArrival;
    std::function<void()> onClosed;
};

}  // namespace routelet::platform
