#include "platform/HelpViewer.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

// The guide and its pictures are compiled into the static panel library, where
// the linker keeps a resource only when something refers to it: register it
// here, where it is shown. (The macro must stand outside any namespace.)
static void registerHelpResource() { Q_INIT_RESOURCE(help); }

namespace routelet::platform {

namespace {

// Wide enough for the guide's widest picture without a horizontal scroll bar.
constexpr int HelpWidth = 720;
constexpr int HelpHeight = 640;
constexpr int NarrowestHelp = 400;
constexpr int GapToPanel = 8;

// Puts the help window beside the panel, on the side with room for it, so
// that the panel stays in sight while the operator reads. When neither side
// has room, the window takes the wider side, narrowed to fit when it still
// reads well, and covers the panel only as far as it must.
void placeBeside(QWidget* window, const QWidget* panel) {
    const QRect anchor = panel->frameGeometry();
    const QScreen* screen = panel->screen() ? panel->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : anchor;
    // The window has no frame before it is first shown: take the panel's.
    const QSize frame(anchor.width() - panel->width(), anchor.height() - panel->height());
    const int roomRight = room.right() - anchor.right() - GapToPanel - frame.width();
    const int roomLeft = anchor.left() - room.left() - GapToPanel - frame.width();
    const bool right = roomRight >= window->width() || roomRight >= roomLeft;
    const int side = right ? roomRight : roomLeft;
    if (side < window->width() && side >= NarrowestHelp) window->resize(side, window->height());
    if (window->height() + frame.height() > room.height()) window->resize(window->width(), room.height() - frame.height());
    const QSize outer = window->size() + frame;
    int x = right ? anchor.right() + 1 + GapToPanel : anchor.left() - GapToPanel - outer.width();
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
    const int y = std::clamp(anchor.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
    window->move(x, y);
}

QDialog* createHelpWindow(QWidget* owner) {
    static const bool registered = (registerHelpResource(), true);
    (void)registered;
    auto* window = new QDialog(owner, Qt::Window);
    window->setObjectName("helpWindow");
    window->setWindowTitle("Routelet Help");
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* browser = new QTextBrowser(window);
    browser->setObjectName("helpBrowser");
    browser->setOpenExternalLinks(false);
    browser->setSource(QUrl("qrc:/help/guide.html"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->resize(HelpWidth, HelpHeight);
    if (owner) placeBeside(window, owner->window());
    return window;
}

}  // namespace

void showHelpContents(QWidget* owner) {
    static QPointer<QDialog> window;
    if (!window) window = createHelpWindow(owner);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace routelet::platform
