// The main window's place in the z-order: top-most or not, keeping its
// position and size.
#pragma once

#include <cstdint>

class QWidget;

namespace routelet::platform {

// insertAfter: -1 top-most, -2 not top-most (any other value counts as -2).
void setZOrder(QWidget* window, std::int32_t insertAfter);
bool isTopMost(const QWidget* window);

}  // namespace routelet::platform
