/*
 * NeedsRead decides from a FileReadMark and the file's current look whether to read; MarkRead,
 * called after each good read with the looks from its start and end, updates that same mark.
 * firstSeen measures how long one look has stood, against the tick that FileClockTick derives from
 * the write time.
 */
#include "files/FileSettling.h"

namespace routelet::ndf {

namespace {

constexpr std::chrono::milliseconds WholeSecondTick{2000};  // FAT keeps two seconds
constexpr std::chrono::milliseconds FineTick{100};

bool sameLook(const FileReadMark& mark, const std::string& file, const platform::FileLook& look) {
    return mark.file == file && mark.lastWrite == look.lastWrite && mark.size == look.size;
}

}  // namespace

std::chrono::milliseconds FileClockTick(std::filesystem::file_time_type lastWrite) {
    const auto sinceEpoch = lastWrite.time_since_epoch();
    // A write time with no fraction of a second is taken as a whole-second clock: a time ending in
    // .000 gives 2000 ms, one ending in .350 gives 100 ms.
    const bool wholeSecond = sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch) ==
                             std::filesystem::file_time_type::duration::zero();
    return wholeSecond ? WholeSecondTick : FineTick;
}

bool NeedsRead(const FileReadMark& mark, const std::string& file, const platform::FileLook& look, SteadyTime now) {
    if (!sameLook(mark, file, look) || mark.changedUnderRead) return true;
    return !mark.settled && now - mark.firstSeen >= FileClockTick(look.lastWrite);
}

void MarkRead(FileReadMark& mark, const std::string& file, const platform::FileLook& before,
              const std::optional<platform::FileLook>& after, SteadyTime readStart) {
    const bool seenBefore = sameLook(mark, file, before) && !mark.changedUnderRead;
    // A read begun a tick after this look was first met cannot have been
    // followed by a write that kept the look.
    const bool settled = seenBefore && (mark.settled || readStart - mark.firstSeen >= FileClockTick(before.lastWrite));
    // firstSeen moves only for a new look, so repeated reads of one look keep counting from when
    // it was first met.
    if (!seenBefore) mark.firstSeen = readStart;
    mark.file = file;
    mark.lastWrite = before.lastWrite;
    mark.size = before.size;
    mark.changedUnderRead = !after || !(*after == before);
    mark.settled = settled && !mark.changedUnderRead;
}

}  // namespace routelet::ndf
