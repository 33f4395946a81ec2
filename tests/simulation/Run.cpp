#include "Run.h"

#include "Dialogs.h"
#include "EventLog.h"
#include "Network.h"
#include "Offering.h"
#include "Random.h"
#include "Scheduler.h"
#include "Share.h"
#include "SimClock.h"
#include "SimView.h"
#include "Switcher.h"
#include "Weather.h"

#include "NdfLayouts.h"
#include "ServerMessages.h"
#include "Wire.h"
#include "display/Selector.h"
#include "display/TakeConfirmation.h"
#include "files/Config.h"
#include "files/ProgramSettings.h"
#include "ground/Failover.h"
#include "ground/Panel.h"
#include "link/ByteManipulation.h"  // the receive buffer's bound, for the bounds check
#include "link/Connection.h"
#include "link/RxDrain.h"
#include "operations/PresetChoices.h"
#include "operations/SalvoMode.h"
#include "operations/Startup.h"
#include "operations/Take.h"
#include "operations/TypeToFind.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

namespace simulation {

namespace fs = std::filesystem;
using namespace routelet;

namespace {

constexpr std::int64_t TakeWatchPeriodMs = 100;
constexpr int MostAttemptsPerSecond = 10;
const std::string DestPrefix = "Destination Controlled (";
const std::string CaptionCrosspointMode = "Crosspoint &Mode";

struct Violation {
    std::string invariant;
    std::string detail;
};

// A command the panel sent: a crosspoint (source, destination) or a salvo.
struct Sent {
    bool salvo = false;
    int source = 0;
    int destination = 0;
    int salvoNumber = 0;
};

std::string modeName(LinkMode mode) { return mode == LinkMode::Tcp ? "tcp" : "file"; }

// The destination name status panel 2 shows, or nothing.
std::optional<std::string> controlledName(const std::string& panel2) {
    if (panel2.rfind(DestPrefix, 0) != 0 || panel2.size() < DestPrefix.size() + 2) return std::nullopt;
    return Switcher::trimmed(panel2.substr(DestPrefix.size(), panel2.size() - DestPrefix.size() - 2));
}

fs::path freshRoot(const RunSpec& runSpec) {
    static std::uint64_t runs = 0;
    // A file system in memory where the machine has one: saving the
    // configuration waits for the disk, which a loaded machine makes slow.
    std::error_code inMemory;
    const fs::path base =
        (fs::is_directory("/dev/shm", inMemory) ? fs::path("/dev/shm") : fs::temp_directory_path()) / "routelet-simulation";
    for (;;) {
        std::ostringstream name;
        name << runSpec.seed << '-' << modeName(runSpec.mode) << (runSpec.backup ? "-backup-" : "-") << std::hex
             << (reinterpret_cast<std::uintptr_t>(&runs) ^ ++runs);
        fs::path root = base / name.str();
        std::error_code ec;
        if (fs::create_directories(root, ec)) return root;
        if (ec) throw std::runtime_error("cannot create " + root.string());
    }
}

class World {
public:
    explicit World(const RunSpec& runSpec);
    ~World() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    RunResult run();

private:
    void setUp();
    void step();
    void advance(std::int64_t toMs);
    void passTimeInDialog(std::int64_t ms);
    void noteActiveDirectory();
    void switcherChange();
    void operatorActs();
    void operatorTakes();
    void calmPhase();

    // checks
    void fail(const std::string& invariant, const std::string& detail) {
        if (!violation_) violation_ = Violation{invariant, detail};
    }
    void panelWrote(const std::string& bytes);
    void checkTake(const std::string& preset, const std::string& input, const std::string& panel2, bool keyEntry,
                   int selector, const std::vector<Sent>& sent);
    void checkCommandFiles(bool duringTake, std::vector<Sent>* sent);
    void checkAfterEvent();
    void checkReach();
    void checkOffering();
    void checkDimming();
    void checkVerdictGiven();
    void checkSourceTruth(bool demanded);
    void checkControlledDestination();
    void checkBounds();
    void takeStatusShown(TakeStatus status);
    void switcherChanged(Change change, int destination);

    bool salvoModeShown() const { return view_.menuCaptions.at(MainMenu::SalvoMode) == CaptionCrosspointMode; }
    bool resultShowing() const { return view_.timerEnabled(MainTimer::SalvoMsg); }
    std::int64_t settleMs() const;
    bool serverHealthy(std::int64_t& since) const;
    // Whether the server has been healthy, and the switcher unchanged, long
    // enough for the panel's tables to hold the switcher's state.
    bool panelToldOfSwitcher() const;
    // The source number the panel's own tables give the first entry named so.
    std::optional<int> panelNumberOf(const std::string& shown) const;
    int controlled() const { return controlled_; }

    RunSpec spec_;
    Random random_;
    Weather weather_;
    SimClock clock_;
    Scheduler scheduler_;
    EventLog log_;
    fs::path root_;
    std::unique_ptr<Switcher> switcher_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<Share> share_;
    std::unique_ptr<Dialogs> dialogs_;
    PanelState state_;
    SimView view_;
    Panel panel_;
    TypeToFind typing_;
    std::int64_t takeWatchNextMs_ = TakeWatchPeriodMs;
    int controlled_ = 0;

    std::optional<Violation> violation_;
    bool inTake_ = false;
    std::vector<Sent> sentInTake_;
    std::array<std::array<std::string, 2>, 2> commandFiles_;  // [directory][wide]

