/*
 * Tests for the INI reader and writer: parsing lookups that follow a Windows INI reader, text
 * written in insertion order with CRLF ends, values quoted where needed so that each reads back
 * unchanged, and refusals of UTF-16 files, oversized files and sets that could not read back.
 * Parsing and writing are checked through `IniFile::parse`, `value`, `set` and `toText` without
 * touching disk. `save` and `load` are checked against files in a `QTemporaryDir`, together with
 * the `LoadFailure` reason `load` reports. A simulated full disk checks that a failed save keeps
 * the old file.
 */
#include "files/IniFile.h"

#include "support/FileBytes.h"
#include "support/FileFaults.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <iterator>

using namespace routelet;
using test::DiskFullAfter;
using test::readBytes;
using test::writeBytes;
namespace fs = std::filesystem;

namespace {

// Converts the Qt temporary directory path to a `std::filesystem::path` through `toStdString`, so
// the `fs` calls and the test helpers can use it.
fs::path dirPath(const QTemporaryDir& d) { return fs::path(d.path().toStdString()); }

}  // namespace

class TestIniFile : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the INI text, the section and key to look up, whether a value should be
    // found, and the expected value when it is.
    void lookups_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QByteArray>("value");

        // The CRLF text has a blank line between the sections and the LF text has none, so both
        // line ends and the blank line are shown to be harmless.
        const QByteArray crlf = "[SETUP]\r\nTCP/IP Mode=Yes\r\n\r\n[TCP/IP]\r\nIP Address=10.0.0.1\r\n";
        const QByteArray lf = "[SETUP]\nTCP/IP Mode=Yes\n[TCP/IP]\nIP Address=10.0.0.1\n";
        QTest::newRow("CRLF: name with blank and slash") << crlf << QByteArray("SETUP") << QByteArray("TCP/IP Mode") << true << QByteArray("Yes");
        QTest::newRow("LF: name with blank and slash") << lf << QByteArray("TCP/IP") << QByteArray("IP Address") << true << QByteArray("10.0.0.1");
        QTest::newRow("section name is case-sensitive") << lf << QByteArray("setup") << QByteArray("TCP/IP Mode") << false << QByteArray();
        QTest::newRow("key name is case-sensitive") << lf << QByteArray("SETUP") << QByteArray("tcp/ip mode") << false << QByteArray();
        QTest::newRow("key in another section") << lf << QByteArray("SETUP") << QByteArray("IP Address") << false << QByteArray();
        QTest::newRow("last line without line end") << QByteArray("[A]\r\nk=v") << QByteArray("A") << QByteArray("k") << true << QByteArray("v");
        // Only the blanks at the ends are dropped: the inner `=`, the inner blank and the high and
        // control bytes are kept as they are.
        QTest::newRow("value kept byte for byte inside its blanks") << QByteArray("[A]\r\nk= a=b \xE9\xFF\x01 \r\n") << QByteArray("A") << QByteArray("k") << true
                                                  << QByteArray("a=b \xE9\xFF\x01");
        // Hand-edited files, read as a Windows INI reader reads them.
        QTest::newRow("UTF-8 mark before the first section") << QByteArray("\xEF\xBB\xBF[SETUP]\r\nTCP/IP Mode=Yes\r\n")
                                                             << QByteArray("SETUP") << QByteArray("TCP/IP Mode") << true << QByteArray("Yes");
        QTest::newRow("blanks around =") << QByteArray("[SECURITY]\nUser Name = op\n") << QByteArray("SECURITY")
                                         << QByteArray("User Name") << true << QByteArray("op");
        QTest::newRow("tabs around = and at the line end") << QByteArray("[A]\nk\t=\t11000000 \t\r\n") << QByteArray("A")
                                                           << QByteArray("k") << true << QByteArray("11000000");
        QTest::newRow("blanks around the section name") << QByteArray("[ SERIAL ]\nServer path = /x/\n") << QByteArray("SERIAL")
                                                        << QByteArray("Server path") << true << QByteArray("/x/");
        // Double quotes around the value are taken off and keep the blanks inside them. The next
        // rows show single quotes are taken off too, while a lone quote or a mismatched pair is
        // left in the value.
        QTest::newRow("double quotes keep blanks") << QByteArray("[A]\nk = \" x \"\n") << QByteArray("A") << QByteArray("k") << true
                                                   << QByteArray(" x ");
        QTest::newRow("single quotes taken off") << QByteArray("[A]\nk='x'\n") << QByteArray("A") << QByteArray("k") << true
                                                 << QByteArray("x");
        QTest::newRow("a lone quote stays") << QByteArray("[A]\nk=\"x\n") << QByteArray("A") << QByteArray("k") << true
                                            << QByteArray("\"x");
        QTest::newRow("mismatched quotes stay") << QByteArray("[A]\nk=\"x'\n") << QByteArray("A") << QByteArray("k") << true
                                                << QByteArray("\"x'");
        QTest::newRow("empty value is present") << QByteArray("[A]\nk=\n") << QByteArray("A") << QByteArray("k") << true << QByteArray();
        QTest::newRow("blanks around key name") << QByteArray("[A]\n  Time Out =5\n") << QByteArray("A") << QByteArray("Time Out") << true << QByteArray("5");
        // A repeated key keeps the first value, while a repeated section adds its keys to the
        // earlier one, so `k` is found in the second `[A]`.
        QTest::newRow("first of a repeated key counts") << QByteArray("[A]\nk=1\nk=2\n") << QByteArray("A") << QByteArray("k") << true << QByteArray("1");
        QTest::newRow("repeated section merges") << QByteArray("[A]\nx=1\n[B]\n[A]\nk=2\n") << QByteArray("A") << QByteArray("k") << true << QByteArray("2");
        QTest::newRow("comment line ignored") << QByteArray("[A]\n;k=1\n") << QByteArray("A") << QByteArray(";k") << false << QByteArray();
        QTest::newRow("key before any section ignored") << QByteArray("k=1\n[A]\n") << QByteArray("A") << QByteArray("k") << false << QByteArray();
    }
    // The value is compared only when found, because a missing key yields an empty optional that
    // must not be dereferenced.
    void lookups() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(bool, found);
        QFETCH(QByteArray, value);
        const IniFile ini = IniFile::parse(text.toStdString());
        const auto v = ini.value(section.toStdString(), key.toStdString());
        QCOMPARE(v.has_value(), found);
        if (found) QCOMPARE(QByteArray::fromStdString(*v), value);
    }

    // Sections are written in the order first set, and each key in the order first set within its
    // section, so `Zeta` goes under SETUP even though it was set after the SERIAL keys. Replacing
    // `Server path` keeps its place before `Refresh Rate`. A blank line separates sections, and
    // the text ends with the last key line.
    void writesInInsertionOrderWithCrLf() {
        IniFile ini;
        QVERIFY(ini.set("SETUP", "TCP/IP Mode", "No"));
        QVERIFY(ini.set("SERIAL", "Server path", "/srv/a b/"));
        QVERIFY(ini.set("SERIAL", "Refresh Rate", "100"));
        QVERIFY(ini.set("SETUP", "Zeta", "z"));
        QVERIFY(ini.set("SERIAL", "Server path", "/new/"));  // replaced in place
        QCOMPARE(QByteArray::fromStdString(ini.toText()),
                 QByteArray("[SETUP]\r\nTCP/IP Mode=No\r\nZeta=z\r\n\r\n"
                            "[SERIAL]\r\nServer path=/new/\r\nRefresh Rate=100\r\n"));
    }

    // Values whose ends would be taken for layout are written in quotes, and
    // every value reads back as it was set.
    void everyValueReadsBack_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("line");  // as written
        // A value is quoted only when its ends would be read as layout: a leading or trailing
        // blank or tab, or a matching pair of quotes that the parser would strip. A lone quote or
        // an empty value is written bare, because the parser keeps a lone quote and accepts `k=`.
        QTest::newRow("plain") << QByteArray("10.0.0.1") << QByteArray("k=10.0.0.1");
        QTest::newRow("blank inside") << QByteArray("/srv/a b/") << QByteArray("k=/srv/a b/");
        QTest::newRow("leading blank") << QByteArray(" _") << QByteArray("k=\" _\"");
        QTest::newRow("trailing tab") << QByteArray("x\t") << QByteArray("k=\"x\t\"");
        QTest::newRow("blanks only") << QByteArray("  ") << QByteArray("k=\"  \"");
        QTest::newRow("in double quotes") << QByteArray("\"x\"") << QByteArray("k=\"\"x\"\"");
        QTest::newRow("in single quotes") << QByteArray("'x'") << QByteArray("k=\"'x'\"");
        QTest::newRow("one quote") << QByteArray("\"") << QByteArray("k=\"");
        QTest::newRow("empty") << QByteArray() << QByteArray("k=");
    }
    void everyValueReadsBack() {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, line);
        IniFile ini;
        QVERIFY(ini.set("A", "k", value.toStdString()));
        const std::string text = ini.toText();
        // The whole text must be exactly one section header and one key line, which proves the
        // quoting rule for each row.
        QCOMPARE(QByteArray::fromStdString(text), "[A]\r\n" + line + "\r\n");
        QCOMPARE(QByteArray::fromStdString(IniFile::parse(text).value("A", "k").value()), value);
    }

    // UTF-16 text is not taken for a configuration with no sections.
    void utf16IsNotLoaded_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf16");
        const QString text = "[SETUP]\r\nTCP/IP Mode=Yes\r\n";
        // `le` writes each UTF-16 unit low byte first after an FF FE mark, and `be` writes it high
        // byte first after FE FF. `bare` is `le` without the mark, so the encoding has to be
        // recognised from the bytes alone.
        QByteArray le("\xFF\xFE"), be("\xFE\xFF"), bare;
        for (QChar c : text) {
            le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
            bare.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        }
        QTest::newRow("little-endian with mark") << le << true;
        QTest::newRow("big-endian with mark") << be << true;
        QTest::newRow("little-endian without mark") << bare << true;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << false;
        QTest::newRow("single-byte text") << text.toLatin1() << false;
        // The length 26 is given explicitly because a `QByteArray` built from a C string stops at
        // the first zero byte: 10 for the header line, 12 for `IP Password=`, 2 zero bytes and 2
        // for CRLF. Zero bytes on a later line must not make the file count as UTF-16.
        QTest::newRow("a password byte 0 on a later line") << QByteArray("[TCP/IP]\r\nIP Password=\x00\x00\r\n", 26) << false;
    }
    void utf16IsNotLoaded() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf16);
        QTemporaryDir dir;
        const fs::path file = dirPath(dir) / "t.ini";
        writeBytes(file, bytes.toStdString());
        // `why` starts at `None`, and a successful load is expected to leave `None` there.
        IniFile::LoadFailure why = IniFile::LoadFailure::None;
        const auto loaded = IniFile::load(file, &why);
        QCOMPARE(loaded.has_value(), !utf16);
        QCOMPARE(why, utf16 ? IniFile::LoadFailure::Utf16 : IniFile::LoadFailure::None);
    }

    // Each row is a set that `set` must refuse because the written line would not parse back to
    // the same section, key and value.
    void refusesWhatWouldNotReadBack_data() {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("LF in value") << QByteArray("A") << QByteArray("k") << QByteArray("x\ny");
        QTest::newRow("CR in value") << QByteArray("A") << QByteArray("k") << QByteArray("x\r");
        QTest::newRow("= in key") << QByteArray("A") << QByteArray("k=1") << QByteArray("v");
        QTest::newRow("] in section") << QByteArray("A]") << QByteArray("k") << QByteArray("v");
        QTest::newRow("empty key") << QByteArray("A") << QByteArray("") << QByteArray("v");
        QTest::newRow("comment-like key") << QByteArray("A") << QByteArray(";k") << QByteArray("v");
        QTest::newRow("blank at key end") << QByteArray("A") << QByteArray("k ") << QByteArray("v");
    }
    void refusesWhatWouldNotReadBack() {
        QFETCH(QByteArray, section);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        IniFile ini;
        QVERIFY(!ini.set(section.toStdString(), key.toStdString(), value.toStdString()));
        // A refused set adds nothing, so not even an empty section header is written.
        QCOMPARE(ini.toText(), std::string());
    }

    void savesAndLoadsBack() {
        QTemporaryDir dir;
        const fs::path file = dirPath(dir) / "t.ini";
        IniFile ini;
        // The length 4 keeps the zero byte inside the `std::string`, so the value tests that raw
        // bytes, including 0 and 0xFF, survive saving and loading.
        QVERIFY(ini.set("TCP/IP", "IP Password", std::string("\x60\x60\x00\xFF", 4)));
        QVERIFY(ini.save(file));
        const auto loaded = IniFile::load(file);
        QVERIFY(loaded.has_value());
        QCOMPARE(*loaded->value("TCP/IP", "IP Password"), std::string("\x60\x60\x00\xFF", 4));
        // The saved file must hold exactly the text that `toText` returns, byte for byte.
        QCOMPARE(readBytes(file), ini.toText());
        // Exactly one directory entry must remain, so a temporary file used while saving must not
        // be left behind.
        QCOMPARE(std::distance(fs::directory_iterator(dirPath(dir)), fs::directory_iterator()), 1);  // no temporary file left
#ifndef _WIN32
        // On POSIX systems the saved file must carry no group or other permission bits.
        const auto perms = fs::status(file).permissions();
        QCOMPARE(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
    }

    void failedSaveLeavesOldFile() {
        QTemporaryDir dir;
        const fs::path file = dirPath(dir) / "t.ini";
        writeBytes(file, "[OLD]\r\nk=v\r\n");
        IniFile ini;
        QVERIFY(ini.set("NEW", "k", "v"));
        {
            // `DiskFullAfter` lives only in this block, so the later `readBytes` check runs
            // without it. When it cannot take effect on this platform, the test is skipped and
            // does not pass vacuously.
            const DiskFullAfter full(8);
            if (!full.active()) QSKIP("cannot simulate a full disk here");
            QVERIFY(!ini.save(file));
        }
        // The old contents must be intact, so a failed save must never have written into the
        // target file in place.
        QCOMPARE(readBytes(file), std::string("[OLD]\r\nk=v\r\n"));
    }

    // The same `why` is reused across the calls, so each failing load must set its own reason:
    // `Missing` for an absent file, `TooLarge` one byte over `MaxFileBytes`, and `Unreadable` for
    // a directory.
    void loadRefusesMissingAndOversizedFiles() {
        QTemporaryDir dir;
        IniFile::LoadFailure why = IniFile::LoadFailure::None;
        QVERIFY(!IniFile::load(dirPath(dir) / "absent.ini", &why).has_value());
        QCOMPARE(why, IniFile::LoadFailure::Missing);
        const fs::path big = dirPath(dir) / "big.ini";
        writeBytes(big, std::string(IniFile::MaxFileBytes + 1, 'x'));
        QVERIFY(!IniFile::load(big, &why).has_value());
        QCOMPARE(why, IniFile::LoadFailure::TooLarge);
        fs::create_directory(dirPath(dir) / "folder.ini");
        QVERIFY(!IniFile::load(dirPath(dir) / "folder.ini", &why).has_value());
        QCOMPARE(why, IniFile::LoadFailure::Unreadable);
    }
};

// `QTEST_GUILESS_MAIN` runs the tests without a GUI application, and the `.moc` include is needed
// because `Q_OBJECT` is declared in this `.cpp` file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
