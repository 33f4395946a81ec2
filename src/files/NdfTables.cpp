#include "files/NdfTables.h"

#include "files/FileSettling.h"
#include "files/NdfFileAccess.h"
#include "files/NdfReaders.h"
#include "files/NameCase.h"
#include "ground/Failover.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

namespace routelet::ndf {

namespace {


std::filesystem::path inServerPath(const PanelState& s, const char* fileName) {
    return std::filesystem::path(ActiveServerPath(s) + fileName);
}

// Asked only once the exact name is found missing.
std::optional<std::filesystem::path> otherCase(PanelState& s, const char* fileName) {
    return OtherCaseName(s.ServerDirectoryNames, ActiveServerPath(s), fileName);
}

enum class FileTime { Absent, Unchanged, Changed };

// A file's time compared with the one recorded at its last good read. The
// new time is recorded only by a read that succeeds, so a file caught
// half-written is read again at the next look even when it does not change
// after that.
struct FileMark {
    FileTime state = FileTime::Absent;
    std::string time;
};

FileMark takeFileTime(const std::filesystem::path& file, Reread when, const std::string& recorded) {
    const auto now = FileTimeText(file);
    if (!now) return {};
    if (when == Reread::WhenChanged && SameFileTime(recorded, *now)) return {FileTime::Unchanged, {}};
    return {FileTime::Changed, *now};
}

// Records the mark when the read succeeded and passes the result on.
Load recordIfRead(Load result, const FileMark& mark, std::string& recorded) {
    if (result != Load::Failed) recorded = mark.time;
    return result;
}

std::string defaultSourceName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "Inpt%04d", number + 1);
    return name;
}

// Names by source number, for what shows every source in number order.
// Numbers no entry names keep their default name.
void rebuildSourceAlphas(PanelState& s) {
    s.SourceAlphas.clear();
    s.SourceAlphas.reserve(static_cast<std::size_t>(std::max(s.NumSources, 0)));
    for (int n = 0; n < s.NumSources; ++n) s.SourceAlphas.push_back(defaultSourceName(n));
    for (std::size_t k = 0; k < s.SourceList.size() && k < s.SourceListNumbers.size(); ++k) {
        const int number = s.SourceListNumbers[k];
        if (number >= 0 && number < static_cast<int>(s.SourceAlphas.size()))
            s.SourceAlphas[static_cast<std::size_t>(number)] = s.SourceList[k];
    }
}

void storeSources(PanelState& s, AlphaTables& t) {
    s.SwitcherType = t.switcherType;
    s.NumSources = t.numSources;
    s.SourceList = std::move(t.sourceNames);
    s.SourceListNumbers = std::move(t.sourceNumbers);
    s.SourcePosition.assign(s.SourceList.size(), 0);
}

void storeDestinations(PanelState& s, AlphaTables& t) {
    s.NumDestinations = t.numDestinations;
    s.DestList = std::move(t.destNames);
    s.DestListNumbers = std::move(t.destNumbers);
}

// The pseudo-source "nothing routed", numbered after the last real source.
void appendOffEntry(PanelState& s) {
    const auto number = static_cast<std::int16_t>(s.SourceList.size());
    s.SourceList.push_back(OffSourceName);
    s.SourceListNumbers.push_back(number);
    s.SourcePosition.resize(static_cast<std::size_t>(number) + 1, 0);
    s.SourcePosition[static_cast<std::size_t>(number)] = number;
    s.NumSources = number + 1;
}

Load storeNames(PanelState& s, AlphaTables t) {
    switch (t.status) {
    case AlphaStatus::Truncated:
        return Load::Failed;
    case AlphaStatus::SourceCountBelowOne:
        s.SwitcherType = t.switcherType;
        s.NumSources = t.numSources;
        return Load::CountBelowOne;
    case AlphaStatus::DestCountBelowOne:
        storeSources(s, t);
        s.NumDestinations = t.numDestinations;
        return Load::CountBelowOne;
    case AlphaStatus::Complete:
        break;
    }
    storeSources(s, t);
    storeDestinations(s, t);
    if (s.SwitcherType == SwitcherTypeWithOff) appendOffEntry(s);
    rebuildSourceAlphas(s);
    return Load::Read;
}

}  // namespace

