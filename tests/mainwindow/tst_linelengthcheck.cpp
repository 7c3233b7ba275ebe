#include "mainwindow/compile/LineLengthCheck.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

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
