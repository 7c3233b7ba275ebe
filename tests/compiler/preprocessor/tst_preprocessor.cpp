#include "FileSizeLimit.h"
#include "PreprocessorFixture.h"

#include "preprocessor/PreprocessorTexts.h"

#include "TestTimeouts.h"

#include <QStandardItem>
#include <QTextCodec>
#include <QThreadPool>

#include <sys/mount.h>
#include <unistd.h>

class TestPreprocessor : public QObject
{
    Q_OBJECT
private:
    // Lines of many lengths by every way of appending, and runs of whole lines of many sizes
    // up to several of the file's write buffers, into the file when there is one; returns the
    // whole text they make.
    static QByteArray appendMixedLines(IntermediateFile *file)
    {
        QByteArray expected = "?\r\n";
        for (int i = 0; i < 400; ++i) {
            const QByteArray line((i * 7919) % 3000, char('a' + i % 26));
            switch (i % 4) {
            case 0:
                if (file)
                    file->appendLine(std::string_view(line.constData(), size_t(line.size())));
                expected += line + "\r\n";
                break;
            case 1:
                if (file)
                    file->appendLine(QString::fromLatin1(line));
                expected += line + "\r\n";
                break;
            case 2:
                if (file)
                    file->appendEmptyLine();
                expected += "\r\n";
                break;
            default: {
                const QByteArray run = QByteArray("R" + QByteArray::number(i) + "\r\n").repeated((i * 31) % 20000);
                if (file)
                    file->appendLines(run.constData(), size_t(run.size()));
                expected += run;
            }
            }
        }
        return expected + "!\r\n";
    }

