#include "Dialogs.h"

#include "files/Config.h"
#include "files/ProgramSettings.h"
#include "ground/Failover.h"
#include "operations/BackupApply.h"
#include "operations/DestinationList.h"
#include "operations/DisplayListApply.h"
#include "operations/SetupApply.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace simulation {

using namespace routelet;
namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A timing box: a valid new value, or text the configuration cannot take.
struct Typed {
    std::string text;
    std::optional<std::int32_t> value;  // nothing: the text must be refused
};

Typed typeTiming(Random& random, std::int32_t low, std::int32_t high) {
    if (random.chance(0.75)) {
        const auto value = static_cast<std::int32_t>(random.between(low, high));
        return {std::to_string(value), value};
    }
    static const std::vector<std::string> refused{"0", "", "abc", "99999", "-3", "0.4"};
    return {random.pick(refused), std::nullopt};
}

}  // namespace

// The settings an operator can see and change, as the panel holds them and
// as its files hold them.
struct Dialogs::Settings {
    std::int32_t pollPeriod = 0, refreshRate = 0, timeOut = 0, ipTimeOut = 0, output = 0, port = 0;
    bool hideInhibits = false, stayOnTop = false;
    std::string address, directory, backupAddress, backupDirectory;
    std::string configFile, programFile;

    // The settings that differ, in words.
    std::string differences(const Settings& o) const {
        std::string out;
        auto note = [&](const char* name, const std::string& a, const std::string& b) {
            if (a != b) out += std::string(" ") + name + " '" + a + "' not '" + b + "';";
        };
        note("poll period", std::to_string(pollPeriod), std::to_string(o.pollPeriod));
        note("refresh rate", std::to_string(refreshRate), std::to_string(o.refreshRate));
        note("time-out", std::to_string(timeOut), std::to_string(o.timeOut));
        note("IP time-out", std::to_string(ipTimeOut), std::to_string(o.ipTimeOut));
        note("destination", std::to_string(output), std::to_string(o.output));
        note("port", std::to_string(port), std::to_string(o.port));
        note("hide inhibits", hideInhibits ? "yes" : "no", o.hideInhibits ? "yes" : "no");
        note("address", address, o.address);
        note("directory", directory, o.directory);
        note("backup address", backupAddress, o.backupAddress);
        note("backup directory", backupDirectory, o.backupDirectory);
        return out;
    }

    bool sameValues(const Settings& o) const {
        return pollPeriod == o.pollPeriod && refreshRate == o.refreshRate && timeOut == o.timeOut &&
               ipTimeOut == o.ipTimeOut && output == o.output && port == o.port && hideInhibits == o.hideInhibits &&
               stayOnTop == o.stayOnTop && address == o.address && directory == o.directory &&
               backupAddress == o.backupAddress && backupDirectory == o.backupDirectory;
    }
};

Dialogs::Dialogs(Panel& panel, SimView& view, Random& random, EventLog& log, World world)
    : panel_(panel), view_(view), random_(random), log_(log), world_(std::move(world)) {}

Dialogs::Settings Dialogs::current() const {
    const PanelState& s = panel_.state;
    Settings now;
    now.pollPeriod = s.IpPollPeriod;
    now.refreshRate = s.RefreshRate;
    now.timeOut = s.TimeOut;
    now.ipTimeOut = s.IpTimeOut;
    now.output = s.OutputChannel;
    now.port = s.IpPort;
    now.hideInhibits = isTrue(s.HideInhibits);
    now.stayOnTop = s.StayOnTop == ZOrderTopMost;
    now.address = s.IpAddress;
    now.directory = s.ServerPath;
    now.backupAddress = s.BackupIpAddress;
    now.backupDirectory = s.BackupServerPath;
    now.configFile = fileBytes(fs::path(s.AppDir) / ConfigFileName);
    now.programFile = fileBytes(fs::path(s.AppDir) / ProgramSettingsFileName);
    return now;
}

void Dialogs::checkCancel(const Settings& before) {
    const Settings after = current();
    if (!after.sameValues(before) || after.configFile != before.configFile || after.programFile != before.programFile)
        world_.fail("Settings", "Cancel changed a setting:" + after.differences(before));
}

// The main timer runs at the period of the mode in effect.
void Dialogs::checkTimerFollowsTheMode() {
    const PanelState& s = panel_.state;
    const std::int64_t period = isTrue(s.TcpIpMode) ? std::int64_t{s.IpPollPeriod} * 1000 : s.RefreshRate;
    const std::int64_t running = view_.timers[MainTimer::FileCheck].intervalMs;
    if (running != period)
        world_.fail("Settings", "the main timer runs every " + std::to_string(running) + " ms, not the " +
                                    std::to_string(period) + " ms of the mode in effect");
}

