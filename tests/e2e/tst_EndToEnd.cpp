// Both real programs, end to end: routelet-sim as the switcher's server and
// routelet (offscreen, driven through its --automation channel) as the panel.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>

namespace {

// Both programs are looked up in the directory given by ROUTELET_BIN_DIR at build time.
const QString BinDir = QStringLiteral(ROUTELET_BIN_DIR);
// Default limit of 15 seconds for starting a child and for each wait.
constexpr int WaitMs = 15000;

// A child process whose standard output is read line by line.
class Child {
public:
    // Separate channels keep standard error out of the lines being matched. The offscreen platform
    // lets the panel run without a display, and leak detection is turned off for builds under
    // AddressSanitizer.
    explicit Child(const QString& name) : name_(name) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        process_.setProcessEnvironment(env);
    }
    // A child still running when the test ends, for example after a failed check, is killed and
    // given 3 seconds to exit.
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    bool start(const QStringList& args) {
        process_.start(BinDir + "/" + name_, args);
        return process_.waitForStarted(WaitMs);
    }
    // Each command is one newline-terminated line, and the write is waited on for up to 1 second.
    void send(const QString& line) {
        process_.write((line + "\n").toUtf8());
        process_.waitForBytesWritten(1000);
    }
    // Waits for a line that matches; every line read is kept in the log.
    QString waitForLine(const std::function<bool(const QString&)>& match, int timeoutMs = WaitMs) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (process_.canReadLine()) {
                QString line = QString::fromUtf8(process_.readLine());
                while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);  // texts keep their blanks
                log_ << line;
                if (match(line)) return line;
            }
            if (process_.state() == QProcess::NotRunning) break;
            process_.waitForReadyRead(100);
        }
        return QString();
    }
    QString waitForLineContaining(const QString& text) {
        return waitForLine([&](const QString& l) { return l.contains(text); });
    }
    // Joins the lines read so far with whatever standard error holds; reading standard error here
    // consumes it.
    QString log() { return log_.join("\n") + "\n" + QString::fromUtf8(process_.readAllStandardError()); }
    QProcess& process() { return process_; }

private:
    QString name_;
    QProcess process_;
    QStringList log_;
};

using PanelState = std::map<QString, QString>;

// The panel driven through its automation channel.
class PanelProcess : public Child {
public:
    PanelProcess() : Child("routelet") {}

    // Sends "state" and collects key=value lines until "end". Each value is split at the first
    // '='. "message|" lines and lines without a key before '=' are skipped. If "end" never comes,
    // whatever arrived before the timeout is returned.
    PanelState state() {
        send("state");
        PanelState s;
        waitForLine([&](const QString& line) {
            if (line == "end") return true;
            const int eq = line.indexOf('=');
            if (eq > 0 && !line.startsWith("message|")) s[line.left(eq)] = line.mid(eq + 1);
            return false;
        });
        return s;
    }
    // Polls the window texts until the condition holds.
    PanelState waitForState(const std::function<bool(const PanelState&)>& condition, int timeoutMs = WaitMs) {
        QElapsedTimer clock;
        clock.start();
        PanelState s;
        while (clock.elapsed() < timeoutMs) {
            s = state();
            if (condition(s)) return s;
            QTest::qWait(100);
        }
        return s;
    }
    // True only for an "ok" reply; an "error|" reply or a timeout gives false.
    bool command(const QString& line) {
        send(line);
        return waitForLine([](const QString& l) { return l == "ok" || l.startsWith("error|"); }) == "ok";
    }
};

// ipPassword as stored: each character shifted down by its 1-based position.
void writeConfig(const QString& dir, bool tcpIp, const QString& serverPath, int port, const QString& ipPassword = {}) {
    QFile f(dir + "/trqntpnl.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QString text = QString(
        "[SETUP]\r\nTCP/IP Mode=%1\r\n"
        "[SERIAL]\r\nServer path=%2\r\nRefresh Rate=50\r\nTime Out=5\r\n"
        "[TCP/IP]\r\nIP Address=127.0.0.1\r\nTCP/IP Port=%3\r\nIP Poll Period=1\r\nIP Time Out=5\r\nIP Password=%4\r\n"
        "[CONFIG]\r\nOutput=1\r\nHide Inhibits=Yes\r\nDisplay List=\r\nStay On Top=No\r\n"
        "[SECURITY]\r\nUser Name=op\r\nPassword=\r\n").arg(tcpIp ? "Yes" : "No", serverPath).arg(port).arg(ipPassword);
    f.write(text.toLatin1());
}

