// The user guide as Help > Contents shows it: the program's own help window,
// whose browser opens qrc:/help/guide.html. Every picture the guide names must
// load from the program's resources, every internal link must have its
// anchor, and the main parts of the guide must be there.
#include "platform/HelpViewer.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

namespace {

// Opens the help window as the Help menu does and hands back its browser.
QTextBrowser* openGuide() {
    // The window is found afterwards by searching every top-level widget for a child named
    // helpBrowser; if none has one the result is nullptr, which initTestCase turns into a failure.
    routelet::platform::showHelpContents(nullptr);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* browser = top->findChild<QTextBrowser*>("helpBrowser")) return browser;
    return nullptr;
}

// What the tests check, gathered once from the laid-out document so each test reads plain lists
// instead of walking the blocks again.
struct GuideContents {
    QStringList images;
    QStringList links;  // "#name" targets of links inside the guide
    QSet<QString> anchors;
    QStringList headings;
};

// Walks every block and every fragment in it: blocks with a heading level above zero give their
// trimmed text, image fragments give their name as written (often relative), and anchors and links
// come from the character formats.
GuideContents readGuide(const QTextDocument& doc) {
    GuideContents contents;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) contents.headings << block.text().trimmed();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) contents.images << format.toImageFormat().name();
            // One fragment can carry several anchor names, and the set drops duplicates.
            for (const QString& name : format.anchorNames()) contents.anchors.insert(name);
            const QString href = format.anchorHref();
            // Only hrefs starting with '#' are kept, so links to other files or to the web are
            // never checked.
            if (href.startsWith('#')) contents.links << href;
        }
    }
    return contents;
}

// A resource may come back as a QImage, a QPixmap or raw bytes, and each form counts; an empty
// QVariant matches none and fails.
bool loadsAsImage(const QVariant& resource) {
    if (resource.canConvert<QImage>() && !resource.value<QImage>().isNull()) return true;
    if (resource.canConvert<QPixmap>() && !resource.value<QPixmap>().isNull()) return true;
    // Raw bytes count only if QImage can decode them, so a file that exists but holds no picture
    // still fails.
    return resource.typeId() == QMetaType::QByteArray && !QImage::fromData(resource.toByteArray()).isNull();
}

void closeHelpWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "helpWindow") top->close();
    // Flushing the deferred deletes makes the closed window really gone before the next test
    // searches for a window named helpWindow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // it is deleted on close
}

}  // namespace

class TestHelpContents : public QObject {
    Q_OBJECT

    QTextBrowser* browser_ = nullptr;
    GuideContents guide_;

private slots:
    void initTestCase() {
        browser_ = openGuide();
        QVERIFY2(browser_, "Help > Contents opened no help browser");
        // The exact source URL matters because each picture name the guide gives is later resolved
        // against it.
        QCOMPARE(browser_->source(), QUrl("qrc:/help/guide.html"));
        QVERIFY2(!browser_->toPlainText().trimmed().isEmpty(), "the guide is not among the program's resources");
        // The guide is read only once, here; every later test works from these lists, so resizing
        // the window later does not change them.
        guide_ = readGuide(*browser_->document());
    }

    void everyPictureLoads() {
        // Fewer than ten pictures fails the test even when each one loads.
        QVERIFY2(guide_.images.size() >= 10, "the guide should show the program's windows");
        QStringList missing;
        for (const QString& name : guide_.images) {
            // A relative name such as images/a.png becomes qrc:/help/images/a.png.
            const QUrl url = browser_->source().resolved(QUrl(name));
            // The document's cache is asked first; loadResource is the fallback for pictures not
            // yet cached.
            if (!loadsAsImage(browser_->document()->resource(QTextDocument::ImageResource, url)) &&
                !loadsAsImage(browser_->loadResource(QTextDocument::ImageResource, url)))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable("pictures that do not load: " + missing.join(", ")));
    }

