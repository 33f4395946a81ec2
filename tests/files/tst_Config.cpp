/*
 * Exercises the panel's configuration reading and writing against files in a fresh temporary
 * directory. Each test writes an INI text or display-list bytes there, then calls ReadIniFile
 * through a Panel built over the shared PanelState and a FakeView, or calls WriteIniFile or
 * SaveDisplayList on the state. It then checks the state fields, the timer, status, z-order and
 * message calls the view recorded, and the bytes left on disk. The helpers in the anonymous
 * namespace build INI text from a list of entries, optionally replacing or dropping one key, and
 * build the display-list image with its little-endian 16-bit length. init runs before every test,
 * so each one starts from InitPanelState with AppDir pointing at its own directory.
 */
#include "files/Config.h"
#include "support/FakeView.h"
#include "support/FileBytes.h"
#include "support/FileFaults.h"
#include "support/TraceCapture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>

using namespace routelet;
using test::readBytes;
using test::writeBytes;
namespace fs = std::filesystem;

namespace {

// One key of the INI text; entries of one section must be adjacent, because iniText opens a new
// section header whenever the section changes.
struct Entry {
    std::string section, key, value;
};

// A complete, valid configuration in the order the panel writes it.
std::vector<Entry> goodEntries() {
    // Section and key order match what WriteIniFile produces in savedFileHasEveryKeyInOrder, so a
    // text built from this list reads as the panel's own file.
    return {
        {"SETUP", "TCP/IP Mode", "No"},
        {"SERIAL", "Server path", "/srv/ndf/"},
        {"SERIAL", "Refresh Rate", "100"},
        {"SERIAL", "Time Out", "50"},
        {"TCP/IP", "IP Address", "192.168.1.20"},
        {"TCP/IP", "TCP/IP Port", "1250"},
        {"TCP/IP", "IP Poll Period", "1"},
        {"TCP/IP", "IP Time Out", "30"},
        {"TCP/IP", "IP Password", ""},
        {"CONFIG", "Output", "1"},
        {"CONFIG", "Hide Inhibits", "Yes"},
        {"CONFIG", "Display List", "1101"},
        {"CONFIG", "Stay On Top", "Yes"},
        {"SECURITY", "User Name", "op"},
        {"SECURITY", "Password", ""},
    };
}

// Text of the entries; a value of nullopt leaves the key out.
std::string iniText(const std::vector<Entry>& entries, const std::string& key = {},
                    std::optional<std::string> replacement = std::nullopt, bool replace = false) {
    // section starts empty, so the first entry always emits its header; each line ends in CR LF as
    // the panel's own file does.
    std::string out, section;
    for (const auto& e : entries) {
        // A section seen again after another one gets a second header rather than being merged.
        if (e.section != section) {
            section = e.section;
            out += "[" + section + "]\r\n";
        }
        // The key is compared only with replace set; then a replacement writes "key=replacement"
        // (an empty string gives "key="), while nullopt skips the line and leaves the key absent.
        if (replace && e.key == key) {
            if (replacement) out += e.key + "=" + *replacement + "\r\n";
            continue;
        }
        out += e.key + "=" + e.value + "\r\n";
    }
    return out;
}

// The good file with one value changed, e.g. withValue("Time Out", "soon") gives it with "Time
// Out=soon\r\n" in place of the usual line.
std::string withValue(const std::string& key, const std::string& value) { return iniText(goodEntries(), key, value, true); }

// Changes any number of keys at once; a key that goodEntries does not hold is ignored rather than
// added.
std::string withValues(const std::map<std::string, std::string>& values) {
    std::vector<Entry> entries = goodEntries();
    for (auto& e : entries)
        if (auto it = values.find(e.key); it != values.end()) e.value = it->second;
    return iniText(entries);
}
// The good file with the line for key dropped; its section header still appears as long as another
// key of that section remains.
std::string withoutKey(const std::string& key) { return iniText(goodEntries(), key, std::nullopt, true); }

// Builds the display-list image: bytes 1 and 0, the length as a 16-bit little-endian value, then
// the flag characters. The length is passed separately so tests can make it disagree with the
// flags.
std::string displayListBytes(std::int16_t length, const std::string& flags) {
    std::string b;
    b.push_back(1);
    b.push_back(0);
    // Casting to uint16_t first keeps a negative length in two's complement, so -1 yields low byte
    // 0xFF and high byte 0xFF.
    b.push_back(static_cast<char>(static_cast<std::uint16_t>(length) & 0xFF));
    b.push_back(static_cast<char>(static_cast<std::uint16_t>(length) >> 8));
    return b + flags;
}

}  // namespace

// Each private slot is one test; Qt Test calls init before every one, so state, directory and view
// never carry over between tests, though a test may read several times within itself.
class TestConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Shared by every Panel that read builds, so fields set by one read stay in place for the next
    // read in the same test unless InitPanelState runs again.
    PanelState state;
    std::unique_ptr<test::FakeView> viewHolder;
    // Valid only after init has created the view.
    test::FakeView& view() { return *viewHolder; }

    fs::path appDir() const { return fs::path(dir->path().toStdString()); }
    fs::path configFile() const { return appDir() / "trqntpnl.ini"; }
    fs::path displayListFile() const { return appDir() / "DisplayList.dat"; }
    // Builds a Panel over the test's state and view for a single ReadIniFile call and returns its
    // result; tests then inspect state and view() directly, and the view's records pile up across
    // reads.
    bool read() {
        Panel panel{state, view()};
        return ReadIniFile(panel);
    }
    // Overwrites or creates the configuration file with text, then reads it.
    bool readText(const std::string& text) {
        writeBytes(configFile(), text);
        return read();
    }

