// The panel's own pictures, drawn in code so the program carries no image files.
#pragma once

#include <QPixmap>

namespace routelet::platform {

// A small crosspoint-grid mark: the window icon and the logo of the windows.
QPixmap routeletLogo(int size);
// The picture on the Take button.
QPixmap takeButtonPicture(int size);

}  // namespace routelet::platform