void Dialogs::setup() {
    if (open_) return;  // already up further down the call chain
    open_ = true;
    struct Closing {
        bool& open;
        ~Closing() { open = false; }
    } closing{open_};
    PanelState& s = panel_.state;
    const bool tcpIp = isTrue(s.TcpIpMode);
    // The dialog opens as the window does: the settings in its boxes, the
    // destination under control chosen in its list.
    s.SetupOpen = True;
    s.SetupOutput = s.DestIndex;
    const std::vector<DestinationEntry> entries = ActivationDestinations(s);
    const Settings before = current();
    SetupInput in;
    in.tcpIpMode = tcpIp;
    in.ipAddress = s.IpAddress;
    in.ipPort = std::to_string(s.IpPort);
    in.ipPassword = s.IpPassword;
    in.pollPeriod = std::to_string(s.IpPollPeriod);
    in.refreshRate = std::to_string(s.RefreshRate);
    in.timeOut = std::to_string(s.TimeOut);
    in.ipTimeOut = std::to_string(s.IpTimeOut);
    if (!tcpIp) in.serverPath = s.ServerPath;
    // While the panel controls no destination the list opens with none chosen.
    const int chosen = EntryForSetupOutput(entries, s.SetupOutput);
    if (chosen >= 0 && entries[static_cast<std::size_t>(chosen)].isDestination() && !s.NoControlledDestination)
        in.destination = entries[static_cast<std::size_t>(chosen)].number;
    in.hideInhibits = isTrue(s.HideInhibits);
    in.stayOnTop = s.StayOnTop == ZOrderTopMost;

    // What the operator changes, and what OK must then store.
    Settings expected = before;
    bool refusable = false;
    std::string words = "operator: setup";
    const std::optional<int> forced = chooseNext_;
    chooseNext_.reset();
    if (forced) {
        for (const DestinationEntry& entry : entries)
            if (entry.isDestination() && entry.number == *forced) in.destination = expected.output = *forced;
        log_.add(words + ", destination " + std::to_string(*forced) + (in.destination ? "" : " (not listed)") + "; OK");
        const SetupOutcome outcome = ApplySetup(panel_, in);
        if (!outcome.accepted) {
            s.SetupOpen = False;
            world_.fail("Settings", "setup refused the destination chosen in calm ('" + view_.lastMessage + "')");
        } else if (in.destination) {
            world_.destinationChosen();
        }
        return;
    }
    auto timing = [&](std::string& box, std::int32_t& field, const char* name, std::int32_t low, std::int32_t high) {
        if (!random_.chance(0.2)) return;
        const Typed typed = typeTiming(random_, low, high);
        box = typed.text;
        words += std::string(", ") + name + " '" + typed.text + "'";
        if (typed.value) field = *typed.value;
        else refusable = true;
    };
    timing(in.pollPeriod, expected.pollPeriod, "poll period", 1, 3);
    timing(in.refreshRate, expected.refreshRate, "refresh rate", 20, 500);
    timing(in.timeOut, expected.timeOut, "time-out", 1, 5);
    timing(in.ipTimeOut, expected.ipTimeOut, "IP time-out", 1, 8);
    if (random_.chance(0.05)) {
        // File Mode has no port box: what it holds is not looked at.
        in.ipPort = random_.chance(0.5) ? "abc" : "70000";
        words += ", port '" + in.ipPort + "'";
        refusable = refusable || tcpIp;
    }
    if (random_.chance(0.25) && !entries.empty()) {
        const DestinationEntry& entry = random_.pick(entries);
        if (entry.isDestination()) {
            in.destination = entry.number;
            expected.output = entry.number;
            words += ", destination " + std::to_string(entry.number);
        }
    }
    if (random_.chance(0.15)) {
        in.hideInhibits = !in.hideInhibits;
        expected.hideInhibits = in.hideInhibits;
        words += in.hideInhibits ? ", hide inhibits" : ", show inhibits";
    }
    if (random_.chance(0.1)) {
        // The other mode chosen, its server entered, and one of its timings
        // typed wrong: OK must refuse it whole, and leave the mode, the link
        // and the timer as they were for the Cancel that follows.
        in.tcpIpMode = !tcpIp;
        if (in.tcpIpMode) {
            in.ipAddress = world_.mainIpAddress;
            (random_.chance(0.5) ? in.pollPeriod : in.ipTimeOut) = "0";
        } else {
            in.serverPath = world_.mainDirectory;
            (random_.chance(0.5) ? in.refreshRate : in.timeOut) = "0";
        }
        words += std::string(", ") + (in.tcpIpMode ? "TCP/IP Mode" : "File Mode") + " with a timing of 0";
        refusable = true;
    }
    if (random_.chance(0.15)) {
        // The backup server dialog, opened from setup: no backup, the other
        // server, or the main server itself (which it refuses).
        BackupInput backup;
        backup.tcpIpMode = in.tcpIpMode;
        const int choice = random_.below(3);
        const bool backupTcpIp = in.tcpIpMode;
        const std::string other = backupTcpIp ? world_.backupIpAddress : world_.backupDirectory;
        const std::string itself = backupTcpIp ? in.ipAddress : in.serverPath;
        const std::string entered = choice == 0 ? "" : choice == 1 ? other : itself;
        if (backupTcpIp) {
            backup.ipAddress = entered;
            backup.ipPort = std::to_string(s.IpPort);
        } else {
            backup.serverPath = entered;
        }
        const MainServerEntered main{in.ipAddress, in.ipPort, in.serverPath};
        const bool accepted = CheckBackupServer(panel_, backup, main).accepted;
        words += ", backup '" + entered + "' " + (accepted ? "accepted" : "refused");
        // Compared with the main server as entered: a port typed wrong there
        // makes another server of it.
        if (accepted && choice == 2 && in.ipPort == std::to_string(s.IpPort)) world_.fail("Settings", "the backup dialog took the main server as its backup");
        if (accepted) {
            (backupTcpIp ? in.tcpBackup : in.fileBackup) = backup;
            (backupTcpIp ? expected.backupAddress : expected.backupDirectory) = entered;
        }
    }
    const bool ok = random_.chance(0.7);
    log_.add(words + (ok ? "; OK after a while" : "; Cancel after a while"));
    world_.passTime(random_.between(0, 1500));

    if (!ok) {
        s.SetupOpen = False;
        checkCancel(before);
        checkTimerFollowsTheMode();
        return;
    }
    const SetupOutcome outcome = ApplySetup(panel_, in);
    log_.add(std::string("setup: ") +
             (outcome.accepted ? "accepted"
                               : "refused (field " + std::to_string(static_cast<int>(outcome.refused)) + ", message '" +
                                     view_.lastMessage + "')"));
    if (!outcome.accepted) {
        s.SetupOpen = False;  // the operator gives up with Cancel
        // A destination list that changed under the dialog, and a directory
        // that cannot be read just now, are refused rightly.
        if (!refusable && outcome.refused != SetupField::Destination && outcome.refused != SetupField::ServerDirectory)
            world_.fail("Settings", "setup refused what the operator entered correctly (field " +
                                        std::to_string(static_cast<int>(outcome.refused)) + ", message '" +
                                        view_.lastMessage + "')");
        // A refused OK changes nothing, so the Cancel after it leaves the
        // panel as it was before the dialog opened: settings, files, mode
        // and the timer of that mode.
        if (isTrue(s.TcpIpMode) != tcpIp) world_.fail("Settings", "a refused setup changed the link mode");
        checkCancel(before);
        checkTimerFollowsTheMode();
        return;
    }
    checkTimerFollowsTheMode();
    if (refusable) world_.fail("Settings", "setup accepted a value the configuration cannot take:" + current().differences(before));
    if (in.destination) world_.destinationChosen();
    const Settings after = current();
    if (!after.sameValues(expected)) world_.fail("Settings", "OK stored other settings than the operator entered:" + after.differences(expected));
    // The files hold what the panel holds.
    PanelState reread;
    SimView scratchView(view_.clock());
    Panel scratch{reread, scratchView, nullptr, panel_.clock};
    InitPanelState(reread);
    reread.AppDir = s.AppDir;
    ReadBackupSettings(reread);
    if (!ReadIniFile(scratch) || reread.IpPollPeriod != s.IpPollPeriod || reread.RefreshRate != s.RefreshRate ||
        reread.TimeOut != s.TimeOut || reread.IpTimeOut != s.IpTimeOut || reread.OutputChannel != s.OutputChannel ||
        reread.HideInhibits != s.HideInhibits || reread.BackupIpAddress != s.BackupIpAddress ||
        reread.BackupServerPath != s.BackupServerPath)
        world_.fail("Settings", "the configuration files do not hold the settings OK stored");
}