private slots:
    void init() {
        // A new temporary directory per test keeps files from earlier tests, such as .bad copies,
        // out of the next one.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        InitPanelState(state);
        // AppDir ends in a separator; the tests expect trqntpnl.ini and DisplayList.dat directly
        // under it.
        state.AppDir = dir->path().toStdString() + "/";
        viewHolder = std::make_unique<test::FakeView>();
    }

    // ------------------------------------------------------------ reading

    void numericKeys_data() {
        // Each row sets one numeric key in an otherwise good file; ok is whether ReadIniFile
        // succeeds, and expected is the stored value when it does.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qlonglong>("expected");

        // Refresh Rate is raised to 1 and capped at 32500, e.g. 40000 reads as 32500.
        QTest::newRow("refresh 0 gives 1") << "Refresh Rate" << "0" << true << 1LL;
        QTest::newRow("refresh 40000 gives 32500") << "Refresh Rate" << "40000" << true << 32500LL;
        // Fractions round half to even before the bounds apply: 0.5 rounds to 0 and is then raised
        // to 1, 250.5 becomes 250 and 251.5 becomes 252.
        QTest::newRow("refresh one half gives 1") << "Refresh Rate" << "0.5" << true << 1LL;
        QTest::newRow("refresh 250.5 halves to even") << "Refresh Rate" << "250.5" << true << 250LL;
        QTest::newRow("refresh 251.5 halves to even") << "Refresh Rate" << "251.5" << true << 252LL;
        QTest::newRow("refresh with blanks") << "Refresh Rate" << " 200 " << true << 200LL;
        // Text that is not wholly a number fails the read, unlike the Output key, which takes a
        // leading number and ignores the rest.
        QTest::newRow("refresh not a number fails") << "Refresh Rate" << "fast" << false << 0LL;
        QTest::newRow("refresh trailing text fails") << "Refresh Rate" << "100ms" << false << 0LL;
        QTest::newRow("refresh empty fails") << "Refresh Rate" << "" << false << 0LL;
        // Time Out is kept within 1 to 3600, so 5000 reads as 3600 and -7 as 1.
        QTest::newRow("time out 5000 gives 3600") << "Time Out" << "5000" << true << 3600LL;
        QTest::newRow("time out one half gives 1") << "Time Out" << "0.5" << true << 1LL;
        QTest::newRow("time out -7 gives 1") << "Time Out" << "-7" << true << 1LL;
        QTest::newRow("time out empty fails") << "Time Out" << "" << false << 0LL;
        // TCP/IP Port must fit in a signed 32-bit integer and has no lower bound: -1 is kept,
        // while 2147483648 and 1e300 fail.
        QTest::newRow("port largest 32-bit") << "TCP/IP Port" << "2147483647" << true << 2147483647LL;
        QTest::newRow("port beyond 32 bits fails") << "TCP/IP Port" << "2147483648" << false << 0LL;
        QTest::newRow("port rounds half to even") << "TCP/IP Port" << "1250.5" << true << 1250LL;
        QTest::newRow("port negative kept") << "TCP/IP Port" << "-1" << true << -1LL;
        QTest::newRow("port huge fails") << "TCP/IP Port" << "1e300" << false << 0LL;
        // IP Poll Period must first fit in a signed 16-bit integer, so 32768 and -32769 fail
        // rather than being clamped; values in range but below 1 are raised to 1.
        QTest::newRow("poll period 3600") << "IP Poll Period" << "3600" << true << 3600LL;
        QTest::newRow("poll period 32767") << "IP Poll Period" << "32767" << true << 32767LL;
        QTest::newRow("poll period 32768 fails") << "IP Poll Period" << "32768" << false << 0LL;
        QTest::newRow("poll period -32769 fails") << "IP Poll Period" << "-32769" << false << 0LL;
        QTest::newRow("ip time out 2.5 gives 2") << "IP Time Out" << "2.5" << true << 2LL;
        // -32768 fits in 16 bits and is then raised to the minimum of 1.
        QTest::newRow("ip time out -32768 gives 1") << "IP Time Out" << "-32768" << true << 1LL;
        // 32767.5 rounds half to even to 32768, which no longer fits in 16 bits, so the read
        // fails; inf fails as well.
        QTest::newRow("ip time out 32767.5 fails") << "IP Time Out" << "32767.5" << false << 0LL;
        QTest::newRow("ip time out inf fails") << "IP Time Out" << "inf" << false << 0LL;
        // Regression: a poll period of 0 polled the server about 870 times a second.
        QTest::newRow("poll period 0 gives 1") << "IP Poll Period" << "0" << true << 1LL;
        QTest::newRow("poll period -5 gives 1") << "IP Poll Period" << "-5" << true << 1LL;
        QTest::newRow("poll period 0.4 gives 1") << "IP Poll Period" << "0.4" << true << 1LL;
        QTest::newRow("ip time out 0 gives 1") << "IP Time Out" << "0" << true << 1LL;
    }
    void numericKeys() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qlonglong, expected);
        // The result must equal ok; on failure no field is checked, because the read stops
        // partway.
        QCOMPARE(readText(withValue(key.toStdString(), text.toStdString())), ok);
        if (!ok) return;
        // Maps each tested key name to the state field it fills so that got.at(key) picks the
        // row's field; a key missing from the map would throw.
        const std::map<QString, qlonglong> got{{"Refresh Rate", state.RefreshRate},
                                               {"Time Out", state.TimeOut},
                                               {"TCP/IP Port", state.IpPort},
                                               {"IP Poll Period", state.IpPollPeriod},
                                               {"IP Time Out", state.IpTimeOut}};
        QCOMPARE(got.at(key), expected);
    }

    // Each row pairs a value below a timing minimum with the single trace line the read must emit;
    // an in-range value emits none, shown as an empty line.
    void timingRaisedToTheMinimumIsTraced_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("poll period") << "IP Poll Period" << "0" << "config \"IP Poll Period\" 0 is below the setup's minimum; read as 1";
        QTest::newRow("ip time out") << "IP Time Out" << "-3" << "config \"IP Time Out\" -3 is below the setup's minimum; read as 1";
        QTest::newRow("refresh rate") << "Refresh Rate" << "0" << "config \"Refresh Rate\" 0 is below the setup's minimum; read as 1";
        QTest::newRow("in range: nothing") << "IP Poll Period" << "1" << "";
    }
    void timingRaisedToTheMinimumIsTraced() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, line);
        // Capture starts before the read so its trace lines are collected; only lines beginning
        // with "config " are compared.
        test::TraceCapture trace;
        QVERIFY(readText(withValue(key.toStdString(), text.toStdString())));
        const auto lines = trace.linesStartingWith("config ");
        // An empty expected line stands for no trace at all, and at most one such line may appear
        // per read.
        QCOMPARE(lines.empty() ? QString() : QString::fromStdString(lines.front()), line);
        QVERIFY(lines.size() <= 1);
    }

    // Regression: a server path typed by hand (no separator at its end,
    // blanks or quotes around it) was used as it stood and never found.
    void serverPathReadAsADirectory_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // An added separator is the platform's preferred one, so on Windows a path written with
        // forward slashes gains a backslash at its end.
        const QString sep = QString(QChar(char(std::filesystem::path::preferred_separator)));
        QTest::newRow("as written") << "/srv/ndf/" << "/srv/ndf/";
        // A path without a trailing separator gets one appended: "/srv/ndf" reads as "/srv/ndf"
        // plus the separator.
        QTest::newRow("no separator at the end") << "/srv/ndf" << "/srv/ndf" + sep;
        // Surrounding blanks and tabs are stripped; a path already ending in a separator gets
        // nothing added.
        QTest::newRow("blanks around") << "  /srv/ndf/\t" << "/srv/ndf/";
        // Once the quotes are removed the blanks inside them go too, while the space within the
        // name stays.
        QTest::newRow("quoted, blanks inside the quotes") << "\" /srv/my ndf \"" << "/srv/my ndf" + sep;
        // An empty or all-blank value reads as empty, with no separator added, and the read still
        // succeeds.
        QTest::newRow("empty stays empty") << "" << "";
        QTest::newRow("only blanks") << "   " << "";
    }
    void serverPathReadAsADirectory() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QVERIFY(readText(withValue("Server path", text.toStdString())));
        QCOMPARE(QString::fromStdString(state.ServerPath), expected);
    }

    void timeOutCyclesFollowTheReadValues() {
        // With Refresh Rate 250 and Time Out 10, TimeOutCycles is 10 * 1000 / 250 = 40; the keys
        // missing from this short file do not fail the read.
        QVERIFY(readText(iniText({{"SETUP", "TCP/IP Mode", "No"},
                                  {"SERIAL", "Refresh Rate", "250"},
                                  {"SERIAL", "Time Out", "10"},
                                  {"TCP/IP", "TCP/IP Port", "1"},
                                  {"TCP/IP", "IP Poll Period", "1"},
                                  {"TCP/IP", "IP Time Out", "1"}})));
        QCOMPARE(state.TimeOutCycles, std::int64_t(40));
        // A second read into the same state recomputes the count: 3600 * 1000 / 1 = 3600000.
        QVERIFY(readText(withValues({{"Refresh Rate", "1"}, {"Time Out", "3600"}})));
        QCOMPARE(state.TimeOutCycles, std::int64_t(3600000));
    }

    void outputKey_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("channel");
        // Output holds the channel one higher than OutputChannel: "1" gives 0, and anything below
        // 1 or without a leading number also gives 0.
        QTest::newRow("1 gives 0") << "1" << 0;
        QTest::newRow("0 gives 0") << "0" << 0;
        QTest::newRow("empty gives 0") << "" << 0;
        QTest::newRow("no digits gives 0") << "abc" << 0;
        QTest::newRow("negative gives 0") << "-3" << 0;
        // The number is taken from the start of the text after blanks, with a sign, fraction or
        // exponent, and the rest is ignored: "12 (MIC)" gives 12 - 1 = 11, "1e2" gives 99.
        QTest::newRow("leading blanks skipped") << "   5" << 4;
        QTest::newRow("trailing text ignored") << "12 (MIC)" << 11;
        QTest::newRow("plus sign") << "+7" << 6;
        // The subtraction comes before rounding half to even: 2.5 - 1 = 1.5 rounds to 2, and 3.5 -
        // 1 = 2.5 also rounds to 2.
        QTest::newRow("2.5 less 1 halves to even") << "2.5" << 2;
        QTest::newRow("3.5 less 1 halves to even") << "3.5" << 2;
        QTest::newRow("exponent") << "1e2" << 99;
        // The channel is capped at 16384, even for a value beyond a double's range such as 9e999.
        QTest::newRow("16385 gives 16384") << "16385" << 16384;
        QTest::newRow("above 16385 gives 16384") << "20000" << 16384;
        QTest::newRow("beyond a double gives 16384") << "9e999" << 16384;
    }
    void outputKey() {
        QFETCH(QString, text);
        QFETCH(int, channel);
        QVERIFY(readText(withValue("Output", text.toStdString())));
        QCOMPARE(state.OutputChannel, channel);
    }

    void yesNoKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("yes");
        // Only "Yes" in exactly that case counts as yes; any other text reads as no without
        // failing the read.
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("yes in lower case") << "yes" << false;
        QTest::newRow("YES") << "YES" << false;
        QTest::newRow("No") << "No" << false;
        // A blank before the value is dropped as layout, so " Yes" is yes.
        QTest::newRow("blank before Yes: layout") << " Yes" << true;
        QTest::newRow("empty") << "" << false;
    }
    void yesNoKeys() {
        QFETCH(QString, text);
        QFETCH(bool, yes);
        // The same text is tried on all three yes/no keys, each in its own read of an otherwise
        // good file.
        const std::string v = text.toStdString();
        QVERIFY(readText(withValue("TCP/IP Mode", v)));
        QCOMPARE(state.TcpIpMode, toVb(yes));
        QVERIFY(readText(withValue("Hide Inhibits", v)));
        QCOMPARE(state.HideInhibits, toVb(yes));
        QVERIFY(readText(withValue("Stay On Top", v)));
        // Stay On Top is stored as a z-order value and the read also passes it to the view; back()
        // is the last call of the three reads.
        QCOMPARE(state.StayOnTop, yes ? ZOrderTopMost : ZOrderNotTopMost);
        QCOMPARE(view().zOrders.back(), yes ? ZOrderTopMost : ZOrderNotTopMost);
    }

    void fileModeAppliesToWindow() {
        // In file mode (TCP/IP Mode No) the file-check timer interval is the Refresh Rate in
        // milliseconds, and status field 3 shows the server path.
        QVERIFY(readText(withValue("Refresh Rate", "250")));
        QCOMPARE(view().timerIntervals.at(MainTimer::FileCheck), std::int64_t(250));
        QCOMPARE(view().status[3], std::string("/srv/ndf/"));
        QCOMPARE(view().zOrders, std::vector<std::int32_t>{ZOrderTopMost});
        QVERIFY(view().timersOn.empty());  // enabled state untouched
    }

    void tcpIpModeAppliesToWindow() {
        // In TCP/IP mode the same timer takes IP Poll Period in seconds, here 3600 * 1000, and
        // status field 3 shows the IP address.
        QVERIFY(readText(withValues({{"TCP/IP Mode", "Yes"}, {"IP Poll Period", "3600"}})));
        QCOMPARE(view().timerIntervals.at(MainTimer::FileCheck), std::int64_t(3600000));
        QCOMPARE(view().status[3], std::string("192.168.1.20"));
    }

    void missingFileChangesNothing() {
        // Emptied so the check below can tell whether the display list file was read.
        state.DisplayListFlags.clear();
        writeBytes(displayListFile(), displayListBytes(2, "10"));
        // With no configuration file the read fails, every default stays in place, and the view
        // gets no interval or z-order call.
        QVERIFY(!read());
        QCOMPARE(state.RefreshRate, 100);
        QCOMPARE(state.IpAddress, std::string("0.0.0.0"));
        QVERIFY(state.DisplayListFlags.empty());  // DisplayList.dat not read without a configuration
        QVERIFY(view().timerIntervals.empty());
        QVERIFY(view().zOrders.empty());
    }

    void missingNumericKeyFails_data() {
        QTest::addColumn<QString>("key");
        // One row per key the read cannot do without; the row name is the key itself.
        for (const char* key : {"Refresh Rate", "Time Out", "TCP/IP Port", "IP Poll Period", "IP Time Out"})
            QTest::newRow(key) << key;
    }
    void missingNumericKeyFails() {
        QFETCH(QString, key);
        // Dropping any of them fails the read before the window is touched, so no z-order is set.
        QVERIFY(!readText(withoutKey(key.toStdString())));
        QVERIFY(view().zOrders.empty());
    }

    void onlySetupAndSerialFailsAtPortKeepingEarlierFields() {
        // The file ends before TCP/IP Port, so the read fails there; fields read before that point
        // keep their new values and later fields keep their earlier ones.
        QVERIFY(!readText("[SETUP]\r\nTCP/IP Mode=Yes\r\n[SERIAL]\r\nServer path=/x/\r\n"
                          "Refresh Rate=400\r\nTime Out=1\r\n"));
        QCOMPARE(state.TcpIpMode, True);
        QCOMPARE(state.ServerPath, std::string("/x/"));
        QCOMPARE(state.RefreshRate, 400);
        QCOMPARE(state.TimeOut, 1);
        // 1 * 1000 / 400 = 2.5, which rounds half to even to 2.
        QCOMPARE(state.TimeOutCycles, std::int64_t(2));
        QCOMPARE(state.IpAddress, std::string());
        // The port was never stored, so IpPort still holds the value it had before the read.
        QCOMPARE(state.IpPort, 1250);
        QCOMPARE(state.HideInhibits, True);  // not reached
        QVERIFY(view().timerIntervals.empty());
    }

    void failedConfigurationIsSetAside() {
        // An older .bad file exists beforehand to show that setting the file aside replaces it.
        writeBytes(appDir() / "trqntpnl.ini.bad", "older");
        const std::string broken = withValue("Time Out", "soon");
        writeBytes(configFile(), broken);
        // The configuration is made readable by group and others, so the later check shows the
        // set-aside copy is restricted whatever the original's mode.
        fs::permissions(configFile(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read, fs::perm_options::replace);
        QVERIFY(!read());
        // A read that fails on a bad value moves the file to trqntpnl.ini.bad, leaving none under
        // the configuration's name.
        QVERIFY(!fs::exists(configFile()));
        QCOMPARE(readBytes(appDir() / "trqntpnl.ini.bad"), broken);
#ifndef _WIN32
        // It holds the passwords as the configuration did: its owner's only.
        QCOMPARE(fs::status(appDir() / "trqntpnl.ini.bad").permissions() & (fs::perms::group_all | fs::perms::others_all),
                 fs::perms::none);
#endif
        // Reset as at a fresh start; the second read finds no file and keeps the default Time Out
        // of 50.
        InitPanelState(state);
        state.AppDir = dir->path().toStdString() + "/";
        QVERIFY(!read());  // the next start finds no configuration
        QCOMPARE(state.TimeOut, 50);
    }

    // ------------------------------------------------------------ hand-edited files

    // An editor's byte-order mark and blanks around "=" are layout: the file
    // reads as the panel's own.
    void handEditedLayoutReads_data() {
        QTest::addColumn<QByteArray>("text");
        // The panel's own text with TCP/IP Mode Yes and eight display flags; the spaced variant is
        // derived from it.
        const std::string own = withValues({{"TCP/IP Mode", "Yes"}, {"Display List", "11000000"}});
        std::string spaced;
        // Walks the text line by line on CR LF; every line ends in CR LF, so the loop stops
        // exactly when start reaches the end.
        for (std::size_t start = 0; start < own.size();) {
            const std::size_t end = own.find("\r\n", start);
            std::string line = own.substr(start, end - start);
            // Only the first "=" of each line is widened to " = "; section headers have none and
            // pass unchanged.
            if (const auto eq = line.find('='); eq != std::string::npos) line.replace(eq, 1, " = ");
            spaced += line + "\r\n";
            start = end + 2;
        }
        QTest::newRow("as the panel writes it") << QByteArray::fromStdString(own);
        // The UTF-8 byte-order mark is put before the first section header.
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(own);
        QTest::newRow("blanks around =") << QByteArray::fromStdString(spaced);
        QTest::newRow("both") << QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(spaced);
    }
    void handEditedLayoutReads() {
        QFETCH(QByteArray, text);
        QVERIFY(readText(text.toStdString()));
        QCOMPARE(state.TcpIpMode, True);
        QCOMPARE(state.ServerPath, std::string("/srv/ndf/"));
        QCOMPARE(state.IpAddress, std::string("192.168.1.20"));
        QCOMPARE(state.UserName, std::string("op"));
        QCOMPARE(state.DisplayListFlags, std::string("11000000"));
        // Saving afterwards writes the key in the panel's own layout, with no blanks around "=".
        QVERIFY(WriteIniFile(state));
        QVERIFY(readBytes(configFile()).find("TCP/IP Mode=Yes\r\n") != std::string::npos);
    }

    // A UTF-16 file is not the panel's to read nor to replace: the operator
    // is told, and nothing writes it or the display list.
    void utf16FileIsToldAndLeftAsItIs() {
        // FF FE, then each character followed by a zero byte, makes a little-endian UTF-16 image
        // of the good file.
        std::string utf16 = "\xFF\xFE";
        for (char c : iniText(goodEntries())) utf16 += std::string{c, '\0'};
        writeBytes(configFile(), utf16);
        writeBytes(displayListFile(), displayListBytes(3, "010"));
        // The read fails, marks the file unreadable and shows one message with ConfigUtf16Text
        // under the title Configuration Error.
        QVERIFY(!read());
        QVERIFY(state.ConfigFileUnreadable);
        QCOMPARE(view().messages.size(), std::size_t(1));
        QCOMPARE(view().messages[0].text, ConfigUtf16Text);
        QCOMPARE(view().messages[0].title, std::string("Configuration Error"));
        // With ConfigFileUnreadable set, WriteIniFile refuses, so the UTF-16 file and the display
        // list keep their bytes and no .bad copy is made.
        QVERIFY(!WriteIniFile(state));
        QCOMPARE(readBytes(configFile()), utf16);
        QCOMPARE(readBytes(displayListFile()), displayListBytes(3, "010"));
        QVERIFY(!fs::exists(appDir() / "trqntpnl.ini.bad"));
    }

    // A value held in a text the panel would write otherwise is written back
    // as the file held it while the setting keeps the value read from it; a
    // changed setting is written in the panel's form.
    void valuesNotUnderstoodAreNotRewritten() {
        // Each text differs from what the panel would write for the value it reads as: "yes" reads
        // as no, "abc" as channel 0, "0" as refresh 1, "no" as not top-most.
        QVERIFY(readText(withValues({{"TCP/IP Mode", "yes"}, {"Output", "abc"}, {"Refresh Rate", "0"}, {"Stay On Top", "no"}})));
        QCOMPARE(state.TcpIpMode, False);
        QCOMPARE(state.OutputChannel, 0);
        QCOMPARE(state.RefreshRate, 1);
        // Only Stay On Top is changed, so only its line is written in the panel's form.
        state.StayOnTop = ZOrderTopMost;  // changed since
        QVERIFY(WriteIniFile(state));
        const std::string saved = readBytes(configFile());
        // The other three lines are written back exactly as they were read.
        for (const char* line : {"TCP/IP Mode=yes\r\n", "Output=abc\r\n", "Refresh Rate=0\r\n", "Stay On Top=Yes\r\n"})
            QVERIFY2(saved.find(line) != std::string::npos, line);
        // Once these settings change, their lines take the panel's form: TcpIpMode True writes Yes
        // and channel 2 writes Output=3.
        state.TcpIpMode = True;
        state.OutputChannel = 2;
        QVERIFY(WriteIniFile(state));
        const std::string changed = readBytes(configFile());
        QVERIFY(changed.find("TCP/IP Mode=Yes\r\n") != std::string::npos);
        QVERIFY(changed.find("Output=3\r\n") != std::string::npos);
    }

    void emptyDisplayListOffersEverySource() {
        // An empty Display List with no DisplayList.dat gives one '1' per source: 256 with the
        // state's default source count, five once NumSources is 5.
        QVERIFY(readText(withValue("Display List", "")));
        QCOMPARE(state.DisplayListFlags, std::string(256, '1'));
        state.NumSources = 5;
        QVERIFY(readText(withValue("Display List", "")));
        QCOMPARE(state.DisplayListFlags, std::string("11111"));
    }

    void displayListFileReplacesConfiguredFlags() {
        // A sound DisplayList.dat takes precedence over the Display List key: its three flags
        // replace "1111".
        writeBytes(displayListFile(), displayListBytes(3, "010"));
        QVERIFY(readText(withValue("Display List", "1111")));
        QCOMPARE(state.DisplayListFlags, std::string("010"));
    }

    // A damaged display list costs neither the configuration nor the user:
    // it is set aside, every source is offered and the operator is told.
    void badDisplayListFileIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Each row is a file the reader must reject: a length below zero, fewer flags than the
        // length claims, a header shorter than four bytes, or the largest 16-bit length with no
        // flags.
        QTest::newRow("negative length") << QByteArray::fromStdString(displayListBytes(-1, "1"));
        QTest::newRow("fewer flags than the length") << QByteArray::fromStdString(displayListBytes(5, "11"));
        QTest::newRow("header cut short") << QByteArray("\x01\x00\x03", 3);
        QTest::newRow("largest length, no flags") << QByteArray::fromStdString(displayListBytes(32767, ""));
        // An empty array marks the FIFO row; the test replaces the file with a FIFO.
        QTest::newRow("a FIFO") << QByteArray();
    }
    void badDisplayListFileIsSetAside() {
        QFETCH(QByteArray, bytes);
        writeBytes(displayListFile(), bytes.toStdString());
        const bool fifo = bytes.isEmpty();  // not a regular file: a FIFO would have frozen the start
        if (fifo) {
            fs::remove(displayListFile());
            // Where no FIFO can be made the row is skipped rather than run on an ordinary empty
            // file.
            if (!test::makeFifo(displayListFile())) QSKIP("no FIFOs here");
        }
        // The configuration still reads; the damaged list costs only its flags, which fall back to
        // offering every source.
        QVERIFY(readText(iniText(goodEntries())));
        QCOMPARE(state.DisplayListFlags, std::string(256, '1'));
        QVERIFY(!state.UserName.empty());
        QCOMPARE(view().messages.size(), std::size_t(1));
        QCOMPARE(view().messages[0].title, DisplayListUnreadableTitle);
        QCOMPARE(view().messages[0].text, DisplayListUnreadableText);
        // Only the display list is set aside; the sound configuration stays in place.
        QVERIFY(fs::exists(configFile()));
        QVERIFY(!fs::exists(displayListFile()));
        // The damaged file is renamed DisplayList.dat.bad; for the FIFO row its content is not
        // compared, since reading a FIFO with no writer blocks.
        QVERIFY(fs::exists(appDir() / "DisplayList.dat.bad"));
        if (!fifo) QCOMPARE(readBytes(appDir() / "DisplayList.dat.bad"), bytes.toStdString());
        // A second read finds no DisplayList.dat and succeeds without another message, so the
        // operator is told only once.
        QVERIFY(read());
        QCOMPARE(view().messages.size(), std::size_t(1));
    }

    // Regression: a line break among the flags of DisplayList.dat made every
    // later save of the configuration fail.
    void lineBreakFlagsAreSavedAsHidden() {
        // The length of 5 covers a CR and an LF among the flags, and the reader keeps them as they
        // stand.
        writeBytes(displayListFile(), displayListBytes(5, "1\r0\n1"));
        QVERIFY(readText(iniText(goodEntries())));
        QCOMPARE(state.DisplayListFlags, std::string("1\r0\n1"));
        QVERIFY(WriteIniFile(state));
        // In the INI text each line-break flag is written as 0, so "1\r0\n1" becomes 10001 and the
        // save succeeds.
        QVERIFY(readBytes(configFile()).find("Display List=10001\r\n") != std::string::npos);
        // DisplayList.dat is rewritten with the same five flags, line breaks included.
        QCOMPARE(readBytes(displayListFile()), displayListBytes(5, "1\r0\n1"));
    }

    void storedPasswordsDecode_data() {
        QTest::addColumn<QByteArray>("ipStored");
        QTest::addColumn<QByteArray>("userStored");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("ipClear");
        QTest::addColumn<QByteArray>("userClear");
        // The IP password's clear code is the stored code plus its 1-based position, and the user
        // password's is the stored code minus it: "```" gives 96+1, 96+2, 96+3 = "abc", and "bdf"
        // gives 98-1, 100-2, 102-3 = "abc".
        QTest::newRow("abc examples") << QByteArray("```") << QByteArray("bdf") << true << QByteArray("abc") << QByteArray("abc");
        // 0xFF at position 2 decodes to 257, beyond a byte, so the read fails; for the user row, 1
        // - 2 = -1 is below zero.
        QTest::newRow("ip code beyond 255 fails") << QByteArray("a\xFF") << QByteArray("") << false << QByteArray() << QByteArray();
        QTest::newRow("user code below 0 fails") << QByteArray("") << QByteArray("b\x01") << false << QByteArray() << QByteArray();
        // 0xFD + 1 and 0xFC + 2 both give 0xFE, and 1 - 1 and 2 - 2 both give zero bytes, the
        // extremes still accepted.
        QTest::newRow("edges within range") << QByteArray("\xFD\xFC") << QByteArray("\x01\x02") << true << QByteArray("\xFE\xFE")
                                            << QByteArray("\x00\x00", 2);
        // A stored line break could never be written back: such a value is
        // not taken as a password.
        QTest::newRow("ip stored with a carriage return fails") << QByteArray("a\rb") << QByteArray("") << false << QByteArray()
                                                                << QByteArray();
        // The carriage return may stand at any position, here the last one.
        QTest::newRow("user stored ending in a carriage return fails")
            << QByteArray("") << QByteArray("bd\r") << false << QByteArray() << QByteArray();
    }
    void storedPasswordsDecode() {
        QFETCH(QByteArray, ipStored);
        QFETCH(QByteArray, userStored);
        QFETCH(bool, ok);
        QFETCH(QByteArray, ipClear);
        QFETCH(QByteArray, userClear);
        // Both passwords are read in the same pass, so a bad value in either column fails the
        // read.
        QCOMPARE(readText(withValues({{"IP Password", ipStored.toStdString()}, {"Password", userStored.toStdString()}})), ok);
        if (ok) {
            QCOMPARE(QByteArray::fromStdString(state.IpPassword), ipClear);
            QCOMPARE(QByteArray::fromStdString(state.UserPassword), userClear);
            // a password once loaded never keeps the settings from being saved
            QVERIFY(WriteIniFile(state));
            // The stored IP password is written back with exactly its original text.
            QVERIFY(readBytes(configFile()).find("IP Password=" + ipStored.toStdString() + "\r\n") != std::string::npos);
        }
    }

    // A stored server password holding the character 255 would cut its own
    // login message: it is kept in the file as it stands, and the operator is
    // told it is not sent (the server's request then opens the prompt).
    void storedServerPasswordTheLoginCannotCarry() {
        const std::string clear = "ab\xFF";
        // Dereferenced directly because "ab\xFF" is storable as an IP password: 0xFF at position 3
        // is stored as 255 - 3 = 252.
        const std::string stored = *EncodeIpPassword(clear);
        // The read succeeds and keeps both the clear password and later keys such as IP Address;
        // the only message is a Password Error naming code 255 and Setup.
        QVERIFY(readText(withValues({{"IP Password", stored}, {"IP Address", "10.1.2.3"}})));
        QCOMPARE(state.IpPassword, clear);
        QCOMPARE(state.IpAddress, std::string("10.1.2.3"));
        QCOMPARE(view().messages.size(), std::size_t(1));
        QCOMPARE(view().messages[0].title, std::string("Password Error"));
        QVERIFY(view().messages[0].text.find("code 255") != std::string::npos);
        QVERIFY(view().messages[0].text.find("Setup") != std::string::npos);
        // Saving keeps the stored form as it stands.
        QVERIFY(WriteIniFile(state));
        QVERIFY(readBytes(configFile()).find("IP Password=" + stored + "\r\n") != std::string::npos);
    }

    // ------------------------------------------------------------ writing

    void savedFileHasEveryKeyInOrder() {
        // Every field gets a value apart from the defaults, so each line of the expected text
        // traces back to one field.
        state.TcpIpMode = True;
        state.ServerPath = "/srv/a b/";
        state.RefreshRate = 250;
        state.TimeOut = 10;
        state.IpAddress = "10.1.2.3";
        state.IpPort = -5;
        state.IpPollPeriod = 2;
        state.IpTimeOut = 30;
        state.IpPassword = "abc";
        state.OutputChannel = 2;
        state.HideInhibits = False;
        state.DisplayListFlags = "101";
        state.StayOnTop = ZOrderNotTopMost;
        state.UserName = "Op 1";
        state.UserPassword = "abc";
        QVERIFY(WriteIniFile(state));
        // Sections are separated by an empty line, the blank in "/srv/a b/" is written without
        // quotes, Output is OutputChannel + 1, and "abc" is stored as "```" (97-1, 98-2, 99-3) for
        // the IP password and "bdf" (97+1, 98+2, 99+3) for the user password.
        QCOMPARE(QByteArray::fromStdString(readBytes(configFile())),
                 QByteArray("[SETUP]\r\nTCP/IP Mode=Yes\r\n"
                            "\r\n[SERIAL]\r\nServer path=/srv/a b/\r\nRefresh Rate=250\r\nTime Out=10\r\n"
                            "\r\n[TCP/IP]\r\nIP Address=10.1.2.3\r\nTCP/IP Port=-5\r\nIP Poll Period=2\r\n"
                            "IP Time Out=30\r\nIP Password=```\r\n"
                            "\r\n[CONFIG]\r\nOutput=3\r\nHide Inhibits=No\r\nDisplay List=101\r\nStay On Top=No\r\n"
                            "\r\n[SECURITY]\r\nUser Name=Op 1\r\nPassword=bdf\r\n"));
        // Writing the configuration also writes DisplayList.dat with the three flags.
        QCOMPARE(readBytes(displayListFile()), displayListBytes(3, "101"));
#ifndef _WIN32
        // The saved configuration grants nothing to group or others.
        QCOMPARE(fs::status(configFile()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
    }

    void saveReplacesForeignContent() {
        // A section the panel does not know, placed ahead of the good text, is not carried into
        // the saved file.
        writeBytes(configFile(), "[EXTRA]\r\nkeep=me\r\n" + iniText(goodEntries()));
        QVERIFY(WriteIniFile(state));
        QVERIFY(readBytes(configFile()).find("EXTRA") == std::string::npos);
    }

    void settingsSurviveSaveAndRead_data() {
        QTest::addColumn<QByteArray>("ipPassword");
        QTest::addColumn<QByteArray>("userPassword");
        // Sixteen-character passwords, empty ones and Latin-1 bytes must all come back unchanged
        // through a save and a read.
        QTest::newRow("16 letters and digits") << QByteArray("Abcdefgh12345678") << QByteArray("Zyxwvuts98765432");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("Latin-1 letters") << QByteArray("\xE9t\xE9") << QByteArray("\xFC" "ber");
        // "!" first is stored as a blank first, which only quotes keep
        QTest::newRow("stored with a blank at an end") << QByteArray("!a") << QByteArray("pw");
    }
    void settingsSurviveSaveAndRead() {
        QFETCH(QByteArray, ipPassword);
        QFETCH(QByteArray, userPassword);
        state.IpPassword = ipPassword.toStdString();
        state.UserPassword = userPassword.toStdString();
        state.UserName = "Operator";
        // These are the upper limits of their ranges, so no clamping may change them on the way
        // back.
        state.OutputChannel = 16384;
        state.RefreshRate = 32500;
        state.TimeOut = 3600;
        state.IpPollPeriod = 3600;
        state.DisplayListFlags = "0110";
        // A copy taken before saving is the reference after the state is reset.
        const PanelState saved = state;
        QVERIFY(WriteIniFile(state));
        InitPanelState(state);
        state.AppDir = saved.AppDir;
        QVERIFY(read());
        QCOMPARE(state.IpPassword, saved.IpPassword);
        QCOMPARE(state.UserPassword, saved.UserPassword);
        QCOMPARE(state.UserName, saved.UserName);
        QCOMPARE(state.OutputChannel, 16384);
        QCOMPARE(state.RefreshRate, 32500);
        QCOMPARE(state.TimeOut, 3600);
        // TimeOutCycles is recomputed on reading: 3600 * 1000 / 32500 = 110.77, which rounds to
        // 111.
        QCOMPARE(state.TimeOutCycles, std::int64_t(111));
        QCOMPARE(state.IpPollPeriod, 3600);
        QCOMPARE(state.DisplayListFlags, std::string("0110"));
    }

    // Passwords the file cannot hold are refused and the previous file is
    // kept; the characters at fault are named (each once) for the dialogs.
    void unstorablePasswordRefused_data() {
        QTest::addColumn<QByteArray>("ipPassword");
        QTest::addColumn<QByteArray>("userPassword");
        QTest::addColumn<QByteArray>("unstorable");
        // Each row names the characters UnstorablePasswordCharacters must report. For the IP
        // password the stored code is clear minus position, so a zero byte at position 1 gives -1.
        QTest::newRow("ip code below its position") << QByteArray("\x00", 1) << QByteArray() << QByteArray("\x00", 1);
        // A blank at position 40 gives 32 - 40 = -8.
        QTest::newRow("ip blank at position 40") << QByteArray(39, 'x') + ' ' << QByteArray() << QByteArray(" ");
        // 0x0B at position 1 gives 11 - 1 = 10, a line feed.
        QTest::newRow("ip stored as line feed") << QByteArray("\x0B") << QByteArray() << QByteArray("\x0B");
        // '!' at position 20 and '"' at 21 both give 13, a carriage return, and both characters
        // are named.
        QTest::newRow("ip stored as carriage return at 20 and 21")
            << QByteArray(19, 'a') + "!\"" << QByteArray() << QByteArray("!\"");
        // For the user password the stored code is clear plus position: 255 + 1 = 256.
        QTest::newRow("user code beyond 255") << QByteArray() << QByteArray("\xFF") << QByteArray("\xFF");
        // 0x0B at position 2 gives 11 + 2 = 13.
        QTest::newRow("user stored as carriage return") << QByteArray() << QByteArray("a\x0B") << QByteArray("\x0B");
        // 0xFC at position 5 gives 252 + 5 = 257; only that character is named.
        QTest::newRow("user Tsch\xFCss") << QByteArray() << QByteArray("Tsch\xFCss") << QByteArray("\xFC");
        // 0xFF fails at positions 1 and 2 but is named once.
        QTest::newRow("same character twice named once") << QByteArray() << QByteArray("\xFF\xFF") << QByteArray("\xFF");
    }
    void unstorablePasswordRefused() {
        QFETCH(QByteArray, ipPassword);
        QFETCH(QByteArray, userPassword);
        QFETCH(QByteArray, unstorable);
        QCOMPARE(QByteArray::fromStdString(UnstorablePasswordCharacters(ipPassword.toStdString(), PasswordKind::Ip) +
                                           UnstorablePasswordCharacters(userPassword.toStdString(), PasswordKind::User)),
                 unstorable);
        // A good save first leaves a previous file for the refused save to keep untouched.
        QVERIFY(WriteIniFile(state));
        const std::string before = readBytes(configFile());
        state.IpPassword = ipPassword.toStdString();
        state.UserPassword = userPassword.toStdString();
        // WriteIniFile refuses an unstorable password without replacing the file.
        QVERIFY(!WriteIniFile(state));
        QCOMPARE(readBytes(configFile()), before);
    }

    void lineBreakInTextRefused() {
        QVERIFY(WriteIniFile(state));
        const std::string before = readBytes(configFile());
        // A CR LF inside a text value would start a new key line, so the save is refused and the
        // file keeps its bytes.
        state.UserName = "op\r\nPassword=";
        QVERIFY(!WriteIniFile(state));
        QCOMPARE(readBytes(configFile()), before);
    }

    void failedWriteKeepsPreviousFile() {
        QVERIFY(WriteIniFile(state));
        const std::string before = readBytes(configFile());
        state.UserName = "changed";
        {
            // The simulated full disk lasts only for this block and is set to stop writes after
            // half the previous file's size.
            const test::DiskFullAfter full(before.size() / 2);
            if (!full.active()) QSKIP("cannot simulate a full disk here");
            QVERIFY(!WriteIniFile(state));
        }
        // After the failed write the previous file is intact and still reads.
        QCOMPARE(readBytes(configFile()), before);
        QVERIFY(read());
    }

    // ------------------------------------------------------------ display list file

    void displayListFileBytes_data() {
        QTest::addColumn<QByteArray>("flags");
        // The file must be four header bytes plus one byte per flag: 4, 260 and 8 bytes for these
        // rows.
        QTest::newRow("empty flags: two integers only") << QByteArray();
        QTest::newRow("256 sources: 260 bytes") << QByteArray(256, '1');
        QTest::newRow("mixed") << QByteArray("1001");
    }
    void displayListFileBytes() {
        QFETCH(QByteArray, flags);
        state.DisplayListFlags = flags.toStdString();
        // SaveDisplayList is called on its own, without WriteIniFile.
        SaveDisplayList(state);
        const std::string bytes = readBytes(displayListFile());
        QCOMPARE(bytes.size(), std::size_t(4 + flags.size()));
        QCOMPARE(bytes, displayListBytes(static_cast<std::int16_t>(flags.size()), flags.toStdString()));
    }

    void shorterFlagsOverLongerFileKeepItsTail() {
        // An existing file longer than the new data: 300 flags, 304 bytes.
        writeBytes(displayListFile(), displayListBytes(300, std::string(300, '0')));
        state.DisplayListFlags = std::string(256, '1');
        SaveDisplayList(state);
        const std::string bytes = readBytes(displayListFile());
        // The file keeps its 304 bytes: the new header and 256 flags overwrite the first 260, and
        // the last 44 '0' bytes remain.
        QCOMPARE(bytes.size(), std::size_t(304));
        QCOMPARE(bytes.substr(0, 260), displayListBytes(256, std::string(256, '1')));
        QCOMPARE(bytes.substr(260), std::string(44, '0'));
        // A later read goes by the header's length and takes 256 flags, not 300, so the stale tail
        // is not used.
        QVERIFY(readText(withValue("Display List", "")));
        QCOMPARE(state.DisplayListFlags, std::string(256, '1'));
    }

    // Regression: the file was written in place, so a kill or a full disk
    // left it empty or torn and the next start reported a configuration error.
    void fullDiskLeavesThePreviousDisplayList_data() {
        // One row with no previous file, one with a shorter previous file.
        QTest::addColumn<bool>("existed");
        QTest::newRow("first creation") << false;
        QTest::newRow("growing") << true;
    }
    void fullDiskLeavesThePreviousDisplayList() {
        QFETCH(bool, existed);
        const std::string previous = displayListBytes(4, "1010");
        if (existed) writeBytes(displayListFile(), previous);
        state.DisplayListFlags = std::string(300, '1');
        {
            // The simulated full disk after 100 bytes stops the 304-byte image partway through.
            const test::DiskFullAfter full(100);
            if (!full.active()) QSKIP("cannot simulate a full disk here");
            SaveDisplayList(state);
        }
        // A failed save leaves the previous file as it was, or no file when there was none, and no
        // other file is left behind in the directory.
        QCOMPARE(fs::exists(displayListFile()), existed);
        if (existed) QCOMPARE(readBytes(displayListFile()), previous);
        QCOMPARE(std::distance(fs::directory_iterator(appDir()), fs::directory_iterator()), existed ? 1 : 0);
    }

    void displayListLinkIsReplacedNotFollowed() {
        const fs::path outside = appDir() / "elsewhere.dat";
        // The file the link points to; its bytes must survive the save.
        writeBytes(outside, "keep");
        std::error_code ec;
        fs::create_symlink(outside, displayListFile(), ec);
        // Where symbolic links cannot be made the test is skipped.
        if (ec) QSKIP("no symbolic links here");
        state.DisplayListFlags = "11";
        SaveDisplayList(state);
        // Saving replaces the link with a regular file instead of writing through it, so the
        // target keeps its bytes.
        QCOMPARE(readBytes(outside), std::string("keep"));
        QVERIFY(fs::is_regular_file(fs::symlink_status(displayListFile())));
        QCOMPARE(readBytes(displayListFile()), displayListBytes(2, "11"));
    }

    void readOnlyDisplayListIsRewritten() {
        writeBytes(displayListFile(), displayListBytes(2, "00"));
        // Owner read only; WriteIniFile still replaces it with the new flags.
        fs::permissions(displayListFile(), fs::perms::owner_read, fs::perm_options::replace);
        state.DisplayListFlags = "11";
        QVERIFY(WriteIniFile(state));
        QCOMPARE(readBytes(displayListFile()), displayListBytes(2, "11"));
    }

    void unwritableDisplayListIsQuiet() {
        // A directory under the display list's name cannot be opened and written as a file.
        fs::create_directories(displayListFile());  // cannot be opened as a file
        state.DisplayListFlags = "11";
        QVERIFY(WriteIniFile(state));  // the configuration is written regardless
        QVERIFY(fs::exists(configFile()));
    }
};

// Runs the tests without a GUI application object; the moc include supplies the Q_OBJECT code for
// this class defined in the same file.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_Config.moc"
