#include "dialogs/DialogSize.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLayout>

namespace routelet {

namespace {

// The title bar belongs to the window manager, whose font the program cannot
// ask for: title bars commonly show the title in a bold face somewhat larger
// than the dialog's text, beside an icon on one side and three buttons on the
// other, each about a line and a half wide.
int titleBarWidth(const QDialog* dialog) {
    QFont font = dialog->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    const QFontMetrics metrics(font);
    const int decorations = 4 * (metrics.height() * 3 / 2);
    return metrics.horizontalAdvance(dialog->windowTitle()) + decorations;
}

}  // namespace

void FitWidthToTitle(QDialog* dialog) { dialog->setMinimumWidth(titleBarWidth(dialog)); }

void ShrinkToContent(QDialog* dialog) {
    if (QLayout* layout = dialog->layout()) layout->activate();
    dialog->adjustSize();  // never below the minimum size, so never narrower than the title
}

}  // namespace routelet