QString storedIpPassword(const QString& clear) {
    QString stored;
    // Lowers each character by its 1-based position: "ab" becomes '`' followed by '`'.
    for (int i = 0; i < clear.size(); ++i) stored += QChar(clear[i].unicode() - (i + 1));
    return stored;
}

// routelet.ini with a backup server: an address and port, or a directory.
void writeBackup(const QString& dir, const QString& address, int port, const QString& serverPath) {
    QFile f(dir + "/routelet.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QString("[Backup]\r\nIP Address=%1\r\nIP Port=%2\r\nServer path=%3\r\n")
                .arg(address)
                .arg(port)
                .arg(serverPath)
                .toLatin1());
}

// The port a TCP/IP simulator started with --port 0 listens on, or 0.
int listeningPort(Child& sim) {
    // Takes the digits after the first ':' in the simulator's "listening on" line; if no such line
    // arrives within WaitMs, the result is 0.
    const QRegularExpressionMatch m = QRegularExpression(":(\\d+)").match(sim.waitForLineContaining("listening on"));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// A state without an "input" key, or with an empty input or "NoSystem", counts as not live.
bool isLive(const PanelState& s) {
    const QString input = s.count("input") ? s.at("input") : QString();
    return !input.isEmpty() && input != "NoSystem";
}

// Steps the preset once and routes it; returns the preset that was taken.
QString stepAndTake(PanelProcess& panel) {
    const PanelState before = panel.state();
    if (!panel.command("step up")) return QString();
    const PanelState stepped = panel.state();
    if (stepped.at("preset") == before.at("input")) return QString();
    if (!panel.command("click cmdTake")) return QString();
    return stepped.at("preset");
}

}  // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // The panel holds the passwords all its life: a crash must not write them
    // to a core file. The limit is seen from outside; both the soft and the
    // hard limit are 0, so nothing in the process can raise it again.
    void panelLeavesNoCoreDump() {
        // Waits for a first state reply so the panel is running before its limits are read from
        // /proc.
        if (!QFile::exists("/proc/self/limits")) QSKIP("needs /proc to see the limits of a process");
        QTemporaryDir config;
        PanelProcess panel;  // unconfigured: it waits in the set-up dialog
        QVERIFY(panel.start({"--config-dir", config.path(), "--automation"}));
        QVERIFY2(panel.state().count("input"), qPrintable(panel.log()));
        QFile limits(QString("/proc/%1/limits").arg(panel.process().processId()));
        QVERIFY(limits.open(QIODevice::ReadOnly));
        const QString coreLine = QString::fromLatin1(limits.readAll()).split('\n').filter("Max core file size").value(0);
        // simplified() collapses the column padding, leaving soft limit 0 and hard limit 0.
        QCOMPARE(coreLine.simplified(), QString("Max core file size 0 0 bytes"));
    }

    void fileModeTakeIsAppliedAndShown() {
        QTemporaryDir server, config;
        Child sim("routelet-sim");
        QVERIFY(sim.start({"--dir", server.path()}));
        QVERIFY2(!sim.waitForLineContaining("File Mode: data files").isEmpty(), qPrintable(sim.log()));
        // The port is written but not used in File Mode; the server path ends in '/'.
        writeConfig(config.path(), false, server.path() + "/", 1250);

        PanelProcess panel;
        QVERIFY(panel.start({"--config-dir", config.path(), "--automation"}));
        const PanelState live = panel.waitForState(isLive);
        QVERIFY2(isLive(live), qPrintable(panel.log()));
        QCOMPARE(live.at("status1"), QString("Serial Link (OK) "));

        const QString taken = stepAndTake(panel);
        QVERIFY2(!taken.isEmpty(), qPrintable(panel.log()));
        // The simulator prints a "take:" line when it receives the panel's Take.
        QVERIFY2(!sim.waitForLineContaining("take:").isEmpty(), qPrintable(sim.log()));
        const PanelState after = panel.waitForState([&](const PanelState& s) { return s.at("input") == taken; });
        QCOMPARE(after.at("input"), taken);

        // The server's serial link goes down and comes back.
        sim.send("link down");
        QCOMPARE(panel.waitForState([](const PanelState& s) { return s.at("status1") == "Serial Link (NC) "; })
                     .at("status1"),
                 QString("Serial Link (NC) "));
        sim.send("link up");
        QCOMPARE(panel.waitForState([](const PanelState& s) { return s.at("status1") == "Serial Link (OK) "; })
                     .at("status1"),
                 QString("Serial Link (OK) "));
        QVERIFY(panel.command("quit"));
        QVERIFY(panel.process().waitForFinished(WaitMs));
        // After a quit the panel's settings file is still in the config directory.
        QVERIFY(QFile::exists(config.path() + "/trqntpnl.ini"));
    }

    void tcpIpModeTablesTakeSalvoAndDrop() {
        QTemporaryDir config;
        Child sim("routelet-sim");
        // Port 0 lets the system pick a free port, which is read back from the simulator's output.
        QVERIFY(sim.start({"--port", "0"}));
        const QString listening = sim.waitForLineContaining("listening on");
        QVERIFY2(!listening.isEmpty(), qPrintable(sim.log()));
        const QRegularExpressionMatch m = QRegularExpression(":(\\d+)").match(listening);
        QVERIFY(m.hasMatch());
        writeConfig(config.path(), true, "", m.captured(1).toInt());

        PanelProcess panel;
        QVERIFY(panel.start({"--config-dir", config.path(), "--automation"}));
        PanelState live = panel.waitForState(
            [](const PanelState& s) { return isLive(s) && s.at("caption") == "TRQ KVR-3 Routelet - Connected"; });
        QVERIFY2(isLive(live), qPrintable(panel.log() + "\n--- sim ---\n" + sim.log()));
        QCOMPARE(live.at("status1"), QString("Switcher Link (OK) "));
        QCOMPARE(live.at("mnuConnect"), QString("&Disconnect"));

        // Take routes through the server and comes back as a take message.
        const QString taken = stepAndTake(panel);
        QVERIFY2(!taken.isEmpty(), qPrintable(panel.log()));
        QVERIFY2(!sim.waitForLineContaining("take:").isEmpty(), qPrintable(sim.log()));
        QCOMPARE(panel.waitForState([&](const PanelState& s) { return s.at("input") == taken; }).at("input"), taken);

        // A routed change made at the server shows too.
        sim.send("route 5 0");
        // Waits for the simulator's "take:" line for this route, and then for the panel's input to
        // leave the source that was taken.
        QVERIFY(!sim.waitForLineContaining("take:").isEmpty());
        QVERIFY(panel.waitForState([&](const PanelState& s) { return s.at("input") != taken; }).at("input") != taken);

        // Salvo mode: step to the salvo that needs a key, enter it, execute.
        QVERIFY(panel.command("click mnuSalvoMode"));
        PanelState salvo = panel.state();
        QCOMPARE(salvo.at("input"), QString("Salvo Mode"));
        // Steps at most 10 times to reach the "VTR PLAY" salvo, stopping as soon as it shows.
        for (int i = 0; i < 10 && panel.state().at("preset") != "VTR PLAY"; ++i) QVERIFY(panel.command("step up"));
        QCOMPARE(panel.state().at("preset"), QString("VTR PLAY"));
        QVERIFY(panel.command("click cmdTake"));
        // Taking this salvo asks for a key, and the preset window starts at "Key 002".
        QCOMPARE(panel.state().at("preset"), QString("Key 002"));
        QVERIFY(panel.command("step up"));
        QVERIFY(panel.command("step up"));
        QCOMPARE(panel.state().at("preset"), QString("Key 004"));  // key value 3
        QVERIFY(panel.command("click cmdTake"));
        QCOMPARE(panel.state().at("preset"), QString("Executed"));
        QVERIFY2(!sim.waitForLineContaining("salvo").isEmpty(), qPrintable(sim.log()));
        const PanelState back =
            panel.waitForState([](const PanelState& s) { return s.at("mnuSalvoMode") == "Salvo &Mode"; });
        QCOMPARE(back.at("mnuSalvoMode"), QString("Salvo &Mode"));
        QVERIFY(isLive(back));

        // The server drops the connection: the panel shows it has no system.
        sim.send("drop");
        const PanelState dropped = panel.waitForState(
            [](const PanelState& s) { return s.at("caption") == "TRQ KVR-3 Routelet - Not Connected"; });
        QCOMPARE(dropped.at("caption"), QString("TRQ KVR-3 Routelet - Not Connected"));
        QCOMPARE(dropped.at("input"), QString("NoSystem"));
        QCOMPARE(dropped.at("mnuConnect"), QString("&Connect"));

        // File > Connect brings it back.
        QVERIFY(panel.command("click mnuConnect"));
        QVERIFY(isLive(panel.waitForState(isLive)));
        QVERIFY(panel.command("quit"));
        QVERIFY(panel.process().waitForFinished(WaitMs));
    }

    // Two servers: the main stops answering (its connection stays open), the
    // panel times out, moves to the backup, shows it, and a Take reaches it.
    // The main answering again does not pull the panel back.
    void tcpIpModeFailsOverToTheBackup() {
        QTemporaryDir config;
        Child main("routelet-sim"), backup("routelet-sim");
        QVERIFY(main.start({"--port", "0"}));
        QVERIFY(backup.start({"--port", "0", "--listen", "127.0.0.2"}));
        const int mainPort = listeningPort(main);
        const int backupPort = listeningPort(backup);
        QVERIFY2(mainPort > 0 && backupPort > 0, qPrintable(main.log() + backup.log()));
        writeConfig(config.path(), true, "", mainPort);
        writeBackup(config.path(), "127.0.0.2", backupPort, "");

        PanelProcess panel;
        QVERIFY(panel.start({"--config-dir", config.path(), "--automation"}));
        const auto liveOn = [](const QString& address) {
            return [address](const PanelState& s) {
                return isLive(s) && s.at("status3") == address && s.at("caption") == "TRQ KVR-3 Routelet - Connected";
            };
        };
        // waitForState returns the last state even when it times out, so the same condition is
        // checked again on the result.
        QVERIFY2(liveOn("127.0.0.1 (main)")(panel.waitForState(liveOn("127.0.0.1 (main)"))), qPrintable(panel.log()));

        main.send("pause");
        // 30 seconds are allowed for the panel to time out on the paused main server and move to
        // the backup.
        const PanelState onBackup = panel.waitForState(liveOn("127.0.0.2 (backup)"), 30000);
        QVERIFY2(liveOn("127.0.0.2 (backup)")(onBackup), qPrintable(panel.log() + "\n--- backup ---\n" + backup.log()));

        QVERIFY2(!stepAndTake(panel).isEmpty(), qPrintable(panel.log()));
        QVERIFY2(!backup.waitForLineContaining("take:").isEmpty(), qPrintable(backup.log()));

        main.send("resume");
        // Gives the resumed main server 2.5 seconds to pull the panel back; status3 must still
        // name the backup.
        QTest::qWait(2500);
        QCOMPARE(panel.state().at("status3"), QString("127.0.0.2 (backup)"));
        // No "message|" line was read from the panel at any time during the failover.
        QVERIFY(!panel.log().contains("message|"));
        QVERIFY(panel.command("quit"));
        QVERIFY(panel.process().waitForFinished(WaitMs));
    }

    // Two server directories: the main one stops (its status file gone), the
    // panel declares it lost, reads the backup's, shows it without a loss
    // message, and its command files go to the backup.
    void fileModeFailsOverToTheBackup() {
        QTemporaryDir mainDir, backupDir, config;
        Child main("routelet-sim"), backup("routelet-sim");
        QVERIFY(main.start({"--dir", mainDir.path()}));
        QVERIFY(backup.start({"--dir", backupDir.path()}));
        QVERIFY2(!main.waitForLineContaining("File Mode: data files").isEmpty(), qPrintable(main.log()));
        QVERIFY2(!backup.waitForLineContaining("File Mode: data files").isEmpty(), qPrintable(backup.log()));
        const QString mainPath = mainDir.path() + "/";
        const QString backupPath = backupDir.path() + "/";
        writeConfig(config.path(), false, mainPath, 1250);
        // An empty address with a directory path makes this backup a file-mode one.
        writeBackup(config.path(), "", 1250, backupPath);

        PanelProcess panel;
        QVERIFY(panel.start({"--config-dir", config.path(), "--automation"}));
        const auto liveOn = [](const QString& path) {
            return [path](const PanelState& s) {
                return isLive(s) && s.at("status3") == path && s.at("caption") == "TRQ KVR-3 Routelet - Connected";
            };
        };
        QVERIFY2(liveOn(mainPath + " (main)")(panel.waitForState(liveOn(mainPath + " (main)"))), qPrintable(panel.log()));

        main.send("pause");
        const PanelState onBackup = panel.waitForState(liveOn(backupPath + " (backup)"), 30000);
        QVERIFY2(liveOn(backupPath + " (backup)")(onBackup), qPrintable(panel.log()));
        // On the backup directory, the serial link status reads OK.
        QCOMPARE(onBackup.at("status1"), QString("Serial Link (OK) "));

        QVERIFY2(!stepAndTake(panel).isEmpty(), qPrintable(panel.log()));
        QVERIFY2(!backup.waitForLineContaining("take:").isEmpty(), qPrintable(backup.log()));
        // The failover must happen without the panel reporting an error reading the network files.
        QVERIFY(!panel.log().contains("Error Reading Network Files"));
        QVERIFY(panel.command("quit"));
        QVERIFY(panel.process().waitForFinished(WaitMs));
    }

    // A session with a server that asks for a password, traced: the link is
    // all there, the password nowhere.
    void traceRecordsTheSessionWithoutThePassword() {
        QTemporaryDir config;
        const QString password = "letmein";
        Child sim("routelet-sim");
        QVERIFY(sim.start({"--port", "0", "--password", password}));
        const int port = listeningPort(sim);
        QVERIFY2(port > 0, qPrintable(sim.log()));
        // The panel is given the password in its stored, shifted form.
        writeConfig(config.path(), true, "", port, storedIpPassword(password));
        const QString tracePath = config.path() + "/panel.trace";

        PanelProcess panel;
        QVERIFY(panel.start({"--config-dir", config.path(), "--automation", "--trace", tracePath}));
        const PanelState live = panel.waitForState(
            [](const PanelState& s) { return isLive(s) && s.at("caption") == "TRQ KVR-3 Routelet - Connected"; });
        QVERIFY2(isLive(live), qPrintable(panel.log() + "\n--- sim ---\n" + sim.log()));
        QVERIFY2(!stepAndTake(panel).isEmpty(), qPrintable(panel.log()));
        QVERIFY2(!sim.waitForLineContaining("take:").isEmpty(), qPrintable(sim.log()));
        QVERIFY(panel.command("quit"));
        QVERIFY(panel.process().waitForFinished(WaitMs));

        QFile file(tracePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString trace = QString::fromLatin1(file.readAll());
        // The trace must record start and stop, the connection, the password request, a
        // 7-character login with every password byte masked, the source names and the take.
        for (const QString& expected :
             {QString("routelet %1 started").arg(ROUTELET_VERSION), QString("link connect attempt to 127.0.0.1 port %1").arg(port),
              QString("link connected"), QString("| password request"),
              QString("tx 80 00 07 ** ** ** ** ** ** ** ** FF | login, 7 characters"), QString("| source names, "),
              QString("| take: source "), QString("routelet stopped")})
            QVERIFY2(trace.contains(expected), qPrintable(expected + "\n--- trace ---\n" + trace));
        // The clear password must not appear anywhere in the trace.
        QVERIFY(!trace.contains(password));
        QVERIFY(!trace.contains("6C 65 74 6D 65 69 6E"));
    }

    // A server that obeys confirms the Take; one that ignores takes leaves it
    // "Take NOT confirmed" after the deadline. In File Mode the Source window
    // dims while the server's switcher link is down.
    void takeConfirmation_data() {
        QTest::addColumn<bool>("tcpIp");
        // The same confirmation sequence runs once per mode.
        QTest::newRow("file mode") << false;
        QTest::newRow("tcp/ip mode") << true;
    }

    void takeConfirmation() {
        QFETCH(bool, tcpIp);
        QTemporaryDir server, config;
        Child sim("routelet-sim");
        if (tcpIp) {
            QVERIFY(sim.start({"--port", "0"}));
            const int port = listeningPort(sim);
            QVERIFY2(port > 0, qPrintable(sim.log()));
            writeConfig(config.path(), true, "", port);
        } else {
            QVERIFY(sim.start({"--dir", server.path()}));
            QVERIFY2(!sim.waitForLineContaining("File Mode: data files").isEmpty(), qPrintable(sim.log()));
            writeConfig(config.path(), false, server.path() + "/", 1250);
        }
        PanelProcess panel;
        QVERIFY(panel.start({"--config-dir", config.path(), "--automation"}));
        const PanelState live = panel.waitForState(
            [](const PanelState& s) { return isLive(s) && s.at("caption") == "TRQ KVR-3 Routelet - Connected"; });
        QVERIFY2(isLive(live), qPrintable(panel.log() + "\n--- sim ---\n" + sim.log()));
        // Before any Take, the take field is empty.
        QCOMPARE(live.at("take"), QString());

        auto takeIs = [](const QString& text) { return [text](const PanelState& s) { return s.at("take") == text; }; };
        QVERIFY2(!stepAndTake(panel).isEmpty(), qPrintable(panel.log()));
        QCOMPARE(panel.waitForState(takeIs("Take confirmed")).at("take"), QString("Take confirmed"));

        // From here the simulator prints a line for each take it ignores instead of routing it.
        sim.send("ignore takes on");
        QVERIFY(!sim.waitForLineContaining("takes from panels are ignored").isEmpty());
        const QString current = panel.state().at("input");
        QVERIFY2(!stepAndTake(panel).isEmpty(), qPrintable(panel.log()));
        // Immediately after the click, the take is pending.
        QCOMPARE(panel.state().at("take"), QString("Take pending"));
        QVERIFY2(!sim.waitForLineContaining("ignored take").isEmpty(), qPrintable(sim.log()));
        const PanelState unconfirmed = panel.waitForState(takeIs("Take NOT confirmed"));
        QCOMPARE(unconfirmed.at("take"), QString("Take NOT confirmed"));
        // The ignored Take left the Source window on what it showed before.
        QCOMPARE(unconfirmed.at("input"), current);
        // The three status panels keep their own texts.
        QCOMPARE(unconfirmed.at("status1"), QString(tcpIp ? "Switcher Link (OK) " : "Serial Link (OK) "));

        // File Mode only: with the server's link down, the Source window keeps its name but its
        // description says it is unconfirmed since a hh:mm:ss time. Bringing the link back
        // restores the first description.
        if (!tcpIp) {
            const QString described = live.at("inputDescription");
            sim.send("link down");
            const PanelState dimmed = panel.waitForState(
                [](const PanelState& s) { return s.at("inputDescription").startsWith("Last known source; not confirmed since "); });
            QVERIFY2(dimmed.at("inputDescription").contains(QRegularExpression("since \\d\\d:\\d\\d:\\d\\d$")),
                     qPrintable(dimmed.at("inputDescription")));
            QCOMPARE(dimmed.at("input"), current);
            QCOMPARE(dimmed.at("status1"), QString("Serial Link (NC) "));
            sim.send("link up");
            QCOMPARE(panel.waitForState([&](const PanelState& s) { return s.at("inputDescription") == described; })
                         .at("inputDescription"),
                     described);
        }
        QVERIFY(panel.command("quit"));
        QVERIFY(panel.process().waitForFinished(WaitMs));
    }

    // A trace path in a directory that does not exist makes the panel exit with code 1 and report
    // the trace file on standard error.
    void traceFileThatCannotBeOpenedStopsStartUp() {
        QTemporaryDir config;
        PanelProcess panel;
        QVERIFY(panel.start({"--config-dir", config.path(), "--trace", config.path() + "/no/such/dir/t.log"}));
        QVERIFY(panel.process().waitForFinished(WaitMs));
        QCOMPARE(panel.process().exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(panel.process().readAllStandardError()).contains("cannot open trace file"));
    }
};

// Runs without a GUI application; both programs under test run as child processes.
QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_EndToEnd.moc"
