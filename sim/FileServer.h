// The File-Mode half: keeps the network data files in one directory up to
// date with the switcher model and consumes the crosspoint command files that
// panels leave there.
//
// Every data file is written to "<name>.tmp" and renamed over the old one, so
// a panel never reads a half-written file. The alpha, inhibit and status files
// get a modification time at least one whole second later than the file they
// replace (panels detect their changes by that time, possibly to the second);
// the crosspoint map carries a change counter instead. A write that fails
// (for example while a reader holds the file) is retried on the next poll.
#pragma once

#include "SwitcherModel.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sim {

class FileServer : public QObject {
    Q_OBJECT
public:
    static constexpr int PollIntervalMs = 50;
    static constexpr int ShortFileGraceMs = 1000;

    FileServer(const SwitcherModel& model, std::filesystem::path dir, bool fixedLayouts, QObject* parent = nullptr);

    // Checks the directory, writes every file and starts watching for command
    // files. On failure returns false with a reason in error.
    bool start(std::string& error);

    void namesChanged() { markDirty(Names); }
    void crosspointsChanged();
    void inhibitsChanged() { markDirty(Inhibits); }
    void linkChanged() { markDirty(Status); }

    // Paused, the server writes nothing, takes no command file and hides its
    // status file, as a server that stopped answering; resumed, it writes
    // every file again.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // One look at the command files; the timer calls it every PollIntervalMs.
    void pollCommandFiles();
    std::uint8_t mapCounter() const { return mapCounter_; }
    const std::filesystem::path& directory() const { return dir_; }

signals:
    // A panel asked for this crosspoint through a command file.
    void crosspointRequested(int source, int destination, const QString& file);
    void report(const QString& line);

private:
    enum DataFile { Names, Map, Inhibits, Status };

    void markDirty(DataFile file);
    void flush();
    bool write(DataFile file);
    void consume(const char* name, std::size_t layoutSize);
    void removeStale(const char* name);

    const SwitcherModel& model_;
    std::filesystem::path dir_;
    bool fixed_;
    std::uint8_t mapCounter_ = 0;
    bool paused_ = false;
    std::map<DataFile, bool> dirty_;
    std::map<std::string, std::chrono::steady_clock::time_point> shortSince_;
    QTimer poll_;
};

} // namespace sim
