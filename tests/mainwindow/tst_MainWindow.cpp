// The real main window, offscreen: its controls, menus and timers, and that
// its events reach the panel's logic.
#include "mainwindow/MainWindow.h"
#include "mainwindow/UpDownSelector.h"
#include "files/Config.h"
#include "platform/MessageBox.h"
#include "platform/WindowZOrder.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace routelet;

namespace {

// Answers every modal dialog with Cancel/close as soon as it shows, and
// records the message boxes, so nothing blocks.
struct ModalCloser {
    QTimer timer;
    std::vector<std::string> messages;
    std::vector<QString> dialogs;
    ModalCloser() {
        platform::setMessageBoxHandler([this](const std::string& text, const std::string& title, MsgIcon, MsgButtons) {
            messages.push_back(title + "|" + text);
            return MsgResult::Ok;
        });
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                dialogs.push_back(modal->objectName());
                // The first-use login can only be left with OK.
                if (auto* ok = modal->findChild<QPushButton*>("cmdOk"); ok && modal->objectName() == "frmKVR3login")
                    ok->click();
                else
                    modal->close();
            }
        });
        timer.start();
    }
    ~ModalCloser() { platform::setMessageBoxHandler(nullptr); }
};

QAction* action(QWidget* w, const char* name) { return w->findChild<QAction*>(name); }

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void controlsMenusAndTimersAsDesigned() {
        PanelState state;
        MainWindow w(state, nullptr);
        QCOMPARE(w.objectName(), QString("frmKVR3main"));
        QCOMPARE(w.windowTitle(), QString("TRQ KVR-3 Routelet - Not Connected"));
        QCOMPARE(w.findChild<QLineEdit*>("txtPresetWindow")->toolTip(), QString("Displays Preset Source"));
        QCOMPARE(w.findChild<QLineEdit*>("txtInputWindow")->toolTip(), QString("Displays Current Source"));
        QCOMPARE(w.findChild<QWidget*>("cmdInSel")->toolTip(), QString("Select source"));
        QCOMPARE(w.findChild<QPushButton*>("cmdTake")->toolTip(), QString("Takes the currently selected source"));
        const char* panels[3][2] = {{"Serial Link (NC) ", "Serial communication status with switcher"},
                                    {"Destination Controlled (NC) ", "Destination controlled by this panel"},
                                    {"Server Not Defined ", "Location of TRQ Gridhost"}};
        for (int i = 0; i < 3; ++i) {
            auto* label = w.findChild<QLabel*>(QString("StatusBar1Panel%1").arg(i + 1));
            QVERIFY(label);
            QCOMPARE(label->text(), QString(panels[i][0]));
            QCOMPARE(label->toolTip(), QString(panels[i][1]));
        }
        const char* items[][2] = {{"mnuSetup", "&Setup"},         {"mnuPassword", "&Password"},
                                  {"mnuDisplayList", "Edit Display &List"}, {"mnuConnect", "&Connect"},
                                  {"mnuSalvoMode", "Salvo &Mode"},  {"mnuExit", "E&xit"},
                                  {"mnuContents", "&Contents"},     {"mnuAbout", "&About"}};
        for (auto& item : items) {
            QAction* a = action(&w, item[0]);
            QVERIFY2(a, item[0]);
            QCOMPARE(a->text(), QString(item[1]));
        }
        const QList<QAction*> menus = w.menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QString("&File"));
        QCOMPARE(menus[1]->text(), QString("&Help"));
        QCOMPARE(menus[0]->menu()->actions().size(), 9);  // six items, three separators
        auto* fileCheck = w.findChild<QTimer*>("tmrFileCheck");
        auto* decode = w.findChild<QTimer*>("tmrDecode");
        auto* salvo = w.findChild<QTimer*>("tmrSalvoMsg");
        QCOMPARE(fileCheck->interval(), 100);
        QVERIFY(fileCheck->isActive());
        QCOMPARE(decode->interval(), 10);
        QCOMPARE(salvo->interval(), 1000);
        QVERIFY(!salvo->isActive());
    }

    // Regression: status panel 3 showed a server directory's name as Latin-1
    // ("/tmp/Über/" as "/tmp/Ãber/").
    void serverPathShowsWithTheFileSystemsDecoding() {
        PanelState state;
        MainWindow w(state, nullptr);
        const QString shown = QString::fromUtf8("/tmp/Über/");
        const std::string path = QFile::encodeName(shown).toStdString();
        w.setStatusText(3, path);
        QCOMPARE(w.findChild<QLabel*>("StatusBar1Panel3")->text(), shown);
        QCOMPARE(w.statusText(3), path);
        w.setStatusText(2, "Destination Controlled (\xC9" "CRAN) ");  // names stay single-byte text
        QCOMPARE(w.findChild<QLabel*>("StatusBar1Panel2")->text(), QString::fromUtf8("Destination Controlled (ÉCRAN) "));
    }

    void longPollPeriodsFitTheTimer() {
        PanelState state;
        MainWindow w(state, nullptr);
        w.setTimerInterval(MainTimer::FileCheck, 3600LL * 1000);
        QCOMPARE(w.findChild<QTimer*>("tmrFileCheck")->interval(), 3600000);
    }

    void selectorClicksStepThroughOfferedSources() {
        PanelState state;
        MainWindow w(state, nullptr);
        InitPanelState(state);
        state.NumSources = 4;
        state.SourceList = {"CAM 1", "{{{{{{{{", "CAM 3", "VTR 1"};
        state.SourceListNumbers = {0, 1, 2, 3};
        state.DisplayListFlags = "1111";
        w.setSelectorMax(3);
        auto* selector = w.findChild<UpDownSelector*>("cmdInSel");
        selector->stepUp();  // position 1 is not in use: skipped
        QCOMPARE(state.PresetIndex, 2);
        QCOMPARE(w.presetText(), std::string("CAM 3"));
        selector->stepDown();
        QCOMPARE(state.PresetIndex, 0);
        selector->stepDown();  // wraps to the last position
        QCOMPARE(w.presetText(), std::string("VTR 1"));
        QTest::keyClick(selector, Qt::Key_Up);  // the keyboard steps too
        QCOMPARE(w.presetText(), std::string("CAM 1"));
    }

    // The operator can work the panel without a mouse: the selector has the
    // focus at start, Tab reaches Take, Space presses it.
    void keyboardReachesSelectorAndTake() {
        PanelState state;
        MainWindow w(state, nullptr);
        InitPanelState(state);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* selector = w.findChild<UpDownSelector*>("cmdInSel");
        auto* take = w.findChild<QPushButton*>("cmdTake");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(selector));
        QTest::keyClick(selector, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(take));
        QSignalSpy pressed(take, &QPushButton::clicked);
        QTest::keyClick(take, Qt::Key_Space);
        QCOMPARE(pressed.count(), 1);
    }

    void takeWritesTheCommandFile() {
        QTemporaryDir server;
        PanelState state;
        MainWindow w(state, nullptr);
        InitPanelState(state);
        state.ServerPath = server.path().toStdString() + "/";
        state.SwitcherType = 1201;
        state.SwitcherLinkOk = True;
        state.SourceListNumbers.assign(256, 0);
        state.SourceListNumbers[0] = 5;
        state.OutputChannel = 2;
        w.findChild<QPushButton*>("cmdTake")->click();
        std::ifstream in(state.ServerPath + "xpt00001.wcf", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QCOMPARE(bytes, std::string("\x05\x02", 2));
    }

    void firstStartShowsTheConfigurationErrorAndTheDialogs() {
        QTemporaryDir app;
        ModalCloser closer;
        PanelState state;
        MainWindow w(state, nullptr);
        w.load(app.path().toStdString() + "/");
        QVERIFY(!closer.messages.empty());
        QVERIFY(closer.messages.front().rfind("Configuration Error|System Not Yet Configured.", 0) == 0);
        const std::vector<QString> expected{"frmKVR3login", "frmKVR3file"};
        QCOMPARE(closer.dialogs, expected);
        QCOMPARE(w.inputText(), std::string("NoSystem"));
        QVERIFY(!w.isVisible());
    }

    void closingSavesOnceAndStopsTheTimer() {
        QTemporaryDir app;
        const std::string dir = app.path().toStdString() + "/";
        PanelState state;
        MainWindow w(state, nullptr);
        InitPanelState(state);
        state.AppDir = dir;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        action(&w, "mnuExit")->trigger();
        QVERIFY(!w.isVisible());
        QVERIFY(std::filesystem::exists(dir + "trqntpnl.ini"));
        QVERIFY(!w.findChild<QTimer*>("tmrFileCheck")->isActive());
        std::filesystem::remove(dir + "trqntpnl.ini");
        w.close();  // a second close does not save again
        QVERIFY(!std::filesystem::exists(dir + "trqntpnl.ini"));
    }

    // Regression: a login asked for while the login is already up (a timer's
    // channel error behind File > Setup) must not pass on an earlier success.
    void loginAlreadyUpDoesNotPassAnEarlierLogin() {
        PanelState state;
        MainWindow w(state, nullptr);
        InitPanelState(state);
        auto* login = w.findChild<QDialog*>("frmKVR3login");
        QVERIFY(login);
        login->show();
        state.LoginOk = True;
        w.showLogin("");
        QCOMPARE(state.LoginOk, False);
        login->hide();
    }

    void stayOnTopFollowsTheSetting() {
        PanelState state;
        MainWindow w(state, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QWindow* native = w.windowHandle();
        w.setZOrder(ZOrderTopMost);
        QVERIFY(platform::isTopMost(&w));
        QVERIFY(native->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        w.setZOrder(ZOrderNotTopMost);
        QVERIFY(!platform::isTopMost(&w));
        QVERIFY(!native->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowHandle(), native);  // the window was not re-created
    }

    // Regression: changing the z-order while a dialog of the window is up
    // (a server password request during setup) leaves that dialog on screen.
    void zOrderChangeKeepsAnOpenDialog() {
        PanelState state;
        MainWindow w(state, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* setup = w.findChild<QDialog*>("frmKVR3file");
        setup->show();
        QVERIFY(QTest::qWaitForWindowExposed(setup));
        w.setZOrder(ZOrderNotTopMost);
        w.setZOrder(ZOrderTopMost);
        QVERIFY(setup->isVisible());
        QVERIFY(w.isVisible());
        setup->hide();
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
