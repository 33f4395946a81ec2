#include "platform/HelpViewer.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

// The guide and its pictures are compiled into the static panel library, where
// the linker keeps a resource only when something refers to it: register it
// here, where it is shown. (The macro must stand outside any namespace.)
static void registerHelpResource() { Q_INIT_RESOURCE(help); }

namespace routelet::platform {

namespace {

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
    window->resize(720, 640);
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
