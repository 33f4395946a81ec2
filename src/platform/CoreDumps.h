// The panel holds the server's password and the user's password in memory
// from start to end. A core dump would write them to disk in clear, and a
// debugger attached by another program of the same user could read them.
#pragma once

namespace routelet::platform {

// From now on this process leaves no core dump and cannot be attached to by
// an unprivileged debugger (Linux: not dumpable; other POSIX systems: a core
// size limit of 0 that cannot be raised again). Windows writes no core files
// of its own; crash dumps there are the system's settings. False when the
// system refused.
bool KeepMemoryOutOfCoreDumps();

}  // namespace routelet::platform
