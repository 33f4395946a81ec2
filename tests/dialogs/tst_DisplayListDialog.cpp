// The display list editor: the real dialog driven through its controls, found
// by their object names. Keys and the flags OK makes are tested on their own
// in tests/operations/tst_DisplayListApply.cpp.
#include "dialogs/DisplayListDialog.h"
#include "operations/DisplayListRows.h"
#include "support/FakeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace routelet;
using routelet::test::FakeView;

namespace {

// A panel with named sources and a display list, and the editor opened on it.
struct Editor {
    // The state the dialog reads source names, count and flags from, and writes the flags back
    // into at OK; the tests read it directly after each way out.
    PanelState state;
    FakeView view;
    // Members are built in declaration order, so the panel is made after the state and view it
    // refers to; moving it above them would hand it unbuilt objects.
    Panel panel{state, view, nullptr};
    // Created in open() rather than here, so a test can change the state first; it is destroyed
    // with the Editor at the end of the test, which is what cleanup relies on.
    std::unique_ptr<DisplayListDialog> dlg;

    // Gives `sources` sources named "SRC 0", "SRC 1" and so on. An empty `flags` becomes one '0'
    // per source, so Editor(3) offers nothing with "000". A non-empty string is kept as given,
    // even when its length differs from the count.
    explicit Editor(std::int32_t sources = 8, std::string flags = {}) {
        InitPanelState(state);
        state.NumSources = sources;
        // The name table is sized to the count here. Tests that shrink or clear it do so after
        // construction, to reach the short-table cases.
        state.SourceAlphas.assign(static_cast<std::size_t>(sources), {});
        for (std::int32_t n = 0; n < sources; ++n)
            state.SourceAlphas[static_cast<std::size_t>(n)] = "SRC " + std::to_string(n);
        state.DisplayListFlags = flags.empty() ? std::string(static_cast<std::size_t>(sources), '0') : flags;
    }

    // The dialog fills its trees when shown. It empties them when hidden, as
    // leavingWithoutOkChangesNothing shows.
    void open() {
        dlg = std::make_unique<DisplayListDialog>(panel, nullptr);
        dlg->show();
    }

    // "lvChannel" holds every source and "lvList" the current display list. Both show the row text
    // in column 0 and the key in column 1.
    QTreeWidget* channels() const { return dlg->findChild<QTreeWidget*>("lvChannel"); }
    QTreeWidget* list() const { return dlg->findChild<QTreeWidget*>("lvList"); }
    QPushButton* button(const char* name) const { return dlg->findChild<QPushButton*>(name); }
    // A real press and release at the button's centre, so the button reacts as it would to a user.
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
};

// Returns one column's texts from the top-level items in row order.
QStringList column(const QTreeWidget* view, int col) {
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) out << view->topLevelItem(i)->text(col);
    return out;
}
QStringList keys(const QTreeWidget* view) { return column(view, 1); }

// Clears the selection first so rows from an earlier step do not stay selected; an empty list
// leaves nothing selected.
void select(QTreeWidget* view, const QList<int>& rows) {
    view->clearSelection();
    for (int r : rows) view->topLevelItem(r)->setSelected(true);
}

// Builds the expected keys with the same DisplayListKey the rows carry; for example source 4 gives
// "Ch.0005".
QStringList keysFor(const QList<int>& sources) {
    QStringList out;
    for (int n : sources) out << QString::fromStdString(DisplayListKey(n));
    return out;
}

// Expected flags: `length` copies of '0', with a '1' at each offered source, so flagsWith(5, {1,
// 3}) is "01010". at() throws for an index past the end.
std::string flagsWith(std::size_t length, const QList<int>& offered) {
    std::string flags(length, '0');
    for (int n : offered) flags.at(static_cast<std::size_t>(n)) = '1';
    return flags;
}

}  // namespace