Load LoadNames(PanelState& s, Reread when, SteadyTime now) {
    struct Format {
        const char* fileName;
        std::size_t maxBytes;
        AlphaTables (*read)(ByteView);
    };
    static const Format formats[] = {{"lalpha.ndf", MaxLalphaSize, ReadLalpha},
                                     {"Alpha.ndf", FixedAlphaSize, ReadFixedAlpha}};
    for (const Format& format : formats) {
        auto path = inServerPath(s, format.fileName);
        auto look = platform::LookAt(path);
        if (!look) {
            const auto other = otherCase(s, format.fileName);
            if (!other) continue;
            path = *other;
            look = platform::LookAt(path);
            if (!look) continue;
        }
        if (when == Reread::WhenChanged && !NeedsRead(s.NamesMark, path.string(), *look, now)) return Load::Unchanged;
        ByteFile file(path);
        const auto before = file.look();
        const auto bytes = before ? file.readAll(format.maxBytes) : std::nullopt;
        if (!bytes) return Load::Failed;
        const Load result = storeNames(s, format.read(*bytes));
        if (result == Load::Failed) return result;
        MarkRead(s.NamesMark, path.string(), *before, file.look(), now);
        s.AlphaFileTime = FileTimeText(before->lastWrite);
        return result;
    }
    return Load::Absent;
}

namespace {

Load loadCrosspointsFrom(PanelState& s, ByteFile& file, const std::string& path, bool variableFormat, Reread when,
                        SteadyTime now) {
    const auto counter = file.firstByte();
    const auto before = file.look();
    if (!counter || !before) return Load::Failed;
    if (when == Reread::WhenChanged && *counter == s.XptMapCounter && !NeedsRead(s.CrosspointMark, path, *before, now))
        return Load::Unchanged;

    const auto bytes = file.readAll(variableFormat ? MaxLxptmapSize : FixedXptmapSize);
    if (!bytes) return Load::Failed;
    const auto after = file.look();
    auto map = variableFormat ? ReadLxptmap(*bytes, s.NumSources) : ReadFixedXptmap(*bytes, s.NumDestinations);
    if (!map) return Load::Failed;
    s.Crosspoints = std::move(*map);
    s.CrosspointMapRead = true;
    // The counter of the map actually read: a map caught while the server
    // rewrote it is read again at the next look.
    s.XptMapCounter = bytes->empty() ? *counter : (*bytes)[0];
    MarkRead(s.CrosspointMark, path, *before, after, now);
    return Load::Read;
}

}  // namespace

CrosspointLoad LoadCrosspoints(PanelState& s, Reread when, SteadyTime now) {
    for (const bool variableFormat : {true, false}) {
        const char* name = variableFormat ? "lxptmap.ndf" : "Xptmap.ndf";
        auto path = inServerPath(s, name);
        ByteFile file(path);
        if (!file.isOpen() && !FileExists(path)) {
            const auto other = otherCase(s, name);
            if (!other) continue;
            path = *other;
            file = ByteFile(path);
        }
        // Whatever stands under the variable map's name is its map; the
        // fixed one counts only as a file that opens.
        if (variableFormat || file.isOpen())
            return {loadCrosspointsFrom(s, file, path.string(), variableFormat, when, now), variableFormat};
    }
    return {Load::Absent, false};
}

