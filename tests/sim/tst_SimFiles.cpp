// The File-Mode half: the data files it writes, byte for byte, and how it
// consumes the command files panels leave for it.
#include "FileServer.h"
#include "NdfLayouts.h"
#include "SimTestHelpers.h"
#include "Simulator.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace sim;
using simtest::hex;
using simtest::toHex;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A missing file gives an empty result, on which the callers' at(0)
// throws std::out_of_range.
wire::Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return wire::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// std::ofstream opens with truncation, so each call replaces the whole file. The tests that
// rewrite a command file between polls rely on this.
void writeBytes(const fs::path& path, const wire::Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds expected hex in toHex's form: each name is padded by paddedName to eight bytes, and every
// byte becomes two upper-case hex digits, all joined by single spaces. paddedName's result is
// dereferenced without a check, so each name must be one it accepts.
QString names(std::initializer_list<const char*> list)
{
    QStringList words;
    for (const char* name : list) {
        const std::string padded = *SwitcherModel::paddedName(name);
        for (char c : padded)
            words << QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

// A simulator in File Mode over a temporary directory.
struct FileFixture {
    // Members are built in declaration order, not in the order of this list. dir exists before
    // files reads its path, model before simulator and files are given it, and printed before the
    // print lambda can append to it. fixed selects the fixed-size layouts.
    explicit FileFixture(SwitcherModel m, bool fixed = false)
        : model(std::move(m)), simulator(model, [this](const QString& line) { printed << line; }),
          files(model, dir.path().toStdString(), fixed)
    {
        // Attaching is what lets simulator calls, such as rename in
        // changedFilesGetALaterModificationTime, reach the files on disk.
        simulator.attach(&files);
    }
    fs::path path(const char* name) const { return fs::path(dir.path().toStdString()) / name; }

    QTemporaryDir dir;
    SwitcherModel model;
    QStringList printed;
    Simulator simulator;
    FileServer files;
};

} // namespace

class tst_SimFiles : public QObject {
    Q_OBJECT

private slots:
    void variableLayouts()
    {
        // smallSwitcher defaults to a type with OFF, so routing offSourceNumber() succeeds and
        // leaves destination 1 without a source.
        SwitcherModel m = simtest::smallSwitcher();
        QVERIFY(m.route(2, 0) == RouteResult::Done);
        QVERIFY(m.route(m.offSourceNumber(), 1) == RouteResult::Done);
        QVERIFY(m.setInhibit(1, 1, true));

        // The expected alpha bytes reuse names() for the padded names, so only the fields around
        // them are written out in hex.
        QCOMPARE(toHex(ndf::variableAlphaFile(m)),
                 "15 05 03 00 " + names({"CAM 1", "CAM 2", "CAM 3"}) + " 00 00 01 00 02 00 02 00 "
                     + names({"PGM", "PVW"}) + " 00 00 01 00");
        // The counter passed in, 7, comes out as the first byte of the map.
        QCOMPARE(toHex(ndf::variableCrosspointMap(m, 7)), QStringLiteral("07 02 00 01 00 02 00 00 00"));
        QCOMPARE(toHex(ndf::variableInhibitMap(m)), QStringLiteral("02 00 03 00 30 30 30 30 31 30"));
        // The status file is one byte that follows the link: 01 while it is up and 00 after
        // setLink(false).
        QCOMPARE(toHex(ndf::statusFile(m)), QStringLiteral("01"));
        m.setLink(false);
        QCOMPARE(toHex(ndf::statusFile(m)), QStringLiteral("00"));
    }

    void fixedLayouts()
    {
        SwitcherModel m = simtest::smallSwitcher(SwitcherModel::TypeWithoutOff);
        QVERIFY(m.route(2, 1) == RouteResult::Done);
        QVERIFY(m.setInhibit(1, 2, true));
        // Only the model without OFF fits the fixed layouts.
        QVERIFY(ndf::fitsFixedLayouts(m));
        QVERIFY(!ndf::fitsFixedLayouts(simtest::smallSwitcher(SwitcherModel::TypeWithOff)));

        const wire::Bytes alpha = ndf::fixedAlphaFile(m);
        // 4608 = 2 × 2304: for sources and then for destinations, 256 names of 8 bytes (2048
        // bytes) followed by 256 one-byte entries. Bytes 8..16 hold source 1's name, and bytes
        // 24..32 are the fourth slot, which is unused with three sources.
        QCOMPARE(alpha.size(), std::size_t{4608});
        QCOMPARE(std::string(alpha.begin() + 8, alpha.begin() + 16), std::string("CAM 2   "));
        QCOMPARE(std::string(alpha.begin() + 24, alpha.begin() + 32), std::string(SwitcherModel::UnusedName));
        // The one-byte table after each name block holds each slot's own number: entry 200 of the
        // sources is 200, and entry 255 of the destinations, at 4352, is 255.
        QCOMPARE(int(alpha[2048 + 200]), 200);
        QCOMPARE(std::string(alpha.begin() + 2304 + 8, alpha.begin() + 2304 + 16), std::string("PVW     "));
        QCOMPARE(std::string(alpha.begin() + 2304 + 16, alpha.begin() + 2304 + 24), std::string(SwitcherModel::UnusedName));
        QCOMPARE(int(alpha[4352 + 255]), 255);

        const wire::Bytes map = ndf::fixedCrosspointMap(m, 9);
        // 257 bytes hold the counter (9) and then one byte per destination slot: destination 0
        // holds source 0 and destination 1 holds the routed source 2.
        QCOMPARE(map.size(), std::size_t{257});
        QCOMPARE(toHex(wire::Bytes(map.begin(), map.begin() + 3)), QStringLiteral("09 00 02"));

        const wire::Bytes inhibits = ndf::fixedInhibitMap(m);
        // 65536 = 256 × 256, one byte per pair at destination × 256 + source. Only the single
        // inhibit set above is 1.
        QCOMPARE(inhibits.size(), std::size_t{65536});
        QCOMPARE(int(inhibits[1 * 256 + 2]), 1);
        QCOMPARE(std::count(inhibits.begin(), inhibits.end(), 1), std::ptrdiff_t{1});
    }

    void commandFileLayouts_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        // A narrow command is one byte of source and one of destination. Bytes after the second
        // are ignored, and a one-byte file is incomplete.
        QTest::newRow("narrow 5 to 2") << false << "05 02" << true << 5 << 2;
        QTest::newRow("narrow with trailing bytes") << false << "FF 01 33 44" << true << 255 << 1;
        QTest::newRow("narrow one byte") << false << "05" << false << 0 << 0;
        // A wide command uses two signed bytes per field, low byte first: 2C 01 is 300, 02 01 is
        // 258 and FF FF is -1. Fewer than four bytes make it incomplete.
        QTest::newRow("wide 5 to 2") << true << "05 00 02 00" << true << 5 << 2;
        QTest::newRow("wide 300 to 258, bytes beyond kept by the panel") << true << "2C 01 02 01 AA BB" << true << 300 << 258;
        QTest::newRow("wide negative") << true << "FF FF 00 00" << true << -1 << 0;
        QTest::newRow("wide three bytes") << true << "05 00 02" << false << 0 << 0;
    }

    void commandFileLayouts()
    {
        QFETCH(bool, wide);
        QFETCH(QString, content);
        QFETCH(bool, complete);
        const auto command = wide ? ndf::wideCommand(hex(content)) : ndf::narrowCommand(hex(content));
        QCOMPARE(command.has_value(), complete);
        if (command) {
            QTEST(command->source, "source");
            QTEST(command->destination, "destination");
        }
    }

    void startWritesEveryFileAndConsumesCommands()
    {
        FileFixture f(simtest::smallSwitcher());
        std::string error;
        QVERIFY(f.files.start(error));
        // start writes all four variable-layout files before any command has been taken.
        for (const char* name : {"lalpha.ndf", "lxptmap.ndf", "linhbt.ndf", "Status.ndf"})
            QVERIFY2(fs::exists(f.path(name)), name);
        // The first byte is the counter, kept here to check that the next map write advances it by
        // one.
        const std::uint8_t counter = readBytes(f.path("lxptmap.ndf")).at(0);

        writeBytes(f.path("xpt00002.wcf"), hex("02 00 01 00"));
        // One poll reads the wide file, routes source 2 to destination 1, deletes the file and
        // rewrites the map with the counter one higher, modulo 256.
        f.files.pollCommandFiles();
        QVERIFY(!fs::exists(f.path("xpt00002.wcf")));
        QCOMPARE(f.model.routedSource(1), 2);
        const wire::Bytes map = readBytes(f.path("lxptmap.ndf"));
        QCOMPARE(int(map.at(0)), (counter + 1) % 256);
        // The rewritten file must equal the layout function's own output for the new model and the
        // new counter.
        QCOMPARE(map, ndf::variableCrosspointMap(f.model, map.at(0)));
        QVERIFY(f.printed.last().startsWith("take: CAM 3 (2) -> PVW (1)"));

        // The pseudo-source one past the real ones routes nothing.
        writeBytes(f.path("xpt00002.wcf"), hex("03 00 00 00"));
        f.files.pollCommandFiles();
        QCOMPARE(f.model.routedSource(0), SwitcherModel::NoSource);

        // The narrow file is understood too, whichever type the panel took us for.
        writeBytes(f.path("xpt00001.wcf"), hex("01 00"));
        f.files.pollCommandFiles();
        QCOMPARE(f.model.routedSource(0), 1);
        QVERIFY(!fs::exists(f.path("xpt00001.wcf")));
        // After every command has been consumed, no file ending in .tmp or .taken may be left in
        // the directory.
        for (const auto& entry : fs::directory_iterator(f.path(".")))
            QVERIFY2(entry.path().extension() != ".tmp" && entry.path().extension() != ".taken",
                     entry.path().string().c_str());
    }

    // Paused, the directory looks like a server that stopped: no status file,
    // no command taken. Resumed, every file is there again.
    void pausedServerHidesItsStatusAndTakesNoCommand()
    {
        FileFixture f(simtest::smallSwitcher());
        std::string error;
        QVERIFY(f.files.start(error));
        // Pausing removes Status.ndf at once. A command file written while paused stays on disk
        // and is not carried out.
        f.files.setPaused(true);
        QVERIFY(!fs::exists(f.path("Status.ndf")));
        writeBytes(f.path("xpt00002.wcf"), hex("02 00 01 00"));
        f.files.pollCommandFiles();
        QVERIFY(fs::exists(f.path("xpt00002.wcf")));
        QVERIFY(f.model.routedSource(1) != 2);

        // Resuming writes Status.ndf again, and the next poll takes the file that waited.
        f.files.setPaused(false);
        QVERIFY(fs::exists(f.path("Status.ndf")));
        f.files.pollCommandFiles();
        QCOMPARE(f.model.routedSource(1), 2);
    }

    void refusedCommandsAreConsumedWithoutAChange_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("reason");
        // Every row is refused, yet its file is still deleted and the crosspoint map stays the
        // same byte for byte. With setInhibit(0, 2) below, source 2 to destination 0 is inhibited.
        // Source 9, destination -1 and narrow destination 7 lie outside the small switcher.
        QTest::newRow("inhibited source") << "xpt00002.wcf" << "02 00 00 00" << "inhibited";
        QTest::newRow("no such source") << "xpt00002.wcf" << "09 00 00 00" << "no such source";
        QTest::newRow("negative destination") << "xpt00002.wcf" << "00 00 FF FF" << "no such destination";
        QTest::newRow("no such destination") << "xpt00001.wcf" << "00 07" << "no such destination";
    }

    void refusedCommandsAreConsumedWithoutAChange()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, reason);
        FileFixture f(simtest::smallSwitcher());
        QVERIFY(f.model.setInhibit(0, 2, true));
        std::string error;
        QVERIFY(f.files.start(error));
        const wire::Bytes before = readBytes(f.path("lxptmap.ndf"));

        writeBytes(f.path(file.toLatin1().constData()), hex(content));
        f.files.pollCommandFiles();
        QVERIFY(!fs::exists(f.path(file.toLatin1().constData())));
        QCOMPARE(readBytes(f.path("lxptmap.ndf")), before);
        QVERIFY2(f.printed.last().contains(reason), qPrintable(f.printed.last()));
    }

    void shortCommandFileIsLeftWhileItMayStillBeWritten()
    {
        FileFixture f(simtest::smallSwitcher());
        std::string error;
        QVERIFY(f.files.start(error));
        // A two-byte wide file is left in place because it may still be half written. Once it
        // holds four bytes, the next poll takes it.
        writeBytes(f.path("xpt00002.wcf"), hex("01 00"));
        f.files.pollCommandFiles();
        QVERIFY(fs::exists(f.path("xpt00002.wcf")));
        writeBytes(f.path("xpt00002.wcf"), hex("01 00 01 00"));
        f.files.pollCommandFiles();
        QVERIFY(!fs::exists(f.path("xpt00002.wcf")));
        QCOMPARE(f.model.routedSource(1), 1);
    }

    void changedFilesGetALaterModificationTime()
    {
        FileFixture f(simtest::smallSwitcher());
        std::string error;
        QVERIFY(f.files.start(error));
        // For each file, one simulator call changes only that file's content. The file's
        // modification time must then be at least one second later than before.
        for (const char* name : {"lalpha.ndf", "linhbt.ndf", "Status.ndf"}) {
            const auto before = fs::last_write_time(f.path(name));
            if (std::string(name) == "lalpha.ndf")
                QVERIFY(f.simulator.rename(true, 0, "NEW"));
            else if (std::string(name) == "linhbt.ndf")
                QVERIFY(f.simulator.setInhibit(0, 1, true));
            else
                f.simulator.setLink(false);
            const auto after = fs::last_write_time(f.path(name));
            QVERIFY2(after - before >= std::chrono::seconds(1), name);
        }
        // After the loop each file must equal its layout function's output for the changed model,
        // and the status is 00 after setLink(false).
        QCOMPARE(readBytes(f.path("lalpha.ndf")), ndf::variableAlphaFile(f.model));
        QCOMPARE(readBytes(f.path("linhbt.ndf")), ndf::variableInhibitMap(f.model));
        QCOMPARE(toHex(readBytes(f.path("Status.ndf"))), QStringLiteral("00"));
    }

    void counterCarriesOnFromAnEarlierRun()
    {
        FileFixture f(simtest::smallSwitcher());
        // A crosspoint map left by an earlier run with counter FF makes start continue from that
        // counter.
        writeBytes(f.path("lxptmap.ndf"), hex("FF 00 00"));
        std::string error;
        QVERIFY(f.files.start(error));
        QCOMPARE(int(readBytes(f.path("lxptmap.ndf")).at(0)), 0); // 255 + 1 wraps
    }

    void fixedModeRemovesVariableFilesThatWouldHideIt()
    {
        // With fixed set, start deletes a variable-layout lalpha.ndf left in the directory and
        // writes Alpha.ndf, Xptmap.ndf and Inhbt.ndf at their fixed sizes.
        FileFixture f(simtest::smallSwitcher(SwitcherModel::TypeWithoutOff), true);
        writeBytes(f.path("lalpha.ndf"), hex("00"));
        std::string error;
        QVERIFY(f.files.start(error));
        QVERIFY(!fs::exists(f.path("lalpha.ndf")));
        QCOMPARE(readBytes(f.path("Alpha.ndf")).size(), std::size_t{4608});
        QCOMPARE(readBytes(f.path("Xptmap.ndf")).size(), std::size_t{257});
        QCOMPARE(readBytes(f.path("Inhbt.ndf")).size(), std::size_t{65536});

        // Narrow 02 01 routes source 2 to destination 1. This shows at byte 2 of Xptmap.ndf,
        // because byte 0 is the counter and byte 1 is destination 0.
        writeBytes(f.path("xpt00001.wcf"), hex("02 01"));
        f.files.pollCommandFiles();
        QCOMPARE(int(readBytes(f.path("Xptmap.ndf")).at(2)), 2);
    }

    void startRefusesWhatItCannotServe()
    {
        std::string error;
        const SwitcherModel model = simtest::smallSwitcher();
        // start fails with an error containing "not a directory" when the path does not exist. It
        // fails with one mentioning "fixed" when fixed layouts are asked for a model with OFF.
        FileServer missing(model, "/nonexistent/routelet-sim", false);
        QVERIFY(!missing.start(error));
        QVERIFY(error.find("not a directory") != std::string::npos);

        FileFixture f(simtest::smallSwitcher(SwitcherModel::TypeWithOff), true);
        QVERIFY(!f.files.start(error));
        QVERIFY(error.find("fixed") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(tst_SimFiles)
#include "tst_SimFiles.moc"
