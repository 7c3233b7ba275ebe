/*
 * Feeds makefile lines to MakefileReader and checks the options, limits and messages that come
 * out. readBytes() wraps bytes in a buffer and readFrom() hands a path or a device to the reader,
 * which writes into the process-wide compiler state and sends its messages to a callback. init()
 * resets that state before each test and data row, but some options survive the reset, so a test
 * that depends on their old value sets it first. The reader returns the number of errors, which
 * ReadResult keeps beside the messages and include paths.
 */
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "common/MessageTable.h"
#include "driver/MakefileReader.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// One message of the reader. The line is -1 when the file could not be opened; type 2 is an error,
// and type 0 is the closing text at the error limit.
struct Message
{
    QString text;
    int line;
    int type;
};

struct ReadResult
{
    int errors = 0;
    QVector<Message> messages;
    QStringList includePaths;
};

// Reads the makefile (a path or a device) into the compiler state.
template <typename Source>
ReadResult readFrom(Source &source, int language = 31)
{
    ReadResult result;
    // The reader gets the shared options and the include path list of result by reference and
    // fills both; messages take the way through the callback. The type of source picks the
    // overload of read().
    MakefileReader reader(compilerState().options, result.includePaths, MakefileReaderTexts::forLanguage(language),
                          [&result](const QString &text, int line, int type) {
                              result.messages.append({text, line, type});
                          });
    result.errors = reader.read(source);
    return result;
}

ReadResult readBytes(const QByteArray &content, int language = 31)
{
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    return readFrom(buffer, language);
}

} // namespace