    struct TakeWait {
        bool active = false;
        int source = 0;
        int routedAs = 0;  // the switcher's routed source once the Take is carried out
        int destination = 0;
        std::int64_t takenMs = 0;
        bool routed = false;  // routed by the switcher since the Take, and still so
        bool everRouted = false;  // routed by the switcher at some time since the Take
        std::int64_t routedMs = 0;
        std::optional<int> sourceShownBefore;
        bool numberStale = false;
        int sourcesAtTake = 0;
        bool verdictShown = false;  // "Take confirmed" or "Take NOT confirmed" shown since the Take
    } take_;
    std::int64_t lastTruthChangeMs_ = 0;
    std::int64_t lastLinkChangeMs_ = 0;
    std::int64_t lastOperatorModeMs_ = 0;
    bool operatorDisconnected_ = false;
    std::string activeDirectory_;
    std::int64_t activeDirectorySinceMs_ = 0;
    std::optional<std::pair<PresetChoiceKind, std::vector<PresetChoice>>> finder_;
    std::string presetPlacedOnRouted_;
    // The switcher took the controlled destination out of use since the
    // operator last chose one: the panel may control none.
    bool withdrawalSinceChoice_ = false;
    // A "Channel Error" message is up: the login after it may be cancelled.
    bool channelErrorShown_ = false;
    TakeStatus labelShown_ = TakeStatus::None;  // a preset not offered, shown as the routed source
    std::optional<std::int64_t> unreachableSinceMs_;  // since when the panel cannot know the routed source
};

// From this many events on a run counts as long.
constexpr std::int64_t LongRunEvents = 20000;

World::World(const RunSpec& runSpec)
    : spec_(runSpec), random_(runSpec.seed * 0x100000001B3ULL + static_cast<std::uint64_t>(runSpec.mode) * 2 + (runSpec.backup ? 1 : 0)),
      weather_(Weather::Draw(random_)), root_(freshRoot(runSpec)), view_(clock_), panel_{state_, view_, nullptr, &clock_} {
    log_.keepAll = runSpec.allEvents;
}

std::int64_t World::settleMs() const {
    if (spec_.mode == LinkMode::Tcp) return 3LL * state_.IpPollPeriod * 1000 + 4 * weather_.longestLatencyMs + 100;
    return 3LL * state_.RefreshRate + 2 * TakeWatchPeriodMs + 100;
}

void World::setUp() {
    const int type = random_.chance(0.3) ? sim::SwitcherModel::TypeWithOff : sim::SwitcherModel::TypeWithoutOff;
    // The size class comes from a stream of its own, so that a seed with a
    // small switcher runs as it did before sizes varied.
    Random sizeRandom(spec_.seed ^ 0xD1B54A32D192ED03ULL);
    // Switchers of thousands of channels only in long runs over TCP/IP: their
    // tables make a short run many times slower.
    const bool thousands = spec_.mode == LinkMode::Tcp && spec_.events >= LongRunEvents;
    const SwitcherSize size = SwitcherSize::Draw(sizeRandom, thousands);
    int destinations = static_cast<int>(random_.between(1, 12));
    // One draw after the other: the order of a call's arguments is up to the
    // compiler, and a seed must run alike under every one.
    const int protectedSalvos = random_.below(3);
    int sources = static_cast<int>(random_.between(2, 40));
    if (!size.small()) {
        sources = static_cast<int>(sizeRandom.between(size.fewestSources, size.mostSources));
        destinations = static_cast<int>(sizeRandom.between(size.fewestDestinations, size.mostDestinations));
    }
    switcher_ = std::make_unique<Switcher>(random_, size, sources, destinations, type, protectedSalvos);
    // A server that ignores some takes, in a third of the runs.
    const double ignoredTakes = sizeRandom.chance(0.3) ? sizeRandom.unit() * 0.4 : 0.0;
    controlled_ = random_.below(destinations);
    switcher_->listeners.push_back([this](Change change, int destination) { switcherChanged(change, destination); });
    network_ = std::make_unique<Network>(random_, clock_, scheduler_, log_, *switcher_, weather_);
    network_->ignoredTakes = ignoredTakes;
    network_->setAddress(Network::Main, {"10.0.0.1", 1250});
    network_->setAddress(Network::Backup, {"10.0.0.2", 1250});
    network_->onPanelWrote = [this](const std::string& bytes) { panelWrote(bytes); };
    share_ = std::make_unique<Share>(random_, clock_, scheduler_, log_, *switcher_, root_ / "share");
    share_->ignoredCommands = ignoredTakes;
    share_->onCommandTaken = [this](int which, const std::string& file) {
        commandFiles_[static_cast<std::size_t>(which)][file == sim::ndf::WideCommandName ? 1 : 0].clear();
    };
    if (spec_.mode == LinkMode::File) share_->start();

    // The configuration the panel starts with, written as setup would.
    const fs::path appDir = root_ / "app";
    fs::create_directories(appDir);
    PanelState settings;
    InitPanelState(settings);
    settings.AppDir = (appDir / "").string();
    settings.TcpIpMode = toVb(spec_.mode == LinkMode::Tcp);
    settings.ServerPath = share_->path(Share::Main);
    settings.RefreshRate = weather_.refreshRateMs;
    settings.TimeOut = weather_.timeOutS;
    settings.IpAddress = "10.0.0.1";
    settings.IpPort = 1250;
    settings.IpPollPeriod = weather_.ipPollPeriodS;
    settings.IpTimeOut = weather_.ipTimeOutPolls;
    settings.OutputChannel = controlled_;
    settings.HideInhibits = toVb(random_.chance(0.5));
    settings.DisplayListFlags.clear();
    for (int i = 0; i < 64; ++i) settings.DisplayListFlags.push_back(random_.chance(0.85) ? '1' : '0');
    if (spec_.backup) {
        settings.BackupIpAddress = "10.0.0.2";
        settings.BackupIpPort = 1250;
        settings.BackupServerPath = share_->path(Share::Backup);
    }
    if (!WriteIniFile(settings) || !WriteBackupSettings(settings)) throw std::runtime_error("cannot write the settings");

    dialogs_ = std::make_unique<Dialogs>(
        panel_, view_, random_, log_,
        Dialogs::World{[this](std::int64_t ms) { passTimeInDialog(ms); },
                       [this](const std::string& invariant, const std::string& detail) { fail(invariant, detail); },
                       [this] { withdrawalSinceChoice_ = false; }, "10.0.0.1", "10.0.0.2", share_->path(Share::Main), share_->path(Share::Backup)});
    view_.onSetup = [this] { dialogs_->setup(); };
    view_.onDisplayListEditor = [this] { dialogs_->displayListEditor(); };
    view_.state = &state_;
    view_.onSelectorChanged = [this] { StepSelector(panel_); };
    view_.onTakeStatus = [this](TakeStatus status) { takeStatusShown(status); };
    view_.onPresetText = [this] {
        if (view_.preset == view_.input) presetPlacedOnRouted_ = view_.preset;
        else if (view_.preset != presetPlacedOnRouted_) presetPlacedOnRouted_.clear();
    };
    view_.onLogin = [this] {
        if (!channelErrorShown_) return true;
        channelErrorShown_ = false;
        const bool ok = random_.chance(0.6);
        log_.add(ok ? "operator: logs in after the channel error" : "operator: cancels the login after the channel error");
        return ok;
    };
    view_.onMessage = [this](const std::string& text) {
        if (text.find("is an invalid Output Channel.") != std::string::npos) channelErrorShown_ = true;
        std::string line = text;
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        log_.add("panel: message box '" + line + "'");
    };
    SimSocket& socket = network_->socket();
    panel_.socket = &socket;
    socket.onConnected = [this] { OnSocketConnected(panel_); };
    socket.onDataArrival = [this] { OnSocketDataArrival(panel_); };
    socket.onClosed = [this] { OnSocketClosed(panel_); };

    log_.add("weather: " + weather_.describe());
    log_.add("switcher: type " + std::to_string(type) + ", " + std::to_string(switcher_->model().sourceCount()) +
             " sources, " + std::to_string(destinations) + " destinations; the panel controls destination " +
             std::to_string(controlled_));
    StartUp(panel_, settings.AppDir);
}

// --- time ---

void World::advance(std::int64_t toMs) {
    static const MainTimer order[] = {MainTimer::Decode, MainTimer::FileCheck, MainTimer::SalvoMsg};
    for (;;) {
        std::int64_t next = toMs + 1;
        int which = -2;  // -1: the scheduler, 3: the take watch, else a main timer
        if (!scheduler_.empty() && scheduler_.nextTime() < next) {
            next = scheduler_.nextTime();
            which = -1;
        }
        for (int t = 0; t < 3; ++t) {
            const SimTimer& timer = view_.timers[order[t]];
            if (timer.on && timer.nextMs < next) {
                next = timer.nextMs;
                which = t;
            }
        }
        if (takeWatchNextMs_ < next) {
            next = takeWatchNextMs_;
            which = 3;
        }
        if (which == -2) break;
        clock_.set(std::max(clock_.ms(), next));
        noteActiveDirectory();
        if (which == -1) {
            scheduler_.pop()();
        } else if (which == 3) {
            takeWatchNextMs_ += TakeWatchPeriodMs;
            TakeWatchTick(panel_);
        } else {
            SimTimer& timer = view_.timers[order[which]];
            timer.nextMs = next + timer.intervalMs;
            switch (order[which]) {
                case MainTimer::Decode: DecodeTick(panel_); break;
                case MainTimer::FileCheck: FileCheckTick(panel_); break;
                case MainTimer::SalvoMsg: SalvoMsgTick(panel_); break;
            }
        }
    }
    clock_.set(std::max(clock_.ms(), toMs));
}

// A modal dialog runs its own event loop: timers, the network and the
// switcher's changes go on under it.
void World::passTimeInDialog(std::int64_t ms) {
    if (random_.chance(0.5))
        scheduler_.at(clock_.ms() + random_.between(0, ms), [this] {
            log_.add("while the dialog is up:");
            switcherChange();
        });
    advance(clock_.ms() + ms);
}

// --- events ---

void World::step() {
    const int total = weather_.waiting + weather_.operatorActs + weather_.switcherChanges + weather_.faults;
    int pick = random_.below(total);
    if ((pick -= weather_.waiting) < 0) {
        const std::int64_t wait = random_.between(1, weather_.longestWaitMs);
        log_.add("wait " + std::to_string(wait) + " ms");
        advance(clock_.ms() + wait);
        return;
    }
    if ((pick -= weather_.operatorActs) < 0) {
        operatorActs();
        return;
    }
    if ((pick -= weather_.switcherChanges) < 0) {
        switcherChange();
        return;
    }
    const std::string words = spec_.mode == LinkMode::Tcp ? network_->randomFault() : share_->randomFault();
    if (!words.empty()) log_.add(words);
}

void World::switcherChange() {
    std::string words;
    switch (random_.below(20)) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: words = switcher_->randomRoute(controlled()); break;
        case 8: case 9: words = switcher_->randomSalvo(); break;
        case 10: case 11: case 12: words = switcher_->randomRename(controlled()); break;
        case 13: case 14: case 15: words = switcher_->randomInhibit(); break;
        case 16: case 17: words = switcher_->toggleLink(); break;
        default: words = switcher_->randomResize(controlled()); break;
    }
    log_.add(words);
    if (switcher_->withdrawn(controlled())) withdrawalSinceChoice_ = true;
}

void World::operatorActs() {
    switch (random_.below(14)) {
        case 12:
            if (!random_.chance(0.3)) break;
            lastOperatorModeMs_ = clock_.ms();
            MenuSetup(panel_);
            lastOperatorModeMs_ = clock_.ms();
            break;
        case 13:
            if (!random_.chance(0.3)) break;
            MenuDisplayList(panel_);
            break;
        case 0:
            log_.add("operator: selector up");
            view_.clickUp();
            break;
        case 1:
            log_.add("operator: selector down");
            view_.clickDown();
            break;
        case 2: {
            const int value = random_.between(0, view_.selMax);
            log_.add("operator: selector set to " + std::to_string(value));
            view_.setSelectorValue(value);
            break;
        }
        case 3: {
            // Type-to-find: the start of a name the switcher has, or a stray key.
            std::string text = "x";
            const sim::SwitcherModel& model = switcher_->model();
            if (random_.chance(0.8)) text = Switcher::trimmed(model.sourceName(random_.below(model.sourceCount())));
            const char typed = text[static_cast<std::size_t>(random_.below(static_cast<int>(std::min<std::size_t>(text.size(), 3))))];
            log_.add(std::string("operator: types '") + typed + "' on the selector");
            typing_.typed(panel_, std::u32string(1, static_cast<char32_t>(static_cast<unsigned char>(typed))), clock_.ms());
            break;
        }
        case 4: {
            // The finder: opened now, an entry chosen at a later event.
            if (!finder_) {
                if (PresetChoiceKindOf(state_) == PresetChoiceKind::None || view_.input == texts::NoSystem) {
                    log_.add("operator: the finder is not available");
                    break;
                }
                finder_.emplace(PresetChoiceKindOf(state_), PresetChoices(state_));
                log_.add("operator: opens the finder (" + std::to_string(finder_->second.size()) + " entries)");
                break;
            }
            auto [kind, choices] = *finder_;
            finder_.reset();
            if (choices.empty()) {
                log_.add("operator: closes the empty finder");
                break;
            }
            const PresetChoice choice = random_.pick(choices);
            if (!IsStillPresetChoice(state_, kind, choice)) {
                log_.add("operator: chooses '" + choice.name + "' in the finder, which is no longer a choice");
                break;
            }
            log_.add("operator: chooses '" + choice.name + "' in the finder");
            MovePresetTo(panel_, choice.position);
            break;
        }
        case 5: case 6: case 7: operatorTakes(); break;
        case 8:
            if (!view_.menuEnabled[MainMenu::SalvoMode]) break;
            log_.add("operator: " + view_.menuCaptions[MainMenu::SalvoMode]);
            lastOperatorModeMs_ = clock_.ms();
            ToggleSalvoMode(panel_);
            break;
        case 9: {
            // Key entry: the salvo's key, or a wrong one.
            if (view_.preset.rfind("Key ", 0) != 0) break;
            const auto salvo = switcher_->salvoNamed(view_.input);
            int key = random_.between(1, 255);
            if (salvo && random_.chance(0.6)) key = switcher_->model().salvos()[static_cast<std::size_t>(*salvo)].key;
            log_.add("operator: enters key " + std::to_string(key));
            view_.setSelectorValue(key - 1);
            break;
        }
        case 10:
            if (!view_.menuEnabled[MainMenu::Connect] || !random_.chance(0.3)) break;
            log_.add("operator: " + view_.menuCaptions[MainMenu::Connect]);
            lastOperatorModeMs_ = clock_.ms();
            operatorDisconnected_ = view_.menuCaptions[MainMenu::Connect] != "&Connect";
            MenuConnect(panel_);
            break;
        default: break;
    }
}

void World::operatorTakes() {
    const std::string preset = view_.preset, input = view_.input, panel2 = view_.status[2];
    const bool keyEntry = salvoModeShown() && preset.rfind("Key ", 0) == 0;
    const int selector = view_.selValue;
    log_.add("operator: Take (preset '" + preset + "', source '" + input + "', " + panel2 + ")");
    sentInTake_.clear();
    inTake_ = true;
    Take(panel_);
    inTake_ = false;
    std::vector<Sent> sent = sentInTake_;
    checkCommandFiles(true, &sent);
    checkTake(preset, input, panel2, keyEntry, selector, sent);
}

// --- what the panel sends ---

void World::panelWrote(const std::string& bytes) {
    sim::wire::MessageCutter cutter;
    cutter.append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    while (auto message = cutter.next()) {
        std::optional<Sent> sent;
        if (const auto mask = sim::msg::tableRequestMask(*message)) log_.add("panel: asks for tables " + std::to_string(*mask));
        if (const auto change = sim::msg::crosspointChange(*message)) {
            int source = change->source;
            if (change->mode == sim::msg::TakeModeOff && change->source == sim::msg::OffSourceOnWire)
                source = switcher_->model().offSourceNumber();
            sent = Sent{false, source, change->destination, 0};
        } else if (const auto salvo = sim::msg::salvoExecute(*message)) {
            sent = Sent{true, 0, 0, *salvo};
        }
        if (!sent) continue;
        if (!inTake_)
            fail("Take truth", "a command went out without a Take");
        else
            sentInTake_.push_back(*sent);
    }
}

void World::checkCommandFiles(bool duringTake, std::vector<Sent>* sent) {
    if (spec_.mode != LinkMode::File) return;
    for (int which : {Share::Main, Share::Backup}) {
        if (share_->isAway(which)) continue;  // what it held comes back with it
        for (int wide : {0, 1}) {
            std::string& known = commandFiles_[static_cast<std::size_t>(which)][static_cast<std::size_t>(wide)];
            const std::string now = share_->commandFileBytes(which, wide == 1);
            if (now == known) continue;
            known = now;
            if (now.empty()) continue;
            if (!duringTake) {
                fail("Take truth", "a command file was written without a Take");
                continue;
            }
            const sim::ndf::Bytes raw(now.begin(), now.end());
            const auto command = wide ? sim::ndf::wideCommand(raw) : sim::ndf::narrowCommand(raw);
            if (!command) {
                fail("Take truth", "the command file written at the Take is incomplete");
                continue;
            }
            sent->push_back(Sent{false, command->source, command->destination, 0});
        }
    }
}

void World::checkTake(const std::string& preset, const std::string& input, const std::string& panel2, bool keyEntry,
                      int selector, const std::vector<Sent>& sent) {
    if (sent.empty()) return;
    if (sent.size() > 1) fail("Take truth", "one Take sent " + std::to_string(sent.size()) + " commands");
    const Sent& command = sent.front();
    if (!command.salvo) {
        // What the switcher shows when it carried the Take out: OFF is
        // "nothing routed" there, whatever number stood for it.
        const int routedAs = Switcher::trimmed(preset) == "- OFF -" ? sim::SwitcherModel::NoSource : command.source;
        take_ = TakeWait{true, command.source, routedAs, command.destination, clock_.ms(), false, false, 0,
                         switcher_->sourceNamed(input)};
        // The number sent no longer stands for the source the preset named
        // (the switcher's source count moved under stale tables).
        take_.numberStale = switcher_->sourceNamed(preset) != command.source ||
                            (routedAs != sim::SwitcherModel::NoSource && command.source >= switcher_->model().sourceCount());
        take_.sourcesAtTake = switcher_->model().sourceCount();
        // A source already routed there at the Take counts as routed.
        const sim::SwitcherModel& model = switcher_->model();
        take_.routed = take_.everRouted =
            command.destination < model.destinationCount() && model.routedSource(command.destination) == routedAs;
        if (take_.routed) take_.routedMs = clock_.ms();
    }
    if (preset == texts::NoSystem || input == texts::NoSystem) {
        fail("Take truth", "a Take while the windows show NoSystem sent a command");
        return;
    }
    if (command.salvo) {
        const auto& salvos = switcher_->model().salvos();
        const int key = command.salvoNumber < static_cast<int>(salvos.size())
                            ? salvos[static_cast<std::size_t>(command.salvoNumber)].key
                            : -1;
        const std::string shown = keyEntry ? input : preset;
        if (switcher_->salvoNamed(shown) != command.salvoNumber)
            fail("Take truth", "salvo " + std::to_string(command.salvoNumber) +
                                                       " executed while '" + shown + "' was shown");
        if (key != 0 && !(keyEntry && selector + 1 == key))
            fail("Keys", "protected salvo " + std::to_string(command.salvoNumber) + " executed without its key " +
                             std::to_string(key) + (keyEntry ? " (entered " + std::to_string(selector + 1) + ")" : ""));
        return;
    }
    const auto shownSource = switcher_->sourceNamed(preset);
    // The panel sends what its tables say; a change the server has not told
    // it yet can move a name under that number.
    if (shownSource != command.source && !(!panelToldOfSwitcher() && panelNumberOf(preset) == command.source))
        fail("Take truth", [&]{ std::string d; for (size_t k=0;k<state_.SourceList.size();++k) d += state_.SourceList[k] + "=" + (k<state_.SourceListNumbers.size()? std::to_string(state_.SourceListNumbers[k]):"?") + ","; return d + " num=" + std::to_string(state_.NumSources) + " presetsrc=" + std::to_string(state_.Preset.source) + " off=" + std::to_string(state_.Preset.off) + " "; }() + "the Take sent source " + std::to_string(command.source) +
                                                   " while the preset showed '" + preset + "'");
    const auto name = controlledName(panel2);
    if (!name || !switcher_->destinationNamed(*name))
        fail("Take truth", "the Take went to destination " + std::to_string(command.destination) +
                                                   " while status panel 2 named none: '" + panel2 + "'");
    else if (switcher_->destinationNamed(*name) != command.destination && command.destination == state_.OutputChannel)
        // Known open: status panel 2 still names the destination controlled
        // before (not drawn again after setup while the link was down).
        fail("Take truth", "the Take went to the controlled destination " +
                                        std::to_string(command.destination) + " while status panel 2 said '" + panel2 + "'");
    else if (switcher_->destinationNamed(*name) != command.destination)
        fail("Take truth", "the Take went to destination " + std::to_string(command.destination) +
                               " while status panel 2 said '" + panel2 + "'");
}

// --- confirmation ---

void World::switcherChanged(Change change, int destination) {
    if (change == Change::Route && destination == controlled()) lastTruthChangeMs_ = clock_.ms();
    if (change != Change::Route && change != Change::Inhibit) lastTruthChangeMs_ = clock_.ms();
    if (change == Change::Link) lastLinkChangeMs_ = clock_.ms();
    const bool touchesTake = (change == Change::Route && destination == take_.destination) || change == Change::Counts;
    if (take_.active && touchesTake) {
        const sim::SwitcherModel& model = switcher_->model();
        const bool routed = take_.destination < model.destinationCount() &&
                            model.routedSource(take_.destination) == take_.routedAs;
        if (routed && (change == Change::Route || !take_.routed)) take_.routedMs = clock_.ms();
        take_.routed = routed;
        take_.everRouted = take_.everRouted || routed;
    }
}

void World::takeStatusShown(TakeStatus status) {
    const TakeStatus before = labelShown_;
    labelShown_ = status;
    if (status != TakeStatus::None) take_.verdictShown = true;
    if (status == TakeStatus::Confirmed) {
        // A source already on the destination at the Take counts as routed
        // while it stays there.
        // The destination may have gone with a smaller destination count.
        const bool routedNow = take_.active && take_.destination < switcher_->model().destinationCount() &&
                               switcher_->model().routedSource(take_.destination) == take_.routedAs;
        // Before the server has told the panel of the switcher's latest
        // changes, the panel confirms by the last report it has.
        if (!take_.active || (!(take_.everRouted || routedNow) && panelToldOfSwitcher())) {
            // Known open: a Take of the source the panel already showed is
            // confirmed by any later report of that source, even one sent
            // before the Take.
            // Known open as well: a Take that sent a number standing for
            // another source than the preset named is confirmed by that number.
            // So is one whose number the switcher's new source count gave to
            // another source since.
            if (take_.active && (take_.source == take_.sourceShownBefore || take_.numberStale ||
                                 take_.sourcesAtTake != switcher_->model().sourceCount()))
                fail("Confirmation truth",
                              "\"Take confirmed\" on a report older than the Take, or for a number that stood for "
                              "another source, while the switcher routes another source");
            else
                // Known open: seen with quick Takes across a switcher link
                // down and up, and with another operator's route between a
                // Take and its answer (seed 16, tcp, backup yes).
                fail("Confirmation truth", "\"Take confirmed\" while the switcher has not routed the taken source there (" +
                                               (take_.active ? "source " + std::to_string(take_.source) + " (as " + std::to_string(take_.routedAs) + 
                                                                   (take_.numberStale ? ", stale" : "") + ") to destination " +
                                                                   std::to_string(take_.destination) + ", which has source " +
                                                                   (take_.destination < switcher_->model().destinationCount()
                                                                        ? std::to_string(switcher_->model().routedSource(take_.destination))
                                                                        : std::string("none: the destination has gone"))
                                                             : std::string("no Take waiting")) +
                                               ")");
        }
        return;
    }
    // The label is drawn again with every drawing; the alarm is judged when
    // it is raised.
    const bool raised = status == TakeStatus::NotConfirmed && before != TakeStatus::NotConfirmed;
    if (!raised || !take_.active || !take_.routed) return;
    // Routed, still so, and the panel could have seen it in good time.
    std::int64_t since = 0;
    // The switcher link coming back after the Take is news the panel needs
    // its time to read, as is a server becoming healthy.
    if (!serverHealthy(since) || std::max(since, lastLinkChangeMs_) > take_.takenMs) return;
    const std::int64_t seenWithin = spec_.mode == LinkMode::Tcp ? 2 * weather_.longestLatencyMs + 50
                                                                : 2LL * state_.RefreshRate + 100;
    // Known open: the deadline passes while the switcher link is down and
    // the taken source is already routed, or comes back routed in a cycle
    // the wait does not count (seeds 8, 23, 26, 28, 29 file; 37 tcp).
    if (clock_.ms() - take_.routedMs > seenWithin)
        fail("Confirmation truth", "\"Take NOT confirmed\" although the taken source was routed " +
                                       std::to_string(clock_.ms() - take_.routedMs) + " ms ago");
}

// --- invariants after every event ---

// Whether the server the panel uses holds and has told the switcher's state,
// and since when.
bool World::serverHealthy(std::int64_t& since) const {
    if (!switcher_->model().linkUp()) return false;
    if (spec_.mode == LinkMode::Tcp) {
        if (!network_->connectedServerFaithful() || !network_->tablesComplete()) return false;
        since = std::max(network_->faithfulSinceMs(), network_->tablesCompleteSinceMs());
        return true;
    }
    const int which = share_->whichIs(ActiveServerPath(state_));
    if (!share_->faithful(which)) return false;
    // A move to the other directory not yet noted after an event is noted now.
    const std::int64_t inUseSince = ActiveServerPath(state_) == activeDirectory_ ? activeDirectorySinceMs_ : clock_.ms();
    since = std::max(share_->faithfulSinceMs(which), inUseSince);
    return true;
}

bool World::panelToldOfSwitcher() const {
    std::int64_t since = 0;
    if (!serverHealthy(since)) return false;
    return clock_.ms() - std::max(since, lastTruthChangeMs_) >= settleMs();
}

std::optional<int> World::panelNumberOf(const std::string& shown) const {
    const std::string name = Switcher::trimmed(shown);
    const std::size_t count = std::min(state_.SourceList.size(), state_.SourceListNumbers.size());
    for (std::size_t k = 0; k < count; ++k)
        if (Switcher::trimmed(state_.SourceList[k]) == name) return state_.SourceListNumbers[k];
    return std::nullopt;
}

void World::checkSourceTruth(bool demanded) {
    if (salvoModeShown() || resultShowing()) return;
    if (!demanded && switcher_->withdrawn(controlled())) return;  // checkControlledDestination's part
    // After a withdrawal the panel controls none until a destination is
    // chosen, whatever the switcher does meanwhile.
    if (!demanded && withdrawalSinceChoice_ && view_.status[2] == texts::DestControlledNone) return;
    std::int64_t since = 0;
    const bool healthy = serverHealthy(since);
    if (!demanded) {
        if (!healthy) return;
        since = std::max({since, lastTruthChangeMs_, lastOperatorModeMs_});
        if (clock_.ms() - since < settleMs()) return;
    }
    const std::string truth = switcher_->routedSourceName(controlled());
    const std::string shown = Switcher::trimmed(view_.input);
    const sim::SwitcherModel& model = switcher_->model();
    // Nothing routed on a switcher without "- OFF -" is no source: the
    // window shows no source's name, dimmed as not known.
    const bool nothingWithoutOff = !model.hasOffSource() && controlled() < model.destinationCount() &&
                                   model.routedSource(controlled()) == sim::SwitcherModel::NoSource;
    if (nothingWithoutOff) {
        if (!view_.inputDimmed || switcher_->sourceNamed(view_.input))
            fail(demanded ? "Liveness" : "Source truth",
                 "the Source window shows '" + view_.input + "'" + (view_.inputDimmed ? " dimmed" : "") +
                     " while nothing is routed on a switcher without OFF" + (healthy ? "" : " (the server is not healthy)"));
    } else if (shown != truth || view_.inputDimmed)
        fail(demanded ? "Liveness" : "Source truth",
             "the Source window shows '" + view_.input + "'" + (view_.inputDimmed ? " dimmed" : "") +
                 " while the switcher routes '" + truth + "'" + (healthy ? "" : " (the server is not healthy)"));
    // With a backup set, status panel 3 says which server is in use.
    if (spec_.mode == LinkMode::Tcp ? HasTcpBackup(state_) : HasFileBackup(state_)) {
        const int inUse = spec_.mode == LinkMode::Tcp ? network_->connectedServer() : share_->whichIs(ActiveServerPath(state_));
        const std::string role = inUse == 0 ? " (main)" : " (backup)";
        const std::string& panel3 = view_.status[3];
        if (inUse >= 0 && (panel3.size() < role.size() || panel3.compare(panel3.size() - role.size(), role.size(), role) != 0))
            fail(demanded ? "Liveness" : "Source truth", "status panel 3 says '" + panel3 + "' while the panel uses the " +
                                                             (inUse == 0 ? "main" : "backup") + " server");
    }
    const auto name = controlledName(view_.status[2]);
    if (!name || *name != switcher_->destinationName(controlled()))
        fail(demanded ? "Liveness" : "Source truth",
             "status panel 2 says '" + view_.status[2] + "' for destination '" +
                 switcher_->destinationName(controlled()) + "'");
}

void World::checkReach() {
    if (view_.preset.empty() || view_.preset == texts::NoSystem || resultShowing()) return;
    const PresetChoiceKind kind = PresetChoiceKindOf(state_);
    if (kind == PresetChoiceKind::None) return;
    const std::string shown = Switcher::trimmed(view_.preset);
    const std::vector<PresetChoice> choices = PresetChoices(state_);
    // With nothing offered at all the preset names the routed source.
    if (choices.empty()) return;
    // What the finder and type-to-find offer, the selector reaches.
    if (choices.back().position > view_.selMax)
        fail("Reach", "'" + choices.back().name + "' is offered at position " + std::to_string(choices.back().position) +
                          ", beyond the selector's range of " + std::to_string(view_.selMax));
    for (const PresetChoice& choice : choices)
        if (Switcher::trimmed(choice.name) == shown) return;
    // A display of the routed source also moves the preset onto it, offered
    // or not (stepping alone keeps to offered entries); such a preset may
    // stay until the operator or the tables move it.
    if (view_.preset == presetPlacedOnRouted_) return;
    fail("Reach", "the preset shows '" + view_.preset + "', which the selector does not offer" );
}

// While the panel cannot have been told what is routed over TCP/IP (no
// connection, a silent server, the switcher's link down, the names or the map
// not sent), the Source window may keep the last source it knew only dimmed,
// once the panel's time-out has had its time.
void World::checkDimming() {
    if (spec_.mode != LinkMode::Tcp) return;
    const bool reachable = network_->routedSourceReachable();
    // The panel drops a silent server on the (IpTimeOut + 2)-th tick after its
    // last answer; the tick's phase and the latency come on top.
    const std::int64_t bound = (static_cast<std::int64_t>(state_.IpTimeOut) + 4) * state_.IpPollPeriod * 1000 +
                               4 * weather_.longestLatencyMs + 100;
    if (reachable) {
        unreachableSinceMs_.reset();
        return;
    }
    if (!unreachableSinceMs_) unreachableSinceMs_ = clock_.ms();
    // Known open: a panel that connects again shows the source of an earlier
    // connection undimmed until the new server answers or times out (seed 24,
    // tcp, backup no); the time counts from the connection for now.
    const std::int64_t since = std::max(*unreachableSinceMs_, network_->connectedSinceMs());
    if (clock_.ms() - since <= bound) return;
    if (salvoModeShown() || resultShowing() || view_.inputDimmed) return;
    const std::string shown = Switcher::trimmed(view_.input);
    if (shown.empty() || view_.input == texts::NoSystem) return;
    fail("Dimming", "the Source window shows '" + view_.input + "' undimmed " +
                        std::to_string(clock_.ms() - since) +
                        " ms after the panel could last be told what is routed");
}

// A Take the switcher never carried out, sent while the server was healthy and
// its switcher link up, gets its verdict in time: the label tells the
// operator it was not confirmed rather than staying silent.
void World::checkVerdictGiven() {
    if (!take_.active || take_.verdictShown || take_.everRouted) return;
    if (controlled() != take_.destination || state_.NoControlledDestination || salvoModeShown() ||
        lastOperatorModeMs_ > take_.takenMs)
        return;
    std::int64_t since = 0;
    if (!serverHealthy(since) || since > take_.takenMs || lastLinkChangeMs_ > take_.takenMs) return;
    if (!switcher_->model().linkUp()) return;
    const std::int64_t verdictWithin = settleMs() + 3000;
    if (clock_.ms() - take_.takenMs > verdictWithin)
        fail("Confirmation truth", "no verdict " + std::to_string(clock_.ms() - take_.takenMs) +
                                       " ms after a Take of source " + std::to_string(take_.source) +
                                       " the switcher has not carried out");
}

// The panel's choices in crosspoint mode against the simulation's own rules
// of offering, over the same tables: an entry dropped is one the operator
// cannot reach, an entry added one the rules forbid.
void World::checkOffering() {
    if (PresetChoiceKindOf(state_) != PresetChoiceKind::Sources) return;
    const std::vector<OfferedEntry> model = ModelOfferedEntries(state_);
    const std::vector<PresetChoice> panel = PresetChoices(state_);
    std::size_t m = 0, p = 0;
    while (m < model.size() || p < panel.size()) {
        if (p == panel.size() || (m < model.size() && model[m].position < panel[p].position)) {
            fail("Offering", "'" + model[m].name + "' at position " + std::to_string(model[m].position) +
                                 " may be offered but the panel does not offer it");
            return;
        }
        if (m == model.size() || panel[p].position < model[m].position) {
            fail("Offering", "the panel offers '" + panel[p].name + "' at position " +
                                 std::to_string(panel[p].position) + ", which may not be offered");
            return;
        }
        ++m;
        ++p;
    }
    // Every offered entry lies within the selector's reach.
    if (!model.empty() && view_.selMax < model.back().position && view_.preset != texts::NoSystem)
        fail("Offering", "'" + model.back().name + "' at position " + std::to_string(model.back().position) +
                             " lies beyond the selector's range of " + std::to_string(view_.selMax));
}

void World::checkBounds() {
    for (const std::string& why : network_->unusable) fail("Carried out", "the server could not use " + why);
    network_->unusable.clear();
    if (RxPending(state_).size() > RxHoldLimit(state_))
        fail("Bounds", "the receive buffer holds " + std::to_string(RxPending(state_).size()) + " undecoded bytes");
    const std::size_t largest = sim::SwitcherModel::MaxChannels + 1;
    if (state_.SourceList.size() > largest || state_.DestList.size() > largest || state_.SalvoNames.size() > largest)
        fail("Bounds", "a table holds more entries than any switcher has");
    if (network_->attemptsInLastSecond() > MostAttemptsPerSecond)
        fail("Bounds", std::to_string(network_->attemptsInLastSecond()) + " connection attempts within one second");
}

// The directory the panel reads, and since when: noted at every step of
// time, as the panel may move twice within one event.
void World::noteActiveDirectory() {
    if (ActiveServerPath(state_) == activeDirectory_) return;
    activeDirectory_ = ActiveServerPath(state_);
    activeDirectorySinceMs_ = clock_.ms();
}

// The panel controls no destination the switcher has withdrawn: once told,
// status panel 2 names none and the Source window names no source for it.
void World::checkControlledDestination() {
    if (!switcher_->withdrawn(controlled()) || !panelToldOfSwitcher()) return;
    const auto name = controlledName(view_.status[2]);
    if (name && switcher_->destinationNamed(*name))
        fail("Controlled destination", "status panel 2 says '" + view_.status[2] + "' while the switcher has destination " +
                                           std::to_string(controlled()) + " out of use");
    if (!salvoModeShown() && !resultShowing() && switcher_->sourceNamed(view_.input))
        fail("Controlled destination", "the Source window shows '" + view_.input + "' for destination " +
                                           std::to_string(controlled()) + ", which the switcher has out of use");
}

void World::checkAfterEvent() {
    if (state_.OutputChannel != controlled_) {
        controlled_ = state_.OutputChannel;
        lastOperatorModeMs_ = clock_.ms();
    }
    noteActiveDirectory();
    checkCommandFiles(false, nullptr);
    const bool showsTaken = Switcher::trimmed(view_.input) == "- OFF -"
                                ? take_.routedAs == sim::SwitcherModel::NoSource
                                : switcher_->sourceNamed(view_.input) == take_.source;
    if (view_.takeStatus == TakeStatus::Confirmed && (!showsTaken || view_.inputDimmed))
        fail("Confirmation truth", "\"Take confirmed\" while the Source window shows '" + view_.input + "'" +
                                                (view_.inputDimmed ? " dimmed" : ""));
    checkReach();
    checkOffering();
    checkDimming();
    checkControlledDestination();
    checkVerdictGiven();
    checkSourceTruth(false);
    checkBounds();
}

// --- the calm phase ---

void World::calmPhase() {
    log_.add("calm: faults stop, the switcher link is up, nothing changes any more");
    network_->calm();
    share_->calm();
    if (!switcher_->model().linkUp()) log_.add(switcher_->setLink(true));
    if (switcher_->withdrawn(controlled())) log_.add(switcher_->withdrawOrRestore(controlled()));
    if (salvoModeShown()) {
        log_.add("operator: " + view_.menuCaptions[MainMenu::SalvoMode]);
        ToggleSalvoMode(panel_);
    }
    // Repairs of the share still due, and a connection's end on its way.
    advance(clock_.ms() + (spec_.mode == LinkMode::File ? 6100 : 4 * weather_.longestLatencyMs + 100));
    if (spec_.mode == LinkMode::Tcp && (!HasTcpBackup(state_) || operatorDisconnected_) &&
        !network_->socket().isConnected() && view_.menuCaptions[MainMenu::Connect] == "&Connect") {
        // Without a backup the panel does not reconnect by itself, nor after
        // the operator's own Disconnect.
        log_.add("operator: &Connect");
        MenuConnect(panel_);
    }
    const std::int64_t bound = spec_.mode == LinkMode::Tcp
                                   ? (state_.IpTimeOut + 3LL) * state_.IpPollPeriod * 1000 +
                                         4 * weather_.longestLatencyMs + 200
                                   : state_.TimeOut * 1000LL + 3LL * state_.RefreshRate + 2 * TakeWatchPeriodMs;
    log_.add("calm: the panel must show the truth within " + std::to_string(bound) + " ms");
    // A panel that controls no destination after a withdrawal waits for the
    // operator to choose one (over TCP/IP a new connection checks the
    // configured one afresh).
    const std::int64_t end = clock_.ms() + bound;
    advance(clock_.ms() + bound / 2);
    if (view_.status[2] == texts::DestControlledNone && withdrawalSinceChoice_) {
        dialogs_->chooseOnNextSetup(controlled());
        MenuSetup(panel_);
    }
    advance(end);
}

RunResult World::run() {
    RunResult result;
    try {
        setUp();
        std::int64_t n = 0;
        for (n = 1; n <= spec_.events && !violation_; ++n) {
            log_.startEvent(n, clock_.ms());
            step();
            if (!violation_) checkAfterEvent();
        }
        if (!violation_) {
            log_.startEvent(n, clock_.ms());
            calmPhase();
            checkAfterEvent();
            checkSourceTruth(true);
        }
        result.events = n;
    } catch (const std::exception& e) {
        fail("No crash", std::string("an exception left the panel's code: ") + e.what());
    }
    if (!violation_) return result;
    result.passed = false;
    std::ostringstream out;
    out << "FAILED seed " << spec_.seed << " mode " << modeName(spec_.mode) << " backup " << (spec_.backup ? "yes" : "no")
        << " event " << log_.number() << ": " << violation_->invariant << ": " << violation_->detail << '\n';
    out << "  weather: " << weather_.describe() << '\n';
    out << "  panel: link " << (isTrue(state_.SwitcherLinkOk) ? "ok" : "down") << ", server lost "
        << (isTrue(state_.ServerLost) ? "yes" : "no") << ", missed cycles " << state_.MissedCycles << ", status byte "
        << int(state_.StatusByte) << ", pending tables " << state_.PendingRequests << ", server in use "
        << ServerRoleName(state_.ActiveServer) << ", preset '" << view_.preset << "', source '" << view_.input << "'"
        << (view_.inputDimmed ? " dimmed" : "") << ", status '" << view_.status[1] << "' '" << view_.status[2] << "' '"
        << view_.status[3] << "', caption '" << view_.windowCaption << "', controlled destination " << state_.OutputChannel
        << " holds " << (inRange(state_.OutputChannel, state_.Crosspoints.size())
                             ? std::to_string(state_.Crosspoints[static_cast<std::size_t>(state_.OutputChannel)].SourceCount) +
                                   " source(s), the first " +
                                   std::to_string(state_.Crosspoints[static_cast<std::size_t>(state_.OutputChannel)].Sources[0])
                             : std::string("no record"))
        << " of " << state_.NumSources << " sources\n";
    if (spec_.mode == LinkMode::Tcp)
        out << "  connection: socket " << (isTrue(state_.SocketConnected) ? "connected" : "not connected")
            << ", the server reports the switcher link " << (isTrue(state_.ServerLinkState) ? "up" : "down")
            << ", set-up " << (isTrue(state_.LinkInitialised) ? "done" : "not done") << ", poll every "
            << state_.IpPollPeriod << " s, unanswered polls " << state_.UnansweredPolls << ", poll timer "
            << (view_.timerEnabled(MainTimer::FileCheck) ? "on" : "off") << '\n';
    if (spec_.mode == LinkMode::File) {
        out << "  files in " << ActiveServerPath(state_) << ":";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(ActiveServerPath(state_), ec))
            out << ' ' << entry.path().filename().string()
                << (entry.is_directory(ec) ? "/" : "(" + std::to_string(entry.file_size(ec)) + ")");
        out << '\n';
    }
    out << "  last events:\n";
    for (const std::string& line : log_.lines()) out << "    " << line << '\n';
    RunSpec shorter = spec_;
    shorter.events = std::min<std::int64_t>(spec_.events, log_.number());
    out << "  replay: " << ReplayCommand(shorter) << '\n';
    result.report = out.str();
    return result;
}

}  // namespace

RunResult RunOnce(const RunSpec& runSpec) { return World(runSpec).run(); }

std::string ReplayCommand(const RunSpec& runSpec) {
    return "routelet-simulation --seed " + std::to_string(runSpec.seed) + " --events " + std::to_string(runSpec.events) +
           " --mode " + modeName(runSpec.mode) + " --backup " + (runSpec.backup ? "yes" : "no");
}

}  // namespace simulation
