// The "Find Source" window, offscreen, over the panel's logic with a
// recording view as the main window.
#include "display/Selector.h"
#include "dialogs/FindSourceDialog.h"
#include "support/FakeView.h"
#include "support/PresetAt.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QtTest>

using namespace routelet;
using routelet::test::FakeView;

namespace {

struct FinderRig {
    PanelState s;
    FakeView v;
    Panel panel{s, v};

    explicit FinderRig(const std::vector<std::string>& names) {
        InitPanelState(s);
        s.NumSources = static_cast<int>(names.size());
        s.SourceList = names;
        s.SourceListNumbers.clear();
        for (int p = 0; p < s.NumSources; ++p) s.SourceListNumbers.push_back(static_cast<std::int16_t>(p));
        s.InhibitMap.resize(s.NumDestinations, s.NumSources);
        s.DisplayListFlags.assign(names.size(), '1');
        v.selMax = s.NumSources - 1;
        v.input = names.front();
        v.onSelectorChanged = [this] { StepSelector(panel); };
        test::PlacePresetAt(s, 0);
    }
};

QStringList shownNames(FindSourceDialog& finder) {
    QStringList names;
    QAbstractItemModel* model = finder.findChild<QListView*>("lstSources")->model();
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row, 0).data().toString();
    return names;
}

QLineEdit* filterOf(FindSourceDialog& finder) { return finder.findChild<QLineEdit*>("txtFilter"); }

const std::vector<std::string> Names = {"CAM 1", "{SPARE", "VTR 1", "cam 3", "GFX", "VTR 2"};

}  // namespace

class TestFindSourceDialog : public QObject {
    Q_OBJECT
private slots:
    void listsTheOfferedEntriesAndIsNamed() {
        FinderRig rig(Names);
        rig.s.DisplayListFlags[4] = '0';  // GFX left out of the display list
        FindSourceDialog finder(rig.panel);
        QCOMPARE(finder.windowTitle(), QString("Find Source"));
        QCOMPARE(shownNames(finder), (QStringList{"CAM 1", "VTR 1", "cam 3", "VTR 2"}));
        QCOMPARE(QAccessible::queryAccessibleInterface(filterOf(finder))->text(QAccessible::Name), QString("Filter"));
        QCOMPARE(QAccessible::queryAccessibleInterface(finder.findChild<QListView*>("lstSources"))->text(QAccessible::Name),
                 QString("Sources"));
    }

    void typingFiltersAndEnterChooses() {
        FinderRig rig(Names);
        FindSourceDialog finder(rig.panel);
        finder.show();
        QTest::keyClicks(filterOf(finder), "Tr");
        QCOMPARE(shownNames(finder), (QStringList{"VTR 1", "VTR 2"}));
        QTest::keyClick(filterOf(finder), Qt::Key_Down);  // the list moves, the box keeps the keys
        QTest::keyClick(filterOf(finder), Qt::Key_Return);
        QCOMPARE(finder.result(), int(QDialog::Accepted));
        QVERIFY(!finder.isVisible());
        QCOMPARE(PresetPosition(rig.s), 5);
        QCOMPARE(rig.v.selValue, 5);
        QCOMPARE(rig.v.preset, std::string("VTR 2"));
    }

    void escapeChangesNothing() {
        FinderRig rig(Names);
        FindSourceDialog finder(rig.panel);
        finder.show();
        QTest::keyClicks(filterOf(finder), "gfx");
        QTest::keyClick(filterOf(finder), Qt::Key_Escape);
        QCOMPARE(finder.result(), int(QDialog::Rejected));
        QCOMPARE(PresetPosition(rig.s), 0);
        QCOMPARE(rig.v.selValue, 0);
    }

    void enterWithNothingShownStaysOpen() {
        FinderRig rig(Names);
        FindSourceDialog finder(rig.panel);
        finder.show();
        QTest::keyClicks(filterOf(finder), "zz");
        QVERIFY(shownNames(finder).isEmpty());
        QTest::keyClick(filterOf(finder), Qt::Key_Return);
        QVERIFY(finder.isVisible());
        QCOMPARE(PresetPosition(rig.s), 0);
    }

