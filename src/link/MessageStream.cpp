// Layouts, offsets from the command byte:
//   F8, unused, C (2), D0 (2), C × [R (2), R × run (2)], checksum, 255
//     run: low byte (bit 6 = inhibited, bits 0-5 = length low), high byte.
//     The message is exactly as long as its blocks.
//   EB, unused, S (2), unused (2), S × [key (2), M (2), M × 13-byte record],
//     checksum, 255. Bytes after the layout are ignored; the records are
//     skipped and may be cut short by the end of the message, as nothing of
//     them is kept.
#include "link/MessageStream.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"
#include "link/ByteManipulation.h"
#include "link/TraceSummary.h"

#include <algorithm>
#include <utility>

namespace routelet {

namespace {

constexpr std::uint8_t CmdInhibitMap = 0xF8;
constexpr int HeaderBytes = 5;
constexpr int SalvoCountKnownAt = 3;  // data bytes: unused, S low, S high
constexpr std::uint64_t SalvoRecordBytes = 13;

using Phase = RxStreamPhase;

// Moves up to `need` bytes of a field from the front of `run` into the
// stream; true once the field is complete (it is then at field[0..need-1]).
bool gather(RxStream& st, std::string_view& run, int need) {
    while (st.fieldHave < need && !run.empty()) {
        st.field[st.fieldHave++] = static_cast<std::uint8_t>(run.front());
        run.remove_prefix(1);
        ++st.placed;
    }
    if (st.fieldHave < need) return false;
    st.fieldHave = 0;
    return true;
}

std::int32_t fieldNumber(const RxStream& st, int at) { return CombineBytes(st.field[at], st.field[at + 1]); }

void endLayout(RxStream& st) {
    st.layoutDone = true;
    st.layoutEnd = st.placed;
}

// ---- inhibit map ----

// The map is built in a copy of the panel's, so that a message that proves
// unsound at its end leaves the panel's map as it was.
void startStaging(const PanelState& s, RxStream& st) {
    st.staged = s.InhibitMap;
    st.columns = std::min<long long>(s.NumSources, st.staged.cols());
    st.staging = true;
}

void finishBlock(RxStream& st) {
    if (!st.rowFault) st.staged.writeRow(st.row, static_cast<int>(std::min(st.source, st.columns)), st.inhibited);
    ++st.item;
    st.phase = st.item == st.count ? Phase::Trailing : Phase::ItemHead;
    if (st.item == st.count) endLayout(st);
}

// A block for a row beyond the map ends the writing there: the rows before
// it stay written, and the map does not count as received.
void startBlock(const PanelState& s, RxStream& st, std::int32_t runs) {
    if (!st.staging) startStaging(s, st);
    st.row = st.first + st.item;
    if (st.row < 0 || st.row >= st.staged.rows()) st.rowFault = true;
    st.source = 0;
    st.inhibited.clear();
    st.left = static_cast<std::uint64_t>(runs);
    st.phase = Phase::Runs;
    if (runs == 0) finishBlock(st);
}

void takeRun(RxStream& st, std::uint8_t low, std::uint8_t high) {
    if (st.rowFault) return;
    const bool inhibited = SplitFlagBit(low) == 1;
    const long long end = std::min(st.source + CombineBytes(low, high), st.columns);
    if (inhibited && st.source < end) st.inhibited.push_back({static_cast<int>(st.source), static_cast<int>(end)});
    st.source = std::max(st.source, end);
}

void readRuns(RxStream& st, std::string_view& run) {
    if (st.fieldHave > 0) {
        if (!gather(st, run, 2)) return;
        takeRun(st, st.field[0], st.field[1]);
        --st.left;
    }
    const std::uint64_t whole = std::min<std::uint64_t>(st.left, run.size() / 2);
    for (std::uint64_t r = 0; r < whole; ++r)
        takeRun(st, static_cast<std::uint8_t>(run[2 * r]), static_cast<std::uint8_t>(run[2 * r + 1]));
    run.remove_prefix(2 * whole);
    st.placed += 2 * whole;
    st.left -= whole;
    if (st.left == 0)
        finishBlock(st);
    else
        gather(st, run, 2);  // the first byte of a run whose second is still to come
}

void decodeInhibitMap(const PanelState& s, RxStream& st, std::string_view& run) {
    switch (st.phase) {
    case Phase::Header:
        if (!gather(st, run, HeaderBytes)) return;
        st.count = fieldNumber(st, 1);
        st.first = fieldNumber(st, 3);
        st.phase = st.count == 0 ? Phase::Trailing : Phase::ItemHead;
        if (st.count == 0) endLayout(st);
        return;
    case Phase::ItemHead:
        if (gather(st, run, 2)) startBlock(s, st, fieldNumber(st, 0));
        return;
    case Phase::Runs: readRuns(st, run); return;
    case Phase::Records:
    case Phase::Trailing:
        st.placed += run.size();
        run = {};
        return;
    }
}

void applyInhibitMap(PanelState& s, RxStream& st) {
    if (!st.staging) {  // no blocks
        s.PendingRequests &= ~PendingInhibitMap;
        return;
    }
    // A map that changed size while the message arrived is not this
    // message's to replace.
    if (st.staged.rows() != s.InhibitMap.rows() || st.staged.cols() != s.InhibitMap.cols()) return;
    s.InhibitMap = std::move(st.staged);
    if (!st.rowFault) s.PendingRequests &= ~PendingInhibitMap;
    KeepPresetInTables(s);
}

// ---- salvo events ----

void nextSalvoOrEnd(RxStream& st) { st.phase = st.item == st.count ? Phase::Trailing : Phase::ItemHead; }

void readSalvoHeader(RxStream& st, std::string_view& run) {
    const bool complete = gather(st, run, HeaderBytes);
    if (st.count < 0 && (complete || st.fieldHave >= SalvoCountKnownAt)) {
        st.count = fieldNumber(st, 1);
        st.keys.reserve(static_cast<std::size_t>(st.count));
        if (st.count == 0) {
            st.layoutDone = true;
            st.layoutEnd = SalvoCountKnownAt;
        }
    }
    if (complete) nextSalvoOrEnd(st);
}

void readSalvoHead(RxStream& st, std::string_view& run) {
    if (!gather(st, run, 4)) return;
    st.keys.push_back(static_cast<std::int16_t>(fieldNumber(st, 0)));
    ++st.item;
    if (st.item == st.count) endLayout(st);
    st.left = static_cast<std::uint64_t>(fieldNumber(st, 2)) * SalvoRecordBytes;
    if (st.left > 0)
        st.phase = Phase::Records;
    else
        nextSalvoOrEnd(st);
}

void skipRecords(RxStream& st, std::string_view& run) {
    const std::uint64_t n = std::min<std::uint64_t>(st.left, run.size());
    run.remove_prefix(static_cast<std::size_t>(n));
    st.placed += n;
    st.left -= n;
    if (st.left == 0) nextSalvoOrEnd(st);
}

void decodeSalvoEvents(RxStream& st, std::string_view& run) {
    switch (st.phase) {
    case Phase::Header: readSalvoHeader(st, run); return;
    case Phase::ItemHead: readSalvoHead(st, run); return;
    case Phase::Records: skipRecords(st, run); return;
    case Phase::Runs:
    case Phase::Trailing:
        st.placed += run.size();
        run = {};
        return;
    }
}

void applySalvoEvents(PanelState& s, RxStream& st) {
    s.NumSalvos = st.count;
    if (st.count != 0)
        s.SalvoKeys = std::move(st.keys);
    else
        s.SalvoNames.assign(1, "No Salvos");
    s.SalvoKeysCurrent = true;  // the keys of the server in use
    s.PendingRequests &= ~PendingSalvos;
}

// ---- both ----

void takeDataBytes(const PanelState& s, RxStream& st, std::string_view run) {
    if (st.head.size() < MaxTracedBytes) st.head.append(run.substr(0, MaxTracedBytes - st.head.size()));
    st.total += run.size();
    st.dataBytes += run.size();
    std::uint32_t sum = st.sum;
    for (const char c : run) sum += static_cast<std::uint8_t>(c);
    st.sum = sum;
    st.last = static_cast<std::uint8_t>(run.back());
    while (!run.empty()) {
        if (st.command == CmdInhibitMap)
            decodeInhibitMap(s, st, run);
        else
            decodeSalvoEvents(st, run);
    }
}

// Why a complete message is not applied; nullptr when it is sound.
const char* problemOf(const RxStream& st) {
    if (st.dataBytes == 0) return "wrong length";
    if (((st.sum - st.last) & 127U) != st.last) return "wrong checksum";
    if (!st.layoutDone) return "wrong length";
    const std::uint64_t withChecksum = st.layoutEnd + 1;
    const bool lengthOk = st.command == CmdInhibitMap ? st.dataBytes == withChecksum : st.dataBytes >= withChecksum;
    return lengthOk ? nullptr : "wrong length";
}

const char* finish(PanelState& s, RxStream& st) {
    const char* problem = problemOf(st);
    if (st.command == CmdInhibitMap) {
        if (problem == nullptr) applyInhibitMap(s, st);
        s.SelectorBusy = False;
    } else if (problem == nullptr) {
        applySalvoEvents(s, st);
    }
    return problem;
}

}  // namespace

void StartStream(RxStream& stream, std::uint8_t command) {
    ResetStream(stream);
    stream.active = true;
    stream.command = command;
    stream.head.assign(1, static_cast<char>(command));
    stream.total = 1;
}

void ResetStream(RxStream& stream) {
    // Swapped rather than assigned: a string assigned a short one keeps its
    // own storage.
    RxStream fresh;
    std::swap(stream, fresh);
}

StreamProgress FeedStream(Panel& panel, RxStream& stream, std::string_view bytes) {
    StreamProgress progress;
    const std::size_t stop = FirstCommandByte(bytes, 0, bytes.size());
    const std::size_t data = stop == std::string_view::npos ? bytes.size() : stop;
    if (data > 0) {
        try {
            takeDataBytes(panel.state, stream, bytes.substr(0, data));
        } catch (...) {
            // Out of memory while building: the rest of the message is read
            // to its end and the message is not applied.
            stream.layoutDone = false;
            stream.phase = Phase::Trailing;
        }
    }
    progress.taken = data;
    if (data == bytes.size()) return progress;
    if (static_cast<std::uint8_t>(bytes[data]) != EndOfMessage) {
        progress.step = StreamStep::CutShort;
        return progress;
    }
    if (stream.head.size() < MaxTracedBytes) stream.head.push_back(static_cast<char>(EndOfMessage));
    ++stream.total;
    ++progress.taken;
    progress.step = StreamStep::Ended;
    progress.problem = finish(panel.state, stream);
    DrawMainWindow(panel);
    return progress;
}

}  // namespace routelet
