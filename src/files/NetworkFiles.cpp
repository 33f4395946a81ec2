#include "files/NetworkFiles.h"

namespace routelet {

bool ReadAlphaFile(Panel&) { return false; }
bool ReadServerFiles(Panel&) { return false; }

}  // namespace routelet