class TestMakefileReader : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // After these two calls the limits are 10 errors and 20 warnings again, but the values of
        // -L, -m, -R and -F from earlier tests are still there.
        resetCommonState();
        initMessageTable();
    }

    void optionsSetTheirValues()
    {
        // Lines may end in \r\n or \n. E, R and N work as capital or small letters, while -a is
        // unknown although -A is an option. The second -D replaces the first. Empty entries of -I
        // are dropped, whereas -B keeps its text with all separators.
        const ReadResult r = readBytes("# a comment\r\n-A\r\n-Bsys1;sys2;\r\n-C\r\n-Dabcdef\n-Dxy\n-Eb1000\n-es2000\n"
                                       "-F4096\n-Hflash\n-Iinc1;;inc2;\r\n-L\n-Rb100\n-rs8421376\n-Sb5\n-Ss6\n"
                                       "-Tfilter\n-g\n-ib7\n-is8\n-p\n-u\n-v1\n-m2\n-Nsrc/prog.orv\r\n");
        QCOMPARE(r.errors, 0);
        QVERIFY(r.messages.isEmpty());
        const MakefileOptions &o = compilerState().options;
        QVERIFY(o.libraryFile);
        QCOMPARE(o.systemPaths, QByteArray("sys1;sys2;"));
        QCOMPARE(o.driverDirectory, QByteArray("xy"));
        QCOMPARE(o.standardFlash.base, 1000u);
        QCOMPARE(o.standardFlash.end, 2000u);
        QCOMPARE(o.sectorSize, 4096u);
        QCOMPARE(o.flashFileDirectory, QByteArray("flash"));
        QCOMPARE(r.includePaths, QStringList({"inc1", "inc2"}));
        QVERIFY(o.keepIntermediate);
        QCOMPARE(o.ramBase, 100u);
        // 8421376 is above 65535, so an address must not be cut to 16 bits.
        QCOMPARE(o.ramEnd, 8421376u);
        QCOMPARE(o.spiFlash.base, 5u);
        QCOMPARE(o.spiFlash.end, 6u);
        QCOMPARE(o.filterDirectory, QByteArray("filter"));
        QVERIFY(o.reserveSecondSystemFile);
        QCOMPARE(o.internalFlash.base, 7u);
        QCOMPARE(o.internalFlash.end, 8u);
        QVERIFY(o.remoteLoadingFile);
        QVERIFY(o.downloadFile);
        QCOMPARE(o.lengthFieldWidth, 1);
        QCOMPARE(o.generation, quint8(2));
        QCOMPARE(o.sourceName, QByteArray("src/prog.orv"));
        QCOMPARE(o.intermediateName, QByteArray("src/prog.oip"));
        // The absolute form is that of the source's folder, without the file name, and starts from
        // the current directory.
        QCOMPARE(o.absoluteSourceDirectory, QDir::current().absoluteFilePath(QStringLiteral("src")).toLatin1());
    }

    void shortLinesAreIgnored()
    {
        // Values that no line here gives, so that a line taken by mistake shows. The -R without a
        // sub-letter must leave 99, and the -F at the very end, which has no line feed, must leave
        // 77.
        compilerState().options.sectorSize = 77;
        compilerState().options.ramBase = 99;
        const ReadResult r = readBytes("-E\n-M\n-MW\n-Eb\n-R\n-F");
        // "-MW" with its line feed is long enough: its empty number gives the limit 1.
        QCOMPARE(r.errors, 0);
        const MakefileOptions &o = compilerState().options;
        QCOMPARE(o.standardFlash.base, 0u);
        QCOMPARE(o.ramBase, 99u);
        QCOMPARE(compilerState().warningLimit, qint16(1));
        QCOMPARE(o.sectorSize, 77u);
    }

    void generationLetters_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("generation");
        QTest::newRow("2") << QByteArray("-m2\n") << 2;
        QTest::newRow("3") << QByteArray("-m3\n") << 3;
        // The character is a code and not the generation itself: 4 selects 5, and a capital P
        // selects 4.
        QTest::newRow("4 gives 5") << QByteArray("-m4\n") << 5;
        QTest::newRow("P gives 4") << QByteArray("-mP\n") << 4;
        QTest::newRow("p gives 1") << QByteArray("-mp\n") << 1;
        QTest::newRow("1") << QByteArray("-m1\n") << 1;
        // A character without a meaning, or none at all, selects 1 instead of leaving the value
        // alone.
        QTest::newRow("9") << QByteArray("-m9\n") << 1;
        QTest::newRow("bare") << QByteArray("-m\n") << 1;
        QTest::newRow("bare at the end") << QByteArray("-m") << 1;
    }

    void generationLetters()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, generation);
        // The generation survives init(), so it is set here. Apart from the row for 3, no row
        // expects this value, so a line that is ignored shows.
        compilerState().options.generation = 3;
        QCOMPARE(readBytes(line).errors, 0);
        QCOMPARE(int(compilerState().options.generation), generation);
    }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("errorLimit");
        QTest::addColumn<int>("warningLimit");
        // The number is cut to a signed 16-bit value: 65536 becomes 0, and 0 is raised to 1.
        QTest::newRow("zero gives one") << QByteArray("-ME0\n-MW65536\n") << 1 << 1;
        QTest::newRow("plain") << QByteArray("-ME3\n-MW7\n") << 3 << 7;
        // As signed 16-bit values 65535 is -1 and 40000 is -25536; a negative limit turns into
        // 32767.
        QTest::newRow("negative gives the largest") << QByteArray("-ME65535\n-MW40000\n") << 32767 << 32767;
        // Text that is not all digits, the sign of -5 included, reads as 0 and so gives 1.
        QTest::newRow("garbage reads as zero") << QByteArray("-MEabc\n-MW-5\n") << 1 << 1;
        // A small w or another letter leaves the limits at 10 and 20 and is no error.
        QTest::newRow("other sub-letter") << QByteArray("-MX3\n-Mw3\n") << 10 << 20;
    }

    void limits()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, errorLimit);
        QFETCH(int, warningLimit);
        QCOMPARE(readBytes(line).errors, 0);
        QCOMPARE(int(compilerState().errorLimit), errorLimit);
        // The copy must follow each change of the limit itself.
        QCOMPARE(int(compilerState().errorLimitCopy), errorLimit);
        QCOMPARE(int(compilerState().warningLimit), warningLimit);
    }

    void errors_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("unknown option") << QByteArray("#c\n-a\n-A\n") << 1 << QStringList{"Unknown option '-a'"}
                                        << QList<int>{2};
        QTest::newRow("leading blank stops") << QByteArray("-A\n -u\n-x\n") << 1
                                             << QStringList{"Unexpected character ' '"} << QList<int>{2};
        QTest::newRow("empty line stops") << QByteArray("-A\n\n-x\n") << 1
                                          << QStringList{"Unexpected character '\\x0a'"} << QList<int>{2};
        QTest::newRow("binary byte") << QByteArray("\x01\x02", 2) << 1
                                     << QStringList{"Unexpected character '\\x01'"} << QList<int>{1};
        // A dash with nothing behind it is no option: the dash itself is the unexpected character.
        QTest::newRow("dash alone at the end") << QByteArray("-A\n-") << 1
                                               << QStringList{"Unexpected character '-'"} << QList<int>{2};
        // A text that is too long does not end the reading, so both lines are reported.
        QTest::newRow("text too long")
            << (QByteArray("-D") + QByteArray(256, 'd') + "\n-B" + QByteArray(2560, 'b') + "\n") << 2
            << QStringList{"The value of option '-D' is too long; at most 255 bytes are allowed",
                           "The value of option '-B' is too long; at most 2559 bytes are allowed"}
            << QList<int>{1, 2};
        // The carriage return does not count as a name.
        QTest::newRow("empty source name") << QByteArray("-N\r\n") << 1
                                           << QStringList{"The option '-N' names no source file"} << QList<int>{1};
        // 255 times n and .orv make 259 bytes, four more than allowed.
        QTest::newRow("source name too long") << (QByteArray("-N") + QByteArray(255, 'n') + ".orv\n") << 1
                                              << QStringList{"The value of option '-N' is too long; at most 255 bytes are allowed"}
                                              << QList<int>{1};
        // A byte-order mark counts only in front of the first line.
        QTest::newRow("byte-order mark on the second line") << QByteArray("-A\n\xef\xbb\xbf-u\n") << 1
                                                            << QStringList{"Unexpected character '\\xef'"} << QList<int>{2};
    }

    // A makefile saved as UTF-8 with a byte-order mark in front reads as one without.
    void byteOrderMarkInFront_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("errors");
        QTest::newRow("option first") << QByteArray("\xef\xbb\xbf-u\n-A\n") << 0;
        QTest::newRow("comment first") << QByteArray("\xef\xbb\xbf# made by an editor\r\n-u\r\n-A\r\n") << 0;
        QTest::newRow("mark alone") << QByteArray("\xef\xbb\xbf") << 0;
        // Without the mark the first line is empty, which is an error here as on any other line.
        QTest::newRow("mark and an empty line") << QByteArray("\xef\xbb\xbf\n-u\n") << 1;
    }

    void byteOrderMarkInFront()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, errors);
        compilerState().options.downloadFile = false;
        compilerState().options.libraryFile = false;
        const ReadResult r = readBytes(content);
        QCOMPARE(r.errors, errors);
        // The row with the mark alone contains no options to check.
        if (errors == 0 && content.size() > 3) {
            QVERIFY(compilerState().options.downloadFile);
            QVERIFY(compilerState().options.libraryFile);
        }
    }

    void errors()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, errors);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, lines);
        const ReadResult r = readBytes(content);
        QCOMPARE(r.errors, errors);
        QCOMPARE(r.messages.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(r.messages.at(i).text, texts.at(i));
            QCOMPARE(r.messages.at(i).line, lines.at(i));
            QCOMPARE(r.messages.at(i).type, 2);
        }
        // In the rows that contain -u it stands on the very line that ends the reading, so the
        // option must still be off.
        QVERIFY(!compilerState().options.downloadFile);
    }

    void longestTextsFit()
    {
        // 255 and 2559 bytes are the largest sizes allowed. The line end is not counted, and the
        // last line needs none.
        const ReadResult r = readBytes(QByteArray("-D") + QByteArray(255, 'd') + "\r\n-B" + QByteArray(2559, 'b'));
        QCOMPARE(r.errors, 0);
        QCOMPARE(compilerState().options.driverDirectory.size(), 255);
        QCOMPARE(compilerState().options.systemPaths.size(), 2559);
    }

    void twentiethErrorEndsTheReading()
    {
        // The 20th error ends the reading, so the 21st line is never reported. The closing text
        // carries the number of the same line but has type 0 and is not counted, hence 20 errors
        // and 21 messages.
        const ReadResult r = readBytes(QByteArray("-x\n").repeated(21));
        QCOMPARE(r.errors, 20);
        QCOMPARE(r.messages.size(), 21);
        QCOMPARE(r.messages.at(19).text, QStringLiteral("Unknown option '-x'"));
        QCOMPARE(r.messages.at(20).text, QStringLiteral("Maximum number of errors reached"));
        QCOMPARE(r.messages.at(20).line, 20);
        QCOMPARE(r.messages.at(20).type, 0);
    }

    void unexpectedLineAfterNineteenErrorsEndsWithoutTheLimitText()
    {
        // 19 unknown options and the unexpected x make 20 errors. The x ends the reading by
        // itself, so the closing text is not sent and the -x behind it is not reported.
        const ReadResult r = readBytes(QByteArray("-x\n").repeated(19) + "x\n-x\n");
        QCOMPARE(r.errors, 20);
        QCOMPARE(r.messages.size(), 20);
        QCOMPARE(r.messages.last().text, QStringLiteral("Unexpected character 'x'"));
    }

    void germanTexts()
    {
        // The unknown option is passed over and the unexpected character then ends the reading, so
        // both texts appear.
        const ReadResult r = readBytes("-a\n?", 42);
        QCOMPARE(r.errors, 2);
        QCOMPARE(r.messages.at(0).text, QStringLiteral("Unbekannte Option '-a'"));
        QCOMPARE(r.messages.at(1).text, QStringLiteral("Unerwartetes Zeichen '?'"));
    }

    void unreadableFiles()
    {
        QTemporaryDir dir;
        // A path that does not exist and a folder are reported alike.
        for (const QString &path : {dir.filePath(QStringLiteral("missing.omf")), dir.path()}) {
            const ReadResult r = readFrom(path);
            QCOMPARE(r.errors, 1);
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(r.messages.at(0).text, QStringLiteral("Makefile could not be opened"));
            QCOMPARE(r.messages.at(0).line, -1);
            QCOMPARE(r.messages.at(0).type, 2);
        }
        // A named pipe would keep the reading waiting for a writer, a device would never end.
        const QString pipe = dir.filePath(QStringLiteral("pipe.omf"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &path : {pipe, QStringLiteral("/dev/zero")}) {
            const ReadResult r = readFrom(path);
            QCOMPARE(r.errors, 1);
            QCOMPARE(r.messages.size(), 1);
            QCOMPARE(r.messages.at(0).text, QStringLiteral("Makefile is not a regular file (a named pipe or a device)"));
        }
    }

    void survivingValuesKeepTheirValues()
    {
        // The first reading sets values that survive a reset and values that do not. The second
        // gives only -A, so whatever still holds afterwards came through the reset.
        readBytes("-L\n-m2\n-Rb16\n-Rs32\n-F512\n-u\n-Dd\n-ME3\n");
        resetCommonState();
        initMessageTable();
        QCOMPARE(readBytes("-A\n").errors, 0);
        const MakefileOptions &o = compilerState().options;
        QVERIFY(o.keepIntermediate);
        QCOMPARE(o.generation, quint8(2));
        QCOMPARE(o.ramBase, 16u);
        QCOMPARE(o.ramEnd, 32u);
        QCOMPARE(o.sectorSize, 512u);
        // -u, -D and -ME hold for one makefile only and are back at their start values.
        QVERIFY(!o.downloadFile);
        QVERIFY(o.driverDirectory.isEmpty());
        QCOMPARE(compilerState().errorLimit, qint16(10));
    }

    void sourceNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("intermediate");
        // Only the last extension is replaced, so .prog stays.
        QTest::newRow("two dots") << QByteArray("work/my.prog.orv") << QByteArray("work/my.prog.oip");
        QTest::newRow("backslashes") << QByteArray("work\\my.orv") << QByteArray("work\\my.oip");
        // The dot belongs to the folder and not to the file name, so .oip is appended instead of
        // replacing anything.
        QTest::newRow("dot in directory") << QByteArray("a.b/prog") << QByteArray("a.b/prog.oip");
        // The literal is split after \xfc because a hex escape takes in all hex digits that
        // follow, and the f of the name is one.
        QTest::newRow("latin-1 name") << QByteArray("pr\xfc"
                                                    "f.orv")
                                      << QByteArray("pr\xfc"
                                                    "f.oip");
    }

    void sourceNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, intermediate);
        QCOMPARE(readBytes("-n" + name + "\n").errors, 0);
        QCOMPARE(compilerState().options.sourceName, name);
        QCOMPARE(compilerState().options.intermediateName, intermediate);
    }

    // A makefile on disk reads exactly as the same bytes through a device: the lines, their
    // numbers, the cut of an overlong line and its skipped rest, and the end of the file.
    void fileOnDiskReadsAsTheDevice_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The dash and the letter, the text and the line feed make 2 + (maxLineLength - 3) + 1
        // bytes, which is maxLineLength exactly.
        const QByteArray longest = "-B" + QByteArray(MakefileReader::maxLineLength - 3, 'b') + "\n";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("options and line ends") << QByteArray("-u\r\n-A\n# note\r\n-F4096\r-m2\n-npro.orv");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf-u\n-x\n");
        QTest::newRow("longest line") << longest + "-y\n";
        // Only the line feed lies beyond the limit here; in the next row the last byte of the text
        // does too.
        QTest::newRow("one byte over") << "-B" + QByteArray(MakefileReader::maxLineLength - 2, 'b') + "\n-y\n";
        QTest::newRow("two bytes over") << "-B" + QByteArray(MakefileReader::maxLineLength - 1, 'b') + "\n-y\n";
        // The part to skip is several times as long as a line may be, so a single further read
        // does not reach its end.
        QTest::newRow("overlong rest of many reads")
            << "-B" + QByteArray(5 * MakefileReader::maxLineLength + 7, 'b') + "\r\n-z\n";
        // No line feed follows, so the skipping must stop at the end of the file.
        QTest::newRow("overlong last line") << "-u\n-D" + QByteArray(MakefileReader::maxLineLength + 40, 'd');
        // The carriage return is the last byte that fits, and the line feed falls beyond the
        // limit.
        QTest::newRow("line end at the cut") << longest.left(longest.size() - 1) + "\r\n-y\n";
        QTest::newRow("many lines") << QByteArray("# a comment line of the makefile\n").repeated(3000) + "-q\n";
        QTest::newRow("many options") << QByteArray("-npro.orv\r\n-B/opt/orvan/Bin;\n").repeated(2000) + "-x\n";
        QTest::newRow("binary") << QByteArray("-u\n\x01\x02\n", 7);
    }

    void fileOnDiskReadsAsTheDevice()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("read.omf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), qint64(content.size()));
        // Closing writes out what QFile still holds in its buffer, so the reader finds the whole
        // content.
        file.close();

        // Copies the values, because the second reading overwrites the shared options. The last
        // entry packs two flags into a number from 0 to 3.
        const auto snapshot = [] {
            const MakefileOptions &o = compilerState().options;
            return QList<QByteArray>{o.systemPaths, o.driverDirectory, o.sourceName, o.intermediateName,
                                     QByteArray::number(o.generation), QByteArray::number(o.sectorSize),
                                     QByteArray::number(int(o.libraryFile) + 2 * int(o.downloadFile))};
        };
        resetCommonState();
        const ReadResult fromDevice = readBytes(content);
        const QList<QByteArray> deviceOptions = snapshot();
        // Without this reset, texts and flags from the first reading would still be there and
        // could hide an option that the second one misses.
        resetCommonState();
        const ReadResult fromFile = readFrom(path);
        QCOMPARE(fromFile.errors, fromDevice.errors);
        QCOMPARE(fromFile.includePaths, fromDevice.includePaths);
        QCOMPARE(fromFile.messages.size(), fromDevice.messages.size());
        for (int i = 0; i < fromDevice.messages.size(); ++i) {
            QCOMPARE(fromFile.messages.at(i).text, fromDevice.messages.at(i).text);
            QCOMPARE(fromFile.messages.at(i).line, fromDevice.messages.at(i).line);
            QCOMPARE(fromFile.messages.at(i).type, fromDevice.messages.at(i).type);
        }
        QCOMPARE(snapshot(), deviceOptions);
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint>("value");
        QTest::newRow("empty") << QByteArray("-F\n") << 0u;
        QTest::newRow("plain") << QByteArray("-F4096\n") << 4096u;
        // One byte that is no digit makes the whole number 0; the digits in front of it do not
        // count. The sign and the lone carriage return in the next rows are such bytes.
        QTest::newRow("trailing letter") << QByteArray("-F12a\n") << 0u;
        QTest::newRow("sign") << QByteArray("-F+12\n") << 0u;
        QTest::newRow("carriage return") << QByteArray("-F12\r") << 0u;
        // 4294967297 is 2^32 + 1, of which the low 32 bits are 1.
        QTest::newRow("low 32 bits") << QByteArray("-F4294967297\n") << 1u;
        // 500 nines are 10^500 - 1. As 10^500 is divisible by 2^32, the low 32 bits are all ones,
        // and a number held at its largest value would give the same result.
        QTest::newRow("huge") << (QByteArray("-F") + QByteArray(500, '9') + "\n")
                              << quint32(0xFFFFFFFFu);
    }

    void numbers()
    {
        QFETCH(QByteArray, text);
        QFETCH(uint, value);
        // The 2 is the index of the first digit, behind the dash and the option letter.
        QCOMPARE(parseOptionNumber(2, text), value);
    }
};

QTEST_GUILESS_MAIN(TestMakefileReader)
#include "tst_makefilereader.moc"
