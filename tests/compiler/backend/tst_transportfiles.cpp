// The download and remote-loading files of whole compiles, checked against their run file.
#include "DriverCompile.h"

#include "platform/SystemClock.h"
#include "runfile/KeyStream.h"
#include "runfile/RunFile.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/OutputChecksum.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

const QString installedDrivers = QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
const QByteArray uartProgram = "TASK MAIN\r\n  INSTALL_DEVICE #1, \"UART\"\r\nEND\r\n";
const QByteArray endMarker("\x27\x0B\xA9\x3F", 4);

uint32_t le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

uint32_t be32(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

uint16_t be16(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

QString output(const QTemporaryDir &dir, int generation, int role)
{
    const ModuleGenerations::Extensions &e = ModuleGenerations::extensions(generation);
    const char *const extensions[] = {e.run, e.download, e.remoteLoading};
    return dir.filePath(QStringLiteral("prog") + QLatin1String(extensions[role]));
}

RunFile::Contents runFile(const QString &path)
{
    RunFile::Contents contents;
    QString reason;
    if (!RunFile::read(DriverCompile::readFile(path), contents, &reason))
        qWarning("%s: %s", qPrintable(path), qPrintable(reason));
    return contents;
}

} // namespace

class TestTransportFiles : public QObject
{
    Q_OBJECT

private slots:
    void generations_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QByteArray>("magic");
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("1") << "1" << QByteArray("GI") << uartProgram;
        QTest::newRow("2") << "2" << QByteArray("G2") << uartProgram;
        QTest::newRow("3") << "3" << QByteArray("G3") << uartProgram;
        QTest::newRow("plus") << "P" << QByteArray("GP") << uartProgram;
        QTest::newRow("4") << "4" << QByteArray("G4") << uartProgram;
        // Its code is written out in many pieces, each scrambled on its own.
        QTest::newRow("1, long code") << "1" << QByteArray("GI")
                                      << "LONG GL\r\nTASK MAIN\r\n  INSTALL_DEVICE #1, \"UART\"\r\n" + QByteArray("  GL = GL + 1\r\n").repeated(8000) + "END\r\n";
    }

    // The download file: scrambled from the write seed, big-endian, the run file's sections
    // without its tables, a single-lane checksum over the stored bytes, the magic again.
    void generations()
    {
        QFETCH(QString, letter);
        QFETCH(QByteArray, magic);
        QFETCH(QByteArray, program);
        const int generation = ModuleGenerations::fromMakefileLetter(letter.toLatin1().at(0));
        QTemporaryDir dir;
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), letter, program, installedDrivers, "-u\n-p\n")), QList<int>());
        const RunFile::Contents run = runFile(output(dir, generation, 0));
        QVERIFY(!run.sections.empty());
        QVERIFY(run.info.includeCount > 0);

        const QByteArray stored = DriverCompile::readFile(output(dir, generation, 1));
        QVERIFY(stored.size() > 100);
        OutputChecksum sum;
        sum.add(reinterpret_cast<const uint8_t *>(stored.constData()), uint32_t(stored.size() - 6));
        QCOMPARE(le32(stored, stored.size() - 6), sum.sum(0));
        QByteArray plain = stored.left(stored.size() - 6);
        KeyStream stream;
        stream.scrambleSeedWrite();
        stream.scrambleBuffer(plain);
        QByteArray trailer = stored.right(2);
        stream.scrambleBuffer(trailer);
        QCOMPARE(plain.left(2), magic);
        QCOMPARE(trailer, magic);
        QCOMPARE(int(be16(plain, 2)), int(run.sections.size()));
        QCOMPARE(plain.mid(12, 18), run.dateDigits + run.timeDigits + QByteArray(RunFile::compilerVersion).leftJustified(6, ' '));
        for (int offset = 30; offset < 46; offset += 4)
            QCOMPARE(be32(plain, offset), 0u);
        QCOMPARE(be16(plain, 46), uint16_t(8));
        const int info = RunFile::headerSize;
        QCOMPARE(be32(plain, info + 4), run.info.codeTotal);
        QCOMPARE(be32(plain, info + 24), run.info.driverTotal);
        QCOMPARE(be16(plain, info + 32), run.info.driverCount);
        for (int offset : {34, 36, 38, 42})
            QCOMPARE(be16(plain, info + offset), uint16_t(0));
        int position = RunFile::headerSize + RunFile::programInfoSize;
        for (const SectionRecord &section : run.sections) {
            QCOMPARE(plain.mid(position, 12), section.name.leftJustified(12, '\0'));
            QCOMPARE(be32(plain, position + 12), section.size);
            QCOMPARE(be32(plain, position + 16), section.address);
            QCOMPARE(be32(plain, position + 20), section.extra);
            position += RunFile::sectionRecordSize;
        }
        QByteArray data;
        for (const QByteArray &bytes : run.sectionBytes)
            data += bytes;
        QCOMPARE(plain.mid(position), data);

        // The remote-loading file: plain, little-endian, checked by an encoded length word and
        // an encoded three-lane checksum.
        const QByteArray remote = DriverCompile::readFile(output(dir, generation, 2));
        const QByteArray lowFirst = QByteArray(1, magic.at(1)) + magic.at(0);
        QCOMPARE(OutputChecksum::encode(le32(remote, 0), 23), uint32_t(remote.size() - 20));
        QCOMPARE(remote.mid(4, 2), lowFirst);
        QCOMPARE(remote.mid(remote.size() - 18, 2), lowFirst);
        QCOMPARE(remote.right(4), endMarker);
        QCOMPARE(qFromLittleEndian<quint16>(remote.constData() + 4 + 46), quint16(16));
        QCOMPARE(remote.mid(4 + 48, position - 48), DriverCompile::readFile(output(dir, generation, 0)).mid(48, position - 48));
        QCOMPARE(remote.mid(4 + position, data.size()), data);
        OutputChecksum lanes;
        lanes.setMode(OutputChecksum::ThreeLanes);
        lanes.add(reinterpret_cast<const uint8_t *>(remote.constData()) + 4, uint32_t(remote.size() - 20));
        const int checksum = remote.size() - 16;
        QCOMPARE(le32(remote, checksum), OutputChecksum::encode(lanes.sum(1), 50));
        QCOMPARE(le32(remote, checksum + 4), OutputChecksum::encode(lanes.sum(2), 104));
        QCOMPARE(le32(remote, checksum + 8), OutputChecksum::encode(lanes.sum(3), 83));
    }

    // A failed compile replaces none of the outputs, and removes none that it did not write:
    // the files of the last good compile stay as they were (another compile of the same
    // program may have written them a moment ago), and no temporary file is left.
    void failedCompileLeavesTheOutputsAsTheyWere()
    {
        QTemporaryDir dir;
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), "3", uartProgram, installedDrivers, "-u\n-p\n")), QList<int>());
        QList<QByteArray> good;
        for (int role = 0; role < 3; ++role) {
            good << DriverCompile::readFile(output(dir, 3, role));
            QVERIFY(!good.last().isEmpty());
        }
        const QByteArray broken = "TASK MAIN\r\n  INSTALL_DEVICE #1, \"NOPE\"\r\nEND\r\n";
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), "3", broken, installedDrivers, "-u\n-p\n")), QList<int>{6002});
        for (int role = 0; role < 3; ++role)
            QCOMPARE(DriverCompile::readFile(output(dir, 3, role)), good[role]);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    // Without -p a stale remote-loading file goes; a library makes neither transport file.
    void optionsDecideTheFiles()
    {
        QTemporaryDir dir;
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), "3", uartProgram, installedDrivers, "-p\n")), QList<int>());
        QVERIFY(QFile::exists(output(dir, 3, 2)));
        QVERIFY(!QFile::exists(output(dir, 3, 1)));
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), "3", uartProgram, installedDrivers)), QList<int>());
        QVERIFY(!QFile::exists(output(dir, 3, 2)));
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), "3", uartProgram, installedDrivers, "-A\n-u\n")), QList<int>{6118});
        QVERIFY(!QFile::exists(output(dir, 3, 1)));
    }

    // Leftovers of a compile that ended early, write-protected ones too, never keep the next
    // compile from writing the run, download and remote-loading files as it does into free
    // names, and stay as they are: they may be another compile's, still running.
    void leftoversDoNotStandInTheWay()
    {
        SystemClock::setNowSource([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
        SystemClock::setRandomSource([] { return 0x5EED1234u; });
        const auto realClock = qScopeGuard([] {
            SystemClock::setNowSource({});
            SystemClock::setRandomSource({});
        });
        QTemporaryDir dir;
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), "3", uartProgram, installedDrivers, "-u\n-p\n")), QList<int>());
        QList<QByteArray> fresh;
        for (int role = 0; role < 3; ++role) {
            fresh << DriverCompile::readFile(output(dir, 3, role));
            QVERIFY(QFile::remove(output(dir, 3, role)));
            const QString leftover = output(dir, 3, role) + QStringLiteral(".part");
            QVERIFY(DriverCompile::writeFile(leftover, "stale"));
            QVERIFY(QFile::setPermissions(leftover, QFile::ReadOwner));
        }
        QCOMPARE(DriverCompile::numbers(DriverCompile::run(dir.path(), "3", uartProgram, installedDrivers, "-u\n-p\n")), QList<int>());
        for (int role = 0; role < 3; ++role) {
            QVERIFY(!fresh[role].isEmpty());
            QCOMPARE(DriverCompile::readFile(output(dir, 3, role)), fresh[role]);
            QCOMPARE(DriverCompile::readFile(output(dir, 3, role) + QStringLiteral(".part")), QByteArray("stale"));
        }
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 3);
    }

    // A transport file that cannot be written fails the compile with a message naming it, and
    // the run file written before it is not placed.
    void unwritableRemoteLoadingFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("prog.o3c/blocker")));
        const QList<DriverCompile::Message> reported = DriverCompile::run(dir.path(), "3", uartProgram, installedDrivers, "-p\n");
        QCOMPARE(DriverCompile::numbers(reported), QList<int>{6139});
        QVERIFY(reported[0].text.contains(QStringLiteral("prog.o3c")));
        QVERIFY(!QFile::exists(output(dir, 3, 0)));
    }
};

QTEST_GUILESS_MAIN(TestTransportFiles)
#include "tst_transportfiles.moc"
