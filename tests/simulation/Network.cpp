/*
 * Simulates the panel's TCP/IP link to a main and a backup server. SimSocket's connect and write
 * calls put events on the shared scheduler, and Network answers them with messages built from the
 * switcher model. Every scheduled callback captures the socket's generation, which close()
 * increments, so events of an abandoned attempt or connection do nothing when they fire. The
 * panel's bytes are cut into messages for each server and handled there. Replies go through send,
 * which may add garbage or a duplicate, and then through deliver, which may split them and keeps
 * arrival times in order. Each server's mood, faithful flag and table bits let the checks judge
 * what the panel could know.
 */
#include "Network.h"

#include "ServerMessages.h"

#include <algorithm>

namespace simulation {

namespace msg = sim::msg;
using sim::wire::Bytes;

const char* MoodName(ServerMood mood) {
    switch (mood) {
        case ServerMood::Up: return "up";
        case ServerMood::Refusing: return "refusing connections";
        case ServerMood::Unanswering: return "not answering connection attempts";
        case ServerMood::Silent: return "silent";
        case ServerMood::AcceptThenDrop: return "accepting then dropping";
    }
    // Reached only for a value outside the five enumerators.
    return "?";
}

namespace {

// The table request bits, with 1 for the switcher type and 2 for the salvo names.
constexpr int EveryTable = msg::WantAll | 3;

// Copies each byte into one char, since the socket carries std::string.
std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
// Any value other than Main is named the backup server.
const char* serverName(int server) { return server == Network::Main ? "main server" : "backup server"; }

}  // namespace

// --- the panel's socket ---

bool SimSocket::connectToHost(const std::string& address, std::int32_t port) {
    // Closing first gives earlier pending events a stale generation and lets a connected server
    // reset its cutter.
    close();
    // server_ stays -1 when no server has this address and port; attempt then treats the attempt
    // as refused.
    server_ = -1;
    for (int s = 0; s < 2; ++s)
        if (network_.servers_[s].address.address == address && network_.servers_[s].address.port == port) server_ = s;
    ++network_.connectAttempts;
    // These times feed attemptsInLastSecond.
    network_.attemptTimes_.push_back(network_.clock_.ms());
    network_.log_.add("panel: connection attempt to " + address + ":" + std::to_string(port));
    // Captured so the attempt is ignored if the panel closes or retries before it arrives.
    const unsigned generation = generation_;
    const int server = server_;
    network_.scheduler_.at(network_.clock_.ms() + network_.latency(),
                           [this, generation, server] { network_.attempt(generation, server); });
    // The outcome comes later through onConnected or onClosed, or never for an unanswering server.
    return true;
}

void SimSocket::close() {
    // Every delivery, attempt or drop scheduled under the old generation now finds a mismatch and
    // does nothing.
    ++generation_;
    // Only a socket that was connected tells its server, which discards any half-cut message.
    if (connected_ && server_ >= 0) network_.panelClosed(server_);
    connected_ = false;
    // Bytes not yet read are lost with the connection.
    incoming_.clear();
}

// Takes up to maxBytes from the front: with "abcdef" waiting and maxBytes 4 it returns "abcd" and
// leaves "ef".
std::string SimSocket::readAvailable(std::size_t maxBytes) {
    const std::string out = incoming_.substr(0, maxBytes);
    incoming_.erase(0, out.size());
    return out;
}

std::int64_t SimSocket::write(const std::string& bytes) {
    // Nothing is observed or scheduled while not connected.
    if (!connected_) return -1;
    // The observer sees the bytes when written, before any latency.
    if (network_.onPanelWrote) network_.onPanelWrote(bytes);
    const unsigned generation = generation_;
    const int server = server_;
    // A connection keeps the order of what is written on it.
    sentArrivalMs_ = std::max(sentArrivalMs_, network_.clock_.ms() + network_.latency());
    // Checked again on arrival, so bytes of a connection closed meanwhile never reach the server.
    network_.scheduler_.at(sentArrivalMs_, [this, generation, server, bytes] {
        if (generation == generation_ && connected_) network_.panelWrote(server, bytes);
    });
    // The whole length counts as written at once.
    return static_cast<std::int64_t>(bytes.size());
}

// --- the network and the servers ---

Network::Network(Random& random, SimClock& clock, Scheduler& scheduler, EventLog& log, Switcher& switcher,
                 const Weather& weather)
    : random_(random), clock_(clock), scheduler_(scheduler), log_(log), switcher_(switcher), weather_(weather),
      socket_(*this) {
    // The listener captures this, so every switcher change reaches switcherChanged for both
    // servers.
    switcher_.listeners.push_back([this](Change change, int destination) { switcherChanged(change, destination); });
}

// Uniform in 1..longestLatencyMs, e.g. 1..50 for 50; a longest of 1 or less always gives 1.
std::int64_t Network::latency() { return random_.between(1, weather_.longestLatencyMs); }

void Network::attempt(unsigned generation, int server) {
    // A stale generation means the panel gave up on this attempt or started another.
    if (generation != socket_.generation_) {
        log_.add("network: a connection attempt the panel gave up arrives");
        return;
    }
    // An address that matched no server (-1) behaves as a refusal.
    const ServerMood mood = server < 0 ? ServerMood::Refusing : servers_[server].mood;
    // No answer at all: the panel learns only from its own time-out.
    if (mood == ServerMood::Unanswering) return;
    if (mood == ServerMood::Refusing) {
        log_.add(std::string("network: connection refused") + (server < 0 ? " (no server there)" : ""));
        // A refusal reaches the panel as a close.
        if (socket_.onClosed) socket_.onClosed();
        return;
    }
    // server is 0 or 1 here, since -1 was turned into Refusing above.
    Server& s = servers_[server];
    socket_.connected_ = true;
    // Per-connection state starts over: no partial message, faithful, and no tables sent, not even
    // for everSent.
    s.cutter = sim::wire::MessageCutter();
    s.faithful = true;
    s.tablesSent = 0;
    s.everSent = 0;
    // Arrival times restart from now; bytes still queued for the old connection are dropped by
    // their generation.
    lastArrivalMs_ = clock_.ms();
    faithfulSinceMs_ = clock_.ms();
    connectedSinceMs_ = clock_.ms();
    log_.add(std::string(serverName(server)) + " accepts the connection");
    // The drop comes between 0 and twice the longest latency later, only if this connection still
    // stands.
    if (mood == ServerMood::AcceptThenDrop)
        scheduler_.at(clock_.ms() + random_.between(0, 2 * weather_.longestLatencyMs),
                      [this, server, generation] {
                          if (generation == socket_.generation_) dropConnection(server, "right after accepting");
                      });
    if (socket_.onConnected) socket_.onConnected();
}

void Network::panelClosed(int server) { servers_[server].cutter = sim::wire::MessageCutter(); }

bool Network::serving(int server) const {
    // closingGeneration_ equals the generation only while a drop set by dropConnection is still on
    // its way.
    return socket_.connected_ && socket_.server_ == server && closingGeneration_ != socket_.generation_;
}

void Network::panelWrote(int server, const std::string& bytes) {
    Server& s = servers_[server];
    // A partial message stays in the cutter until later writes complete it.
    s.cutter.append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    while (auto message = s.cutter.next()) {
        // Checked before each message, so the rest of one write is ignored once the connection is
        // no longer served.
        if (!serving(server)) return;
        if (s.mood != ServerMood::Silent) {
            handle(server, *message);
        } else if (const auto mask = msg::tableRequestMask(*message)) {
            // A silent server answers nothing: what the panel asked for stays missing.
            s.tablesSent &= ~(*mask | (*mask & msg::WantSalvos ? 2 : 0));
        }
    }
}

// Judged by the first byte; each known command passes only if its parser accepts the whole
// message, and "" means usable.
std::string Network::unusableReason(const Bytes& message) const {
    const std::uint8_t command = message.front();
    switch (command) {
        case msg::Poll:
        case msg::LinkUp:  // the answer to the server's poll
        case 0xF3: return "";
        case 0xF2: return msg::tableRequestMask(message) ? "" : "a table request with a bad frame or length";
        case 0xEA: return msg::salvoExecute(message) ? "" : "a salvo execute with a bad frame, length or letter";
        case 0x80: return msg::login(message) ? "" : "a login with a bad frame";
        case 0x81: return msg::isDeviceAnswer(message) ? "" : "a device answer other than 81 04 01 05 FF";
        case 0xFE: {
            const auto change = msg::crosspointChange(message);
            if (!change) return "a crosspoint change with a bad frame or length";
            // For a crosspoint change, OFF mode needs the OFF number and a switcher with an OFF
            // entry, source mode must not carry the OFF number, and any other mode is refused.
            const bool off = change->source == msg::OffSourceOnWire;
            if (change->mode == msg::TakeModeOff && !off) return "take mode 1024 with a source other than 16383";
            if (change->mode == msg::TakeModeOff && !switcher_.model().hasOffSource())
                return "nothing routed asked of a switcher without an OFF entry";
            if (change->mode == msg::TakeModeSource && off) return "source 16383 with take mode 1028";
            if (change->mode != msg::TakeModeOff && change->mode != msg::TakeModeSource)
                return "take mode " + std::to_string(change->mode);
            return "";
        }
        // An unknown command is named by its decimal value.
        default: return "command byte " + std::to_string(command);
    }
}

void Network::handle(int server, const Bytes& message) {
    const std::uint8_t command = message.front();
    // An unusable message is recorded with its reason and its bytes in decimal, e.g. "(1 2)", and
    // is not carried out.
    if (const std::string why = unusableReason(message); !why.empty()) {
        std::string bytes;
        for (std::uint8_t b : message) bytes += (bytes.empty() ? "" : " ") + std::to_string(b);
        unusable.push_back(why + " (" + bytes + ")");
        log_.add(std::string(serverName(server)) + " cannot use the panel's message: " + unusable.back());
        return;
    }
    if (command == msg::Poll) {
        // With faults on, a poll may go unanswered at the weather's missingAnswer rate.
        if (faultsOn && random_.chance(weather_.missingAnswer)) return;
        send(server, {switcher_.model().linkUp() ? msg::LinkUp : msg::LinkDown});
    } else if (const auto mask = msg::tableRequestMask(message)) {
        // The panel waits for what it asked for until it arrives.
        servers_[server].tablesSent &= ~(*mask | (*mask & msg::WantSalvos ? 2 : 0));
        // asked is true, so a reply cut short here does not make the server unfaithful: the panel
        // still waits for it.
        tableReply(server, *mask, true);
    } else if (const auto change = msg::crosspointChange(message)) {
        // An ignored take changes nothing and sends no answer.
        if (faultsOn && ignoredTakes > 0 && random_.chance(ignoredTakes)) {
            log_.add(std::string(serverName(server)) + " ignores the panel's take");
            return;
        }
        // OFF requests become the model's OFF source number; any mode other than source gives -2,
        // which the test below refuses without calling the switcher.
        int source = change->source;
        if (change->mode == msg::TakeModeOff && change->source == msg::OffSourceOnWire)
            source = switcher_.model().offSourceNumber();
        else if (change->mode != msg::TakeModeSource)
            source = -2;
        const bool done = source >= -1 && switcher_.route(source, change->destination);
        const std::string words = std::string(serverName(server)) + ": the panel's take of source " +
                                  std::to_string(source) + " to destination " + std::to_string(change->destination) +
                                  (done ? "" : " refused");
        log_.add(words);
        // Told of refused takes as well as carried-out ones.
        if (onServerRouted) onServerRouted(words);
    } else if (const auto salvo = msg::salvoExecute(message)) {
        const bool done = switcher_.executeSalvo(*salvo);
        log_.add(std::string(serverName(server)) + ": the panel's salvo " + std::to_string(*salvo) +
                 (done ? "" : " refused"));
    }
}

// Builds (bit, message) parts: the switcher type always comes first under bit 1, and a salvo
// request yields two parts, the names under bit 2 and the events under WantSalvos.
void Network::tableReply(int server, int mask, bool asked) {
    const sim::SwitcherModel& model = switcher_.model();
    std::vector<std::pair<int, Bytes>> parts{{1, msg::switcherType(model)}};
    if (mask & msg::WantSourceNames) parts.emplace_back(msg::WantSourceNames, msg::sourceNames(model));
    if (mask & msg::WantDestinationNames) parts.emplace_back(msg::WantDestinationNames, msg::destinationNames(model));
    if (mask & msg::WantCrosspointMap) parts.emplace_back(msg::WantCrosspointMap, msg::crosspointMap(model));
    if (mask & msg::WantInhibitMap)
        parts.emplace_back(msg::WantInhibitMap, msg::inhibitMap(model, 0, model.destinationCount()));
    if (mask & msg::WantSalvos) {
        parts.emplace_back(2, msg::salvoNames(model));
        parts.emplace_back(msg::WantSalvos, msg::salvoEvents(model));
    }
    // A Fisher–Yates shuffle over every part, the type included.
    if (faultsOn && random_.chance(weather_.shuffledTables)) {
        for (std::size_t i = parts.size(); i > 1; --i)
            std::swap(parts[i - 1], parts[static_cast<std::size_t>(random_.below(static_cast<int>(i)))]);
        log_.add(std::string(serverName(server)) + " sends its tables in another order");
    }
    if (faultsOn && random_.chance(weather_.partialTables)) {
        // Keeps a prefix of 0 to size-1 parts, so at least one part is lost: with 4 parts, 0 to 3
        // are kept.
        const int kept = random_.below(static_cast<int>(parts.size()));
        parts.resize(static_cast<std::size_t>(kept));
        log_.add(std::string(serverName(server)) + " sends only " + std::to_string(kept) + " of its tables");
        // Tables the panel did not ask for and never got: it cannot know to ask.
        if (!asked) unfaithful(server);
    }
    Server& s = servers_[server];
    // tablesCompleteMs_ moves only when this reply completes the set, not when it was complete
    // already.
    const bool wasComplete = (s.tablesSent & EveryTable) == EveryTable;
    for (const auto& [bit, part] : parts) {
        send(server, part);
        s.tablesSent |= bit;
    }
    if (!wasComplete && (s.tablesSent & EveryTable) == EveryTable) tablesCompleteMs_ = clock_.ms();
}

// Uses everSent, so a fresh table request that clears tablesSent does not make the routed source
// unreachable.
bool Network::routedSourceReachable() const {
    const int server = connectedServer();
    if (server < 0 || servers_[server].mood == ServerMood::Silent || !switcher_.model().linkUp()) return false;
    constexpr int sourceWindowTables = msg::WantSourceNames | msg::WantCrosspointMap;
    return (servers_[server].everSent & sourceWindowTables) == sourceWindowTables;
}

bool Network::tablesComplete() const {
    const int server = connectedServer();
    return server >= 0 && (servers_[server].tablesSent & EveryTable) == EveryTable;
}

int Network::attemptsInLastSecond() {
    while (!attemptTimes_.empty() && attemptTimes_.front() <= clock_.ms() - 1000) attemptTimes_.pop_front();
    return static_cast<int>(attemptTimes_.size());
}

void Network::send(int server, const Bytes& message, bool mayFault) {
    // Nothing goes out while not serving, including while a drop is on its way.
    if (!serving(server)) return;
    if (mayFault && faultsOn && random_.chance(weather_.garbage)) {
        // Data bytes and message ends only: a stray command byte could make a
        // message the server never sent, which no panel could tell apart.
        std::string garbage;
        // 1 to 40 bytes, each 0xFF at chance 0.1, otherwise 0..0x7F.
        const int length = static_cast<int>(random_.between(1, 40));
        for (int i = 0; i < length; ++i)
            garbage.push_back(static_cast<char>(random_.chance(0.1) ? 0xFF : random_.between(0, 0x7F)));
        log_.add(std::string(serverName(server)) + " sends " + std::to_string(length) + " bytes of garbage");
        // Delivered before the message, so the garbage lands between messages.
        deliver(server, garbage);
    }
    // What the panel may know of the routed source from what was sent: the
    // source names, and a map or a take (whole tables or news).
    Server& s = servers_[server];
    if (message.size() > 1 && message[0] == 0xFC && message[1] == msg::SourceTable) s.everSent |= msg::WantSourceNames;
    if (!message.empty() && (message[0] == 0xF6 || message[0] == 0xFE)) s.everSent |= msg::WantCrosspointMap;
    deliver(server, asText(message));
    // A duplicate is a second delivery of the same bytes.
    if (mayFault && faultsOn && random_.chance(weather_.duplicate)) deliver(server, asText(message));
}

void Network::deliver(int server, const std::string& bytes) {
    std::vector<std::string> chunks;
    // Only strings of two or more bytes are split; the chunks cover every byte in order, e.g. 5
    // bytes as 2, 1 and 2.
    if (faultsOn && random_.chance(weather_.split) && bytes.size() > 1) {
        std::size_t start = 0;
        while (start < bytes.size()) {
            const std::size_t length = static_cast<std::size_t>(random_.between(1, static_cast<std::int64_t>(bytes.size() - start)));
            chunks.push_back(bytes.substr(start, length));
            start += length;
        }
    } else {
        chunks.push_back(bytes);
    }
    // Captured now, so chunks that arrive after a close or reconnect are dropped.
    const unsigned generation = socket_.generation_;
    for (std::string& chunk : chunks) {
        // Each chunk draws its own latency but never arrives earlier than the one before, keeping
        // the byte order.
        lastArrivalMs_ = std::max(lastArrivalMs_, clock_.ms() + latency());
        scheduler_.at(lastArrivalMs_, [this, generation, server, chunk = std::move(chunk)] {
            if (generation != socket_.generation_ || !socket_.connected_ || socket_.server_ != server) return;
            socket_.incoming_ += chunk;
            // The panel is notified once per chunk.
            if (socket_.onDataArrival) socket_.onDataArrival();
        });
    }
}

void Network::dropConnection(int server, const std::string& why) {
    // A second drop while one is pending does nothing, since serving is already false.
    if (!serving(server)) return;
    log_.add(std::string(serverName(server)) + " drops the connection " + why);
    const unsigned generation = socket_.generation_;
    // The close is scheduled no earlier than anything already on its way, so bytes sent before the
    // drop arrive first.
    lastArrivalMs_ = std::max(lastArrivalMs_, clock_.ms() + latency());
    // No more bytes from this server on this connection.
    servers_[server].cutter = sim::wire::MessageCutter();
    scheduler_.at(lastArrivalMs_, [this, generation] {
        // Skipped if the panel closed or reconnected before the close arrives.
        if (generation != socket_.generation_ || !socket_.connected_) return;
        socket_.connected_ = false;
        if (socket_.onClosed) socket_.onClosed();
    });
    // Until the close arrives the server sends nothing more; what is on its
    // way still arrives.
    closingGeneration_ = generation;
}

void Network::unfaithful(int server) {
    // Logged only on the first loss for each connection.
    if (servers_[server].faithful) log_.add(std::string(serverName(server)) + " has lost a change the panel needs");
    servers_[server].faithful = false;
}

void Network::switcherChanged(Change change, int destination) {
    // A silent server, or a missed answer under faults, loses the change and becomes unfaithful
    // instead of sending news.
    for (int server = 0; server < 2; ++server) {
        if (!serving(server)) continue;
        if (servers_[server].mood == ServerMood::Silent ||
            (faultsOn && random_.chance(weather_.missingAnswer))) {
            unfaithful(server);
            continue;
        }
        const sim::SwitcherModel& model = switcher_.model();
        switch (change) {
            case Change::Route: send(server, msg::routeReport(model, destination)); break;
            case Change::Names:
                send(server, msg::sourceNames(model));
                send(server, msg::destinationNames(model));
                break;
            case Change::Inhibit: send(server, msg::inhibitMap(model, destination, 1)); break;
            case Change::Link: send(server, {model.linkUp() ? msg::LinkUp : msg::LinkDown}); break;
            // asked is false, so a count change answered with a cut reply marks the server
            // unfaithful.
            case Change::Counts: tableReply(server, msg::WantAll, false); break;
        }
    }
}

void Network::setMood(int server, ServerMood mood) {
    // An unchanged mood neither logs nor moves faithfulSinceMs_.
    if (servers_[server].mood == mood) return;
    servers_[server].mood = mood;
    log_.add(std::string(serverName(server)) + " is now " + MoodName(mood));
    // Coming back Up restarts the faithful time even though the faithful flag is untouched.
    if (mood == ServerMood::Up) faithfulSinceMs_ = clock_.ms();
}

std::string Network::randomFault() {
    // Either server with equal chance; actions 0 and 1 draw any mood (possibly Up or the same), 2
    // sets Up, 3 cuts a message then drops, 4 drops at once. Always returns "", since every fault
    // logs itself.
    const int server = random_.below(2);
    switch (random_.below(5)) {
        case 0:
        case 1: setMood(server, static_cast<ServerMood>(random_.below(5))); return "";
        case 2: setMood(server, ServerMood::Up); return "";
        case 3: {
            // A drop in the middle of a message.
            if (!serving(server)) return "";
            const Bytes names = msg::sourceNames(switcher_.model());
            // The cut lies in 1..size-1, so at least one byte goes out and at least one is
            // missing: with 10 bytes, 1 to 9 are sent.
            const auto cut = static_cast<std::size_t>(random_.between(1, static_cast<std::int64_t>(names.size()) - 1));
            deliver(server, std::string(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(cut)));
            dropConnection(server, "in the middle of a message");
            return "";
        }
        default: dropConnection(server, "at once"); return "";
    }
}

void Network::calm() {
    // With faults off, send, deliver and tableReply inject nothing more.
    faultsOn = false;
    for (int server = 0; server < 2; ++server) {
        setMood(server, ServerMood::Up);
        // Dropping makes the panel reconnect and load every table anew.
        if (serving(server) && !servers_[server].faithful) dropConnection(server, "to start afresh");
    }
}

bool Network::connectedServerFaithful() const {
    // A faithful server still counts only while its mood is Up.
    return socket_.connected_ && socket_.server_ >= 0 && servers_[socket_.server_].faithful &&
           servers_[socket_.server_].mood == ServerMood::Up;
}

}  // namespace simulation
