// The address check and the number reading of the setup dialog's boxes.
#include "operations/IpAddress.h"
#include "operations/LeadingNumber.h"

#include <QtTest>

#include <cmath>
#include <string>

using namespace routelet;

// Data-driven Qt tests: each slot ending in _data builds the rows, and the slot of the same name
// without _data runs once per row, reading its columns with QFETCH.
class TestIpAddress : public QObject {
    Q_OBJECT
private slots:
    void validateIpAddress_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("normalised");  // the text afterwards

        QTest::newRow("plain address") << "192.168.1.1" << true << "192.168.1.1";
        QTest::newRow("two dots refused") << "1.2.3" << false << "1.2.3";
        QTest::newRow("trailing third dot refused") << "1.2.3." << false << "1.2.3.";
        QTest::newRow("no dot refused") << "localhost" << false << "localhost";
        QTest::newRow("empty refused") << "" << false << "";
        // A fifth piece is read as the fraction of the fourth. 4.5 rounds to 4 and 5.5 rounds to
        // 6, each going to the even neighbour, while 4.6 rounds up to 5.
        QTest::newRow("fifth piece read as a fraction, half to even") << "1.2.3.4.5" << true << "1.2.3.4";
        QTest::newRow("fraction rounds up") << "1.2.3.4.6" << true << "1.2.3.5";
        QTest::newRow("odd half rounds up to even") << "1.2.3.5.5" << true << "1.2.3.6";
        // A piece above 255 is clamped to 255 rather than refused. It clamps in any position.
        QTest::newRow("first piece above 255 clamped") << "300.1.1.1" << true << "255.1.1.1";
        QTest::newRow("last piece above 255 clamped") << "10.1.2.300" << true << "10.1.2.255";
        QTest::newRow("leading zeros dropped") << "010.001.002.003" << true << "10.1.2.3";
        QTest::newRow("empty pieces refused") << "..." << false << "...";
        QTest::newRow("empty pieces with a last piece refused") << "...7" << false << "...7";
        QTest::newRow("one empty piece refused") << "1..2.3" << false << "1..2.3";
        // Blanks inside a piece are dropped before it is read, so " 1 0" gives 10.
        QTest::newRow("blanks skipped") << " 1 0.2 .3. 4" << true << "10.2.3.4";
        // Letters after the digits end a piece without refusing it.
        QTest::newRow("letters end a piece") << "1a.2b.3c.4d" << true << "1.2.3.4";
        // pasted text that is no address is refused, not stored as 0.0.0.0
        QTest::newRow("pieces without a number refused") << "a.b.c.d" << false << "a.b.c.d";
        // One piece with no digit is enough to refuse the whole text.
        QTest::newRow("one piece without a number refused") << "10.0.x.1" << false << "10.0.x.1";
        QTest::newRow("sign refused") << "-5.1.1.1" << false << "-5.1.1.1";
        // A run of digits far beyond any integer type must still clamp to 255.
        QTest::newRow("huge piece clamped") << "99999999999999999999999999.1.1.1" << true << "255.1.1.1";
    }
    void validateIpAddress() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, normalised);
        // ValidateIpAddress may rewrite its string in place, so the test passes a copy and
        // compares it afterwards. For every refused row the text stays exactly as typed.
        std::string text = typed.toStdString();
        QCOMPARE(ValidateIpAddress(text), accepted);
        QCOMPARE(QString::fromStdString(text), normalised);
    }

    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");

        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("digits") << "1250" << 1250.0;
        // LeadingNumber stops at the first character that cannot continue a number. Text that
        // starts with no digit gives 0.
        QTest::newRow("stops at a letter") << "12ab3" << 12.0;
        QTest::newRow("letter first") << "x12" << 0.0;
        QTest::newRow("blanks inside skipped") << " 1 2 " << 12.0;
        QTest::newRow("decimal point") << "4.5" << 4.5;
        QTest::newRow("second point ends it") << "4.5.6" << 4.5;
        QTest::newRow("point first") << ".5" << 0.5;
        // A minus sign counts only before any digit. "-7" reads as negative, while "3-4" stops at
        // the sign.
        QTest::newRow("sign") << "-7" << -7.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("sign after digits ends it") << "3-4" << 3.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LeadingNumber(text.toStdString()), value);
    }

    // 400 nines overflow a double, so the reading must come back as positive infinity.
    void leadingNumberOfAHugeTextIsInfinite() {
        const std::string huge(400, '9');
        QVERIFY(std::isinf(LeadingNumber(huge)));
        QVERIFY(LeadingNumber(huge) > 0);
    }
};

// Runs the slots under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestIpAddress)
#include "tst_IpAddress.moc"