class TestDisplayListDialog : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and data row; a dialog still visible fails the test, named by
    // its object name.
    void cleanup() {
        // every editor is gone after its test: nothing left on screen
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    }

    // --- rows ---

    void rowShowsNameAndKey_data() {
        // Zero-based source number; its key is that number plus one in at least four digits.
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("name");  // Latin-1
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << 0 << QByteArray("MIC 1") << "MIC 1 (Ch.0001)";
        // Only the exact name "- Off -" drops the key suffix; "- OFF -" keeps it, so the match is
        // case-sensitive.
        QTest::newRow("off source alone") << 256 << QByteArray("- Off -") << "- Off -";
        QTest::newRow("other spelling keeps key") << 256 << QByteArray("- OFF -") << "- OFF - (Ch.0257)";
        // An empty name still leaves the space before the key.
        QTest::newRow("empty name") << 3 << QByteArray() << " (Ch.0004)";
        QTest::newRow("latin-1 name") << 9 << QByteArray("Caf\xe9") << QString::fromUtf8("Café (Ch.0010)");
    }
    void rowShowsNameAndKey() {
        QFETCH(int, source);
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        // With source+1 sources the tested one is last, so back() is its name and the last row of
        // each tree is its row.
        Editor e(source + 1);
        e.state.SourceAlphas.back() = name.toStdString();
        // Only this source is offered, so the list holds that single row.
        e.state.DisplayListFlags = flagsWith(static_cast<std::size_t>(source + 1), {source});
        e.open();
        for (QTreeWidget* view : {e.channels(), e.list()}) {
            QCOMPARE(view->topLevelItem(view->topLevelItemCount() - 1)->text(0), text);
            QCOMPARE(view->topLevelItem(view->topLevelItemCount() - 1)->text(1),
                     QString::fromStdString(DisplayListKey(source)));
        }
    }

    // --- the dialog ---

    void controlsCarryTheirTexts() {
        Editor e;
        e.open();
        // Captions with '&' give Alt mnemonics; keyboardAlone uses Alt+A for "&Add".
        QCOMPARE(e.dlg->objectName(), QString("frmDisplayListView"));
        QCOMPARE(e.dlg->windowTitle(), QString("Edit Display Lists"));
        QVERIFY(e.dlg->isModal());
        QCOMPARE(e.dlg->findChild<QLabel*>("lblMasterList")->text(), QString("Select Channels "));
        QCOMPARE(e.dlg->findChild<QLabel*>("lblCurrentList")->text(), QString("Current List "));
        QCOMPARE(e.channels()->headerItem()->text(0), QString("Channel Alpha"));
        QCOMPARE(e.channels()->headerItem()->text(1), QString("Key"));
        QCOMPARE(e.list()->headerItem()->text(0), QString("Channel"));
        QCOMPARE(e.list()->headerItem()->text(1), QString("Key"));
        QCOMPARE(e.list()->toolTip(), QString("Current Display List"));
        for (QTreeWidget* view : {e.channels(), e.list()})
            QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);

        // Both Add buttons share one tooltip and both Remove buttons the other; OK and Cancel have
        // an empty one.
        const QString addTip = "Add Selected Items to Current Display Listy";
        const QString removeTip = "Remove Selected Items from Current Display List";
        const struct {
            const char* name;
            QString caption;
            QString tip;
        } buttons[] = {{"cmdAdd", "&Add >>", addTip},          {"cmdAddAll", "Add All >>", addTip},
                       {"cmdRemove", "<< &Remove", removeTip}, {"cmdRemoveAll", "<< Remove All", removeTip},
                       {"cmdOk", "&Ok", {}},                   {"cmdCancel", "&Cancel", {}}};
        for (const auto& b : buttons) {
            // Checked before any dereference, so a missing button fails under its own name.
            QVERIFY2(e.button(b.name), b.name);
            QCOMPARE(e.button(b.name)->text(), b.caption);
            QCOMPARE(e.button(b.name)->toolTip(), b.tip);
        }
        // Being the default button is what lets Enter pressed in a tree confirm, in keyboardAlone
        // and modalRunEndsWithEnter.
        QVERIFY(e.button("cmdOk")->isDefault());
    }

    void loadsEverySourceAndTheOfferedOnes_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("some offered") << "01010000" << QList<int>{1, 3};
        QTest::newRow("all offered") << "11111111" << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
        // Only the character '1' offers a source; 'x', blank and '-' do not, so the list holds 0,
        // 4, 6 and 7.
        QTest::newRow("only 1 offers") << "1x0 1-11" << QList<int>{0, 4, 6, 7};
        // Sources past the end of a short string count as not offered.
        QTest::newRow("shorter than the count") << "001" << QList<int>{2};
        // Flags past the source count are ignored, so eight sources list none.
        QTest::newRow("longer than the count") << "0000000011" << QList<int>{};
    }
    void loadsEverySourceAndTheOfferedOnes() {
        QFETCH(QString, flags);
        QFETCH(QList<int>, listed);
        Editor e(8, flags.toStdString());
        e.open();
        // The channel tree lists every source in source order, whatever the flags say.
        QCOMPARE(keys(e.channels()), keysFor({0, 1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(keys(e.list()), keysFor(listed));
        for (int n : listed) QVERIFY(e.dlg->KeyExists(QString::fromStdString(DisplayListKey(n))));
        // In the all-offered row source 0 is listed as "Ch.0001", so the lowercase key failing
        // shows the lookup does not fold case.
        QVERIFY(!e.dlg->KeyExists("ch.0001"));
    }

    void okWithAnEmptyListOffersNothing() {
        Editor e(8, "11111111");
        e.open();
        // Remove All empties the list without needing a selection.
        e.click("cmdRemoveAll");
        QCOMPARE(e.list()->topLevelItemCount(), 0);
        e.click("cmdOk");
        QCOMPARE(e.dlg->result(), int(QDialog::Accepted));
        // OK writes one flag per source, all '0' when the list is empty.
        QCOMPARE(e.state.DisplayListFlags, std::string("00000000"));
    }

    void addCopiesSelectedRowsOnce_data() {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("listedAfter");
        QTest::newRow("nothing selected") << "00100000" << QList<int>{} << QList<int>{2};
        QTest::newRow("already listed") << "00100000" << QList<int>{2} << QList<int>{2};
        // New rows are appended after the ones already listed, in channel-tree order rather than
        // selection order, and already-listed keys are skipped: selecting 6, 0, 2 with 2 listed
        // gives 2, 0, 6.
        QTest::newRow("appended in source order") << "00100000" << QList<int>{6, 0, 2} << QList<int>{2, 0, 6};
    }
    void addCopiesSelectedRowsOnce() {
        QFETCH(QString, flags);
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, listedAfter);
        Editor e(8, flags.toStdString());
        e.open();
        select(e.channels(), selected);
        e.click("cmdAdd");
        QCOMPARE(keys(e.list()), keysFor(listedAfter));
        // The channel tree holds every source in order, so a source number is also its row there;
        // the copied row keeps the same text.
        QCOMPARE(column(e.list(), 0).first(), column(e.channels(), 0).at(listedAfter.first()));
    }

    void addAllKeepsEarlierRowsFirst() {
        Editor e(6);
        e.open();
        select(e.channels(), {4});
        e.click("cmdAdd");
        select(e.channels(), {1});
        e.click("cmdAdd");
        select(e.channels(), {});
        e.click("cmdAddAll");
        // Add All appends only the missing sources, in source order, after 4 and 1.
        QCOMPARE(keys(e.list()), keysFor({4, 1, 0, 2, 3, 5}));
        e.click("cmdAddAll");  // nothing left to add
        QCOMPARE(e.list()->topLevelItemCount(), 6);
        e.click("cmdOk");
        // Row order does not reach the flags; only membership does.
        QCOMPARE(e.state.DisplayListFlags, std::string("111111"));
    }

    void removeTakesEverySelectedRow_data() {
        QTest::addColumn<QList<int>>("selectedRows");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("regression: first two") << QList<int>{0, 1} << QList<int>{2, 3, 4};
        QTest::newRow("three in a row") << QList<int>{1, 2, 3} << QList<int>{0, 4};
        QTest::newRow("apart") << QList<int>{0, 2, 4} << QList<int>{1, 3};
        QTest::newRow("last") << QList<int>{4} << QList<int>{0, 1, 2, 3};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << QList<int>{};
        QTest::newRow("none") << QList<int>{} << QList<int>{0, 1, 2, 3, 4};
    }
    void removeTakesEverySelectedRow() {
        QFETCH(QList<int>, selectedRows);
        QFETCH(QList<int>, left);
        // All five sources are listed in order, so list row r is source r.
        Editor e(5, "11111");
        e.open();
        select(e.list(), selectedRows);
        e.click("cmdRemove");
        QCOMPARE(keys(e.list()), keysFor(left));
        QCOMPARE(e.list()->selectedItems().size(), 0);
        e.click("cmdOk");
        QCOMPARE(e.state.DisplayListFlags, flagsWith(5, left));
    }

    void offSourceIsShownPlainlyAndCanBeOffered() {
        Editor e(5);
        // The last of five sources is the off source; its row text has no key, but column 1 still
        // carries "Ch.0005".
        e.state.SourceAlphas.back() = "- Off -";
        e.open();
        select(e.channels(), {4});
        e.click("cmdAdd");
        QCOMPARE(e.list()->topLevelItem(0)->text(0), QString("- Off -"));
        QCOMPARE(e.list()->topLevelItem(0)->text(1), QString("Ch.0005"));
        e.click("cmdOk");
        QCOMPARE(e.state.DisplayListFlags, std::string("00001"));
    }

    // Every way out other than OK leaves the flags alone and empties the lists.
    void leavingWithoutOkChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel button") << "cancel";
        QTest::newRow("escape") << "escape";
        QTest::newRow("title-bar close") << "close";
    }
    void leavingWithoutOkChangesNothing() {
        QFETCH(QString, how);
        Editor e(6, "101000");
        e.open();
        // Add All makes the list 0, 2, 1, 3, 4, 5, and removing row 0 drops source 0, so these
        // edits differ from the stored "101000".
        e.click("cmdAddAll");
        select(e.list(), {0});
        e.click("cmdRemove");
        if (how == "cancel")
            e.click("cmdCancel");
        else if (how == "escape")
            QTest::keyClick(e.list(), Qt::Key_Escape);
        else
            e.dlg->close();
        QVERIFY(!e.dlg->isVisible());
        QCOMPARE(e.dlg->result(), int(QDialog::Rejected));
        QCOMPARE(e.state.DisplayListFlags, std::string("101000"));
        // Both trees are emptied on every exit.
        QCOMPARE(e.channels()->topLevelItemCount(), 0);
        QCOMPARE(e.list()->topLevelItemCount(), 0);

        // A fresh show reloads from the unchanged flags, not from the abandoned edits. reject()
        // hides the dialog again so cleanup passes.
        e.dlg->show();  // the next showing starts again from the flags
        QCOMPARE(keys(e.list()), keysFor({0, 2}));
        e.dlg->reject();
    }

    void okAlsoEmptiesTheLists() {
        Editor e(4, "0100");
        e.open();
        e.click("cmdOk");
        // OK with no edits writes back the same flags.
        QCOMPARE(e.state.DisplayListFlags, std::string("0100"));
        QCOMPARE(e.channels()->topLevelItemCount(), 0);
        QCOMPARE(e.list()->topLevelItemCount(), 0);
    }

    void keyboardAlone() {
        Editor e(6);
        e.open();
        // Key events need an active window. The channel tree has the initial focus.
        e.dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.dlg.get()));
        QCOMPARE(QApplication::focusWidget(), e.channels());
        // Down moves from row 0 to row 1 and selects it; Shift+Down extends the selection to row
        // 2.
        QTest::keyClick(e.channels(), Qt::Key_Down);                       // row 1
        QTest::keyClick(e.channels(), Qt::Key_Down, Qt::ShiftModifier);   // rows 1 and 2
        QTest::keyClick(e.channels(), Qt::Key_A, Qt::AltModifier);         // &Add
        // QTRY_COMPARE polls until the list matches or the timeout passes, because the mnemonic's
        // click lands after its visible press.
        QTRY_COMPARE(keys(e.list()), keysFor({1, 2}));  // a mnemonic presses the button visibly first
        QTest::keyClick(e.channels(), Qt::Key_Return);                     // Enter confirms
        QVERIFY(!e.dlg->isVisible());
        QCOMPARE(e.dlg->result(), int(QDialog::Accepted));
        QCOMPARE(e.state.DisplayListFlags, std::string("011000"));
    }

    // exec() blocks until the dialog closes, so the steps are posted with a zero timer to run
    // inside its event loop; the keypad Enter also accepts.
    void modalRunEndsWithEnter() {
        Editor e(3, "100");
        DisplayListDialog dlg(e.panel, nullptr);
        QTimer::singleShot(0, &dlg, [&dlg] {
            auto* list = dlg.findChild<QTreeWidget*>("lvList");
            list->clearSelection();
            list->topLevelItem(0)->setSelected(true);
            QTest::mouseClick(dlg.findChild<QPushButton*>("cmdRemove"), Qt::LeftButton);
            QTest::keyClick(list, Qt::Key_Enter);
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QCOMPARE(e.state.DisplayListFlags, std::string("000"));
    }

    // Sources numbered 9999 and above carry five-digit keys; each must land on
    // its own flag, both when loading and at OK.
    void tenThousandSourcesFlagTheirOwnPositions() {
        // Sources 0 to 10000. Source 9998 is "Ch.9999", while 9999 and 10000 get five-digit keys;
        // back() flags source 10000.
        Editor e(10001);
        e.state.DisplayListFlags.back() = '1';
        e.open();
        QCOMPARE(e.channels()->topLevelItemCount(), 10001);
        QCOMPARE(keys(e.list()), keysFor({10000}));
        QCOMPARE(e.list()->topLevelItem(0)->text(0), QString("SRC 10000 (Ch.10001)"));

        // The selection straddles the boundary between four-digit and five-digit keys.
        select(e.channels(), {9998, 9999});
        e.click("cmdAdd");
        e.click("cmdOk");
        QCOMPARE(e.state.DisplayListFlags, flagsWith(10001, {9998, 9999, 10000}));
    }

    void rowsBeyondAShrunkenCountAreDropped() {
        Editor e(8, "00000011");
        e.open();
        e.click("cmdAddAll");
        // The count shrinks between Add All and OK. OK writes a five-character string, and the
        // rows for sources 5 to 7 leave no trace.
        e.state.NumSources = 5;  // a smaller source table arrived meanwhile
        e.click("cmdOk");
        QCOMPARE(e.state.DisplayListFlags, std::string("11111"));
    }

    void shortNameTableLoadsWhatItHas() {
        // Only the 256 named sources load, though 300 are counted and all are offered.
        Editor e(300, std::string(300, '1'));
        e.state.SourceAlphas.resize(256);
        e.open();
        QCOMPARE(e.channels()->topLevelItemCount(), 256);
        QCOMPARE(e.list()->topLevelItemCount(), 256);
        QCOMPARE(e.list()->topLevelItem(255)->text(1), QString("Ch.0256"));
        e.click("cmdAddAll");
        QCOMPARE(e.list()->topLevelItemCount(), 256);
        e.click("cmdOk");
        // The flags keep the full count of 300; sources without a name are written '0'.
        QCOMPARE(e.state.DisplayListFlags, std::string(256, '1') + std::string(44, '0'));
    }

    void noNamesAtAll() {
        Editor e(4, "1111");
        // With no names both trees stay empty, the buttons change nothing, and OK writes all-zero
        // flags of the count's length.
        e.state.SourceAlphas.clear();
        e.open();
        QCOMPARE(e.channels()->topLevelItemCount(), 0);
        QCOMPARE(e.list()->topLevelItemCount(), 0);
        e.click("cmdAdd");
        e.click("cmdAddAll");
        e.click("cmdRemove");
        e.click("cmdOk");
        QCOMPARE(e.state.DisplayListFlags, std::string("0000"));
    }
};

QTEST_MAIN(TestDisplayListDialog)
#include "tst_DisplayListDialog.moc"
