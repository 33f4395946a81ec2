// Sizing the dialogs to what they show.
#pragma once

class QDialog;

namespace routelet {

// Keeps the dialog at least as wide as its title needs in the window's title
// bar, with room for the bar's icon and buttons, so the title is never cut
// however narrow the controls are.
void FitWidthToTitle(QDialog* dialog);

// Resizes the dialog to what its layout needs now, after a frame was hidden
// or shown; never below its minimum size.
void ShrinkToContent(QDialog* dialog);

}  // namespace routelet
