// The setup dialog's destination entries and the destinations they stand for.
#include "operations/DestinationList.h"

#include <QtTest>

using namespace routelet;

namespace {

// A destination table in list order: names and destination numbers.
void setDestinations(PanelState& s, const std::vector<std::string>& names, const std::vector<std::int16_t>& numbers) {
    s.DestList = names;
    s.DestListNumbers = numbers;
    s.NumDestinations = static_cast<std::int32_t>(names.size());
}

std::vector<std::string> texts(const std::vector<DestinationEntry>& entries) {
    std::vector<std::string> t;
    for (const auto& e : entries) t.push_back(e.text);
    return t;
}

}  // namespace

class TestDestinationList : public QObject {
    Q_OBJECT
private slots:
    void entryText() {
        QCOMPARE(DestinationEntryText("MIC 1", 2), std::string("MIC 1   (ch 3)"));
        QCOMPARE(DestinationEntryText("", 0), std::string("   (ch 1)"));
    }

    void activationWithoutLinkOffersNotConnected() {
        PanelState s;
        InitPanelState(s);
        s.SetupOutput = 5;
        const auto entries = ActivationDestinations(s);
        QCOMPARE(texts(entries), std::vector<std::string>{"Not Connected"});
        QVERIFY(!entries[0].isDestination());
        QCOMPARE(s.SetupOutput, 0);
        QCOMPARE(EntryForSetupOutput(entries, s.SetupOutput), 0);
    }

    void activationWithLinkListsTheDestinationsInUse_data() {
        QTest::addColumn<bool>("switcherLinkOk");
        QTest::addColumn<bool>("linkInitialised");
        QTest::newRow("switcher link up") << true << false;
        QTest::newRow("TCP/IP tables shown") << false << true;
    }
    // A destination not in use is never offered: the panel would not
    // control it.
    void activationWithLinkListsTheDestinationsInUse() {
        QFETCH(bool, switcherLinkOk);
        QFETCH(bool, linkInitialised);
        PanelState s;
        InitPanelState(s);
        s.SwitcherLinkOk = toVb(switcherLinkOk);
        s.LinkInitialised = toVb(linkInitialised);
        setDestinations(s, {"B", "{{{{{{{{", "A"}, {1, 0, 2});
        const auto entries = ActivationDestinations(s);
        const std::vector<std::string> expected{"B   (ch 2)", "A   (ch 3)"};
        QCOMPARE(texts(entries), expected);
        QCOMPARE(entries[1].position, 2);
        QCOMPARE(entries[1].number, 2);
    }

    // Over TCP/IP the switcher link is up before the names arrive: the table
    // still holds the start-up placeholders, and OK would move the controlled
    // destination onto the first of them.
    void tcpIpLinkUpBeforeTheDestinationNames() {
        PanelState s;
        InitPanelState(s);
        s.TcpIpMode = True;
        s.SwitcherLinkOk = True;
        s.PendingRequests = PendingDestNames | PendingXptMap;
        s.SetupOutput = 3;
        QCOMPARE(texts(ActivationDestinations(s)), std::vector<std::string>{"Not Connected"});
        QVERIFY(!DestinationPosition(s, 0));
        s.PendingRequests = PendingXptMap;
        setDestinations(s, {"A", "B"}, {0, 1});
        QCOMPARE(ActivationDestinations(s).size(), std::size_t(2));
    }

    void activationNeverReadsBeyondTheTables() {
        PanelState s;
        InitPanelState(s);
        s.SwitcherLinkOk = True;
        setDestinations(s, {"A", "B"}, {0});
        s.NumDestinations = 300;  // a count ahead of the tables
        QCOMPARE(ActivationDestinations(s).size(), std::size_t(1));
    }

    // Left-out names before the controlled destination must not shift which
    // destination an entry stands for.
    void verifiedListLeavesOutUnusedChannelsAndKeepsTheMapping() {
        PanelState s;
        InitPanelState(s);
        setDestinations(s, {"{unused", "{{{{{{{{", "STUDIO", "MASTER"}, {3, 2, 1, 0});
        s.OutputChannel = 0;  // MASTER, table position 3
        const auto entries = VerifiedDestinations(s);
        const std::vector<std::string> expected{"STUDIO   (ch 2)", "MASTER   (ch 1)"};
        QCOMPARE(texts(entries), expected);
        QCOMPARE(s.SetupOutput, 3);
        const int chosen = EntryForSetupOutput(entries, s.SetupOutput);
        QCOMPARE(chosen, 1);
        QCOMPARE(entries[1].number, 0);
        QCOMPARE(entries[1].position, 3);
    }

    void verifiedListFallsBackToPositionZero_data() {
        QTest::addColumn<int>("outputChannel");
        QTest::newRow("output beyond the table") << 9;
        QTest::newRow("name at the output's position is the placeholder") << 1;
    }
    void verifiedListFallsBackToPositionZero() {
        QFETCH(int, outputChannel);
        PanelState s;
        InitPanelState(s);
        setDestinations(s, {"A", "{{{{{{{{", "C"}, {0, 1, 2});
        s.OutputChannel = outputChannel;
        s.SetupOutput = 2;
        const auto entries = VerifiedDestinations(s);
        QCOMPARE(s.SetupOutput, 0);
        QCOMPARE(EntryForSetupOutput(entries, s.SetupOutput), 0);
    }

    void setupOutputBeyondTheListSelectsTheFirstEntry() {
        PanelState s;
        InitPanelState(s);
        setDestinations(s, {"{x", "B", "C"}, {0, 1, 2});
        s.OutputChannel = 7;
        s.NumDestinations = 3;
        const auto entries = VerifiedDestinations(s);
        QCOMPARE(EntryForSetupOutput(entries, 0), 0);   // position 0 was left out
        QCOMPARE(EntryForSetupOutput(entries, 99), 0);  // beyond everything
        QCOMPARE(EntryForSetupOutput({}, 0), -1);
    }
};

QTEST_GUILESS_MAIN(TestDestinationList)
#include "tst_DestinationList.moc"
