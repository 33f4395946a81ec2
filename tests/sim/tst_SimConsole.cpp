// The switcher description file and the console commands a person types.
#include "Console.h"
#include "Description.h"
#include "PromptLine.h"
#include "SimTestHelpers.h"
#include "Simulator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace sim;

class tst_SimConsole : public QObject {
    Q_OBJECT

private slots:
    // At a terminal the console shows where to type; through a pipe, as the
    // end-to-end tests drive it, the output holds only the answers.
    void promptOnlyAtATerminal_data()
    {
        // Each test runs twice: once with the simulator under a pseudo-terminal and once with
        // plain pipes, and the two rows expect opposite prompt behaviour.
        QTest::addColumn<bool>("terminal");
        QTest::newRow("terminal") << true;
        QTest::newRow("pipe") << false;
    }
    void promptOnlyAtATerminal()
    {
        QFETCH(bool, terminal);
        const QString sim = QStringLiteral(ROUTELET_BIN_DIR "/routelet-sim");
        // findExecutable returns an empty string when script is not on the PATH. Only the terminal
        // row needs it, so only that row is skipped.
        const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
        if (terminal && script.isEmpty())
            QSKIP("no script(1) to give the simulator a terminal");
        QProcess process;
        // script -c runs the command line under a pseudo-terminal. -q drops script's own messages,
        // -f flushes output as it comes, and -e passes the exit status through. The typescript
        // copy goes to /dev/null, so standard output carries only what the simulator wrote.
        if (terminal)
            process.start(script, {QStringLiteral("-qfec"), sim + QStringLiteral(" --port 0"), QStringLiteral("/dev/null")});
        else
            process.start(sim, {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY(process.waitForStarted());
        QByteArray output;
        // Output is collected until the banner text "type help" appears, for at most 10 seconds,
        // so the commands are written only after the console has started.
        QVERIFY(QTest::qWaitFor([&] {
            output += process.readAllStandardOutput();
            return output.contains("type help");
        }, 10000));
        // The "bye" checked below can only come from quit, and quit must also end the process
        // within 10 seconds.
        process.write("help\nquit\n");
        QVERIFY(process.waitForFinished(10000));
        output += process.readAllStandardOutput();
        QVERIFY2(output.contains("bye"), output.constData());
        // "sim> " must appear in the terminal row and must be absent from the pipe row.
        QCOMPARE(output.contains("sim> "), terminal);
    }

    // At a terminal nothing the simulator prints, Qt's messages included,
    // starts on the prompt's line: it takes that line, and the prompt
    // follows again. Through a pipe lines come as they are.
    void linesNeverStartOnThePrompt_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("expected");
        // Terminal trace: show writes "sim> ". The event returns to the line start with \r, erases
        // the prompt with ESC[K, prints its line and writes the prompt again, and the Qt warning
        // does the same. After the echoed "show" the cursor is on a fresh line, so "answer" is
        // printed without an erase and the final show adds the last prompt.
        QTest::newRow("terminal") << true
                                  << QStringLiteral("sim> \r\x1b[Kpanel 1 connected\nsim> \r\x1b[Kqt says\nsim> "
                                                    "show\nanswer\nsim> ");
        // Through a pipe no prompt, carriage return or erase sequence is written, only each
        // printed line and its newline.
        QTest::newRow("pipe") << false << QStringLiteral("panel 1 connected\nqt says\nanswer\n");
    }
    void linesNeverStartOnThePrompt()
    {
        QFETCH(bool, terminal);
        QFETCH(QString, expected);
        QString written;
        QTextStream out(&written);
        {
            PromptLine line(out, terminal, QStringLiteral("sim> "));
            // Routes Qt's message output, the qWarning below, through the same prompt handling as
            // print.
            line.takeQtMessages();
            line.show();
            line.print(QStringLiteral("panel 1 connected"));  // an event while the prompt waits
            qWarning("qt says");
            if (terminal)
                out << "show\n";  // what the terminal echoes of the typed command
            // Tells the line that Enter already took the prompt's line, so the next print starts
            // without \r and ESC[K.
            line.lineEntered();
            line.print(QStringLiteral("answer"));  // the command's own answer
            line.show();
        }
        QCOMPARE(written, expected);
    }

    void descriptionBuildsTheSwitcher()
    {
        // The source 1 name comes before the sources count and is still kept. "VTR  A" keeps its
        // inner double blank and is padded with trailing blanks to eight characters, while
        // "{{{{{{{{" is already eight characters and stays as it is. Type 1301 accepts "off":
        // "route off 1" leaves destination 1 at NoSource, and "take off 2" stores source 4, one
        // past sources 0..3.
        const QString text = QStringLiteral(
            "# studio B\n"
            "source 1 VTR  A\n"
            "type 1301\n"
            "sources 4\n"
            "destinations 3\n"
            "destination 2 {{{{{{{{\n"
            "route off 1\n"
            "inhibit 0 3 on\n"
            "link down\n"
            "salvo 5 OPENING\n"
            "take 1 0\n"
            "take off 2\n"
            "salvo 0 PLAIN\n");
        QString error;
        const auto model = buildSwitcher(text, {}, error);
        QVERIFY2(model, qPrintable(error));
        QCOMPARE(model->type(), 1301);
        QCOMPARE(model->sourceCount(), 4);
        QCOMPARE(model->destinationCount(), 3);
        QCOMPARE(model->sourceName(1), std::string("VTR  A  "));
        QCOMPARE(model->destinationName(2), std::string("{{{{{{{{"));
        QCOMPARE(model->routedSource(1), SwitcherModel::NoSource);
        QVERIFY(model->isInhibited(0, 3));
        QVERIFY(!model->linkUp());
        // Each salvo line starts a salvo in file order, and the take lines after it belong to that
        // salvo: OPENING has two crosspoints and PLAIN none is checked beyond its key.
        QCOMPARE(model->salvos().size(), std::size_t{2});
        QCOMPARE(model->salvos()[0].name, std::string("OPENING "));
        QCOMPARE(model->salvos()[0].key, 5);
        QCOMPARE(model->salvos()[0].crosspoints.size(), std::size_t{2});
        QCOMPARE(model->salvos()[0].crosspoints[1].source, 4); // OFF
        QCOMPARE(model->salvos()[1].key, 0);
    }

    void commandLineSizesWinOverTheFile()
    {
        QString error;
        // The command-line values replace the file's: 40 sources instead of 4 and type 1201
        // instead of 1301. Destinations are given neither on the command line (nullopt) nor in the
        // file, so the count is 8.
        const auto model = buildSwitcher(QStringLiteral("sources 4\ntype 1301\n"), {40, std::nullopt, 1201}, error);
        QVERIFY(model);
        QCOMPARE(model->sourceCount(), 40);
        QCOMPARE(model->destinationCount(), 8);
        QCOMPARE(model->type(), 1201);
        // A source without a name line is named "IN " plus its index plus one, padded to eight:
        // index 20 gives "IN 21   ".
        QCOMPARE(model->sourceName(20), std::string("IN 21   "));
    }

    void descriptionFaultsNameTheirLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown setting") << "\n# c\nspeed 3" << "line 3: unknown setting";
        QTest::newRow("count out of range") << "sources 0" << "counts must lie in 1..4096";
        QTest::newRow("count not a number") << "sources many" << "line 1: sources needs one number";
        QTest::newRow("bad type") << "type 1500" << "1201 or 1301";
        QTest::newRow("name too long") << "source 0 VERYLONGNAME" << "line 1: no source 0, or the name";
        QTest::newRow("non-ASCII name") << QString::fromUtf8("source 0 CAM\u00e9") << "line 1:";
        // With no sources, destinations or type line the defaults apply: source 16 lies beyond the
        // default source count, destination 8 beyond the default eight destinations, and "off" is
        // refused by the default type.
        QTest::newRow("source beyond the count") << "source 16 X" << "line 1: no source 16";
        QTest::newRow("off on a 1201") << "route off 1" << "line 1: route SRC DST expected";
        QTest::newRow("inhibited initial route") << "inhibit 1 2 on\nroute 2 1" << "line 2: source inhibited";
        QTest::newRow("take without salvo") << "take 1 1" << "line 1: take belongs under a salvo line";
        QTest::newRow("take to nowhere") << "salvo 0 S\ntake 1 8" << "line 2: no such source or destination";
        QTest::newRow("key out of range") << "salvo 16384 S" << "line 1: salvo KEY NAME expected";
    }

    void descriptionFaultsNameTheirLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString got;
        QVERIFY(!buildSwitcher(text, {}, got));
        QVERIFY2(got.contains(error), qPrintable(got));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("printed");
        QTest::newRow("route") << "route 2 1" << "take: CAM 3 (2) -> PVW (1) [console]";
        QTest::newRow("route off") << "route OFF 0" << "take: - OFF - (3) -> PGM (0) [console]";
        QTest::newRow("route inhibited") << "route 2 0" << "refused take of source 2 to destination 0 from console: source inhibited";
        QTest::newRow("route bad number") << "route x 1" << "usage: route SRC DST";
        QTest::newRow("rename with blanks") << "rename dst 1 PVW  2" << "destination 1 is now \"PVW  2\"";
        QTest::newRow("rename too long") << "rename src 0 ABCDEFGHI" << "rename refused";
        QTest::newRow("inhibit") << "inhibit 1 0 on" << "source 0 inhibited for destination 1";
        QTest::newRow("inhibit out of range") << "inhibit 9 0 off" << "inhibit refused";
        QTest::newRow("link") << "link down" << "switcher link down";
        QTest::newRow("ignore takes") << "ignore takes on" << "takes from panels are ignored";
        QTest::newRow("carry out takes") << "ignore takes off" << "takes from panels are carried out";
        QTest::newRow("ignore bad form") << "ignore salvos on" << "usage: ignore takes on|off";
        QTest::newRow("salvo") << "salvo 0" << "  take: CAM 2 (1) -> PGM (0)";
        QTest::newRow("salvo unknown") << "salvo 7" << "refused salvo 7 from console: no such salvo";
        QTest::newRow("drop without TCP") << "drop" << "no TCP server running";
        QTest::newRow("pause") << "pause" << "paused: not answering";
        QTest::newRow("resume") << "resume" << "answering again";
        QTest::newRow("unknown") << "fly" << "unknown command \"fly\"; type help";
    }

    void commands()
    {
        QFETCH(QString, line);
        QFETCH(QString, printed);
        // The small switcher has sources CAM 1..3 and destinations PGM and PVW. setInhibit takes
        // the destination first, so source 2 is barred from destination 0; the "route inhibited"
        // row depends on this.
        SwitcherModel model = simtest::smallSwitcher();
        QVERIFY(model.setInhibit(0, 2, true));
        QStringList lines;
        Simulator simulator(model, [&lines](const QString& l) { lines << l; });
        // Every row's command returns true, so the console keeps running. Only quit returns false,
        // as commandsChangeTheModel checks.
        QVERIFY(runConsoleCommand(simulator, line));
        // Only the start of the last printed line is compared. This lets the salvo row match its
        // indented "  take:" line after earlier output.
        QVERIFY2(!lines.isEmpty() && lines.last().startsWith(printed), qPrintable(lines.join('\n')));
    }

    void commandsChangeTheModel()
    {
        SwitcherModel model = simtest::smallSwitcher();
        Simulator simulator(model, [](const QString&) {});
        for (const char* line : {"route 2 1", "rename src 0 NEW", "inhibit 1 0 on", "link down"})
            QVERIFY(runConsoleCommand(simulator, QString::fromLatin1(line)));
        QCOMPARE(model.routedSource(1), 2);
        QCOMPARE(model.sourceName(0), std::string("NEW     "));
        QVERIFY(model.isInhibited(1, 0));
        QVERIFY(!model.linkUp());
        QVERIFY(!runConsoleCommand(simulator, QStringLiteral("quit")));
    }

    // While takes are ignored a panel's take changes nothing and says so;
    // the console still routes, and "off" restores the panels' takes.
    void ignoredTakes()
    {
        SwitcherModel model = simtest::smallSwitcher();
        QStringList lines;
        Simulator simulator(model, [&lines](const QString& l) { lines << l; });
        const int before = model.routedSource(1);
        QVERIFY(runConsoleCommand(simulator, QStringLiteral("ignore takes on")));
        // While takes are ignored, takeFromPanel returns false, logs the ignored take and leaves
        // destination 1 as it was.
        QVERIFY(!simulator.takeFromPanel(2, 1, QStringLiteral("panel 1")));
        QCOMPARE(model.routedSource(1), before);
        QCOMPARE(lines.last(), QStringLiteral("ignored take of source 2 to destination 1 from panel 1"));
        // A console route is carried out even while panel takes are ignored.
        QVERIFY(runConsoleCommand(simulator, QStringLiteral("route 2 1")));
        QCOMPARE(model.routedSource(1), 2);
        QVERIFY(runConsoleCommand(simulator, QStringLiteral("ignore takes off")));
        QVERIFY(simulator.takeFromPanel(0, 1, QStringLiteral("panel 1")));
        QCOMPARE(model.routedSource(1), 0);
    }
};

QTEST_GUILESS_MAIN(tst_SimConsole)
#include "tst_SimConsole.moc"