void Dialogs::displayListEditor() {
    if (open_) return;
    open_ = true;
    struct Closing {
        bool& open;
        ~Closing() { open = false; }
    } closing{open_};
    PanelState& s = panel_.state;
    const Settings before = current();
    // The editor's list: some of the sources, and now and then one the
    // switcher may no longer have when OK comes.
    std::vector<std::string> keys;
    std::vector<bool> wanted;
    for (int source = 0; source < s.NumSources + 3; ++source) {
        if (!random_.chance(0.7)) continue;
        char key[16];
        std::snprintf(key, sizeof key, "Ch.%04d", source + 1);
        keys.emplace_back(key);
    }
    const std::string flagsBefore = s.DisplayListFlags;
    const bool ok = random_.chance(0.7);
    log_.add("operator: display list with " + std::to_string(keys.size()) + " rows; " +
             (ok ? "OK after a while" : "Cancel after a while"));
    world_.passTime(random_.between(0, 1500));
    if (!ok) {
        checkCancel(before);
        if (s.DisplayListFlags.size() == flagsBefore.size() && s.DisplayListFlags != flagsBefore)
            world_.fail("Settings", "Cancel changed the display list");
        return;
    }
    ApplyDisplayList(panel_, keys);
    std::string expected(static_cast<std::size_t>(std::max(0, s.NumSources)), '0');
    for (const std::string& key : keys) {
        const int source = std::stoi(key.substr(3)) - 1;
        if (source < s.NumSources) expected[static_cast<std::size_t>(source)] = '1';
    }
    if (s.DisplayListFlags != expected) world_.fail("Settings", "the display list holds other rows than the editor's");
}

}  // namespace simulation
