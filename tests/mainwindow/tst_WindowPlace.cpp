// The main window's place is kept per configuration directory, in
// routelet.ini apart from trqntpnl.ini, and always comes back onto a visible
// screen. A place saved in routelet-window.ini by earlier versions is taken over.
#include "mainwindow/WindowPlace.h"

#include <fstream>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

using namespace routelet;

namespace {
std::string dirOf(const QTemporaryDir& d) { return d.path().toStdString() + "/"; }
}  // namespace

class TestWindowPlace : public QObject {
    Q_OBJECT
private slots:
    void placeComesBackPerDirectory() {
        QTemporaryDir first, second;
        {
            QWidget w;
            w.setGeometry(120, 90, 320, 160);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            saveWindowPlace(&w, dirOf(first));
        }
        QVERIFY(QFile::exists(first.path() + "/routelet.ini"));
        QVERIFY(!QFile::exists(first.path() + "/trqntpnl.ini"));

        QWidget restored;
        restored.resize(200, 100);
        restoreWindowPlace(&restored, dirOf(first));
        QCOMPARE(restored.geometry().topLeft(), QPoint(120, 90));
        QCOMPARE(restored.size(), QSize(320, 160));

        // Nothing saved there: the window goes to the middle of the primary
        // screen, not its top-left corner, before anything is shown on it
        // (the dialogs of a first start are centred on it).
        QWidget elsewhere;
        elsewhere.setGeometry(0, 0, 200, 100);
        restoreWindowPlace(&elsewhere, dirOf(second));
        const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY2((elsewhere.geometry().center() - middle).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2").arg(elsewhere.geometry().center().x()).arg(elsewhere.geometry().center().y())));
    }

    // Regression: QSettings' lock files piled up in the configuration
    // directory after kills during exit. The place is written whole by the
    // panel's own writer and read back without a lock.
    void savingAndRestoringLeaveOnlyTheSettingsFile() {
        QTemporaryDir dir;
        // What a kill during a lock-taking save may leave: the save neither
        // waits for it nor adds to it.
        QVERIFY(QDir(dir.path()).mkdir("routelet-window.ini.lock"));
        QWidget w;
        w.setGeometry(70, 60, 300, 150);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        saveWindowPlace(&w, dirOf(dir));
        w.move(200, 200);
        saveWindowPlace(&w, dirOf(dir));  // over an existing file
        const QRect saved = w.geometry();
        QWidget restored;
        restoreWindowPlace(&restored, dirOf(dir));
        QCOMPARE(restored.geometry(), saved);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"routelet-window.ini.lock", "routelet.ini"}));
    }

    // The old file is read while routelet.ini holds no place, and left as it
    // is; once the place is saved in routelet.ini the old one no longer counts.
    void placeOfAnEarlierVersionIsTakenOverOnce() {
        QTemporaryDir dir;
        const std::string legacy = dir.path().toStdString() + "/routelet-window.ini";
        {
            QWidget w;
            w.setGeometry(130, 110, 310, 140);
            const QByteArray g = w.saveGeometry();
            std::string text = "[MainWindow]\ngeometry=@ByteArray(";
            for (const char c : g) text += QString::asprintf("\\x%02x", static_cast<unsigned char>(c)).toStdString();
            std::ofstream(legacy, std::ios::binary) << text << ")\n";
        }
        QWidget restored;
        restoreWindowPlace(&restored, dirOf(dir));
        QCOMPARE(restored.geometry(), QRect(130, 110, 310, 140));

        restored.setGeometry(60, 50, 300, 150);
        saveWindowPlace(&restored, dirOf(dir));
        QVERIFY(QFile::exists(QString::fromStdString(legacy)));  // left alone
        QWidget again;
        restoreWindowPlace(&again, dirOf(dir));
        QCOMPARE(again.geometry(), QRect(60, 50, 300, 150));
    }

    void placeOnAScreenThatIsGoneComesBackOnScreen() {
        QTemporaryDir dir;
        {
            QWidget w;
            w.setGeometry(100, 100, 300, 150);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.move(40000, 30000);  // as if it stood on a screen since unplugged
            saveWindowPlace(&w, dirOf(dir));
        }
        QWidget restored;
        restoreWindowPlace(&restored, dirOf(dir));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.intersects(restored.frameGeometry()),
                 qPrintable(QString("window at %1,%2").arg(restored.x()).arg(restored.y())));
    }
};

QTEST_MAIN(TestWindowPlace)
#include "tst_WindowPlace.moc"