    // A picture in the resources that the guide never shows only makes the
    // program bigger, and usually means the guide lost a reference.
    void everyBundledPictureIsShown() {
        QSet<QString> shown;
        // Only file names are compared, so a picture counts as shown whatever path form the guide
        // used for it.
        for (const QString& name : guide_.images) shown.insert(QUrl(name).fileName());
        const QStringList bundled = QDir(":/help/images").entryList(QDir::Files);
        // An empty directory would let the check below pass with nothing to check.
        QVERIFY(!bundled.isEmpty());
        QStringList unused;
        for (const QString& file : bundled)
            if (!shown.contains(file)) unused << file;
        QVERIFY2(unused.isEmpty(), qPrintable("bundled but not shown: " + unused.join(", ")));
    }

    void everyLinkHasItsAnchor() {
        // Without at least one link the check below would pass vacuously.
        QVERIFY(!guide_.links.isEmpty());
        QStringList broken;
        for (const QString& link : guide_.links)
            if (!guide_.anchors.contains(link.mid(1))) broken << link;
        QVERIFY2(broken.isEmpty(), qPrintable("links without an anchor: " + broken.join(", ")));
    }

    void mainPartsExist_data() {
        QTest::addColumn<QString>("heading");
        // Each row is named by its heading, which must equal a trimmed heading in the guide
        // exactly, case included.
        for (const char* heading :
             {"First start: linking the panel to a server", "The main window", "Link modes", "TCP/IP Mode", "File Mode", "Menus", "Salvo mode", "Setup",
              "Display list editor", "Login and password change", "Server password", "Information box",
              "Messages and what to do", "Several panels on one desktop", "Configuration files",
              "Keyboard use", "Trying it against routelet-sim"})
            QTest::newRow(heading) << QString(heading);
    }

    void mainPartsExist() {
        QFETCH(QString, heading);
        QVERIFY2(guide_.headings.contains(heading), qPrintable("no part \"" + heading + "\" in the guide"));
    }

    // Regression: the widest picture (two panels side by side) needed a
    // horizontal scroll bar in the help window.
    void picturesFitTheWindowsWidth() {
        QWidget* window = browser_->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Waits until the document has been laid out; before that its size says nothing about the
        // width.
        QTRY_VERIFY(browser_->document()->size().height() > 0);
        QVERIFY2(browser_->document()->size().width() <= browser_->viewport()->width(),
                 qPrintable(QString("the guide is %1 pixels wide in a view of %2")
                                .arg(browser_->document()->size().width())
                                .arg(browser_->viewport()->width())));
        // A maximum of 0 means the horizontal scroll bar has nowhere to scroll.
        QCOMPARE(browser_->horizontalScrollBar()->maximum(), 0);
    }

    // The help window opens beside the panel, not over it, on whichever side
    // has room.
    void opensBesideThePanel_data() {
        QTest::addColumn<bool>("panelAtRightEdge");
        QTest::newRow("panel at the left edge") << false;
        QTest::newRow("panel at the right edge") << true;
    }
    void opensBesideThePanel() {
        QFETCH(bool, panelAtRightEdge);
        // Closing the window opened in initTestCase makes the next call create one placed against
        // this panel.
        closeHelpWindow();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget panel;
        panel.resize(80, 120);
        // At the right edge the panel's x is screen.right() + 1 - 80: on a screen spanning 0..1919
        // that is 1840, so the 80-pixel-wide panel ends on column 1919.
        panel.move(panelAtRightEdge ? screen.right() + 1 - 80 : screen.left(), screen.top() + 40);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        routelet::platform::showHelpContents(&panel);
        // The help window is taken from the active window if that is the one named helpWindow,
        // otherwise from the panel's children.
        QWidget* help = QApplication::activeWindow() && QApplication::activeWindow()->objectName() == "helpWindow"
                            ? QApplication::activeWindow()
                            : panel.findChild<QWidget*>("helpWindow");
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        QVERIFY2(!help->frameGeometry().intersects(panel.frameGeometry()),
                 qPrintable(QString("help at %1,%2").arg(help->x()).arg(help->y())));
        QVERIFY(screen.contains(help->frameGeometry()));
        // At the right edge the help must stand left of the panel; at the left edge it must not.
        QCOMPARE(help->x() < panel.x(), panelAtRightEdge);
        closeHelpWindow();
    }

    void cleanupTestCase() {
        // Closes every top-level window that is still open, the help window included.
        for (QWidget* top : QApplication::topLevelWidgets()) top->close();
    }
};

QTEST_MAIN(TestHelpContents)
#include "tst_HelpContents.moc"
