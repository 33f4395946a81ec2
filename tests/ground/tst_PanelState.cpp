/*
 * Checks that InitPanelState sets the start-up values, including overwriting fields that were set
 * beforehand, and checks computeTimeOutCycles over a table of refresh periods and time-outs.
 */
#include "ground/PanelState.h"

#include <QtTest>

using namespace routelet;

class TestPanelState : public QObject {
    Q_OBJECT
private slots:
    void startUpValues() {
        PanelState s;
        // Set beforehand so the test shows that InitPanelState replaces them.
        s.NumSources = 3;
        s.UserName = "x";
        InitPanelState(s);
        QCOMPARE(s.NumSources, 256);
        QCOMPARE(s.NumDestinations, 256);
        QCOMPARE(s.SourceAlphas.front(), std::string("Inpt0001"));
        QCOMPARE(s.SourceAlphas.back(), std::string("Inpt0256"));
        QCOMPARE(s.SourceList.size(), std::size_t(256));
        QCOMPARE(s.DestList.size(), std::size_t(256));
        QCOMPARE(s.SalvoNames.size(), std::size_t(256));
        QVERIFY(s.SourceList[17].empty());
        QCOMPARE(s.UserName, std::string());
        QCOMPARE(s.TimeOutCycles, std::int64_t(500));
        QCOMPARE(s.PendingRequests, 21376);
        QCOMPARE(s.StayOnTop, -1);
        QCOMPARE(s.HideInhibits, True);
        QCOMPARE(s.CurrentColor, std::int16_t(12));
        QCOMPARE(s.PresetColor, std::int16_t(7));
    }

    void timeOutCycles_data() {
        QTest::addColumn<int>("refresh");
        QTest::addColumn<int>("timeOut");
        QTest::addColumn<qlonglong>("cycles");
        // Cycles are the time-out in seconds over the refresh period in milliseconds. 50 s over
        // 100 ms gives 500; 1 s over 300 ms gives 3.33, kept as 3; 1 s over 400 ms gives 2.5,
        // rounded to the even 2.
        QTest::newRow("defaults") << 100 << 50 << 500LL;
        QTest::newRow("3.33 rounds down") << 300 << 1 << 3LL;
        QTest::newRow("2.5 rounds to even") << 400 << 1 << 2LL;
        QTest::newRow("250 ms, 10 s") << 250 << 10 << 40LL;
        // The widest case, 3,600,000 cycles, is why the result is compared as a 64-bit value.
        QTest::newRow("widest: 1 ms, 3600 s") << 1 << 3600 << 3600000LL;
    }
    void timeOutCycles() {
        QFETCH(int, refresh);
        QFETCH(int, timeOut);
        QFETCH(qlonglong, cycles);
        QCOMPARE(computeTimeOutCycles(refresh, timeOut), cycles);
    }
};

QTEST_GUILESS_MAIN(TestPanelState)
#include "tst_PanelState.moc"
