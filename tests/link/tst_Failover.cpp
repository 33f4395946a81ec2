// Main and backup server: the rules of which one is in use, and how the
// connection follows them, with a scripted socket and the poll tick as time.
#include "ground/Failover.h"
#include "display/MainWindowDrawing.h"
#include "link/Connection.h"
#include "operations/Startup.h"
#include "support/FakeClock.h"
#include "support/FakeSocket.h"
#include "support/FakeView.h"
#include "support/TraceCapture.h"

#include <QtTest>

using namespace routelet;
using routelet::test::FakeSocket;
using routelet::test::FakeView;

Q_DECLARE_METATYPE(routelet::ServerRole)
Q_DECLARE_METATYPE(routelet::FailoverEvent)

namespace {

const std::string Main = "10.0.0.1:1250";
const std::string Backup = "10.0.0.2:1251";

struct TcpPanel {
    PanelState state;
    FakeView view;
    FakeSocket socket;
    test::FakeClock clock;
    Panel panel{state, view, &socket, &clock};

    explicit TcpPanel(bool withBackup) {
        state.TcpIpMode = True;
        state.IpAddress = "10.0.0.1";
        state.IpPort = 1250;
        state.IpTimeOut = 1;  // a silent server is dropped on the third tick
        if (withBackup) {
            state.BackupIpAddress = "10.0.0.2";
            state.BackupIpPort = 1251;
        }
        socket.connected = false;
    }

    // One letter per event: c connected, x closed by the peer or refused,
    // a the server answers a poll, p the server polls (decoded later), k a
    // decode tick, t poll tick, w a poll period passes (no
    // tick), m the operator's Connect, d the operator's Disconnect.
    void run(const QString& script) {
        for (const QChar step : script) {
            switch (step.toLatin1()) {
                case 'c': socket.connected = true; OnSocketConnected(panel); break;
                case 'x': socket.connected = false; OnSocketClosed(panel); break;
                case 'a': socket.incoming = "\xF4"; OnSocketDataArrival(panel); break;
                case 'p': state.RxBuffer += "\xF5"; break;  // the server's poll, read and not yet decoded
                case 'k': DecodeTick(panel); break;
                case 't': TcpPollTick(panel); break;
                case 'w': clock.advance(std::chrono::seconds(state.IpPollPeriod)); break;
                case 'm': ConnectToMainServer(panel); break;
                case 'd': StopConnecting(panel); break;
                default: QFAIL("unknown step");
            }
        }
    }

    // The attempts as M (main) and B (backup), in order.
    QString attempts() const {
        QString out;
        for (const std::string& a : socket.connectAttempts) out += a == Main ? 'M' : a == Backup ? 'B' : '?';
        return out;
    }
};

}  // namespace

class TestFailover : public QObject {
    Q_OBJECT
private slots:
    void rules_data() {
        QTest::addColumn<ServerRole>("active");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<FailoverEvent>("event");
        QTest::addColumn<ServerRole>("next");
        using R = ServerRole;
        using E = FailoverEvent;
        QTest::newRow("main fails -> backup") << R::Main << true << E::Failed << R::Backup;
        QTest::newRow("backup fails -> main") << R::Backup << true << E::Failed << R::Main;
        QTest::newRow("on backup, it answers -> stay") << R::Backup << true << E::Answered << R::Backup;
        QTest::newRow("connect asked for -> main first") << R::Backup << true << E::ConnectRequested << R::Main;
        QTest::newRow("no backup: a failure keeps the main") << R::Main << false << E::Failed << R::Main;
        QTest::newRow("backup removed while on it -> main") << R::Backup << false << E::Answered << R::Main;
    }
    void rules() {
        QFETCH(ServerRole, active);
        QFETCH(bool, backup);
        QFETCH(FailoverEvent, event);
        QFETCH(ServerRole, next);
        QCOMPARE(NextServer(active, backup, event), next);
    }

    // attempts: the servers tried, in order; active: the one in use at the end.
    void connectionFollowsTheRules_data() {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("attempts");
        QTest::addColumn<QString>("panel3");
        QTest::newRow("main answers, works, then closes -> backup at once") << true << "mcawx" << "MB" << "10.0.0.2 (backup)";
        QTest::newRow("main drops before answering -> backup on the next tick") << true << "mcxt" << "MB" << "10.0.0.2 (backup)";
        QTest::newRow("both accept and drop at once: one attempt per tick") << true << "mcxtcxt" << "MBM" << "10.0.0.1 (main)";
        // regression: a server that answers (tables and all) and then drops
        // at once was replaced at network speed
        QTest::newRow("main answers and drops at once -> no attempt before the tick") << true << "mcax" << "M" << "10.0.0.2 (backup)";
        QTest::newRow("both answer and drop at once: one attempt per tick") << true << "mcaxtcaxtcaxt" << "MBMB" << "10.0.0.2 (backup)";
        QTest::newRow("main silent -> backup after the time-out") << true << "mcttt" << "MB" << "10.0.0.2 (backup)";
        QTest::newRow("backup closes -> main") << true << "mcawxcawx" << "MBM" << "10.0.0.1 (main)";
        QTest::newRow("both refuse: one attempt per tick, in turn") << true << "mxtxtxt" << "MBMB" << "10.0.0.2 (backup)";
        QTest::newRow("main back while on backup -> stay") << true << "mcawxctatatatata" << "MB" << "10.0.0.2 (backup)";
        QTest::newRow("Connect after a switch tries the main first") << true << "mcawxcdm" << "MBM" << "10.0.0.1 (main)";
        QTest::newRow("operator's Disconnect: no further attempt") << true << "mcdxttt" << "M" << "10.0.0.1 (main)";
        // The time-out has paced the hanging attempt: the other server is
        // tried at once, and given up after its own time-out.
        QTest::newRow("attempt that hangs counts as failed") << true << "mtt" << "MB" << "10.0.0.2 (backup)";
        QTest::newRow("attempts that hang alternate at the time-out's pace") << true << "mtttt" << "MBM" << "10.0.0.1 (main)";
        QTest::newRow("no backup: a drop stays disconnected") << false << "mcxttt" << "M" << "10.0.0.1";
    }
    void connectionFollowsTheRules() {
        QFETCH(bool, backup);
        QFETCH(QString, script);
        QFETCH(QString, attempts);
        QFETCH(QString, panel3);
        TcpPanel p(backup);
        p.run(script);
        QCOMPARE(p.attempts(), attempts);
        QCOMPARE(QString::fromStdString(p.view.status[3]), panel3);
        QVERIFY(p.view.messages.empty());
    }

