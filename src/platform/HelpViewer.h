// The panel's user guide, bundled with the program.
#pragma once

class QWidget;

namespace routelet::platform {

// Opens (or brings forward) the help window with the guide's contents.
void showHelpContents(QWidget* owner);

}  // namespace routelet::platform
