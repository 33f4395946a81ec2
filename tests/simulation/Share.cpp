#include "Share.h"

#include "NdfLayouts.h"
#include "platform/FileAccess.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace simulation {

namespace fs = std::filesystem;
namespace ndf = sim::ndf;

namespace {

constexpr std::int64_t ServerPollMs = 100;
constexpr std::int64_t FirstStampSeconds = 1'600'000'000;
// The pieces of a rewrite in place land within one second of file time. A
// reader of whole-second times can only be sure it saw the last piece once
// that second is over, and cannot tell this share from one that keeps two
// seconds (FAT): the share counts as holding the switcher's state this long
// after the last piece.
constexpr std::int64_t PiecesWithinMs = 900;
constexpr std::int64_t WholeSecondReaderWaitMs = 2000;

std::string readWhole(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* fileName(int file) {
    switch (file) {
        case 0: return ndf::VariableAlphaName;
        case 1: return ndf::VariableMapName;
        case 2: return ndf::VariableInhibitName;
        default: return ndf::StatusName;
    }
}

const char* dirName(int which) { return which == Share::Main ? "main directory" : "backup directory"; }

}  // namespace

Share::Share(Random& random, SimClock& clock, Scheduler& scheduler, EventLog& log, Switcher& switcher,
             const fs::path& root)
    : random_(random), clock_(clock), scheduler_(scheduler), log_(log), switcher_(switcher) {
    dirs_[Main].path = root / "main";
    dirs_[Backup].path = root / "backup";
    switcher_.listeners.push_back([this](Change change, int) { switcherChanged(change); });
}

std::string Share::path(int which) const {
    return (dirs_[static_cast<std::size_t>(which)].path / "").string();
}

int Share::whichIs(const std::string& path) const { return path == this->path(Backup) ? Backup : Main; }

fs::path Share::fileOf(int which, File file) const { return dirs_[static_cast<std::size_t>(which)].path / fileName(file); }

void Share::start() {
    for (int which : {Main, Backup}) {
        fs::create_directories(dirs_[static_cast<std::size_t>(which)].path);
        for (File file : {Names, Map, Inhibits, Status}) write(which, file);
    }
    takeCommands();
}

std::string Share::content(int which, File file) {
    const sim::SwitcherModel& model = switcher_.model();
    auto bytes = [](const ndf::Bytes& b) { return std::string(b.begin(), b.end()); };
    switch (file) {
        case Names: return bytes(ndf::variableAlphaFile(model));
        case Map: return bytes(ndf::variableCrosspointMap(model, dirs_[static_cast<std::size_t>(which)].counter));
        case Inhibits: return bytes(ndf::variableInhibitMap(model));
        default: return bytes(ndf::statusFile(model));
    }
}

// Every write gets a modification time of its own, one simulated second after
// the share's previous one, so a changed file is always seen as changed.
void Share::writeBytes(int which, File file, const std::string& bytes) {
    Dir& dir = dirs_[static_cast<std::size_t>(which)];
    if (dir.lost) return;
    const fs::path target = fileOf(which, file);
    // Written beside and renamed over, as the server does; without waiting
    // for the disk, which a simulated share does not need.
    fs::path temporary = target;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return;
    }
    std::error_code renamed;
    fs::rename(temporary, target, renamed);
    if (renamed) {
        fs::remove(temporary, renamed);
        return;
    }
    dir.stamps[file] = FirstStampSeconds + static_cast<std::int64_t>(++repairs_);
    routelet::platform::SetLastWriteTime(
        target, fs::file_time_type(std::chrono::duration_cast<fs::file_time_type::duration>(
                    std::chrono::seconds(dir.stamps[file]))));
}

void Share::write(int which, File file, bool freshCounter) {
    Dir& dir = dirs_[static_cast<std::size_t>(which)];
    // A fresh counter moves on from the highest one used, even after a
    // counter held back by a fault, as the server's own counter does.
    if (file == Map && freshCounter) {
        dir.highestCounter = static_cast<std::uint8_t>(dir.highestCounter == 255 ? 1 : dir.highestCounter + 1);
        dir.counter = dir.highestCounter;
    }
    if (file == Map && clock_.ms() < dir.tornWritesUntilMs) {
        writeTorn(which, file);
        return;
    }
    writeBytes(which, file, content(which, file));
}

