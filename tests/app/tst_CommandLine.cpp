/*
 * Checks ParseCommandLine against a table of argument lists, each naming the action, configuration
 * directory and trace target it must yield, then checks the help text and how ResolveAppDir
 * chooses and creates the directory that holds the settings. ParseCommandLine takes std::string
 * values, so each row's QStringList is converted before the call. The ResolveAppDir tests use
 * temporary directories as the program and user directories, so whatever they create goes away
 * with them.
 */
#include "app/CommandLine.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace routelet;
using Action = CommandLine::Action;

// QTest::addColumn<Action> and QFETCH carry values through QVariant, so Action has to be a
// declared meta-type before parse_data can put it in a column.
Q_DECLARE_METATYPE(CommandLine::Action)

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // The rows fix the rules: --help wins over options given before it, a word that is no option
    // is an error, and so is an option whose value is missing or empty, whether given separately
    // or after "=".
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("configDir");
        QTest::addColumn<QString>("trace");
        QTest::newRow("nothing") << QStringList{} << Action::Run << "" << "";
        QTest::newRow("config dir, separate value") << QStringList{"--config-dir", "/tmp/a"} << Action::Run << "/tmp/a" << "";
        QTest::newRow("config dir, joined value") << QStringList{"--config-dir=/tmp/b"} << Action::Run << "/tmp/b" << "";
        // The action is not Error here, so the configuration directory is still compared: "x",
        // given before --help, is parsed and kept.
        QTest::newRow("help wins") << QStringList{"--config-dir", "x", "--help"} << Action::Help << "x" << "";
        QTest::newRow("version") << QStringList{"--version"} << Action::Version << "" << "";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << Action::Error << "" << "";
        QTest::newRow("stray argument") << QStringList{"file.ini"} << Action::Error << "" << "";
        QTest::newRow("missing value") << QStringList{"--config-dir"} << Action::Error << "" << "";
        QTest::newRow("empty value") << QStringList{"--config-dir="} << Action::Error << "" << "";
        QTest::newRow("trace to a file") << QStringList{"--trace", "/tmp/p.log"} << Action::Run << "" << "/tmp/p.log";
        QTest::newRow("trace to standard error") << QStringList{"--trace", "-"} << Action::Run << "" << "-";
        QTest::newRow("trace, joined value, with config dir")
            << QStringList{"--trace=t.log", "--config-dir", "d"} << Action::Run << "d" << "t.log";
        // --trace as the last word, with nothing after it, is refused just as a bare --config-dir
        // is.
        QTest::newRow("trace without a file") << QStringList{"--trace"} << Action::Error << "" << "";
        QTest::newRow("trace, empty value") << QStringList{"--trace="} << Action::Error << "" << "";
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(Action, action);
        QFETCH(QString, configDir);
        QFETCH(QString, trace);
        std::vector<std::string> v;
        for (const QString& a : args) v.push_back(a.toStdString());
        const CommandLine cmd = ParseCommandLine(v);
        QCOMPARE(cmd.action, action);
        // Error rows need only some message; their configuration directory is not compared.
        if (action == Action::Error)
            QVERIFY(!cmd.error.empty());
        else
            QCOMPARE(QString::fromStdString(cmd.configDir), configDir);
        // Compared for every row, so an error row must also leave the trace target empty.
        QCOMPARE(QString::fromStdString(cmd.traceTarget), trace);
    }

    // "-" picks standard error as the trace target (see the rows above), so the help must say so
    // beside the FILE placeholder.
    void helpNamesTheTraceOption() {
        const std::string help = CommandLineHelp();
        QVERIFY(help.find("--trace FILE") != std::string::npos);
        QVERIFY(help.find("standard error") != std::string::npos);
    }

    // Both fallbacks are nonexistent, so the explicit directory is used; panels/dest7 does not
    // exist under the temporary directory, so its missing parent is created as well, and the
    // result gains a trailing "/".
    void configDirIsCreatedAndEndsInSeparator() {
        QTemporaryDir tmp;
        const std::string wanted = tmp.path().toStdString() + "/panels/dest7";
        const std::string dir = ResolveAppDir(wanted, "/nonexistent", "/nonexistent");
        QCOMPARE(dir, wanted + "/");
        QVERIFY(std::filesystem::is_directory(wanted));
    }

    // An installed program never writes beside itself; a portable copy whose
    // configuration is already there keeps using it.
    void programDirUsedOnlyWhenItHoldsTheConfiguration_data() {
        // One row per case: program directory without the configuration file, and with it.
        QTest::addColumn<bool>("configBesideProgram");
        QTest::newRow("writable program directory without trqntpnl.ini") << false;
        QTest::newRow("portable copy with trqntpnl.ini") << true;
    }
    void programDirUsedOnlyWhenItHoldsTheConfiguration() {
        QFETCH(bool, configBesideProgram);
        QTemporaryDir program, user;
        // Only the file's existence matters; the one line written just gives it content.
        if (configBesideProgram) std::ofstream(program.path().toStdString() + "/trqntpnl.ini") << "[SETUP]\n";
        const std::string userDir = user.path().toStdString() + "/cfg";
        // An empty explicit directory leaves the choice to the program and user directories.
        const std::string dir = ResolveAppDir("", program.path().toStdString(), userDir);
        QCOMPARE(dir, configBesideProgram ? program.path().toStdString() + "/" : userDir + "/");
        // The user directory is created only when it is the one chosen; in the portable case it is
        // never made.
        QCOMPARE(std::filesystem::exists(userDir), !configBesideProgram);
        // Nothing was written into the program's directory to find out.
        const auto entries = std::distance(std::filesystem::directory_iterator(program.path().toStdString()),
                                           std::filesystem::directory_iterator());
        // 1 is the file this test wrote itself; 0 shows that probing the program directory left no
        // trial file in it.
        QCOMPARE(entries, configBesideProgram ? 1 : 0);
    }

    // A program directory that does not exist falls back to the user directory, which is then
    // created.
    void userDirUsedWhenProgramDirUnusable() {
        QTemporaryDir user;
        const std::string userDir = user.path().toStdString() + "/cfg";
        const std::string dir = ResolveAppDir("", "/nonexistent/program/dir", userDir);
        QCOMPARE(dir, userDir + "/");
        QVERIFY(std::filesystem::is_directory(userDir));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, enough here because nothing shows a
// widget.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
