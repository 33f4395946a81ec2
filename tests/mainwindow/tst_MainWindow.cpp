// The real main window, offscreen: its controls, menus and timers, and that
// its events reach the panel's logic.
#include "mainwindow/MainWindow.h"
#include "mainwindow/StatusPanel.h"
#include "mainwindow/UpDownSelector.h"
#include "display/Selector.h"
#include "files/Config.h"
#include "platform/AccessibleAlert.h"
#include "platform/MessageBox.h"
#include "platform/WindowZOrder.h"
#include "support/ControlledDestination.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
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

// Gives the window a switcher's sources, all offered except those whose
// name starts with "{", with the preset on the first.
void loadSources(PanelState& state, MainWindow& w, const std::vector<std::string>& names) {
    InitPanelState(state);
    state.NumSources = static_cast<int>(names.size());
    state.SourceList = names;
    state.SourceListNumbers.clear();
    for (int p = 0; p < state.NumSources; ++p) state.SourceListNumbers.push_back(static_cast<std::int16_t>(p));
    state.DisplayListFlags.assign(names.size(), '1');
    w.setSelectorMax(state.NumSources - 1);
    SetPresetToSourcePosition(state, 0);
    w.setInputText(names.front());
    w.setPresetText(names.front());
}

QAccessibleInterface* accessibleOf(QWidget* w, const char* name) {
    QWidget* child = w->findChild<QWidget*>(name);
    return child ? QAccessible::queryAccessibleInterface(child) : nullptr;
}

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

    // With a backup set, status panel 3 keeps "(backup)" in sight however
    // narrow it is, and its tip and accessible text name the server in use.
    void serverPanelSaysWhichServerIsInUse() {
        PanelState state;
        MainWindow w(state, nullptr);
        w.setStatusText(3, "127.0.0.1 (backup)");
        auto* panel = w.findChild<StatusPanel*>("StatusBar1Panel3");
        const int narrow = panel->fontMetrics().horizontalAdvance("127.0.0.1 (backup)") * 2 / 3;
        const QString shown = panel->shownText(narrow);
        QVERIFY2(shown.endsWith(" (backup)"), qPrintable(shown));
        QVERIFY(panel->fontMetrics().horizontalAdvance(shown) <= narrow);
        QVERIFY(panel->toolTip().contains("127.0.0.1 (backup): the backup server is in use"));
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), QString("127.0.0.1 (backup)"));
        w.setStatusText(3, "10.0.0.1");
        QCOMPARE(panel->toolTip(), QString("Location of TRQ Gridhost"));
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

    // What a screen reader finds on the main window.
    void assistiveToolsReadTheWindow() {
        PanelState state;
        MainWindow w(state, nullptr);
        loadSources(state, w, {"CAM 1", "VTR 1"});
        w.setInputText("VTR 1");
        struct Expected {
            const char* objectName;
            QAccessible::Role role;
            QString name;
            QString value;
        };
        const Expected controls[] = {
            {"txtPresetWindow", QAccessible::EditableText, "Preset", "CAM 1"},
            {"txtInputWindow", QAccessible::EditableText, "Source", "VTR 1"},
            {"cmdInSel", QAccessible::SpinBox, "Select source", "0"},
            {"cmdTake", QAccessible::Button, "Take", ""},
            {"StatusBar1Panel1", QAccessible::StaticText, "Serial Link (NC) ", ""},
        };
        for (const Expected& c : controls) {
            QAccessibleInterface* iface = accessibleOf(&w, c.objectName);
            QVERIFY2(iface, c.objectName);
            QCOMPARE(iface->role(), c.role);
            QCOMPARE(iface->text(QAccessible::Name), c.name);
            if (!c.value.isEmpty()) QCOMPARE(iface->text(QAccessible::Value), c.value);
        }
        QVERIFY(accessibleOf(&w, "txtPresetWindow")->state().readOnly);
    }

    // The selector's value interface: read, range, and a value set through it
    // acting as the operator's click, not-offered entries skipped.
    void selectorValueThroughAssistiveTools() {
        PanelState state;
        MainWindow w(state, nullptr);
        loadSources(state, w, {"CAM 1", "{{{{{{{{", "CAM 3", "VTR 1"});
        QAccessibleValueInterface* value = accessibleOf(&w, "cmdInSel")->valueInterface();
        QVERIFY(value);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 3);
        QCOMPARE(value->currentValue().toInt(), 0);

        value->setCurrentValue(1);  // position 1 is not in use: skipped upward
        QCOMPARE(PresetPosition(state), 2);
        QCOMPARE(value->currentValue().toInt(), 2);
        QCOMPARE(w.presetText(), std::string("CAM 3"));

        value->setCurrentValue(1);  // from 2 downward: skipped to 0
        QCOMPARE(w.presetText(), std::string("CAM 1"));
        accessibleOf(&w, "cmdInSel")->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QCOMPARE(w.presetText(), std::string("VTR 1"));  // wraps as a click does

        w.setSelectorMax(1);  // a shorter list clamps the value
        QCOMPARE(value->maximumValue().toInt(), 1);
        QCOMPARE(value->currentValue().toInt(), 1);
    }

    // Typing a name on the selector, and the finder: Ctrl+F, a few letters
    // and Enter make the source the preset; Escape changes nothing.
    void reachingASourceByName() {
        PanelState state;
        MainWindow w(state, nullptr);
        loadSources(state, w, {"CAM 1", "{VTR", "VTR 1", "GFX"});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* selector = w.findChild<UpDownSelector*>("cmdInSel");
        QTest::keyClick(selector, Qt::Key_V);
        QCOMPARE(w.presetText(), std::string("VTR 1"));

        QTest::keyClick(selector, Qt::Key_F, Qt::ControlModifier);
        auto* finder = w.findChild<QDialog*>("frmFindSource");
        QVERIFY(finder);
        QVERIFY(finder->isVisible());
        QTest::keyClicks(finder->findChild<QLineEdit*>("txtFilter"), "fx");
        QTest::keyClick(finder->findChild<QLineEdit*>("txtFilter"), Qt::Key_Return);
        QCOMPARE(w.presetText(), std::string("GFX"));
        QCOMPARE(PresetPosition(state), 3);
        QTRY_VERIFY(!w.findChild<QDialog*>("frmFindSource"));  // closed and gone

        QTest::mouseDClick(w.findChild<QLineEdit*>("txtPresetWindow"), Qt::LeftButton);
        finder = w.findChild<QDialog*>("frmFindSource");
        QVERIFY(finder);
        QTest::keyClicks(finder->findChild<QLineEdit*>("txtFilter"), "cam");
        QTest::keyClick(finder->findChild<QLineEdit*>("txtFilter"), Qt::Key_Escape);
        QCOMPARE(w.presetText(), std::string("GFX"));
        QTRY_VERIFY(!w.findChild<QDialog*>("frmFindSource"));

        state.SalvoMode = True;
        state.SalvoKeyEntry = True;  // key entry: the finder does not open
        QTest::keyClick(selector, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!w.findChild<QDialog*>("frmFindSource"));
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
        QCOMPARE(PresetPosition(state), 2);
        QCOMPARE(w.presetText(), std::string("CAM 3"));
        selector->stepDown();
        QCOMPARE(PresetPosition(state), 0);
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

    // Typing never presses Take: the blank in "cam 3" is part of a name. A
    // click on Take leaves the focus on the selector; text typed while Take
    // has the focus goes to type-to-find; Space and Enter press a Take
    // reached with Tab. In the keys, \r is Return and \n the keypad's Enter.
    void typingNeverPressesTake_data() {
        QTest::addColumn<bool>("tabToTake");
        QTest::addColumn<bool>("clickTake");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("selectorHasFocus");
        QTest::newRow("click, then a name with a blank") << false << true << "cam 3" << 1 << "CAM 3" << true;
        QTest::newRow("Tab, click, then a name") << true << true << "vtr play" << 1 << "VTR PLAY" << true;
        QTest::newRow("Tab, then a name") << true << false << "vtr play" << 0 << "VTR PLAY" << true;
        QTest::newRow("Tab, then Space") << true << false << " " << 1 << "CAM 1" << false;
        QTest::newRow("Tab, then Return") << true << false << "\r" << 1 << "CAM 1" << false;
        QTest::newRow("Tab, then keypad Enter") << true << false << "\n" << 1 << "CAM 1" << false;
    }
    void typingNeverPressesTake() {
        QFETCH(bool, tabToTake);
        QFETCH(bool, clickTake);
        QFETCH(QString, keys);
        QFETCH(int, presses);
        QFETCH(QString, preset);
        QFETCH(bool, selectorHasFocus);
        PanelState state;
        MainWindow w(state, nullptr);
        loadSources(state, w, {"CAM 1", "CAM 3", "VTR 1", "VTR PLAY"});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* selector = w.findChild<UpDownSelector*>("cmdInSel");
        auto* take = w.findChild<QPushButton*>("cmdTake");
        QSignalSpy pressed(take, &QPushButton::clicked);
        if (tabToTake) QTest::keyClick(selector, Qt::Key_Tab);
        if (clickTake) QTest::mouseClick(take, Qt::LeftButton);
        for (QChar key : keys) {
            QWidget* focus = QApplication::focusWidget();
            if (key == QLatin1Char('\r'))
                QTest::keyClick(focus, Qt::Key_Return);
            else if (key == QLatin1Char('\n'))
                QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
            else
                QTest::keyClick(focus, key.toLatin1());
        }
        QTRY_COMPARE(pressed.count(), presses);
        QTest::qWait(150);  // a press from the keyboard shows its click first
        QCOMPARE(pressed.count(), presses);
        QCOMPARE(QString::fromStdString(w.presetText()), preset);
        QCOMPARE(QApplication::focusWidget() == selector, selectorHasFocus);
        QCOMPARE(accessibleOf(&w, "cmdTake")->text(QAccessible::Name), QString("Take"));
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
        test::NameControlledDestination(state);
        SetPresetToSourcePosition(state, 0);
        w.findChild<QPushButton*>("cmdTake")->click();
        std::ifstream in(state.ServerPath + "xpt00001.wcf", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        QCOMPARE(bytes, std::string("\x05\x02", 2));
        // The Take now waits for the switcher; its deadlines run on their own timer.
        QCOMPARE(w.findChild<QLabel*>("lblTakeStatus")->text(), QString("Take pending"));
        auto* watch = w.findChild<QTimer*>("tmrTakeWatch");
        QVERIFY(watch && watch->isActive());
        QCOMPARE(watch->interval(), 100);
    }

    // The take label: under the Source window, read by assistive tools as
    // its text, red with an alert when the Take went unconfirmed. Whatever
    // it says, the three status panels stay readable at the default width.
    void takeLabelTellsTheTake() {
        std::vector<QWidget*> alerts;
        platform::setAccessibleAlertListener([&](QWidget* source) { alerts.push_back(source); });
        PanelState state;
        MainWindow w(state, nullptr);
        w.setStatusText(1, "Switcher Link (OK) ");
        w.setStatusText(2, "Destination Controlled (PGM) ");
        w.setStatusText(3, "127.0.0.1 ");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A status panel keeps 2 pixels clear on either side of its text.
        auto wholeTextShows = [](QLabel* l, int padding = 0) {
            return l->isVisible() && l->fontMetrics().horizontalAdvance(l->text()) <= l->contentsRect().width() - padding;
        };
        auto* label = w.findChild<QLabel*>("lblTakeStatus");
        QVERIFY(label);
        QCOMPARE(label->text(), QString());
        QVERIFY(!label->isVisible());

        const QColor normal = label->palette().color(QPalette::WindowText);
        struct Step {
            TakeStatus status;
            QString text;
            bool red;
            std::size_t alertsAfter;
        };
        const Step steps[] = {
            {TakeStatus::Pending, "Take pending", false, 0},
            {TakeStatus::NotConfirmed, "Take NOT confirmed", true, 1},
            {TakeStatus::NotConfirmed, "Take NOT confirmed", true, 1},  // no second alarm for the same wait
            {TakeStatus::Confirmed, "Take confirmed", false, 1},
            {TakeStatus::None, "", false, 1},
        };
        for (const Step& step : steps) {
            w.setTakeStatus(step.status);
            QCOMPARE(label->text(), step.text);
            QCOMPARE(accessibleOf(&w, "lblTakeStatus")->text(QAccessible::Name), step.text);
            QCOMPARE(label->palette().color(QPalette::WindowText), step.red ? paletteColor(PaletteRed) : normal);
            QCOMPARE(alerts.size(), step.alertsAfter);
            QCOMPARE(label->isVisible(), !step.text.isEmpty());
            QTest::qWait(0);  // the layouts settle
            if (label->isVisible()) {
                QVERIFY(w.centralWidget()->isAncestorOf(label));
                QVERIFY(wholeTextShows(label));
                const QRect source = w.findChild<QLineEdit*>("txtInputWindow")->geometry();
                QVERIFY(label->y() >= source.bottom());
            }
            for (int panel = 1; panel <= 3; ++panel)
                QVERIFY2(wholeTextShows(w.findChild<QLabel*>(QString("StatusBar1Panel%1").arg(panel)), 4),
                         qPrintable(QString("panel %1 with \"%2\"").arg(panel).arg(step.text)));
        }
        platform::setAccessibleAlertListener(nullptr);
        QCOMPARE(alerts.front(), static_cast<QWidget*>(label));
    }

    // The dimmed Source window keeps the colour the logic gives it for when
    // it is confirmed again.
    void dimmedSourceWindow() {
        PanelState state;
        MainWindow w(state, nullptr);
        auto* box = w.findChild<QLineEdit*>("txtInputWindow");
        auto textColour = [&] { return box->palette().color(QPalette::Text); };
        w.setInputColor(PaletteRed);
        w.setInputDimmed(true, "Last known source; not confirmed since 10:11:12");
        QCOMPARE(textColour(), paletteColor(PaletteDarkGrey));
        QCOMPARE(accessibleOf(&w, "txtInputWindow")->text(QAccessible::Description),
                 QString("Last known source; not confirmed since 10:11:12"));
        QCOMPARE(accessibleOf(&w, "txtInputWindow")->text(QAccessible::Name), QString("Source"));
        w.setInputColor(14);  // the logic's colour changes meanwhile
        QCOMPARE(textColour(), paletteColor(PaletteDarkGrey));
        w.setInputDimmed(false, "");
        QCOMPARE(textColour(), paletteColor(14));
        QCOMPARE(accessibleOf(&w, "txtInputWindow")->text(QAccessible::Description), QString("Displays Current Source"));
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
