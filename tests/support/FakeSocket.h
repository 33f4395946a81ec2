// A recording stand-in for the TCP socket, for tests of what the link sends.
#pragma once

#include "ground/TcpSocket.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace routelet::test {

class FakeSocket : public platform::TcpSocket {
public:
    bool connected = true;
    std::vector<std::string> writes;  // the bytes offered by each write call
    std::string sent;                 // every byte the socket took, in order
    // Per write call: how many bytes the socket takes (0 or less refuses).
    // When empty, every write is taken whole.
    std::deque<std::int64_t> takeLimits;
    std::int64_t backlog = 0;  // reported as bytes queued and not yet sent
    int closeCalls = 0;

    // Every connection attempt, as "address:port".
    std::vector<std::string> connectAttempts;

    bool connectToHost(const std::string& address, std::int32_t port) override {
        connectAttempts.push_back(address + ":" + std::to_string(port));
        return true;
    }
    void close() override {
        connected = false;
        ++closeCalls;
    }
    bool isConnected() const override { return connected; }
    std::string incoming;  // received and not yet read
    std::size_t largestRead = 0;  // the most one read was allowed to take
    std::string readAvailable(std::size_t maxBytes) override {
        largestRead = std::max(largestRead, maxBytes);
        const std::string out = incoming.substr(0, maxBytes);
        incoming.erase(0, out.size());
        return out;
    }
    std::int64_t write(const std::string& bytes) override {
        writes.push_back(bytes);
        std::int64_t taken = static_cast<std::int64_t>(bytes.size());
        if (!takeLimits.empty()) {
            taken = std::min(taken, takeLimits.front());
            takeLimits.pop_front();
        }
        if (taken > 0) sent += bytes.substr(0, static_cast<std::size_t>(taken));
        return taken;
    }
    std::int64_t pendingWriteBytes() const override { return backlog; }
};

}  // namespace routelet::test
