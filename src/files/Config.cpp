#include "files/Config.h"

namespace routelet {

bool ReadIniFile(Panel&) { return false; }
bool WriteIniFile(const PanelState&) { return false; }
void SaveDisplayList(const PanelState&) {}

}  // namespace routelet
