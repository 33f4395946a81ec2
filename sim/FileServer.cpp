#include "FileServer.h"

#include "NdfLayouts.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace sim {

namespace fs = std::filesystem;

namespace {

// The first bytes of a file, at most limit of them: a command file or a map
// counter needs no more, whatever else is in the directory.
std::optional<ndf::Bytes> readStart(const fs::path& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    ndf::Bytes content(limit);
    in.read(reinterpret_cast<char*>(content.data()), static_cast<std::streamsize>(limit));
    if (in.bad())
        return std::nullopt;
    content.resize(static_cast<std::size_t>(in.gcount()));
    return content;
}

// A modification time a whole second past the existing file's, and not before now.
fs::file_time_type laterStamp(const fs::path& target)
{
    using namespace std::chrono;
    auto stamp = floor<seconds>(fs::file_time_type::clock::now());
    std::error_code ec;
    const auto existing = fs::last_write_time(target, ec);
    if (!ec && floor<seconds>(existing) + seconds(1) > stamp)
        stamp = floor<seconds>(existing) + seconds(1);
    return stamp;
}

bool replaceFile(const fs::path& target, const ndf::Bytes& content, bool newStamp, std::string& error)
{
    fs::path temporary = target;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        out.close();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code ec;
    if (newStamp)
        fs::last_write_time(temporary, laterStamp(target), ec);
    if (!ec)
        fs::rename(temporary, target, ec);
    if (ec) {
        error = "cannot replace " + target.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace

FileServer::FileServer(const SwitcherModel& model, fs::path dir, bool fixedLayouts, QObject* parent)
    : QObject(parent), model_(model), dir_(std::move(dir)), fixed_(fixedLayouts)
{
    poll_.setInterval(PollIntervalMs);
    connect(&poll_, &QTimer::timeout, this, [this] {
        flush();
        pollCommandFiles();
    });
}

bool FileServer::start(std::string& error)
{
    std::error_code ec;
    if (!fs::is_directory(dir_, ec)) {
        error = "not a directory: " + dir_.string();
        return false;
    }
    if (fixed_ && !ndf::fitsFixedLayouts(model_)) {
        error = "the fixed file layouts need switcher type 1201 and at most 256 sources and destinations";
        return false;
    }
    // Carry the change counter on from a map left by an earlier run, so a
    // panel that read that map sees the new one as a change.
    const auto previous = readStart(dir_ / (fixed_ ? ndf::FixedMapName : ndf::VariableMapName), 1);
    if (previous && !previous->empty())
        mapCounter_ = previous->front();
    // Panels prefer the variable files: stale ones would hide the fixed ones.
    if (fixed_)
        for (const char* name : {ndf::VariableAlphaName, ndf::VariableMapName, ndf::VariableInhibitName})
            removeStale(name);
    ++mapCounter_;
    for (DataFile file : {Names, Map, Inhibits, Status}) {
        if (!write(file)) {
            error = "cannot write the data files in " + dir_.string();
            return false;
        }
    }
    poll_.start();
    return true;
}

void FileServer::crosspointsChanged()
{
    ++mapCounter_;
    markDirty(Map);
}

void FileServer::markDirty(DataFile file)
{
    dirty_[file] = true;
    flush();
}

void FileServer::setPaused(bool paused)
{
    paused_ = paused;
    if (paused) {
        std::error_code ec;
        fs::remove(dir_ / ndf::StatusName, ec);
        return;
    }
    for (const DataFile file : {Names, Map, Inhibits, Status})
        dirty_[file] = true;
    flush();
}

void FileServer::flush()
{
    if (paused_)
        return;
    for (auto& [file, dirty] : dirty_)
        if (dirty && write(file))
            dirty = false;
}

bool FileServer::write(DataFile file)
{
    const char* name = nullptr;
    ndf::Bytes content;
    bool newStamp = true;
    switch (file) {
    case Names:
        name = fixed_ ? ndf::FixedAlphaName : ndf::VariableAlphaName;
        content = fixed_ ? ndf::fixedAlphaFile(model_) : ndf::variableAlphaFile(model_);
        break;
    case Map:
        name = fixed_ ? ndf::FixedMapName : ndf::VariableMapName;
        content = fixed_ ? ndf::fixedCrosspointMap(model_, mapCounter_) : ndf::variableCrosspointMap(model_, mapCounter_);
        newStamp = false;
        break;
    case Inhibits:
        name = fixed_ ? ndf::FixedInhibitName : ndf::VariableInhibitName;
        content = fixed_ ? ndf::fixedInhibitMap(model_) : ndf::variableInhibitMap(model_);
        break;
    case Status:
        name = ndf::StatusName;
        content = ndf::statusFile(model_);
        break;
    }
    std::string error;
    if (replaceFile(dir_ / name, content, newStamp, error))
        return true;
    emit report(QString::fromStdString(error + " (will retry)"));
    return false;
}

void FileServer::pollCommandFiles()
{
    if (paused_)
        return;
    consume(ndf::NarrowCommandName, 2);
    consume(ndf::WideCommandName, 4);
}

// A command file is taken by renaming it first, so a panel writing the next
// command meanwhile creates a fresh file instead of losing it. A file shorter
// than its layout may still be being written: it gets a grace period.
void FileServer::consume(const char* name, std::size_t layoutSize)
{
    const fs::path path = dir_ / name;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec) {
        shortSince_.erase(name);
        return;
    }
    if (size < layoutSize) {
        const auto now = std::chrono::steady_clock::now();
        const auto [it, inserted] = shortSince_.try_emplace(name, now);
        if (inserted || now - it->second < std::chrono::milliseconds(ShortFileGraceMs))
            return;
    }
    shortSince_.erase(name);
    fs::path taken = path;
    taken += ".taken";
    fs::rename(path, taken, ec);
    if (ec)
        return; // still held by the writer: next poll
    const auto content = readStart(taken, layoutSize);
    fs::remove(taken, ec);
    const auto command = content ? (layoutSize == 2 ? ndf::narrowCommand(*content) : ndf::wideCommand(*content))
                                 : std::nullopt;
    if (!command) {
        emit report(QStringLiteral("%1: ignored, shorter than %2 bytes").arg(QString::fromLatin1(name)).arg(layoutSize));
        return;
    }
    emit crosspointRequested(command->source, command->destination, QString::fromLatin1(name));
}

void FileServer::removeStale(const char* name)
{
    std::error_code ec;
    if (fs::remove(dir_ / name, ec))
        emit report(QStringLiteral("removed stale %1 (it would hide the fixed files)").arg(QString::fromLatin1(name)));
}

} // namespace sim