    // Without a backup too, a tick that comes while the operator's attempt is
    // under way waits for it instead of giving it up; only an attempt that
    // hangs beyond the time-out is given up.
    void attemptUnderWayOutlastsTheTickWithoutABackup() {
        TcpPanel p(false);
        p.run("mt");
        QCOMPARE(p.socket.closeCalls, 0);
        QVERIFY(p.socket.sent.empty());
        p.run("ct");
        QCOMPARE(p.state.SocketConnected, True);
        QCOMPARE(p.socket.sent, std::string("\xF5"));  // the first poll
        QCOMPARE(p.socket.closeCalls, 0);

        TcpPanel hanging(false);
        hanging.run("mt");
        QCOMPARE(hanging.socket.closeCalls, 0);
        hanging.run("t");
        QCOMPARE(hanging.socket.closeCalls, 1);
        QCOMPARE(hanging.view.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));
        hanging.run("tt");
        QCOMPARE(hanging.attempts(), QString("M"));
    }

    // While both servers are down and the panel tries them in turn, the
    // Connect menu offers Disconnect, and choosing it ends the attempts.
    void disconnectMenuStopsAttemptsWhileBothAreDown() {
        TcpPanel p(true);
        p.run("m");
        for (int i = 0; i < 3; ++i) {
            p.run("x");
            FileCheckTick(p.panel);
        }
        QCOMPARE(p.attempts(), QString("MBMB"));
        QCOMPARE(p.view.menuCaptions[MainMenu::Connect], texts::MenuDisconnect);

        MenuConnect(p.panel);
        QCOMPARE(p.view.menuCaptions[MainMenu::Connect], texts::MenuConnect);
        p.run("x");  // the attempt under way fails after all
        for (int i = 0; i < 5; ++i) FileCheckTick(p.panel);
        QCOMPARE(p.attempts(), QString("MBMB"));
        QCOMPARE(p.view.menuCaptions[MainMenu::Connect], texts::MenuConnect);
        QCOMPARE(p.view.windowCaption, std::string("TRQ KVR-3 Routelet - Not Connected"));
    }

    void switchIsTracedWithItsReason() {
        test::TraceCapture trace;
        TcpPanel p(true);
        p.run("mcttt");
        QVERIFY(trace.text().find("server switch to the backup server 10.0.0.2:1251: no answer within the time-out") != std::string::npos);
        p.run("x");  // the backup's attempt fails
        QVERIFY(trace.text().find("server switch to the main server 10.0.0.1:1250: the connection could not be made") != std::string::npos);
    }

    // Regression: the main polled the panel and closed; its poll, still
    // undecoded, was answered on the backup's attempt, and the failed send
    // gave that attempt up: NoSystem for a whole time-out.
    void pollOfTheClosedMainLeavesTheBackupAttemptAlone_data() {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("attempts");
        QTest::newRow("failover to the backup") << true << "mcawpxkkc" << "MB";
        QTest::newRow("no backup: the operator connects again") << false << "mcawpxmkkc" << "MM";
    }
    void pollOfTheClosedMainLeavesTheBackupAttemptAlone() {
        QFETCH(bool, backup);
        QFETCH(QString, script);
        QFETCH(QString, attempts);
        TcpPanel p(backup);
        p.run(script.left(script.indexOf('x') + 1));
        const int closesBefore = p.socket.closeCalls;
        p.socket.sent.clear();
        p.run(script.mid(script.indexOf('x') + 1));
        QCOMPARE(p.attempts(), attempts);
        QCOMPARE(p.socket.closeCalls, closesBefore);
        QCOMPARE(p.state.SocketConnected, True);
        QVERIFY(p.socket.sent.find('\xF4') == std::string::npos);
        QVERIFY(p.view.messages.empty());
    }

    // After a switch the first poll goes out with the connection, so the
    // backup's tables are not a poll period late.
    void backupIsPolledAsSoonAsItConnects() {
        TcpPanel p(true);
        p.run("mcawx");
        p.socket.sent.clear();
        p.run("c");
        QCOMPARE(p.socket.sent, std::string("\xF5"));
    }
};

QTEST_GUILESS_MAIN(TestFailover)
#include "tst_Failover.moc"
