// A line-based control channel on standard input for automated end-to-end
// tests (routelet --automation). Commands:
//   click NAME       clicks the button or menu item of that objectName, looking
//                    in the modal dialog first when one is up
//   type NAME TEXT   sets the text of a line edit
//   step up|down     an operator's click on the selector's arrows
//   state            prints the window texts, one "key=value" line each, then "end"
//   quit             closes the main window
// Message boxes are answered with OK and printed as "message|title|text".
// Every reply line goes to standard output and is flushed at once.
#pragma once

class QWidget;

namespace routelet {

void StartAutomation(QWidget* mainWindow);

}  // namespace routelet
