// routelet.ini: the backup servers and the window's place, kept apart from
// trqntpnl.ini.
#include "files/ProgramSettings.h"

#include "support/TraceCapture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace routelet;

namespace {

// The path ends with "/" because callers join directory and file name by plain concatenation, both
// for AppDir and for routelet.ini.
std::string dirOf(const QTemporaryDir& dir) { return dir.path().toStdString() + "/"; }

void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR LF and any byte exactly as given, which the line-ending rows rely on.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file in binary mode; the rdbuf copy leaves the result empty when the file cannot
// be opened.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace

class TestProgramSettings : public QObject {
    Q_OBJECT
private slots:
    void readsTheBackup_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        QTest::newRow("CR LF, blanks around =")
            << "[Backup]\r\nIP Address = 10.0.0.2\r\nIP Port = 1251\r\nServer path = /srv/b/\r\n" << "10.0.0.2" << 1251 << "/srv/b/";
        // LF-only lines and an empty "Server path=" value are read just like the CR LF form.
        QTest::newRow("LF") << "[Backup]\nIP Address=10.0.0.2\nIP Port=1250\nServer path=\n" << "10.0.0.2" << 1250 << "";
        // An empty address rejects the TCP/IP backup as a whole: the port falls back to 1250 even
        // though the file gives 1251.
        QTest::newRow("empty address: no TCP/IP backup") << "[Backup]\nIP Address=\nIP Port=1251\n" << "" << 1250 << "";
        QTest::newRow("port not a number: no TCP/IP backup") << "[Backup]\nIP Address=10.0.0.2\nIP Port=x\n" << "" << 1250 << "";
        // 65536 is one past the largest TCP port, so the backup is rejected as for a non-numeric
        // port.
        QTest::newRow("port out of range: no TCP/IP backup") << "[Backup]\nIP Address=10.0.0.2\nIP Port=65536\n" << "" << 1250 << "";
        QTest::newRow("no [Backup]") << "[Window]\nGeometry=00\n" << "" << 1250 << "";
        // written by hand without the separator: it is added, as files are named from it
        QTest::newRow("directory without trailing separator") << "[Backup]\nServer path=/srv/b\n" << "" << 1250 << "/srv/b/";
    }
    void readsTheBackup() {
        QFETCH(QString, file);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, path);
        QTemporaryDir dir;
        writeFile(dirOf(dir) + "routelet.ini", file.toStdString());
        PanelState s;
        s.AppDir = dirOf(dir);
        // "stale" shows that the read replaces the earlier address even when the file leaves it
        // empty.
        s.BackupIpAddress = "stale";
        ReadBackupSettings(s);
        QCOMPARE(QString::fromStdString(s.BackupIpAddress), address);
        QCOMPARE(s.BackupIpPort, port);
        QCOMPARE(QString::fromStdString(s.BackupServerPath), path);
    }

    // A backup that is the main server itself is no backup: it is left out
    // of the state (traced), and only the one that equals its main.
    void backupEqualToTheMainIsNoBackup_data() {
        QTest::addColumn<QString>("mainAddress");
        QTest::addColumn<int>("mainPort");
        QTest::addColumn<QString>("mainPath");  // "<b>" stands for the backup directory itself
        QTest::addColumn<bool>("tcpKept");
        QTest::addColumn<bool>("fileKept");
        QTest::newRow("different servers") << "10.0.0.1" << 1251 << "/srv/a/" << true << true;
        QTest::newRow("same address, other port") << "10.0.0.2" << 1250 << "/srv/a/" << true << true;
        // Only the TCP/IP backup matches its main here, so only that one is dropped; the directory
        // backup stays.
        QTest::newRow("same address and port") << "10.0.0.2" << 1251 << "/srv/a/" << false << true;
        QTest::newRow("same directory") << "10.0.0.1" << 1251 << "<b>/" << true << false;
        QTest::newRow("same directory, no separator") << "10.0.0.1" << 1251 << "<b>" << true << false;
        // The directories are compared as places, not as text, so "/./" still matches the backup.
        QTest::newRow("same directory by another name") << "10.0.0.1" << 1251 << "<b>/./" << true << false;
    }
    void backupEqualToTheMainIsNoBackup() {
        QFETCH(QString, mainAddress);
        QFETCH(int, mainPort);
        QFETCH(QString, mainPath);
        QFETCH(bool, tcpKept);
        QFETCH(bool, fileKept);
        QTemporaryDir dir, backup;
        const std::string backupPath = backup.path().toStdString() + "/";
        writeFile(dirOf(dir) + "routelet.ini",
                  "[Backup]\nIP Address=10.0.0.2\nIP Port=1251\nServer path=" + backupPath + "\n");
        PanelState s;
        s.AppDir = dirOf(dir);
        s.IpAddress = mainAddress.toStdString();
        s.IpPort = mainPort;
        // QString::replace changes mainPath in place, turning the placeholder into the backup
        // directory.
        s.ServerPath = mainPath.replace("<b>", backup.path()).toStdString();
        ReadBackupSettings(s);
        // The capture starts after ReadBackupSettings, so the trace checked below holds only what
        // DropBackupsEqualToMain writes.
        test::TraceCapture trace;
        DropBackupsEqualToMain(s);
        QCOMPARE(s.BackupIpAddress.empty(), !tcpKept);
        QCOMPARE(s.BackupServerPath.empty(), !fileKept);
        // The trace says "is the main" exactly when at least one backup was dropped.
        QCOMPARE(trace.text().find("is the main") != std::string::npos, !(tcpKept && fileKept));
    }

    void missingFileMeansNoBackup() {
        QTemporaryDir dir;
        PanelState s;
        s.AppDir = dirOf(dir);
        ReadBackupSettings(s);
        QVERIFY(s.BackupIpAddress.empty());
        QVERIFY(s.BackupServerPath.empty());
        // With no routelet.ini the geometry read returns an empty optional.
        QVERIFY(!ReadWindowGeometry(dirOf(dir)));
    }

    // Each section is saved without losing the other, or a section the panel
    // does not know; the geometry's bytes come back exactly.
    void sectionsSurviveEachOthersSaves() {
        QTemporaryDir dir;
        // A section the panel does not use, with CR LF lines, must come through both saves
        // unchanged.
        writeFile(dirOf(dir) + "routelet.ini", "[Notes]\r\nKept=yes\r\n");
        // The explicit length of 10 keeps the embedded zero byte, which a plain C-string
        // constructor would stop at.
        const std::string geometry("\x01\xD9\xD0\xCB\x00\x03\x00\x00\x0A\xFF", 10);
        QVERIFY(WriteWindowGeometry(dirOf(dir), geometry));

        PanelState s;
        s.AppDir = dirOf(dir);
        s.BackupIpAddress = "10.0.0.2";
        s.BackupIpPort = 1251;
        s.BackupServerPath = "/srv/b/";
        QVERIFY(WriteBackupSettings(s));

        PanelState read;
        read.AppDir = dirOf(dir);
        ReadBackupSettings(read);
        QCOMPARE(read.BackupIpAddress, s.BackupIpAddress);
        QCOMPARE(read.BackupIpPort, s.BackupIpPort);
        QCOMPARE(read.BackupServerPath, s.BackupServerPath);
        // value_or("") turns a missing geometry into an empty string, which can never equal the
        // ten bytes.
        QCOMPARE(ReadWindowGeometry(dirOf(dir)).value_or(""), geometry);
        QVERIFY(readFile(dirOf(dir) + "routelet.ini").find("[Notes]\r\nKept=yes\r\n") != std::string::npos);
    }

    void valueThatCannotBeStoredLeavesTheFile() {
        QTemporaryDir dir;
        PanelState s;
        s.AppDir = dirOf(dir);
        s.BackupServerPath = "/srv/b/";
        QVERIFY(WriteBackupSettings(s));
        const std::string before = readFile(dirOf(dir) + "routelet.ini");
        // A newline cannot be held in a one-line value, so the save is refused and the file keeps
        // its earlier bytes.
        s.BackupServerPath = "/srv/\nb/";
        QVERIFY(!WriteBackupSettings(s));
        QCOMPARE(readFile(dirOf(dir) + "routelet.ini"), before);
    }

    // A routelet.ini that is there but cannot be read is never replaced by a
    // save of what little the panel knows: it is set aside whole, or, when
    // even that fails, left as it is and not written.
    void unreadableFileIsSetAsideNotOverwritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("over the size a settings file has") << "large";
        QTest::newRow("not a regular file") << "folder";
    }
    void unreadableFileIsSetAsideNotOverwritten() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const std::string file = dirOf(dir) + "routelet.ini";
        // More than a megabyte of comment, over the size accepted for a settings file.
        const std::string held = "[Backup]\r\nIP Address=10.0.0.2\r\nIP Port=1251\r\n;" + std::string(1024 * 1024, 'x');
        if (kind == "large")
            writeFile(file, held);
        else
            std::filesystem::create_directory(file);
        PanelState s;
        s.AppDir = dirOf(dir);
        test::TraceCapture trace;
        QCOMPARE(ReadBackupSettings(s), ProgramSettingsRead::SetAside);
        QVERIFY(s.BackupIpAddress.empty());
        QVERIFY(std::filesystem::exists(file + ".bad"));
        // Only the large-file row has contents to compare; the directory is checked for existence
        // alone.
        if (kind == "large") QCOMPARE(readFile(file + ".bad"), held);
        QVERIFY(trace.text().find("routelet.ini could not be read; set aside") != std::string::npos);
        // After the original is set aside, a new routelet.ini can be written and read back beside
        // it.
        QVERIFY(WriteWindowGeometry(dirOf(dir), "\x01\x02"));  // a fresh file beside it
        QCOMPARE(ReadWindowGeometry(dirOf(dir)).value_or(""), std::string("\x01\x02"));
    }

    void unreadableFileThatCannotBeSetAsideIsLeftAlone() {
        QTemporaryDir dir;
        const std::string file = dirOf(dir) + "routelet.ini";
        const std::string held = "[Backup]\r\nIP Address=10.0.0.2\r\n;" + std::string(1024 * 1024, 'x');
        writeFile(file, held);
        // A non-empty directory already holds the ".bad" name, so the file cannot be moved aside
        // under it.
        std::filesystem::create_directories(file + ".bad/in the way");  // the name to set it aside under is taken
        PanelState s;
        s.AppDir = dirOf(dir);
        QCOMPARE(ReadBackupSettings(s), ProgramSettingsRead::LeftInPlace);
        // Both saves are refused, so the unreadable file keeps exactly the bytes it had.
        QVERIFY(!WriteWindowGeometry(dirOf(dir), "\x01\x02"));
        s.BackupServerPath = "/srv/b/";
        QVERIFY(!WriteBackupSettings(s));
        QCOMPARE(readFile(file), held);
    }
};

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_ProgramSettings.moc"
