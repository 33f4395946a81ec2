#include "platform/CoreDumps.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace routelet::platform {

bool KeepMemoryOutOfCoreDumps() {
#ifdef _WIN32
    return true;
#else
    bool kept = true;
#ifdef __linux__
    // A dump handler behind a pipe ignores the size limit; it honours this.
    kept = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
#endif
    // Both limits: the soft one alone could be raised again.
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_CORE, &none) == 0 && kept;
#endif
}

}  // namespace routelet::platform