// The file's bytes written over its start, its length kept, under the time
// the share last gave it. False when there is no regular file to write.
bool Share::writeInPlace(int which, File file, const std::string& bytes) {
    Dir& dir = dirs_[static_cast<std::size_t>(which)];
    const fs::path target = fileOf(which, file);
    {
        std::fstream out(target, std::ios::binary | std::ios::in | std::ios::out);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    routelet::platform::SetLastWriteTime(
        target, fs::file_time_type(std::chrono::duration_cast<fs::file_time_type::duration>(
                    std::chrono::seconds(dir.stamps[file]))));
    return true;
}

// The server rewrites the file in place: its first piece (the map's counter
// byte and perhaps some records) now, the rest a moment later, both within
// one second of file time. A file whose length changes is written whole.
// The directory holds the switcher's state again once the second piece is in
// and a second of file time has passed.
void Share::writeTorn(int which, File file) {
    Dir& dir = dirs_[static_cast<std::size_t>(which)];
    if (dir.lost) return;
    const std::string whole = content(which, file);
    std::string now = readWhole(fileOf(which, file));
    if (now.size() != whole.size() || whole.empty()) {
        writeBytes(which, file, whole);
        return;
    }
    const auto piece = static_cast<std::size_t>(random_.between(1, static_cast<std::int64_t>(whole.size())));
    now.replace(0, piece, whole, 0, piece);
    dir.stamps[file] = FirstStampSeconds + static_cast<std::int64_t>(++repairs_);
    if (!writeInPlace(which, file, now)) {
        writeBytes(which, file, whole);
        return;
    }
    ++dir.faults;
    const std::int64_t restAfter = random_.between(1, PiecesWithinMs);
    scheduler_.at(clock_.ms() + restAfter, [this, which, file] {
        Dir& d = dirs_[static_cast<std::size_t>(which)];
        // Whatever the switcher holds by now: a later rewrite's first piece
        // may have come in between.
        if (!d.lost && !writeInPlace(which, file, content(which, file))) writeBytes(which, file, content(which, file));
        scheduler_.at(clock_.ms() + WholeSecondReaderWaitMs, [this, which] { faultEnded(which); });
    });
}

void Share::switcherChanged(Change change) {
    for (int which : {Main, Backup}) {
        switch (change) {
            case Change::Route: write(which, Map); break;
            case Change::Names: write(which, Names); break;
            case Change::Inhibit: write(which, Inhibits); break;
            case Change::Link: write(which, Status); break;
            case Change::Counts:
                for (File file : {Names, Map, Inhibits}) write(which, file);
                break;
        }
    }
}

// A fault stays in place until its repair runs; when the last fault of a
// directory is repaired, every other file is written afresh so that the
// directory holds the switcher's state in full again.
void Share::repairLater(int which, std::int64_t afterMs, std::function<void()> repair) {
    Dir& dir = dirs_[static_cast<std::size_t>(which)];
    ++dir.faults;
    scheduler_.at(clock_.ms() + afterMs, [this, which, repair = std::move(repair)] {
        repair();
        faultEnded(which);
    });
}

// When the last fault of a directory is over, every other file is written
// afresh so that the directory holds the switcher's state in full again.
void Share::faultEnded(int which) {
    Dir& d = dirs_[static_cast<std::size_t>(which)];
    if (--d.faults > 0) return;
    // A repair that ran while the directory was away left its file as
    // the fault made it.
    for (File file : {Names, Map, Inhibits, Status}) {
        std::error_code ec;
        if (fs::is_directory(fileOf(which, file), ec)) fs::remove_all(fileOf(which, file), ec);
    }
    if (!fs::is_regular_file(fileOf(which, Map))) write(which, Map);
    for (File file : {Names, Inhibits, Status}) write(which, file);
    if (d.faults > 0) return;  // rewritten in pieces again: the state is in once they are
    d.faithfulSinceMs = clock_.ms();
    log_.add(std::string(dirName(which)) + " holds the switcher's state in full again");
}

std::string Share::randomFault() {
    const int which = random_.below(2);
    Dir& dir = dirs_[static_cast<std::size_t>(which)];
    if (dir.lost) return "";
    const auto file = static_cast<File>(random_.below(FileCount));
    const std::string where = std::string(dirName(which)) + ": " + fileName(file);
    const std::int64_t lasting = random_.between(10, 6000);
    switch (random_.below(8)) {
        case 0: {
            // Rewritten in place: a reader meets the first part only. The map
            // is completed in place under the counter it already carries.
            const bool fresh = file == Map;
            if (fresh) write(which, Map);
            const std::string whole = content(which, file);
            writeBytes(which, file, whole.substr(0, static_cast<std::size_t>(random_.below(static_cast<int>(whole.size())))));
            repairLater(which, lasting, [this, which, file] { write(which, file, false); });
            return where + " half-written for " + std::to_string(lasting) + " ms";
        }
        case 1: {
            // The map changes under a counter that stays.
            const std::uint8_t held = dir.counter;
            repairLater(which, lasting, [this, which] { write(which, Map); });
            switcher_.listeners.push_back([this, which, held, until = clock_.ms() + lasting](Change, int) {
                Dir& d = dirs_[static_cast<std::size_t>(which)];
                if (clock_.ms() < until && d.counter != held) {
                    d.counter = held;
                    writeBytes(which, Map, content(which, Map));
                }
            });
            return std::string(dirName(which)) + ": the map's counter stays for " + std::to_string(lasting) + " ms";
        }
        case 2: {
            std::error_code ec;
            fs::remove(fileOf(which, file), ec);
            repairLater(which, lasting, [this, which, file] { write(which, file); });
            return where + " missing for " + std::to_string(lasting) + " ms";
        }
        case 3:
            writeBytes(which, file, "");
            repairLater(which, lasting, [this, which, file] { write(which, file); });
            return where + " empty for " + std::to_string(lasting) + " ms";
        case 4: {
            std::error_code ec;
            fs::remove(fileOf(which, file), ec);
            fs::create_directory(fileOf(which, file), ec);
            repairLater(which, lasting, [this, which, file] {
                std::error_code e;
                fs::remove(fileOf(which, file), e);
                write(which, file);
            });
            return where + " replaced by a directory for " + std::to_string(lasting) + " ms";
        }
        case 5: {
            const int flaps = static_cast<int>(random_.between(2, 8));
            for (int k = 0; k < flaps; ++k)
                scheduler_.at(clock_.ms() + random_.between(0, lasting), [this, which, k] {
                    writeBytes(which, Status, std::string(1, static_cast<char>(k % 2)));
                });
            repairLater(which, lasting + 1, [this, which] { write(which, Status); });
            return std::string(dirName(which)) + ": status byte flapping for " + std::to_string(lasting) + " ms";
        }
        case 6: {
            dir.tornWritesUntilMs = clock_.ms() + lasting;
            return std::string(dirName(which)) + ": the map rewritten in place in two pieces for " +
                   std::to_string(lasting) + " ms";
        }
        default: {
            std::error_code ec;
            fs::path away = dir.path;
            away += ".away";
            fs::rename(dir.path, away, ec);
            if (ec) return "";
            dir.lost = true;
            repairLater(which, lasting, [this, which, away] {
                Dir& d = dirs_[static_cast<std::size_t>(which)];
                std::error_code e;
                fs::rename(away, d.path, e);
                d.lost = false;
                write(which, Map);
            });
            return std::string(dirName(which)) + " lost for " + std::to_string(lasting) + " ms";
        }
    }
}

void Share::calm() {
    faultsOn = false;
    for (Dir& dir : dirs_) dir.tornWritesUntilMs = 0;
}

std::string Share::commandFileBytes(int which, bool wide) const {
    return readWhole(dirs_[static_cast<std::size_t>(which)].path / (wide ? ndf::WideCommandName : ndf::NarrowCommandName));
}

// The server's pick-up: a complete command file is taken and carried out.
void Share::takeCommands() {
    for (int which : {Main, Backup}) {
        if (dirs_[static_cast<std::size_t>(which)].lost) continue;
        for (bool wide : {false, true}) {
            const std::string bytes = commandFileBytes(which, wide);
            if (bytes.size() < (wide ? 4U : 2U)) continue;
            const ndf::Bytes raw(bytes.begin(), bytes.end());
            const auto command = wide ? ndf::wideCommand(raw) : ndf::narrowCommand(raw);
            std::error_code ec;
            fs::remove(dirs_[static_cast<std::size_t>(which)].path / (wide ? ndf::WideCommandName : ndf::NarrowCommandName), ec);
            if (onCommandTaken) onCommandTaken(which, wide ? ndf::WideCommandName : ndf::NarrowCommandName);
            if (!command) continue;
            if (faultsOn && ignoredCommands > 0 && random_.chance(ignoredCommands)) {
                log_.add(std::string(dirName(which)) + " ignores the panel's command file");
                continue;
            }
            const bool done = switcher_.route(command->source, command->destination);
            log_.add(std::string(dirName(which)) + ": the panel's command file routes source " +
                     std::to_string(command->source) + " to destination " + std::to_string(command->destination) +
                     (done ? "" : " (refused)"));
        }
    }
    scheduler_.at(clock_.ms() + ServerPollMs, [this] { takeCommands(); });
}

}  // namespace simulation
