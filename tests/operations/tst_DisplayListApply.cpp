// The display list editor's keys and the flags its OK makes of them, without
// a display.
#include "operations/DisplayListApply.h"
#include "operations/DisplayListRows.h"
#include "support/FakeView.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace routelet;
using routelet::test::FakeView;

// Lets std::optional<std::int32_t> serve as a Qt meta-type, the type the key tests compare
// FlagPositionFromKey's results as.
Q_DECLARE_METATYPE(std::optional<std::int32_t>)

class TestDisplayListApply : public QObject {
    Q_OBJECT
private slots:
    // Each key names a source by its 1-based position, zero-padded to four digits: source 8 is
    // position 9, so "Ch.0009".
    void keyNamesTheSourcePosition_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("key");
        QTest::newRow("first") << 0 << "Ch.0001";
        QTest::newRow("single digit") << 8 << "Ch.0009";
        QTest::newRow("last four-digit key") << 9998 << "Ch.9999";
        // Past four digits the key grows rather than wraps or truncates: source 9999 is position
        // 10000, "Ch.10000".
        QTest::newRow("regression: grows to five digits") << 9999 << "Ch.10000";
        QTest::newRow("regression: five digits") << 10000 << "Ch.10001";
        // Source 32766 gives position 32767, the largest value a signed 16-bit number holds.
        QTest::newRow("largest 16-bit source") << 32766 << "Ch.32767";
    }
    void keyNamesTheSourcePosition() {
        QFETCH(int, source);
        QFETCH(QString, key);
        QCOMPARE(QString::fromStdString(DisplayListKey(source)), key);
        // Parsing a key gives back the 1-based position, source + 1, not the source itself.
        QCOMPARE(FlagPositionFromKey(key.toStdString()), std::optional<std::int32_t>(source + 1));
    }

    void malformedKeysNameNoPosition_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "";
        QTest::newRow("prefix only") << "Ch.";
        QTest::newRow("lower case prefix") << "ch.0001";
        QTest::newRow("no prefix") << "0001";
        // "Ch.0000" would be position 0, below the first position, so it names none.
        QTest::newRow("zero") << "Ch.0000";
        QTest::newRow("sign") << "Ch.-001";
        QTest::newRow("plus sign") << "Ch.+001";
        QTest::newRow("trailing letter") << "Ch.12a";
        // Digits that overflow a 32-bit integer name no position rather than a wrapped one.
        QTest::newRow("beyond 32 bits") << "Ch.99999999999";
    }
    void malformedKeysNameNoPosition() {
        QFETCH(QString, key);
        QCOMPARE(FlagPositionFromKey(key.toStdString()), std::optional<std::int32_t>());
    }

    // OK: the listed keys become the flags, one per source of the current
    // tables, whatever the order; keys naming no such source are left out.
    void flagsComeFromTheListedKeys_data() {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("numSources");
        QTest::addColumn<QString>("flags");
        QTest::newRow("none") << QStringList{} << 4 << "0000";
        // One flag per source, '1' at each listed 1-based position: keys 4 and 1 over 4 sources
        // give "1001".
        QTest::newRow("order does not matter") << QStringList{"Ch.0004", "Ch.0001"} << 4 << "1001";
        // "Ch.0005" is position 5, past the 4 sources, so it sets nothing.
        QTest::newRow("beyond the count skipped") << QStringList{"Ch.0002", "Ch.0005"} << 4 << "0100";
        QTest::newRow("malformed skipped") << QStringList{"Ch.0000", "x", "Ch.0003"} << 4 << "0010";
        // The flags start as "1111" below, so an empty result shows OK replaces them rather than
        // merging.
        QTest::newRow("no sources") << QStringList{"Ch.0001"} << 0 << "";
        QTest::newRow("negative count") << QStringList{"Ch.0001"} << -1 << "";
    }
    void flagsComeFromTheListedKeys() {
        QFETCH(QStringList, listed);
        QFETCH(int, numSources);
        QFETCH(QString, flags);
        std::vector<std::string> k;
        for (const QString& s : listed) k.push_back(s.toStdString());
        QTemporaryDir appDir;
        PanelState state;
        state.AppDir = appDir.path().toStdString() + "/";
        state.NumSources = numSources;
        // Starting every flag at '1' makes any flag the keys leave out visibly drop to '0'.
        state.DisplayListFlags = "1111";
        FakeView view;
        Panel panel{state, view};
        ApplyDisplayList(panel, k);
        QCOMPARE(QString::fromStdString(state.DisplayListFlags), flags);
    }

    // The editor's OK saves DisplayList.dat at once: the next start reads
    // the edit even when the panel never ends properly.
    void okSavesTheDisplayListFile() {
        QTemporaryDir appDir;
        PanelState state;
        InitPanelState(state);
        state.AppDir = appDir.path().toStdString() + "/";
        state.NumSources = 4;
        FakeView view;
        Panel panel{state, view};
        ApplyDisplayList(panel, {"Ch.0002", "Ch.0004"});
        QFile file(appDir.filePath("DisplayList.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // After the file's four leading bytes come the flags "0101", from keys "Ch.0002" and
        // "Ch.0004" over 4 sources.
        QCOMPARE(file.readAll(), QByteArray("\x01\x00\x04\x00" "0101", 8));
    }

};

// A main with no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestDisplayListApply)
#include "tst_DisplayListApply.moc"
