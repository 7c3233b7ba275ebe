// The installation report over a copy of the generated installation.
#include "installation/generator/DriverFileBuilder.h"

#include "sysfiles/OrvanSystemInformation.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A fixed time makes the expected lines predictable. The hour, minute, second and day are
// different one-digit numbers, so a swapped field or a lost leading zero shows: the text must
// begin with 08:07:06 09.
const QDateTime fileTime(QDate(2026, 3, 9), QTime(8, 7, 6));

// Builds the expected time text in the report's layout. It works to whole seconds, so two times
// within one second give the same text.
QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("hh:mm:ss dd.MMM. yyyy"));
}

// Creates or overwrites a file and gives it fileTime as its modification time. A failed open, a
// short write or a refused time change returns false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // Closing flushes the buffered bytes. Were the time set before that flush, the late write
    // would move it to the present again.
    file.close();
    // setFileTime needs an open file, and opening it for reading leaves the content and its length
    // alone.
    return file.open(QIODevice::ReadOnly) && file.setFileTime(fileTime, QFileDevice::FileModificationTime);
}

// Copies the files that lie directly in the folder, without subfolders. They go through writeFile
// rather than a plain file copy, because the copies must carry fileTime for the expected lines to
// match.
bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString &name : source.entryList(QDir::Files)) {
        QFile file(source.filePath(name));
        if (!file.open(QIODevice::ReadOnly) || !writeFile(QDir(to).filePath(name), file.readAll()))
            return false;
    }
    return true;
}

// Builds a driver file whose version bytes the test chooses. The first two act as one number with
// the low byte first: 0x30, 0x12 is 0x1230 and is expected as 1.23a, while 0x01, 0x20 is 0x2001
// and is expected as 2.00b, the last digit giving the letter.
QByteArray driverWithVersion(uint8_t v0, uint8_t v1, uint8_t v2, uint8_t v3)
{
    DriverFileSpec spec(1);
    spec.versionBytes = {v0, v1, v2, v3};
    return DriverFileBuilder::driverFile(spec);
}

} // namespace

