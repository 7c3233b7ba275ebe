#include "PeakMemory.h"
#include "mainwindow/compile/LineLengthCheck.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

// With AddressSanitizer, freed memory is held back (256 MB by default) to catch a later use of
// it; the memory test measures what the check holds, so the sanitizer holds back little here.
// Without the sanitizer nothing calls this.
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=8";
}

// The check before a compile for lines the compiler would cut, over a source and its include
// files on disk.
class TestLineLengthCheck : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    static QString describe(const QList<LineLengthCheck::LongLine> &lines)
    {
        QStringList texts;
        for (const LineLengthCheck::LongLine &line : lines)
            texts << QStringLiteral("%1:%2:%3%4")
                         .arg(QFileInfo(line.file).fileName())
                         .arg(line.line)
                         .arg(line.length)
                         .arg(line.hasQuote ? QStringLiteral("\"") : QString());
        return texts.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void countsWhatTheCompilerWouldRead_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("found");
        const QByteArray twoByte = QByteArray("\xc3\xa4");
        QTest::newRow("255 bytes pass") << QByteArray("ISO 8859-1") << QByteArray(255, 'a') + "\n"
                                        << QString();
        QTest::newRow("256 bytes are cut") << QByteArray("ISO 8859-1") << "A\n" + QByteArray(256, 'a') + "\nB\n"
                                           << "s.orv:2:256";
        QTest::newRow("without a codec characters count") << QByteArray() << QByteArray(300, 'a') << "s.orv:1:300";
        // 200 characters, 60 of them two bytes long in UTF-8.
        QTest::newRow("UTF-8 counts bytes") << QByteArray("UTF-8") << twoByte.repeated(60) + QByteArray(140, 'a')
                                            << "s.orv:1:260";
        QTest::newRow("Latin-1 counts one byte a character")
            << QByteArray("ISO 8859-1") << QByteArray(255, '\xe4') + "\n"
            << QString();
        QTest::newRow("a quote asks for continuation") << QByteArray("ISO 8859-1")
                                                       << "PRINT \"" + QByteArray(260, 'x') + "\"\n"
                                                       << "s.orv:1:268\"";
        QTest::newRow("CR LF and CR end lines") << QByteArray("ISO 8859-1")
                                                << "a\r\nb\rc\r\n" + QByteArray(256, 'a') + "\r\n"
                                                << "s.orv:4:256";
        // A line longer than a piece of the reading is measured as it comes: characters of two
        // bytes and invalid bytes across the pieces, and line ends that a piece's end splits.
        const int piece = 256 * 1024;
        QTest::newRow("two-byte characters across pieces")
            << QByteArray("UTF-8") << "x" + twoByte.repeated(200000) + "\n"
            << "s.orv:1:400001";
        QTest::newRow("invalid bytes take three each") << QByteArray("UTF-8") << QByteArray(300000, '\xff')
                                                       << "s.orv:1:900000";
        QTest::newRow("a sequence the line end breaks off")
            << QByteArray("UTF-8") << QByteArray(300, 'a') + "\xe2\x82\nb\n"
            << "s.orv:1:303";
        // "a" lines up to the piece's last byte, which is the CR of the line "b".
        const QByteArray upToCr = QByteArray("a\n").repeated(piece / 2 - 1) + "b\r";
        QTest::newRow("CR LF split by the pieces")
            << QByteArray() << upToCr + "\n" + QByteArray(300, 'z') + "\n"
            << QStringLiteral("s.orv:%1:300").arg(piece / 2 + 1);
        QTest::newRow("CR alone at a piece's end")
            << QByteArray() << upToCr + QByteArray(300, 'z') << QStringLiteral("s.orv:%1:300").arg(piece / 2 + 1);
        QTest::newRow("a quote in a later piece")
            << QByteArray("ISO 8859-1") << QByteArray(piece + 10, 'q') + "\"" << QStringLiteral("s.orv:1:%1\"").arg(piece + 11);
    }

    void countsWhatTheCompilerWouldRead()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, source);
        QFETCH(QString, found);
        const QString path = write(QStringLiteral("s.orv"), source);
        const LineLengthCheck check(codec.isEmpty() ? nullptr : QTextCodec::codecForName(codec), {});
        QCOMPARE(describe(check.checkLineLengths(path)), found);
    }

    // Includes are found beside the including file or in the include folders, each file is read
    // once however often it is included, and the source comes first, then its includes depth first.
    void followsIncludesOnce()
    {
        const QByteArray longLine = QByteArray(256, 'z') + "\n";
        QTemporaryDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/includes-XXXXXX"));
        QVERIFY(folder.isValid());
        QFile library(folder.filePath(QStringLiteral("lib.inc")));
        QVERIFY(library.open(QIODevice::WriteOnly));
        library.write("#include \"a.inc\"\n" + longLine);
        library.close();

        write(QStringLiteral("inc/main.orv"), "  # INCLUDE \"a.inc\"\n#include <lib.inc>\n" + longLine);
        write(QStringLiteral("inc/a.inc"), "#include \"b.inc\"\n" + longLine);
        write(QStringLiteral("inc/b.inc"), "#include \"A.INC\"\n#include \"main.orv\"\n#include \"none.inc\"\n" + longLine);
        write(QStringLiteral("inc/A.INC"), longLine);

        // The include folder as the settings store it, under the program folder.
        const QString stored = QStringLiteral("@RootDir/") + QFileInfo(folder.path()).fileName();
        const LineLengthCheck check(QTextCodec::codecForName("ISO 8859-1"), {QString(), QStringLiteral("/no/such"), stored});
        QCOMPARE(describe(check.checkLineLengths(m_dir.filePath(QStringLiteral("inc/main.orv")))),
                 QStringLiteral("main.orv:3:256 a.inc:2:256 b.inc:4:256 A.INC:1:256 lib.inc:2:256"));
    }

    // A chain of includes is followed 16 levels below the source, not further.
    void followsSixteenLevels()
    {
        const int files = 20;
        for (int i = 0; i < files; ++i)
            write(QStringLiteral("deep/f%1.orv").arg(i), QStringLiteral("#include \"f%1.orv\"\n").arg(i + 1).toLatin1());
        const LineLengthCheck check(nullptr, {});
        QStringList found;
        check.collectIncludes(m_dir.filePath(QStringLiteral("deep/f0.orv")), found, 0);
        QCOMPARE(found.size(), 17);
        QCOMPARE(QFileInfo(found.last()).fileName(), QStringLiteral("f16.orv"));
    }

    // Neither a huge include nor millions of lines take memory: a gigabyte that is one line
    // (a sparse file, which takes no disk) is measured to its end, and 64 MB of empty lines pass.
    void hugeIncludesInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<qint64>("sparseSize");
        QTest::addColumn<int>("emptyLines");
        QTest::addColumn<QString>("found");
        QTest::newRow("a gigabyte in one line") << QByteArray("ISO 8859-1") << (qint64(1) << 30) << 0
                                                << "huge.inc:1:1073741824";
        QTest::newRow("64 MB of empty lines") << QByteArray() << qint64(0) << (64 << 20) << QString();
    }

    void hugeIncludesInBoundedMemory()
    {
        QFETCH(QByteArray, codec);
        QFETCH(qint64, sparseSize);
        QFETCH(int, emptyLines);
        QFETCH(QString, found);
        const QString source = write(QStringLiteral("huge/main.orv"), "#include \"huge.inc\"\nEND\n");
        QFile huge(m_dir.filePath(QStringLiteral("huge/huge.inc")));
        QVERIFY(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written a megabyte at a time, so that the test's own memory stays small.
        const QByteArray lineEnds(1 << 20, '\n');
        for (int written = 0; written < emptyLines; written += lineEnds.size())
            QCOMPARE(huge.write(lineEnds), qint64(lineEnds.size()));
        QVERIFY(huge.resize(qMax(sparseSize, huge.size())));
        huge.close();

        const PeakMemory memory;
        QVERIFY(memory.isMeasuring());
        const LineLengthCheck check(codec.isEmpty() ? nullptr : QTextCodec::codecForName(codec), {});
        const QString longLines = describe(check.checkLineLengths(source));
        const qint64 growth = memory.growth();
        QVERIFY(huge.remove());
        QCOMPARE(longLines, found);
        QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(growth)));
    }

    // The check ends at as many long lines as it was asked for, and at once when its break byte
    // is set.
    void stopsWhenItHasEnough()
    {
        const QByteArray longLine = QByteArray(256, 'l') + "\n";
        const QString source = write(QStringLiteral("many/main.orv"), longLine.repeated(3) + "#include \"more.inc\"\n");
        write(QStringLiteral("many/more.inc"), longLine.repeated(3));
        QCOMPARE(describe(LineLengthCheck(nullptr, {}, 2).checkLineLengths(source)),
                 QStringLiteral("main.orv:1:256 main.orv:2:256"));
        // An error limit of 0, as an emptied field of the options leaves it, still finds the first.
        QCOMPARE(describe(LineLengthCheck(nullptr, {}, 0).checkLineLengths(source)), QStringLiteral("main.orv:1:256"));
        QCOMPARE(describe(LineLengthCheck(nullptr, {}, 5).checkLineLengths(source)),
                 QStringLiteral("main.orv:1:256 main.orv:2:256 main.orv:3:256 more.inc:1:256 more.inc:2:256"));
        const char breakFlag = 1;
        QCOMPARE(describe(LineLengthCheck(nullptr, {}, INT_MAX, &breakFlag).checkLineLengths(source)), QString());
    }

    // Names in include lines never lead to anything but a regular file.
    void readsOnlyRegularFiles()
    {
        write(QStringLiteral("odd/main.orv"), "#include \"/dev/zero\"\n#include \"sub\"\n#include \"\"\n");
        QDir().mkpath(m_dir.filePath(QStringLiteral("odd/sub")));
        const LineLengthCheck check(nullptr, {});
        QStringList found;
        check.collectIncludes(m_dir.filePath(QStringLiteral("odd/main.orv")), found, 0);
        QCOMPARE(found, QStringList{m_dir.filePath(QStringLiteral("odd/main.orv"))});
        QVERIFY(check.checkLineLengths(m_dir.filePath(QStringLiteral("odd/missing.orv"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLineLengthCheck)
#include "tst_linelengthcheck.moc"
