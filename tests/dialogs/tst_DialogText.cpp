// The switcher's single-byte names as the windows show them: the Windows
// code page, whose bytes 0x80 to 0x9F are printable characters, and every
// byte coming back unchanged from what is shown.
#include "dialogs/DialogText.h"

#include <QtTest>

using namespace routelet;

class TestDialogText : public QObject {
    Q_OBJECT
private slots:
    void namesShowInTheWindowsCodePage_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("euro sign") << QByteArray("\x80" "5") << QString::fromUtf8("\u20AC5");
        QTest::newRow("curly quotes") << QByteArray("\x93PGM\x94") << QString::fromUtf8("\u201CPGM\u201D");
        QTest::newRow("en dash") << QByteArray("A\x96" "B") << QString::fromUtf8("A\u2013B");
        QTest::newRow("Latin-1 letters") << QByteArray("Caf\xE9") << QString::fromUtf8("Caf\u00E9");
        QTest::newRow("byte the code page leaves out") << QByteArray("\x81") << QString(QChar(0x81));
    }
    void namesShowInTheWindowsCodePage() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(toQt(bytes.toStdString()), shown);
    }

    void everyByteComesBackUnchanged() {
        std::string all;
        for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
        QCOMPARE(fromQt(toQt(all)), all);
    }
};

QTEST_GUILESS_MAIN(TestDialogText)
#include "tst_DialogText.moc"
