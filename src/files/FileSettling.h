// Whether a network data file must be read (again), and what a read of it
// leaves in its FileReadMark. A file is read when it is another file than the
// one read last, when its time or length moved, when it changed while it was
// read, and once more when a read met a write time too recent to rule out a
// write still to come within the same tick of the file clock. After that the
// file is settled: only its look (time and length) is watched.
#pragma once

#include "ground/FileReadMark.h"
#include "platform/FileAccess.h"

#include <chrono>
#include <optional>
#include <string>

namespace routelet::ndf {

using SteadyTime = std::chrono::steady_clock::time_point;

// How long a file keeps the write time of a write under way. File systems
// that keep whole seconds (some keep two) need seconds; the rest, the tick of
// the writer's clock, which stays far below a tenth of a second.
std::chrono::milliseconds FileClockTick(std::filesystem::file_time_type lastWrite);

bool NeedsRead(const FileReadMark& mark, const std::string& file, const platform::FileLook& look, SteadyTime now);

// After a good read begun at `readStart`: `before` is how the file looked
// when the read began, `after` when it ended (nothing when that could not be
// told, which counts as changed).
void MarkRead(FileReadMark& mark, const std::string& file, const platform::FileLook& before,
              const std::optional<platform::FileLook>& after, SteadyTime readStart);

}  // namespace routelet::ndf