    // The source in Windows-1252, whose plain lines pass in runs, gives the same intermediate
    // file and messages as in UTF-8, whose lines all take the line-by-line work.
    static void checkSameAsDecoded(const QByteArray &source)
    {
        QTextCodec *codePage = QTextCodec::codecForName("Windows-1252");
        QByteArray intermediates[2];
        QStringList messages[2];
        const QByteArray encodings[] = {source, "\xEF\xBB\xBF" + codePage->toUnicode(source).toUtf8()};
        for (int k = 0; k < 2; ++k) {
            PreprocessorFixture f;
            f.write("r.orv", encodings[k]);
            f.run("r.orv");
            intermediates[k] = f.intermediate;
            for (const PreprocessorMessage &message : f.messages)
                messages[k] << QString("%1 %2 %3").arg(message.text).arg(message.line).arg(message.type);
        }
        QVERIFY2(intermediates[0] == intermediates[1], source.toPercentEncoding().constData());
        QVERIFY2(messages[0] == messages[1], qPrintable(messages[0].join('|') + " / " + messages[1].join('|')));
    }

private slots:
    void writesTheIntermediateFileByteForByte()
    {
        PreprocessorFixture f;
        f.write("Prog.orv", "' header\r\n#DEFINE SIZE 10*4\r\nDIM a(SIZE) ' array\r\n#CM\r\nDIM b\r\n#ENDCM\r\n"
                            "PRINT \"caf\xe9 'x\" ' done\r\n\t\r\n");
        const QStringList lines = f.run("Prog.orv");
        QCOMPARE(f.errors, 0);
        QCOMPARE(f.intermediate, QByteArray("?\r\n\r\n\r\nDIM a(40) \r\n\r\n\r\n\r\nPRINT \"caf\xe9 'x\" \r\n\r\n\r\n!\r\n"));
        QCOMPARE(lines.size(), 9);
        const QList<PreprocessorMessage> progress = f.ofType(3);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().file, f.path("Prog.orv"));
        QCOMPARE(progress.first().line, -1);
    }

    void readsEveryLineEndAndEncoding_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArrayList>("expected");
        QTest::newRow("LF") << QByteArray("A\nB") << QByteArrayList{"A", "B"};
        QTest::newRow("CR") << QByteArray("A\rB\r") << QByteArrayList{"A", "B", ""};
        QTest::newRow("CR LF keeps lone CR") << QByteArray("A\rX\r\nB") << QByteArrayList{"A\rX", "B"};
        QTest::newRow("empty file") << QByteArray() << QByteArrayList{""};
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFPRINT \"\xC3\xA4\"") << QByteArrayList{"PRINT \"\xe4\""};
        QTest::newRow("UTF-16 mark") << QByteArray("\xFF\xFEP\0\n\0Q\0", 8) << QByteArrayList{"P", "Q"};
        QTest::newRow("Windows-1252") << QByteArray("PRINT \"\x80\"") << QByteArrayList{"PRINT \"\x80\""};
        QTest::newRow("Windows-1252 beside ASCII and at the end")
            << QByteArray("ABCDEFG\x80xyzw\x9F") << QByteArrayList{"ABCDEFG\x80xyzw\x9F"};
        QByteArray upper;
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            upper.append(char(byte));
        QTest::newRow("every byte of the upper half") << upper << QByteArrayList{upper};
        QTest::newRow("UTF-8 outside the code page")
            << QByteArray("\xEF\xBB\xBF"
                          "A\xE2\x82\xAC\xE2\x88\x9E\xC3\xBF")
            << QByteArrayList{"A\x80?\xFF"};
        // The only CR LF of the file is cut by the 256 KB read: its CR ends the first read.
        const QByteArray lines = QByteArray("AAAAAAA\n").repeated(32767) + "AAAAAAA\r\nB";
        QByteArrayList split;
        for (int i = 0; i < 32768; ++i)
            split.append("AAAAAAA");
        split.append("B");
        QTest::newRow("CR LF across reads") << lines << split;
        QTest::newRow("CR LF across reads after a UTF-8 mark") << "\xEF\xBB\xBF" + lines << split;
        // The first read stays for the lines when it finds a CR LF, and is read again when a
        // later read finds the first; either way a lone CR before it stays in the line.
        QByteArrayList loneCr = split.mid(0, 32768);
        loneCr.prepend("A\rX");
        QTest::newRow("CR LF in the first read of several") << "A\rX\r\n" + lines.left(32768 * 8 - 1) << loneCr;
        loneCr.append("B");
        QTest::newRow("CR LF only after the first read") << "A\rX\n" + lines << loneCr;
        // A file's reads are sized by the file: one byte short of a full read, a full one and
        // one byte past it all keep their last line whole.
        for (int extra : {-1, 0, 1}) {
            QByteArrayList around = split.mid(0, 32767);
            around.append(QByteArray(8 + extra, 'B'));
            QTest::newRow(qPrintable(QStringLiteral("one read %1 bytes").arg(extra))) << around.join('\n') << around;
        }
        // The line ends are searched for several characters at a time: every end position
        // within such a group.
        QByteArrayList lengths;
        for (int length = 0; length < 10; ++length)
            lengths.append(QByteArray(length, 'A'));
        QTest::newRow("lines of every length, LF") << lengths.join('\n') << lengths;
        QTest::newRow("lines of every length, CR") << lengths.join('\r') << lengths;
        QTest::newRow("lines of every length, CR LF") << lengths.join("\r\n") << lengths;
        // No LF at all: the search for one must not be repeated for every line.
        QTest::newRow("CR only across reads") << QByteArray("AAAAAAA\r").repeated(32768) + "B" << split;
        // The rest of a line moves to the front of the buffer, before the next read.
        QByteArrayList longest;
        for (int i = 0; i < 100000; ++i)
            longest.append("A");
        longest.append(QByteArray(PreprocessorMaxLineLength, 'x'));
        longest.append("B");
        QTest::newRow("longest line across reads") << longest.join('\n') << longest;
        // Lines of the greatest length pass the size at which the intermediate file is written.
        QByteArrayList widest;
        for (int i = 0; i < 20; ++i)
            widest.append(QByteArray(PreprocessorMaxLineLength, char('a' + i)));
        QTest::newRow("longest lines past the write buffer") << widest.join("\r\n") << widest;
        QTest::newRow("LF and CR mixed across reads")
            << QByteArray("AAAAAAA\n").repeated(16384) + QByteArray("AAAAAAA\r").repeated(16384) + "B" << split;
    }

    void readsEveryLineEndAndEncoding()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArrayList, expected);
        PreprocessorFixture f;
        f.write("p.orv", source);
        const QStringList lines = f.run("p.orv");
        QCOMPARE(f.errors, 0);
        QStringList latin1;
        for (const QByteArray &line : expected)
            latin1.append(QString::fromLatin1(line));
        QCOMPARE(lines, latin1);
    }

    // Text without a byte-order mark travels as bytes, any other as decoded text: both must
    // judge every character alike, so the same program in Windows-1252 and in UTF-8 gives the
    // same intermediate file and the same messages.
    void bytesAndDecodedTextAgree_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("intermediate");
        QTest::addColumn<QString>("message");
        QTest::newRow("name of other characters")
            << QString::fromUtf8("#DEFINE ÄÖ 5\nx\u00e4\u00f6y = ÄÖ\n")
            << QByteArray("?\r\n\r\nx5y = \xc4\xd6\r\n\r\n!\r\n") << QString();
        // y with diaeresis and the micro sign have their capitals outside Latin-1, the first
        // one inside the code page, the other one outside it.
        QTest::newRow("capital beyond Latin-1")
            << QString::fromUtf8("#DEFINE ÿ 7\n#DEFINE µ 3\nAÿB\u0178CµD\n")
            << QByteArray("?\r\n\r\n\r\nA7B7C3D\r\n\r\n!\r\n") << QString();
        QTest::newRow("name beyond Latin-1")
            << QString::fromUtf8("#DEFINE € 9\nA€B\"€\"\n")
            << QByteArray("?\r\n\r\nA9B\"\x80\"\r\n\r\n!\r\n") << QString();
        QTest::newRow("sharp s is two capitals")
            << QString::fromUtf8("#DEFINE ß 4\nAßB=ss\n")
            << QByteArray("?\r\n\r\nA\xdf"
                          "B=4\r\n\r\n!\r\n")
            << QString();
        QTest::newRow("upper controls in strings and comments")
            << QString::fromUtf8("#DEFINE E 1\nPRINT \"€E\" + E ' € E\n")
            << QByteArray("?\r\n\r\nPRINT \"\x80"
                          "E\" + 1 \r\n\r\n!\r\n")
            << QString();
        QTest::newRow("no-break space is no blank of the statement")
            << QString::fromUtf8("\u00a0INSTALL\u00a0DEVICE #70\n")
            << QByteArray("?\r\n\xa0INSTALL\xa0"
                          "DEVICE #70\r\n\r\n!\r\n")
            << QString();
        QTest::newRow("device number after a euro sign")
            << QString::fromUtf8("INSTALL DEVICE #70 ' €\n") << QByteArray() << "Error: Maximum device number exceeded: 70";
        QTest::newRow("ellipsis is no blank")
            << QString::fromUtf8("…INSTALL DEVICE #70\n") << QByteArray("?\r\n\x85INSTALL DEVICE #70\r\n\r\n!\r\n")
            << QString();
        QTest::newRow("directive inside a string")
            << QString::fromUtf8("#DEFINE N 2\nA$ = \"é &\n#DEFINE N 3\" + N\nN\n")
            << QByteArray("?\r\n\r\nA$ = \"\xe9 &\r\n#DEFINE N 3\" + 2\r\n2\r\n\r\n!\r\n") << QString();
        QTest::newRow("lines of blocks and comments")
            << QString::fromUtf8("#IFDEF NONE\nä = 1\n#ELSE\nö = 2\n#ENDIF\n#CM\nü\n#ENDCM\n")
            << QByteArray("?\r\n\r\n\r\n\r\n\xf6 = 2\r\n\r\n\r\n\r\n\r\n\r\n!\r\n") << QString();
        const QString longLine = QString(PreprocessorMaxLineLength - 4, QLatin1Char('x'));
        QTest::newRow("expansion reaches the longest line")
            << QString::fromUtf8("#DEFINE L ööö\n") + longLine + QString::fromUtf8(" L\n")
            << "?\r\n\r\n" + longLine.toLatin1() + " \xf6\xf6\xf6\r\n\r\n!\r\n"
            << QString();
        QTest::newRow("expansion passes the longest line")
            << QString::fromUtf8("#DEFINE L öööö\n") + longLine + QString::fromUtf8(" L\n") << QByteArray()
            << "Error: Line too long; maximum length is 65536 characters";
    }

    void bytesAndDecodedTextAgree()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, intermediate);
        QFETCH(QString, message);
        QTextCodec *codePage = QTextCodec::codecForName("Windows-1252");
        QVERIFY(codePage->canEncode(source));
        const QByteArray encodings[] = {codePage->fromUnicode(source), "\xEF\xBB\xBF" + source.toUtf8()};
        for (const QByteArray &bytes : encodings) {
            for (const bool inMemory : {false, true}) {
                PreprocessorFixture f;
                f.inMemory = inMemory;
                f.write("e.orv", bytes);
                f.run("e.orv");
                QCOMPARE(f.intermediate, intermediate);
                const QList<PreprocessorMessage> errors = f.ofType(2);
                QCOMPARE(errors.size(), message.isEmpty() ? 0 : 1);
                if (!message.isEmpty())
                    QCOMPARE(errors.first().text, message);
                if (inMemory)
                    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"e.orv"});
            }
        }
    }

    // Lines that need no work but copying pass in runs, and only in Windows-1252 text: random
    // programs of plain lines mixed with lines that need the work, and with every kind of line
    // end, give the same intermediate file and messages in Windows-1252 as in UTF-8.
    void plainLinesPassAsTheLinesWouldBeProcessed()
    {
        const QByteArrayList lines = {"  GL = GL + V * (3 - 1) / 4", "", "  ", "\t", "\tX = 1\t", "IF A THEN", "if a", "INPUT #1, A",
                                      "INSTALL DEVICE #7", "  install_device #70", "instal", "  #DEFINE OK 5", "#DEFINE A 2", "X = A",
                                      "Y = OK + orvan_4", "#UNDEF A", "PRINT \"A: 'x\"", "A$ = \"one &", "two\" + X", "X = 1 ' note",
                                      "#CM", "#ENDCM", "#IFDEF NONE", "#IFNDEF NONE", "#ELSE", "#ENDIF", "X = \xe9", "X = \x7f",
                                      "X = 1\x01", "X\x0b= 1", "\xa0INSTALL DEVICE #70", QByteArray(300, 'x'), "' only",
                                      "   ' x \"", "\t'", "X = \"\xe9\" + \"A\"A", "PRINT \"\"\"\"A ' #DEFINE A 3", "B = 2 ' INSTALL DEVICE #99",
                                      "C$ = \"x\x01\"", "D = \"'\" ' \"", "in'stall device #99"};
        const QByteArrayList lineEnds = {"\n", "\r\n", "\r"};
        QRandomGenerator random(17);
        for (int round = 0; round < 500; ++round) {
            QByteArray source;
            const int count = 1 + int(random.bounded(40));
            for (int n = 0; n < count; ++n) {
                source += lines.at(int(random.bounded(lines.size())));
                // Mostly one kind of line end: a file with a CR LF anywhere keeps its lone CRs.
                source += lineEnds.at(round % 7 == 0 ? int(random.bounded(lineEnds.size())) : round % 3);
            }
            checkSameAsDecoded(source);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Blanks are passed eight at a time and plain bytes four at a time, and lines written as
    // they stand are copied in runs: blanks of every length up to two words and over with a
    // TAB anywhere, then each kind of line, and plain bytes of every length before each byte
    // that ends them, with the runs broken by lines that change, as the last line too.
    void plainLinesOfEveryShapePassAsProcessed_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CR LF") << QByteArray("\r\n");
        QTest::newRow("LF") << QByteArray("\n");
    }

    void plainLinesOfEveryShapePassAsProcessed()
    {
        QFETCH(QByteArray, lineEnd);
        const QByteArrayList texts = {"X = 1", "", "' c", "X = 1 ' c", "#DEFINE QQ 7", "QQ = 2", "Q = QQ", "#UNDEF QQ",
                                      "PRINT \"a'b\"", "install device #9", "#CM", "X = 3", "#ENDCM", "X = \xe9"};
        QByteArray source;
        for (int blanks = 0; blanks <= 17; ++blanks) {
            for (int tab = -1; tab < blanks; tab += 3) {
                QByteArray lead(blanks, ' ');
                if (tab >= 0)
                    lead[tab] = '\t';
                for (const QByteArray &text : texts)
                    source += lead + text + lineEnd;
            }
        }
        source += "#DEFINE QQ 7" + lineEnd;
        for (int length = 0; length <= 12; ++length) {
            for (const char *stop : {"\"b\"", "'c", "QQ", "Q", "\x01", "\xe9", ""})
                source += QByteArray(length, 'a') + stop + lineEnd;
        }
        for (int blanks = 0; blanks <= 17; ++blanks) {
            checkSameAsDecoded(source + QByteArray(blanks, ' '));
            checkSameAsDecoded(source + QByteArray(blanks, ' ') + "X = 1");
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The bytes that end a run of plain bytes follow the names defined so far: runs of every
    // length up to twelve words, ended by each kind of byte that ends a run or only looks like
    // one (TAB, a letter in the other case, "_"), before and after definitions made in the
    // middle of the file, the first one of a name with "_", and with the end of the bytes at
    // every place of a word.
    void runsOfPlainBytesFollowTheDefinitions_data()
    {
        QTest::addColumn<QByteArrayList>("definitions");
        QTest::newRow("the generation's name alone") << QByteArrayList();
        QTest::newRow("a letter") << QByteArrayList{"#DEFINE QQ 7"};
        QTest::newRow("underscore") << QByteArrayList{"#define _q 7"};
        QTest::newRow("several first characters")
            << QByteArrayList{"#DEFINE AQ 1", "#DEFINE BQ 2", "#DEFINE CQ 3", "#DEFINE DQ 4", "#DEFINE EQ 5"};
        QTest::newRow("defined again and undefined") << QByteArrayList{"#DEFINE QQ 7", "#UNDEF QQ", "#DEFINE QQ 8"};
    }

    void runsOfPlainBytesFollowTheDefinitions()
    {
        QFETCH(QByteArrayList, definitions);
        const QByteArrayList stops = {"\"b\"", "'c", "QQ", "qq", "Q", "_Q", "_q", "_", "AQ", "eq", "\t", "\"\t'\"",
                                      "\x7f", "\x01", "\x1f", "\xe9", "\xc0", "O", "orvan_1", ""};
        QByteArray lines;
        for (int length = 0; length <= 48; ++length) {
            for (const QByteArray &stop : stops)
                lines += QByteArray(length, 'k') + stop + " x" + (length % 3 ? "\r\n" : "\n");
        }
        QByteArray source = lines;
        for (const QByteArray &definition : definitions)
            source += definition + "\n" + lines;
        for (int tail = 0; tail <= 17; ++tail) {
            checkSameAsDecoded(source + QByteArray(tail, 'k'));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Runs of whole lines as they stand, of every size up to several write buffers, land
    // between single lines in order.
    void intermediateRunsAcrossFlushes()
    {
        PreprocessorFixture f;
        IntermediateFile file;
        QVERIFY(file.open(f.path("r.oip")));
        QByteArray expected = "?\r\n";
        for (int i = 0; i < 60; ++i) {
            const QByteArray run = QByteArray("L" + QByteArray::number(i) + "\r\n").repeated((i * 7919) % 30000);
            file.appendLines(run.constData(), size_t(run.size()));
            file.appendLine(std::string_view("A"));
            expected += run + "A\r\n";
        }
        QVERIFY(file.commit());
        QCOMPARE(f.read("r.oip"), expected + "!\r\n");
    }

    // The runs of plain lines end at the bytes in memory: lines across reads, and an error in
    // the middle of a run.
    void plainLinesAcrossReadsAndErrors_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("messageLine");
        QTest::newRow("across reads, LF") << QByteArray("X = 12\n").repeated(100000) << 100001 << QString() << 0;
        QTest::newRow("across reads, CR LF") << QByteArray("X = 12\r\n").repeated(100000) << 100001 << QString() << 0;
        QTest::newRow("no line end at the end") << QByteArray("X = 12\n").repeated(40000) + "Y" << 40001 << QString() << 0;
        QTest::newRow("longest plain line") << QByteArray("X = 1\n" + QByteArray(PreprocessorMaxLineLength, 'x') + "\nY = 2\n") << 4 << QString() << 0;
        QTest::newRow("one past the longest plain line")
            << QByteArray("X = 1\n" + QByteArray(PreprocessorMaxLineLength + 1, 'x') + "\nY = 2\n") << 0
            << "Error: Line too long; maximum length is 65536 characters" << 2;
        QTest::newRow("device statement after plain lines")
            << QByteArray("X = 1\nY = 2\n  Install device #99\n") << 0 << "Error: Maximum device number exceeded: 99" << 3;
        QTest::newRow("binary in a run") << QByteArray("X = 1\nY = 2\nZ") + '\0' + " = 3\nW = 4\n"
                                         << 0 << "Error: File contains binary data" << 3;
    }

    void plainLinesAcrossReadsAndErrors()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, lines);
        QFETCH(QString, message);
        QFETCH(int, messageLine);
        for (const bool inMemory : {false, true}) {
            PreprocessorFixture f;
            f.inMemory = inMemory;
            f.write("a.orv", source);
            QCOMPARE(f.run("a.orv").size(), lines);
            if (lines)
                QCOMPARE(f.intermediate, "?\r\n" + QByteArray(source).replace("\r\n", "\n").replace('\n', "\r\n") + "\r\n!\r\n");
            const QList<PreprocessorMessage> errors = f.ofType(2);
            QCOMPARE(errors.size(), message.isEmpty() ? 0 : 1);
            if (!message.isEmpty()) {
                QCOMPARE(errors.first().text, message);
                QCOMPARE(errors.first().line, messageLine);
            }
            QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"a.orv"});
        }
    }

    // The same lines, by every way of appending and across many of the file's flushes, make
    // the same text in memory as in the file. A text that outgrows its memory limit (at the
    // first line, at a line, at a run or at the last line) goes on in the run's own file, which
    // then holds the whole text; under the limit nothing lands in the folder.
    void intermediateTextInMemory_data()
    {
        QTest::addColumn<qint64>("memoryLimit");
        QTest::addColumn<bool>("staysInMemory");
        QTest::newRow("in memory") << qint64(IntermediateFile::DefaultMemoryLimit) << true;
        QTest::newRow("exactly the text") << qint64(appendMixedLines(nullptr).size()) << true;
        QTest::newRow("past the limit at the first line") << qint64(0) << false;
        QTest::newRow("past the limit early") << qint64(5000) << false;
        QTest::newRow("past the limit later") << qint64(3000000) << false;
        QTest::newRow("past the limit at the last line") << qint64(appendMixedLines(nullptr).size() - 1) << false;
    }

    void intermediateTextInMemory()
    {
        QFETCH(qint64, memoryLimit);
        QFETCH(bool, staysInMemory);
        PreprocessorFixture f;
        IntermediateFile onDisk;
        QVERIFY(onDisk.open(f.path("d.oip")));
        appendMixedLines(&onDisk);
        QVERIFY(onDisk.commit());
        const QByteArray expected = f.read("d.oip");
        QCOMPARE(expected, appendMixedLines(nullptr));

        IntermediateFile inMemory;
        inMemory.openInMemory(f.path("m.oip"), 1000, size_t(memoryLimit));
        appendMixedLines(&inMemory);
        QVERIFY(inMemory.finish());
        const QByteArray text = inMemory.takeText();
        if (staysInMemory) {
            QCOMPARE(text, expected);
            QVERIFY(inMemory.temporaryPath().isEmpty());
            QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"d.oip"});
        } else {
            QVERIFY(text.isNull());
            QCOMPARE(f.temporaryFiles(), QStringList{QFileInfo(inMemory.temporaryPath()).fileName()});
            QFile spilled(inMemory.temporaryPath());
            QVERIFY(spilled.open(QIODevice::ReadOnly));
            QVERIFY(spilled.readAll() == expected);
            QVERIFY(!QFile::exists(f.path("m.oip")));
        }
    }

    // A text in memory needs no folder to write into; one that outgrows memory where its file
    // cannot be made fails, and leaves nothing.
    void intermediateTextPastTheLimitWithoutAFolder()
    {
        PreprocessorFixture f;
        const QString path = f.path("missing/n.oip");
        IntermediateFile file;
        file.openInMemory(path);
        file.appendLine(std::string_view("A"));
        QVERIFY(file.finish());
        QCOMPARE(file.takeText(), QByteArray("?\r\nA\r\n!\r\n"));
        file.openInMemory(path, 0, 64);
        for (int i = 0; i < 40; ++i)
            file.appendLine(std::string_view("B"));
        QVERIFY(file.writeFailed());
        QVERIFY(!file.finish());
        QVERIFY(file.takeText().isNull());
        QVERIFY(!QFileInfo::exists(f.path("missing")));
    }

    // The write buffer grows for a line longer than itself; lines before it stay in order.
    void intermediateLineLongerThanTheWriteBuffer()
    {
        PreprocessorFixture f;
        const QByteArray wide(1 << 20, 'w');
        IntermediateFile file;
        QVERIFY(file.open(f.path("w.oip")));
        file.appendLine(std::string_view("A"));
        file.appendLine(std::string_view(wide.constData(), size_t(wide.size())));
        file.appendLine(QStringView(u"B"));
        QVERIFY(file.commit());
        QCOMPARE(f.read("w.oip"), "?\r\nA\r\n" + wide + "\r\nB\r\n!\r\n");
    }

    // Lines of every length up to the longest a source may hold, by each way of appending,
    // cross the write buffer's flushes many times: none is cut, lost or repeated.
    void intermediateLinesAcrossManyFlushes()
    {
        PreprocessorFixture f;
        IntermediateFile file;
        QVERIFY(file.open(f.path("m.oip")));
        QByteArray expected = "?\r\n";
        for (int i = 0; i < 600; ++i) {
            const int length = (i * 7919) % 65537;
            const QByteArray line(length, char('a' + i % 26));
            if (i % 3 == 0)
                file.appendLine(std::string_view(line.constData(), size_t(line.size())));
            else if (i % 3 == 1)
                file.appendLine(QString::fromLatin1(line));
            else
                file.appendEmptyLine();
            expected += (i % 3 == 2 ? QByteArray() : line) + "\r\n";
        }
        QVERIFY(file.commit());
        QCOMPARE(f.read("m.oip"), expected + "!\r\n");
    }

    // One writer for several files in a row, each committed or discarded, every way of
    // appending: a file gets its own lines only, and a discarded one never appears.
    void intermediateFileWrittenAgain()
    {
        PreprocessorFixture f;
        IntermediateFile file;
        QVERIFY(file.open(f.path("a.oip")));
        file.appendLine(std::string_view("A"));
        QVERIFY(file.commit());
        file.discard();
        QVERIFY(file.open(f.path("b.oip")));
        file.appendLines("B\r\n", 3);
        file.discard();
        QVERIFY(file.open(f.path("c.oip")));
        const QByteArray run = QByteArray("C\r\n").repeated(30000);
        file.appendLines(run.constData(), size_t(run.size()));
        file.appendLine(QStringView(u"D"));
        file.appendEmptyLine();
        QVERIFY(file.commit());
        QCOMPARE(f.read("a.oip"), QByteArray("?\r\nA\r\n!\r\n"));
        QVERIFY(!QFile::exists(f.path("b.oip")));
        QCOMPARE(f.temporaryFiles(), QStringList());
        QCOMPARE(f.read("c.oip"), "?\r\n" + run + "D\r\n\r\n!\r\n");
    }

    // A file that takes no byte, as on a full disk: the commit fails, whether the refusal comes
    // at a flush of a full buffer, with a run that fills it or with the last lines, and leaves
    // no file.
    void intermediateRefusedWriteFailsTheCommit_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("runLines");
        QTest::newRow("refused with the last lines") << 1 << 0;
        QTest::newRow("refused at a full buffer") << 40000 << 0;
        QTest::newRow("refused with a run that fills the buffer") << 1 << 40000;
    }
    void intermediateRefusedWriteFailsTheCommit()
    {
        QFETCH(int, lines);
        QFETCH(int, runLines);
        PreprocessorFixture f;
        IntermediateFile file;
        QVERIFY(file.open(f.path("full.oip")));
        const QByteArray run = QByteArray("Y = 3\r\n").repeated(runLines);
        bool failedBefore = false;
        bool committed = true;
        {
            FileSizeLimit full(0);
            QVERIFY(full.isActive());
            for (int i = 0; i < lines; ++i)
                file.appendLine(std::string_view("X = 12"));
            file.appendLines(run.constData(), size_t(run.size()));
            failedBefore = file.writeFailed();
            committed = file.commit();
        }
        // Lines or a run that fill the 64 KB buffer went out before the commit; a few lines wait.
        const qint64 bytes = qint64(lines) * qint64(sizeof "X = 12\r\n" - 1) + run.size();
        QCOMPARE(failedBefore, bytes >= 64 * 1024);
        QVERIFY(!committed);
        QVERIFY(!QFile::exists(f.path("full.oip")));
        QCOMPARE(f.temporaryFiles(), QStringList());
    }

    // Leftovers of earlier runs that ended early, write-protected ones too, never keep a later
    // run from writing its intermediate file, and are not the later run's to remove.
    void intermediateLeftoversDoNotStandInTheWay()
    {
        PreprocessorFixture f;
        f.write("p.oip", "?\r\nOLD\r\n!\r\n");
        const QStringList leftovers = {"p.oip.a1b2c3d4.part", "p.oip.part"};
        for (const QString &leftover : leftovers) {
            f.write(leftover, "stale");
            QVERIFY(QFile::setPermissions(f.path(leftover), QFile::ReadOwner));
        }
        IntermediateFile file;
        QVERIFY(file.open(f.path("p.oip")));
        file.appendLine(std::string_view("A"));
        file.appendLines("B\r\n", 3);
        QVERIFY(file.commit());
        QCOMPARE(f.read("p.oip"), QByteArray("?\r\nA\r\nB\r\n!\r\n"));
        QCOMPARE(f.temporaryFiles(), leftovers);
    }

    // Two runs of one source at the same time each write a file of their own, and the one that
    // commits last leaves its whole text; a run that keeps its file to itself hands over the
    // name of a finished file and places nothing.
    void intermediateWritersOfOneSourceAtOnce()
    {
        PreprocessorFixture f;
        IntermediateFile first;
        IntermediateFile second;
        QVERIFY(first.open(f.path("p.oip")));
        QVERIFY(second.open(f.path("p.oip")));
        QVERIFY(first.temporaryPath() != second.temporaryPath());
        first.appendLine(std::string_view("FIRST"));
        second.appendLine(std::string_view("SECOND"));
        QVERIFY(second.finish());
        QVERIFY(first.commit());
        QCOMPARE(f.read("p.oip"), QByteArray("?\r\nFIRST\r\n!\r\n"));
        QCOMPARE(f.temporaryFiles(), QStringList{QFileInfo(second.temporaryPath()).fileName()});
        QFile kept(second.temporaryPath());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("?\r\nSECOND\r\n!\r\n"));
    }

    // Lines that come after the commit find no buffer and no file: they are dropped, and the
    // committed file stays as it was (a sanitized build sees any write past the buffer).
    void intermediateLinesAfterTheCommitAreDropped()
    {
        PreprocessorFixture f;
        IntermediateFile file;
        QVERIFY(file.open(f.path("q.oip")));
        file.appendLine(std::string_view("A"));
        QVERIFY(file.commit());
        file.appendLine(std::string_view("B"));
        const QByteArray run = QByteArray("C\r\n").repeated(300);
        file.appendLines(run.constData(), size_t(run.size()));
        QVERIFY(!file.commit());
        QCOMPARE(f.read("q.oip"), QByteArray("?\r\nA\r\n!\r\n"));
    }

    // A Windows-1252 source that includes text of every other encoding, and the reverse.
    void includesMixEncodings()
    {
        PreprocessorFixture f;
        f.write("main.orv", "#DEFINE W \xe4\n#INCLUDE u8.inc\nW\n#INCLUDE u16.inc\n");
        f.write("u8.inc", "\xEF\xBB\xBF"
                          "A\xC3\xA4 W\n#INCLUDE cp.inc\nW\xE2\x82\xAC");
        f.write("u16.inc", QByteArray("\xFF\xFEW\0\xAC\x20", 6));
        f.write("cp.inc", "W\x80W\r\n");
        f.run("main.orv");
        QCOMPARE(f.errors, 0);
        QCOMPARE(f.intermediate, QByteArray("?\r\n\r\n\r\nA\xe4 \xe4\r\n\r\n\xe4\x80\xe4\r\n\r\n\xe4\x80\r\n\xe4\r\n\r\n"
                                            "\xe4\x80\r\n\r\n!\r\n"));
    }

    void badInputEndsWithItsMessage_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::newRow("invalid directive") << QByteArray("A\n# DEFINE X") << "Error: Invalid preproccessing directive" << 2;
        QTest::newRow("open comment") << QByteArray("#CM\n#cm\n#ENDCM x y\n") << "Error: Unterminated #comment / #cm" << 1;
        QTest::newRow("end without comment") << QByteArray("\n#ENDCM") << "Error: #ENDCOMMENT / #ENDCM without #COMMENT / #CM before" << 2;
        QTest::newRow("open ifdef") << QByteArray("#IFDEF A\n#IFNDEF B\n#ENDIF\n") << "Error: Unterminated #ifdef" << 1;
        QTest::newRow("device 64") << QByteArray("INSTALL DEVICE #64") << "Error: Maximum device number exceeded: 64" << 1;
        QTest::newRow("device 064") << QByteArray("  install_device # 064, 1") << "Error: Maximum device number exceeded: 064" << 1;
        QTest::newRow("device mixed case") << QByteArray("\tInStAll \t Device #70") << "Error: Maximum device number exceeded: 70" << 1;
        QTest::newRow("device by macro") << QByteArray("#DEFINE D 60+4\nINSTALL DEVICE #D") << "Error: Maximum device number exceeded: 64" << 2;
        QTest::newRow("model unknown") << QByteArray("#PROJECT_MODEL pm_huge") << "Error: PROJECT_MODEL PM_HUGE doesn't exist" << 1;
        QTest::newRow("model alone") << QByteArray("#PROJECT_MODEL") << "Error: PROJECT_MODEL needs exaclty 1 parameter" << 1;
        QTest::newRow("line too long") << QByteArray("A\n") + QByteArray(200000, 'x') << "Error: Line too long; maximum length is 65536 characters" << 2;
        QTest::newRow("binary") << QByteArray("A\nB\0C", 5) << "Error: File contains binary data" << 2;
        QTest::newRow("binary first") << QByteArray("\0A\nB", 4) << "Error: File contains binary data" << 1;
        QTest::newRow("binary before CR LF") << QByteArray("A\0\r\nB", 6) << "Error: File contains binary data" << 1;
        QTest::newRow("one past the longest line after a read")
            << QByteArray("A\n").repeated(100000) + QByteArray(PreprocessorMaxLineLength + 1, 'x')
            << "Error: Line too long; maximum length is 65536 characters" << 100001;
        QTest::newRow("binary past the first read")
            << QByteArray("AAAAAAA\n").repeated(40000) + QByteArray("B\0", 2) << "Error: File contains binary data" << 40001;
    }

    void badInputEndsWithItsMessage()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        QFETCH(int, line);
        PreprocessorFixture f;
        f.write("bad.orv", source);
        QVERIFY(f.run("bad.orv").isEmpty());
        QCOMPARE(f.errors, 1);
        const QList<PreprocessorMessage> errors = f.ofType(2);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().text, message);
        QCOMPARE(errors.first().number, -1);
        QCOMPARE(errors.first().file, f.path("bad.orv"));
        QCOMPARE(errors.first().line, line);
    }

    // The intermediate file is small enough to sit in a write buffer until the commit: the
    // failed write shows only when that buffer goes to a full disk.
    void fullDiskGivesTheCannotWriteMessage()
    {
        QTemporaryDir mountPoint;
        if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("needs root to mount a small tmpfs");
        const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH); });
        PreprocessorFixture f;
        const QString source = mountPoint.filePath("m.orv");
        QFile sourceFile(source);
        QVERIFY(sourceFile.open(QIODevice::WriteOnly));
        QVERIFY(sourceFile.write("PRINT 1\nPRINT 2\n") > 0);
        sourceFile.close();
        QFile filler(mountPoint.filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) > 0) {
        }
        filler.close();

        Preprocessor preprocessor(nullptr, 10, QString(), nullptr, 31);
        f.connect(preprocessor);
        QCOMPARE(preprocessor.preprocess(source, 10, nullptr), 1);
        QStringList texts;
        for (const PreprocessorMessage &message : f.messages)
            texts << message.text;
        QVERIFY2(texts.contains("Error: Can not create/write temp file m.oip"), qPrintable(texts.join('|')));
        QVERIFY(!QFileInfo::exists(mountPoint.filePath("m.oip")));
    }

    void acceptsDevice63AndStringContinuation()
    {
        PreprocessorFixture f;
        f.write("ok.orv", "INSTALL DEVICE #63\n"
                          "A$ = \"one &\n"
                          "\n"
                          "#INCLUDE two\" + X\n"
                          "#PROJECT_MODEL pm_small_w2\n");
        const QStringList lines = f.run("ok.orv");
        QCOMPARE(f.errors, 0);
        QCOMPARE(lines, (QStringList{"INSTALL DEVICE #63", "A$ = \"one &", "", "#INCLUDE two\" + X", "", ""}));
    }

    // The device check looks closer only at lines that begin like the statement.
    void linesLikeTheDeviceStatementPass_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("one letter") << QByteArray("I");
        QTest::newRow("cut short") << QByteArray("  inst");
        QTest::newRow("whole word alone") << QByteArray("INSTALL");
        QTest::newRow("no blank") << QByteArray("INSTALLDEVICE #99");
        QTest::newRow("letter missing") << QByteArray("INSTAL DEVICE #99");
        QTest::newRow("other word") << QByteArray("INSTALL DEVIC #99");
        QTest::newRow("other statement") << QByteArray("INPUT #99, A");
        QTest::newRow("inside a string") << QByteArray("A$ = \"&\nINSTALL DEVICE #99\"");
    }

    void linesLikeTheDeviceStatementPass()
    {
        QFETCH(QByteArray, line);
        PreprocessorFixture f;
        f.write("d.orv", line);
        const QStringList lines = f.run("d.orv");
        QCOMPARE(f.errors, 0);
        QCOMPARE(lines.join('\n'), QString::fromLatin1(line));
    }

    // Which lines count as the device statement, and which digits its message quotes: blanks
    // are the ASCII ones, letters match in either case (a long s stands for an s), digits are
    // ASCII digits and the number may overflow.
    void deviceStatementsAreRecognisedExactly_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("digits");
        const QByteArray utf8 = "\xEF\xBB\xBF";
        QTest::newRow("plain") << QByteArray("INSTALL DEVICE #64") << "64";
        QTest::newRow("leading blanks of every kind") << QByteArray(" \t\v\f install device #64") << "64";
        QTest::newRow("underscore") << QByteArray("Install_Device #65") << "65";
        QTest::newRow("blanks after the hash") << QByteArray("install device #\t 99 ' x") << "99";
        QTest::newRow("digits then letters") << QByteArray("install device #64abc") << "64";
        QTest::newRow("leading zeros, too big") << QByteArray("install device #00064") << "00064";
        QTest::newRow("leading zeros, in range") << QByteArray("install device #00063") << "";
        QTest::newRow("overflowing number") << QByteArray("install device #99999999999999999999999")
                                            << "99999999999999999999999";
        QTest::newRow("long s") << utf8 + "IN\xC5\xBFTALL DEVICE #70"
                                << "70";
        QTest::newRow("blank and underscore") << QByteArray("install _device #70") << "";
        QTest::newRow("underscore and blank") << QByteArray("install_ device #70") << "";
        QTest::newRow("two underscores") << QByteArray("install__device #70") << "";
        QTest::newRow("no blank before the hash") << QByteArray("install device#70") << "";
        QTest::newRow("no digits") << QByteArray("install device # x70") << "";
        QTest::newRow("sign before the digits") << QByteArray("install device #+70") << "";
        QTest::newRow("other character for a blank") << QByteArray("install-device #70") << "";
        QTest::newRow("no-break space") << utf8 + "install\xC2\xA0"
                                                  "device #70"
                                        << "";
        QTest::newRow("no-break space first") << utf8 + "\xC2\xA0install device #70"
                                              << "";
        QTest::newRow("ideographic space") << utf8 + "install device #\xE3\x80\x80"
                                                     "70"
                                           << "";
        QTest::newRow("full-width digits") << utf8 + "install device #\xEF\xBC\x97\xEF\xBC\x90"
                                           << "";
        QTest::newRow("dotted capital I") << utf8 + "\xC4\xB0NSTALL DEVICE #70"
                                          << "";
        QTest::newRow("dotless i") << utf8 + "\xC4\xB1nstall device #70"
                                   << "";
        QTest::newRow("accented letter") << utf8 + "inst\xC3\xA0ll device #70"
                                         << "";
    }

    void deviceStatementsAreRecognisedExactly()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, digits);
        PreprocessorFixture f;
        f.write("d.orv", line);
        f.run("d.orv");
        const QList<PreprocessorMessage> errors = f.ofType(2);
        QStringList texts;
        for (const PreprocessorMessage &message : errors)
            texts << message.text;
        const QStringList expected =
            digits.isEmpty() ? QStringList() : QStringList{"Error: Maximum device number exceeded: " + digits};
        QCOMPARE(texts, expected);
    }

    void projectModelAndDirectiveWords()
    {
        PreprocessorFixture f;
        f.write("m.orv", "#PROJECT_MODEL pm_small_w2 ' low case\n");
        Preprocessor preprocessor(nullptr, 10, QString(), nullptr, 31);
        QCOMPARE(preprocessor.projectModel(), QString("PM_FULL"));
        QCOMPARE(preprocessor.preprocess(f.path("m.orv"), 10, nullptr), 0);
        QCOMPARE(preprocessor.projectModel(), QString("PM_SMALL_W2"));
        const QStringList keywords = preprocessor.directiveKeywords();
        QCOMPARE(keywords.size(), 15);
        QCOMPARE(keywords.first(), QString("#INCLUDE"));
        QCOMPARE(keywords.last(), QString("#PROJECT_MODEL"));
    }

    void sourceNameErrorsHaveNoPosition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("include as source") << "x.inc"
                                           << "Error: Compiler accepts only orv-files";
        QTest::newRow("missing") << "none.orv"
                                 << "Error: Can't open file ";
    }

    void sourceNameErrorsHaveNoPosition()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        PreprocessorFixture f;
        f.write("x.inc", "A");
        f.run(name);
        QCOMPARE(f.errors, 1);
        QCOMPARE(f.messages.size(), 1);
        QVERIFY(f.messages.first().text.startsWith(message));
        QCOMPARE(f.messages.first().file, QString());
        QCOMPARE(f.messages.first().line, 0);
    }

    void oddSourceNames()
    {
        PreprocessorFixture f;
        f.write("my.prog.ORV", "A");
        QCOMPARE(f.run("my.prog.ORV"), QStringList{"A"});
        QCOMPARE(f.errors, 0);

        // The table holds Latin-1 names: the name ends before the first other character.
        const QString name = QString::fromUtf8("pr\xC3\xBC\xD0\xBF.orv");
        f.write(name, "B");
        QCOMPARE(f.run(name), QStringList{"B"});
        QCOMPARE(QString::fromLatin1(f.records.front().name), f.path(QString::fromUtf8("pr\xC3\xBC")));
    }

    void unwritableIntermediateFileIsAnError()
    {
        PreprocessorFixture f;
        f.write("p.orv", "A");
        QVERIFY(QDir(f.path("p.oip")).mkpath("."));
        f.run("p.orv");
        QCOMPARE(f.errors, 1);
        QCOMPARE(f.messages.last().text, QString("Error: Can not create/write temp file p.oip"));
        QVERIFY(QFileInfo(f.path("p.oip")).isDir());
        QCOMPARE(f.temporaryFiles(), QStringList());
    }

    void warningLimitStopsTheRun()
    {
        PreprocessorFixture f;
        f.write("w.orv", "#UNDEF A\n#UNDEF B\n#UNDEF C\n#UNDEF D\nX\n");
        const QStringList lines = f.run("w.orv", 3);
        QCOMPARE(f.warnings, 3);
        QCOMPARE(f.errors, 1);
        const QList<PreprocessorMessage> errors = f.ofType(2);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().text, QString("Maximum number of warnings reached."));
        QCOMPARE(errors.first().number, 0);
        QCOMPARE(f.ofType(1).first().text, QString("A is not defined"));
        QCOMPARE(lines, (QStringList{"", "", ""}));

        f.write("w.orv", "#IFNDEF Y\n#UNDEF A\n#UNDEF B\n#UNDEF C\n#UNDEF D\n");
        f.run("w.orv", 3);
        QCOMPARE(f.ofType(2).size(), 2);
        QCOMPARE(f.ofType(2).last().text, QString("Error: Unterminated #ifdef"));
        QCOMPARE(f.ofType(2).last().line, 1);

        f.run("w.orv", -1);
        QCOMPARE(f.warnings, 4);
        QCOMPARE(f.ofType(2).size(), 1);

        // One path list with more bad entries than the limit reports the limit once.
        f.write("w.orv", "#PROJECT_PATH \"a;b;c;d;e\"\n");
        f.run("w.orv", 3);
        QCOMPARE(f.warnings, 3);
        QCOMPARE(f.ofType(2).size(), 1);
        QCOMPARE(f.ofType(2).first().text, QString("Maximum number of warnings reached."));
    }

    void breakFlagStopsBeforeTheFirstLine()
    {
        PreprocessorFixture f;
        f.write("b.orv", "A\nB\n");
        char breakFlag = 1;
        QVERIFY(f.run("b.orv", 10, {}, &breakFlag).isEmpty());
        QCOMPARE(f.ofType(2).size(), 1);
        QCOMPARE(f.ofType(2).first().text, QString("Error: User break"));
        QCOMPARE(f.ofType(2).first().line, 1);
    }

    void germanTexts()
    {
        PreprocessorFixture f;
        f.write("g.orv", "#ENDIF");
        f.run("g.orv", 10, {}, nullptr, 42);
        QCOMPARE(f.ofType(2).first().text, QString::fromUtf8("Fehler: #ENDIF ohne #IFDEF\\#IFNDEF zuvor"));
    }

    void runsAsPoolJobAndHandsOverTheTree()
    {
        PreprocessorFixture f;
        f.write("Main.orv", "#INCLUDE a.inc\n#UNDEF Q\n");
        f.write("a.inc", "X");
        QStandardItem *root = nullptr;
        char breakFlag = 0;
        auto *job = new Preprocessor(&breakFlag, -1, f.path("main.orv"), &root, 31);
        QList<int> counts;
        QStandardItem *rootAtFinish = nullptr;
        int messages = 0;
        connect(job, &Preprocessor::signalPreprocessorMessage, this, [&] { ++messages; });
        connect(job, &Preprocessor::signalPreprocessorFinished, this, [&](int errors, int warnings) {
            rootAtFinish = root;
            counts = {errors, warnings};
        });
        QThreadPool::globalInstance()->start(job);
        QTRY_VERIFY_WITH_TIMEOUT(rootAtFinish, scaledTimeout(60000));
        QCOMPARE(counts, (QList<int>{0, 1}));
        QCOMPARE(root->text(), QString("Main.orv"));
        QCOMPARE(root->rowCount(), 1);
        QCOMPARE(root->child(0)->text(), QString("a.inc"));
        QCOMPARE(messages, 3);
        delete root;
    }
};

QTEST_GUILESS_MAIN(TestPreprocessor)
#include "tst_preprocessor.moc"