    void doubleClickChooses() {
        FinderRig rig(Names);
        FindSourceDialog finder(rig.panel);
        finder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finder));
        auto* list = finder.findChild<QListView*>("lstSources");
        const QRect cam3 = list->visualRect(list->model()->index(2, 0));
        // The press and release a real double-click begins with, then the
        // double-click itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cam3.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cam3.center());
        QCOMPARE(rig.v.preset, std::string("cam 3"));
        QVERIFY(!finder.isVisible());
    }

    // Regression guard: the tables may change while the window is open; an
    // entry that is no longer offered must not become the preset.
    void entryGoneWhileOpenIsNotChosen() {
        FinderRig rig(Names);
        FindSourceDialog finder(rig.panel);
        finder.show();
        QTest::keyClicks(filterOf(finder), "gfx");
        rig.s.SourceList[4] = "{SPARE2";  // a new name table arrives meanwhile
        QTest::keyClick(filterOf(finder), Qt::Key_Return);
        QCOMPARE(PresetPosition(rig.s), 0);
        QVERIFY(finder.isVisible());
        QVERIFY(shownNames(finder).isEmpty());  // the list now shows what may be chosen
    }

    // Regression: after a link drop emptied the list (Enter found the entry
    // gone), the list stayed empty for any filter once the tables were back.
    // The open window follows the tables, keeping the filter typed.
    void listFollowsTheTablesWhileOpen() {
        FinderRig rig(Names);
        FindSourceDialog finder(rig.panel);
        finder.show();
        QTest::keyClicks(filterOf(finder), "vtr");
        QTest::keyClick(filterOf(finder), Qt::Key_Down);  // VTR 2 is the current entry

        rig.s.NumSources = 0;  // the link drops: the tables are gone
        rig.s.SourceList.clear();
        QTest::keyClick(filterOf(finder), Qt::Key_Return);
        QVERIFY(finder.isVisible());
        QVERIFY(shownNames(finder).isEmpty());

        FinderRig back(Names);  // the tables come back
        rig.s.NumSources = back.s.NumSources;
        rig.s.SourceList = back.s.SourceList;
        QTRY_COMPARE(shownNames(finder), (QStringList{"VTR 1", "VTR 2"}));
        filterOf(finder)->clear();
        QCOMPARE(shownNames(finder), (QStringList{"CAM 1", "VTR 1", "cam 3", "GFX", "VTR 2"}));

        QTest::keyClicks(filterOf(finder), "vtr");
        QTest::keyClick(filterOf(finder), Qt::Key_Down);
        rig.s.SourceList[3] = "VTR 3";  // a new name table while the window is open
        QTRY_COMPARE(shownNames(finder), (QStringList{"VTR 1", "VTR 3", "VTR 2"}));
        auto* list = QAccessible::queryAccessibleInterface(finder.findChild<QListView*>("lstSources"));
        QCOMPARE(list->childCount(), 3);
        QTest::keyClick(filterOf(finder), Qt::Key_Return);  // the current entry stayed VTR 2
        QCOMPARE(finder.result(), int(QDialog::Accepted));
        QCOMPARE(rig.v.preset, std::string("VTR 2"));
    }

    void salvoSelectionListsTheSalvos() {
        FinderRig rig(Names);
        rig.s.SalvoMode = True;
        rig.s.SalvoNames = {"ALL CAM", "VTR PLAY"};
        rig.s.SalvoListNumbers = {0, 1};
        rig.s.NumSalvos = 2;
        QVERIFY(FindSourceDialog::available(rig.panel));
        FindSourceDialog finder(rig.panel);
        QCOMPARE(shownNames(finder), (QStringList{"ALL CAM", "VTR PLAY"}));

        rig.s.SalvoKeyEntry = True;
        QVERIFY(!FindSourceDialog::available(rig.panel));
        rig.s.SalvoKeyEntry = False;
        rig.s.NoSystem = true;
        QVERIFY(!FindSourceDialog::available(rig.panel));
    }

    void staysOnTopWithThePanelAndOpensBesideIt() {
        FinderRig rig(Names);
        rig.s.StayOnTop = ZOrderTopMost;
        FindSourceDialog onTop(rig.panel);
        QVERIFY(onTop.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        rig.s.StayOnTop = ZOrderNotTopMost;
        FindSourceDialog finder(rig.panel);
        QVERIFY(!finder.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget panel;
        panel.setGeometry(screen.left() + 20, screen.top() + 20, 200, 100);
        finder.placeNear(&panel);
        QCOMPARE(finder.pos().y(), panel.frameGeometry().bottom() + 5);
        QCOMPARE(finder.pos().x(), panel.frameGeometry().left());
        panel.move(screen.left() + 20, screen.bottom() - 110);  // no room below: above the panel
        finder.placeNear(&panel);
        QVERIFY(finder.frameGeometry().bottom() < panel.frameGeometry().top());
        QVERIFY(screen.contains(finder.frameGeometry().topLeft()));
    }
};

QTEST_MAIN(TestFindSourceDialog)
#include "tst_FindSourceDialog.moc"
