// The main window's place is kept per configuration directory, apart from
// trqntpnl.ini, and always comes back onto a visible screen.
#include "platform/WindowPlacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace routelet::platform;

namespace {
std::string dirOf(const QTemporaryDir& d) { return d.path().toStdString() + "/"; }
}  // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void placeComesBackPerDirectory() {
        QTemporaryDir first, second;
        {
            QWidget w;
            w.setGeometry(120, 90, 320, 160);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            saveWindowPlacement(&w, dirOf(first));
        }
        QVERIFY(QFile::exists(first.path() + "/routelet-window.ini"));
        QVERIFY(!QFile::exists(first.path() + "/trqntpnl.ini"));

        QWidget restored;
        restored.resize(200, 100);
        restoreWindowPlacement(&restored, dirOf(first));
        QCOMPARE(restored.geometry().topLeft(), QPoint(120, 90));
        QCOMPARE(restored.size(), QSize(320, 160));

        QWidget elsewhere;
        elsewhere.setGeometry(10, 10, 200, 100);
        restoreWindowPlacement(&elsewhere, dirOf(second));  // nothing saved there
        QCOMPARE(elsewhere.geometry(), QRect(10, 10, 200, 100));
    }

    // Regression: QSettings' lock files piled up in the configuration
    // directory after kills during exit. The place is written whole by the
    // panel's own writer and read back without a lock.
    void savingAndRestoringLeaveOnlyThePlacementFile() {
        QTemporaryDir dir;
        // What a kill during a lock-taking save may leave: the save neither
        // waits for it nor adds to it.
        QVERIFY(QDir(dir.path()).mkdir("routelet-window.ini.lock"));
        QWidget w;
        w.setGeometry(70, 60, 300, 150);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        saveWindowPlacement(&w, dirOf(dir));
        w.move(200, 200);
        saveWindowPlacement(&w, dirOf(dir));  // over an existing file
        const QRect saved = w.geometry();
        QWidget restored;
        restoreWindowPlacement(&restored, dirOf(dir));
        QCOMPARE(restored.geometry(), saved);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"routelet-window.ini", "routelet-window.ini.lock"}));
    }

    void placeOnAScreenThatIsGoneComesBackOnScreen() {
        QTemporaryDir dir;
        {
            QWidget w;
            w.setGeometry(100, 100, 300, 150);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.move(40000, 30000);  // as if it stood on a screen since unplugged
            saveWindowPlacement(&w, dirOf(dir));
        }
        QWidget restored;
        restoreWindowPlacement(&restored, dirOf(dir));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.intersects(restored.frameGeometry()),
                 qPrintable(QString("window at %1,%2").arg(restored.x()).arg(restored.y())));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
