// The simulated TCP/IP network: the panel's socket and the two servers (main
// and backup) it may reach, each speaking the server module's messages made
// from the switcher model. Faults are injected here: bytes split and delayed,
// answers late or missing, table replies cut short or reordered, silence,
// connections dropped in the middle of a message or right after accepting,
// refused or unanswered attempts, garbage between messages, duplicates.
#pragma once

#include "EventLog.h"
#include "Random.h"
#include "Scheduler.h"
#include "SimClock.h"
#include "Switcher.h"
#include "Weather.h"

#include "Wire.h"
#include "ground/TcpSocket.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simulation {

// How a server treats connection attempts.
enum class ServerMood { Up, Refusing, Unanswering, Silent, AcceptThenDrop };
const char* MoodName(ServerMood mood);

class Network;

class SimSocket : public routelet::platform::TcpSocket {
public:
    explicit SimSocket(Network& network) : network_(network) {}
    bool connectToHost(const std::string& address, std::int32_t port) override;
    void close() override;
    bool isConnected() const override { return connected_; }
    std::string readAvailable(std::size_t maxBytes) override;
    std::int64_t write(const std::string& bytes) override;
    std::int64_t pendingWriteBytes() const override { return 0; }

private:
    friend class Network;
    Network& network_;
    unsigned generation_ = 0;
    bool connected_ = false;
    int server_ = -1;  // the server of the current connection or attempt
    std::string incoming_;
    std::int64_t sentArrivalMs_ = 0;  // when the last byte written arrives
};

struct ServerAddress {
    std::string address;
    std::int32_t port = 0;
};

class Network {
public:
    static constexpr int Main = 0;
    static constexpr int Backup = 1;

    Network(Random& random, SimClock& clock, Scheduler& scheduler, EventLog& log, Switcher& switcher,
            const Weather& weather);

    SimSocket& socket() { return socket_; }
    void setAddress(int server, ServerAddress address) { servers_[server].address = std::move(address); }
    // Everything the panel wrote on any connection, for the checks of what it sends.
    std::function<void(const std::string&)> onPanelWrote;
    std::function<void(const std::string&)> onServerRouted;  // a command from the panel was carried out
    // Every message from the panel the server could not use, with the reason;
    // the checks take them out after each event.
    std::vector<std::string> unusable;

    // Faults.
    void setMood(int server, ServerMood mood);
    ServerMood mood(int server) const { return servers_[server].mood; }
    std::string randomFault();
    // The calm phase: every server up and prompt; a server that may have
    // lost a change drops its connection, so the panel loads its tables anew.
    void calm();
    bool faultsOn = true;
    // The chance that a server takes a crosspoint change and does nothing
    // with it (one that ignores takes); 0 for most runs.
    double ignoredTakes = 0;

    // Whether the server the panel is connected to has told it every change
    // since the connection began, and how long it has been so.
    bool connectedServerFaithful() const;
    int connectedServer() const { return socket_.connected_ ? socket_.server_ : -1; }
    std::int64_t faithfulSinceMs() const { return faithfulSinceMs_; }
    int connectAttempts = 0;
    // Connection attempts the panel started in the last simulated second.
    int attemptsInLastSecond();
    // Whether the connected server has sent every table since the connection
    // began, and since when.
    bool tablesComplete() const;
    // Whether the panel can know what is routed: connected to a server that
    // answers, whose switcher link is up, and that has sent the source names
    // and the crosspoint map on this connection.
    bool routedSourceReachable() const;
    // When the latest connection was accepted.
    std::int64_t connectedSinceMs() const { return connectedSinceMs_; }
    std::int64_t tablesCompleteSinceMs() const { return tablesCompleteMs_; }

private:
    friend class SimSocket;
    struct Server {
        ServerAddress address;
        ServerMood mood = ServerMood::Up;
        bool faithful = true;  // every change since the connection began was sent
        sim::wire::MessageCutter cutter;
        int tablesSent = 0;  // table request bits (and 1 for the type) sent on this connection
        int everSent = 0;    // the same, not cleared when the panel asks again
    };

    // socket side
    void attempt(unsigned generation, int server);
    void panelClosed(int server);
    void panelWrote(int server, const std::string& bytes);

    // server side
    void handle(int server, const sim::wire::Bytes& message);
    // Why the server cannot use a message the panel sent, or "" when it can.
    std::string unusableReason(const sim::wire::Bytes& message) const;
    void send(int server, const sim::wire::Bytes& message, bool mayFault = true);
    void deliver(int server, const std::string& bytes);
    void dropConnection(int server, const std::string& why);
    // asked: an answer to the panel's request, rather than news of the switcher.
    void tableReply(int server, int mask, bool asked);
    void switcherChanged(Change change, int destination);
    void unfaithful(int server);
    bool serving(int server) const;
    std::int64_t latency();

    Random& random_;
    SimClock& clock_;
    Scheduler& scheduler_;
    EventLog& log_;
    Switcher& switcher_;
    const Weather& weather_;
    SimSocket socket_;
    std::array<Server, 2> servers_;
    std::int64_t lastArrivalMs_ = 0;  // keeps the bytes of one connection in order
    std::int64_t faithfulSinceMs_ = 0;
    std::int64_t connectedSinceMs_ = 0;
    unsigned closingGeneration_ = ~0U;
    std::deque<std::int64_t> attemptTimes_;
    std::int64_t tablesCompleteMs_ = 0;  // the connection a server is closing
};

}  // namespace simulation