namespace {

// Every row of the shape is rewritten by the read, so a map that already has
// the size only needs its spare row cleared; its rows keep their memory until
// each is replaced.
void sizeForShape(InhibitTable& map, const InhibitShape& shape) {
    if (map.rows() != shape.rows + 1 || map.cols() != shape.cols + 1)
        map.resize(shape.rows + 1, shape.cols + 1);
    else
        map.clearRow(shape.rows);
}

// The shape of a linhbt.ndf whose length holds all its cells.
std::optional<InhibitShape> completeShape(ByteFile& file) {
    const auto length = file.length();
    std::uint8_t header[LinhbtHeaderSize];
    if (!length || *length < LinhbtHeaderSize || !file.readNext(header)) return std::nullopt;
    const auto shape = ReadLinhbtShape(header);
    if (!shape || *length - LinhbtHeaderSize < shape->cells()) return std::nullopt;
    return shape;
}

// The inhibit map can be hundreds of millions of cells: its characters are
// converted in chunks straight from the file into the table, with no copy of
// the whole file. The length is checked against the shape before the table
// is sized; a file cut short while it is read fails with the cells read so far.
bool readLinhbtFile(const std::filesystem::path& path, InhibitTable& map) {
    ByteFile file(path);
    const auto shape = completeShape(file);
    if (!shape) return false;

    sizeForShape(map, *shape);
    LinhbtCursor cursor;
    LinhbtCellReader cells(*shape, map, cursor);
    constexpr std::size_t Chunk = 64 * 1024;
    std::vector<std::uint8_t> buffer(std::min(Chunk, shape->cells()));
    for (std::size_t cell = 0; cell < shape->cells(); cell += buffer.size()) {
        const std::span<std::uint8_t> chunk(buffer.data(), std::min(buffer.size(), shape->cells() - cell));
        if (!file.readNext(chunk)) {
            cells.finish();
            return false;
        }
        cells.feed(chunk);
    }
    return true;
}

// ---- a large linhbt.ndf, a slice per call ----

void stopSlicedRead(PanelState& s) {
    InhibitFileRead none;
    std::swap(s.InhibitReading, none);  // gives the half-built map's memory back
}

// Reads slices until the file is done or the budget is spent.
Load continueSlicedRead(PanelState& s, std::chrono::microseconds budget) {
    InhibitFileRead& r = s.InhibitReading;
    const InhibitShape shape{r.rows, r.cols};
    ByteFile file(r.path);
    const auto current = completeShape(file);
    if (!current || current->rows != r.rows || current->cols != r.cols || !file.seekTo(LinhbtHeaderSize + r.cellsRead)) {
        stopSlicedRead(s);
        return Load::Failed;
    }
    LinhbtCellReader cells(shape, r.staged, r.cursor);
    std::vector<std::uint8_t> buffer(InhibitSliceCells);
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (r.cellsRead < shape.cells()) {
        const std::span<std::uint8_t> chunk(buffer.data(), std::min<std::size_t>(buffer.size(), shape.cells() - r.cellsRead));
        if (!file.readNext(chunk)) {
            stopSlicedRead(s);
            return Load::Failed;
        }
        cells.feed(chunk);
        r.cellsRead += chunk.size();
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    if (r.cellsRead < shape.cells()) return Load::InProgress;
    s.InhibitMap = std::move(r.staged);
    s.InhibitFileTime = r.fileTime;
    stopSlicedRead(s);
    return Load::Read;
}

Load beginSlicedRead(PanelState& s, const std::filesystem::path& path, const FileMark& mark,
                     std::chrono::microseconds budget) {
    ByteFile file(path);
    const auto shape = completeShape(file);
    if (!shape) return Load::Failed;
    if (shape->cells() <= InhibitSliceCells)
        return recordIfRead(readLinhbtFile(path, s.InhibitMap) ? Load::Read : Load::Failed, mark, s.InhibitFileTime);
    InhibitFileRead& r = s.InhibitReading;
    r.active = true;
    r.path = path.string();
    r.fileTime = mark.time;
    r.rows = shape->rows;
    r.cols = shape->cols;
    r.staged.resize(shape->rows + 1, shape->cols + 1);
    return continueSlicedRead(s, budget);
}

// The read under way still has the file it began with, unchanged.
// (The file may carry its name in another case: it is looked for in the
// directory in use.)
bool slicedReadStillValid(const PanelState& s, const std::filesystem::path& directory) {
    const InhibitFileRead& r = s.InhibitReading;
    const std::filesystem::path path(r.path);
    if (path.parent_path() != directory.parent_path()) return false;
    const auto now = FileTimeText(path);
    return now && SameFileTime(*now, r.fileTime);
}

// The file under `fileName`, or under that name in another case when only
// that exists; its mark.
std::pair<std::filesystem::path, FileMark> inhibitFile(PanelState& s, const char* fileName, Reread when) {
    auto path = inServerPath(s, fileName);
    FileMark mark = takeFileTime(path, when, s.InhibitFileTime);
    if (mark.state == FileTime::Absent)
        if (const auto other = otherCase(s, fileName)) {
            path = *other;
            mark = takeFileTime(path, when, s.InhibitFileTime);
        }
    return {path, mark};
}

}  // namespace

Load LoadInhibitsInSlices(PanelState& s, Reread when, std::chrono::microseconds budget) {
    auto variable = inServerPath(s, "linhbt.ndf");
    if (s.InhibitReading.active) {
        if (slicedReadStillValid(s, variable)) return continueSlicedRead(s, budget);
        stopSlicedRead(s);
    }
    FileMark mark;
    std::tie(variable, mark) = inhibitFile(s, "linhbt.ndf", when);
    if (mark.state == FileTime::Changed) return beginSlicedRead(s, variable, mark, budget);
    return LoadInhibits(s, when);
}

Load LoadInhibits(PanelState& s, Reread when) {
    if (s.InhibitReading.active) stopSlicedRead(s);
    const auto [variable, variableMark] = inhibitFile(s, "linhbt.ndf", when);
    switch (variableMark.state) {
    case FileTime::Unchanged: return Load::Unchanged;
    case FileTime::Changed:
        return recordIfRead(readLinhbtFile(variable, s.InhibitMap) ? Load::Read : Load::Failed, variableMark,
                            s.InhibitFileTime);
    case FileTime::Absent: break;
    }
    const auto [fixed, fixedMark] = inhibitFile(s, "Inhbt.ndf", when);
    switch (fixedMark.state) {
    case FileTime::Unchanged: return Load::Unchanged;
    case FileTime::Changed: {
        const auto bytes = ReadFileBytes(fixed, FixedInhbtSize);
        const bool read = bytes && ReadFixedInhbt(*bytes, s.NumSources, s.NumDestinations, s.InhibitMap);
        return recordIfRead(read ? Load::Read : Load::Failed, fixedMark, s.InhibitFileTime);
    }
    case FileTime::Absent: break;
    }
    return Load::Absent;
}

Load LoadStatus(PanelState& s, Reread when, SteadyTime now) {
    auto path = inServerPath(s, "Status.ndf");
    auto look = platform::LookAt(path);
    if (!look) {
        const auto other = otherCase(s, "Status.ndf");
        if (!other) return Load::Absent;
        path = *other;
        look = platform::LookAt(path);
        if (!look) return Load::Absent;
    }
    if (when == Reread::WhenChanged && !NeedsRead(s.StatusMark, path.string(), *look, now)) return Load::Unchanged;
    ByteFile file(path);
    const auto before = file.look();
    const auto status = before ? file.firstByte() : std::nullopt;
    if (!status) return Load::Failed;
    s.StatusByte = *status;
    MarkRead(s.StatusMark, path.string(), *before, file.look(), now);
    s.StatusFileTime = FileTimeText(before->lastWrite);
    return Load::Read;
}

bool RebuildSourcePositions(PanelState& s) {
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(s.NumSources, 0)), s.SourceListNumbers.size());
    for (std::size_t k = 0; k < count; ++k) {
        const int number = s.SourceListNumbers[k];
        if (number < 0 || number >= s.NumSources || number >= static_cast<int>(s.SourcePosition.size())) return false;
        s.SourcePosition[static_cast<std::size_t>(number)] = static_cast<std::int16_t>(k);
    }
    return true;
}

std::optional<int> FindRoutedSourcePosition(const PanelState& s) {
    if (!inRange(s.OutputChannel, s.Crosspoints.size())) return std::nullopt;
    const std::int16_t routed = s.Crosspoints[static_cast<std::size_t>(s.OutputChannel)].Sources[0];
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(s.NumSources, 0)), s.SourceListNumbers.size());
    for (std::size_t k = 0; k < count; ++k)
        if (s.SourceListNumbers[k] == routed) return static_cast<int>(k);
    return std::nullopt;
}

std::optional<int> FindFirstDestPosition(const PanelState& s) {
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(s.NumDestinations, 0)), s.DestListNumbers.size());
    for (std::size_t d = 0; d < count; ++d)
        if (s.DestListNumbers[d] == s.OutputChannel) return static_cast<int>(d);
    return std::nullopt;
}

std::optional<int> FindLastDestPosition(const PanelState& s) {
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(s.NumDestinations, 0)), s.DestListNumbers.size());
    for (std::size_t d = count; d-- > 0;)
        if (s.DestListNumbers[d] == s.OutputChannel) return static_cast<int>(d);
    return std::nullopt;
}

}  // namespace routelet::ndf
