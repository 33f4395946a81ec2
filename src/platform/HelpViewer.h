// The panel's user guide, bundled with the program.
#pragma once

class QWidget;

namespace routelet::platform {

// Opens (or brings forward) the help window with the guide's contents. It
// opens beside `owner`'s window, not over it; once open it stays where the
// operator puts it.
void showHelpContents(QWidget* owner);

}  // namespace routelet::platform