// The folders under m_dir are built once by initTestCase and then read by the report tests. The
// tests of unusual targets run the job directly on their own thread, so that they control its
// lifetime.
class TestSystemInformation : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the report on the pool as the about dialog does and returns its text.
    QString report(const QStringList &systemPaths, const QStringList &driverPaths)
    {
        const QString file = path("report.txt");
        auto *job = new OrvanSystemInformation(systemPaths, driverPaths, file);
        // The spy has to be connected before the job starts, since a short job could signal before
        // a later connection. After the start the pool may delete the job, so the pointer is not
        // used again.
        QSignalSpy finished(job, &OrvanSystemInformation::signalFinished);
        QThreadPool::globalInstance()->start(job);
        // wait() wakes on a new signal only. One that arrives between the isEmpty test and the
        // wait would go unnoticed for the full timeout, so the waiting is cut into slices of a
        // second.
        QDeadlineTimer deadline(60000);
        while (finished.isEmpty() && !deadline.hasExpired())
            finished.wait(1000);
        // The signal may come while run() is still returning. Waiting for the pool makes sure that
        // the job has ended before its file is read.
        QThreadPool::globalInstance()->waitForDone();
        // A failure is returned in place of the report text, so the caller's comparison fails and
        // can show the reason.
        if (finished.count() != 1)
            return QStringLiteral("no signal");
        if (finished.at(0).at(0).toString() != QFileInfo(file).absoluteFilePath())
            return QStringLiteral("signal names %1").arg(finished.at(0).at(0).toString());
        QFile text(file);
        text.open(QIODevice::ReadOnly);
        return QString::fromUtf8(text.readAll());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The report takes its "Version: 6.2.0" line from this setting, so it must be set before
        // the first report.
        QCoreApplication::setApplicationVersion(QStringLiteral("6.2.0"));
        QVERIFY(copyFolder(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"), path("bin1")));
        QVERIFY(copyFolder(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"), path("drivers1")));
        // A second system folder whose image of the same name is damaged: the first one wins.
        QVERIFY(QDir().mkpath(path("bin2")));
        // The capitals matter: the expected report has a single oac0100.oa3 line with a valid
        // version, so names that differ in case alone must count as the same file.
        QVERIFY(writeFile(path("bin2/OAC0100.oa3"), "damaged"));
        QVERIFY(writeFile(path("bin2/ohinfo0.ohp"), "damaged"));
        QVERIFY(QDir().mkpath(path("drivers2")));
        QVERIFY(writeFile(path("drivers2/UART.od2"), "damaged"));
        // The two numbers test the order: the report must put DRV900 before DRV1000, whereas a
        // plain comparison of characters would put the 1 before the 9.
        QVERIFY(writeFile(path("drivers2/DRV1000.odd"), driverWithVersion(0x30, 0x12, 1, 0)));
        QVERIFY(writeFile(path("drivers2/DRV900.odd"), driverWithVersion(0x01, 0x20, 2, 1)));
        // No expected line names this file: a driver that cannot be read is left out of the list.
        QVERIFY(writeFile(path("drivers2/BROKEN.odd"), "damaged"));
    }

    void reportListsTheInstallation()
    {
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        // The missing folder stands between two existing ones, so skipping it must not end the
        // search: the drivers and system files are expected as if it were not named.
        const QString text = report({path("bin1"), path("missing"), path("bin2")}, {path("drivers1"), path("drivers2")});
        QVERIFY2(!text.contains(QRegularExpression("[^\r]\n")), "every line ends in CR LF");
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        const QString appFile = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QDir::separator()
                                + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        // The report's own time is read right after the file is opened; writing it may end a
        // second or more later on a loaded machine.
        QStringList creationTimes;
        // Steps through the seconds in which the report may have been opened. From 10:00:04.4 with
        // a file last written at 10:00:07.1, the steps are 04.4, 05.4, 06.4 and 07.4. Without the
        // added second the loop would stop at 06.4 and miss the text for 07.
        for (QDateTime time = started; time <= QFileInfo(path("report.txt")).lastModified().addSecs(1); time = time.addSecs(1))
            creationTimes << "Created at " + timeText(time);
        QVERIFY2(lines.size() > 2 && creationTimes.contains(lines.at(2)), qPrintable(lines.value(2)));
        // The third line stands for itself here because it was checked against creationTimes
        // above; the other lines must match exactly.
        const QStringList head = {
            "[About This File]",
            "File: " + path("report.txt"),
            lines.at(2),
            "",
            "[Operating System]",
            QSysInfo::prettyProductName(),
            "",
            "[Orvan Application File]",
            "File: " + appFile,
            "Created at " + timeText(QFileInfo(QCoreApplication::applicationFilePath()).lastModified()),
            "Version: 6.2.0",
            "",
        };
        QCOMPARE(lines.mid(0, head.size()), head);

        const QString time = timeText(fileTime);
        const QString image = QStringLiteral("Version: 1.00.0  State: Released  ");
        // The Ram and Flash values fill nine columns, so 176 is followed by six spaces and 32 by
        // seven, also at the end of the line.
        const QString uart = QStringLiteral("Version: 1.00a  State: Released  Ram: 176      Flash: 32       ");
        // System file names are padded to 20 columns. Driver names are padded to the longest name
        // plus two, here 11 + 2 = 13, across all driver sections. Of the two empty strings at the
        // end, one closes the last section and the other is what split leaves behind the final CR
        // LF.
        const QStringList body = {
            "[Orvan 1 System Files]",
            "oac0100.oac         " + time + "  " + image,
            "oac0100_.oac        " + time + "  ",
            "ohinfo0.ohi         " + time + "  ",
            "",
            "[Orvan 2 System Files]",
            "oac0100.oa2         " + time + "  " + image,
            "oac0100_.oa2        " + time + "  ",
            "ohinfo0.oh2         " + time + "  ",
            "",
            "[Sparo-3V System Files]",
            "oac0100.oa3         " + time + "  " + image,
            "oac0100_.oa3        " + time + "  ",
            "ohinfo0.oh3         " + time + "  ",
            "",
            "[Orvan plus System Files]",
            "oac0100.oap         " + time + "  " + image,
            "oac0100_.oap        " + time + "  ",
            "ohinfo0.ohp         " + time + "  ",
            "",
            "[Orvan 4 System Files]",
            "oac0100.oa4         " + time + "  " + image,
            "oac0100_.oa4        " + time + "  ",
            "ohinfo0.oh4         " + time + "  ",
            "",
            // The longest driver name has 11 characters.
            "[Orvan 1 Device Driver Files]",
            "DRV900.odd   " + time + "  Version: 2.00b  State: Beta      Ram: 176      Flash: 32       ",
            "DRV1000.odd  " + time + "  Version: 1.23a  State: Released  Ram: 176      Flash: 32       ",
            "UART.odd     " + time + "  " + uart,
            "",
            "[Orvan 2 Device Driver Files]",
            "UART.od2     " + time + "  " + uart,
            "",
            "[Sparo-3V Device Driver Files]",
            "UART.od3     " + time + "  " + uart,
            "",
            "[Orvan plus Device Driver Files]",
            "UART.odp     " + time + "  " + uart,
            "",
            "[Orvan 4 Device Driver Files]",
            "UART.od4     " + time + "  " + uart,
            "",
            "",
        };
        QCOMPARE(lines.mid(head.size()), body);
    }

    // No system path: the five headers, each followed by an empty line.
    void emptyPathsGiveEmptySections()
    {
        // Skips the twelve lines of the head, which the test above compares.
        const QStringList lines = report({}, {}).split(QStringLiteral("\r\n")).mid(12);
        QCOMPARE(lines.mid(0, 4), (QStringList{"[Orvan 1 System Files]", "", "[Orvan 2 System Files]", ""}));
        // Five system and five driver sections of two lines make 20, and the empty string behind
        // the last CR LF makes 21.
        QCOMPARE(lines.size(), 21);
    }

    // A report that cannot be written still announces its path.
    void unwritableReportStillSignals()
    {
        // A folder at the report's name makes opening it as a file fail.
        QVERIFY(QDir().mkpath(path("report.txt.dir")));
        auto *job = new OrvanSystemInformation({}, {}, path("report.txt.dir"));
        QSignalSpy finished(job, &OrvanSystemInformation::signalFinished);
        // Without a pool the test owns the job. Auto-delete is switched off and the job deleted by
        // hand, after the spy has been read.
        job->setAutoDelete(false);
        job->run();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), path("report.txt.dir"));
        delete job;
    }

    // A link of the report's name is replaced by the report; the file it points to stays as it
    // was. A named pipe of that name is no file to replace: it stays, and the job still ends.
    void reportNeverGoesThroughALink_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("link to a file of the user's") << false;
        QTest::newRow("named pipe") << true;
    }

    void reportNeverGoesThroughALink()
    {
        QFETCH(bool, pipe);
        QTemporaryDir dir;
        const QString victim = dir.filePath(QStringLiteral("bashrc"));
        const QString file = dir.filePath(QStringLiteral("OSysInfo.txt"));
        QVERIFY(writeFile(victim, "alias ls='ls -l'\n"));
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(victim, file));
        auto *job = new OrvanSystemInformation({}, {}, file);
        QSignalSpy finished(job, &OrvanSystemInformation::signalFinished);
        job->setAutoDelete(false);
        // Runs on the test's own thread, so a job that waited for a reader of the pipe would hang
        // here.
        job->run();
        delete job;
        QCOMPARE(finished.count(), 1);
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("alias ls='ls -l'\n"));
        // lstat looks at the name itself. stat would follow a link that was left in place and
        // report the regular file behind it, so the check would pass wrongly.
        struct stat found;
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &found), 0);
        QVERIFY(pipe ? S_ISFIFO(found.st_mode) : S_ISREG(found.st_mode));
        // The pipe is not opened, since opening it for reading would block without a writer.
        if (!pipe) {
            QFile report(file);
            QVERIFY(report.open(QIODevice::ReadOnly));
            QVERIFY(report.readAll().startsWith("[About This File]\r\nFile: " + QFile::encodeName(file) + "\r\n"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSystemInformation)
#include "tst_systeminformation.moc"
