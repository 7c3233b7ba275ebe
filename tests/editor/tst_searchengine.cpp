/*
 * Runs SearchEngine in a thread of its own and checks hits, counts, file order, progress, the cap
 * on hits, find next and cancelling. Most tests build a SearchRequest from editor texts and files
 * in a temporary directory, pass it to EngineThread::run and compare the SearchResultSet that
 * comes back. Expected values are written out by hand, taken from the same text searched in an
 * editor, or computed by oracleSearch, which shares no code with the engine and must stay that way
 * to be a real check.
 */
#include "editor/SearchEngine.h"
#include "editor/SearchFileChunks.h"
#include "editor/SearchText.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

#include <optional>

using namespace SearchText;

// The engine runs in a thread of its own, as in the environment; requests and results cross
// by queued signals.
class EngineThread : public QObject
{
    Q_OBJECT
public:
    EngineThread()
    {
        // Made without a parent, because Qt does not move an object that has one to another
        // thread.
        engine = new SearchEngine;
        engine->moveToThread(&thread);
        // Deletes the engine in its own thread once that thread's event loop has ended; nothing
        // else here deletes it.
        connect(&thread, &QThread::finished, engine, &QObject::deleteLater);
        // Queued, so slotSearch runs in the engine's thread and a second request waits until the
        // first has returned.
        connect(this, &EngineThread::signalRequest, engine, &SearchEngine::slotSearch, Qt::QueuedConnection);
        thread.start();
    }
    ~EngineThread() override
    {
        // quit only takes effect when the event loop gets control back, so a search under way ends
        // first. wait is needed because a QThread must not be destroyed while it runs.
        thread.quit();
        thread.wait();
    }
    SearchResultSet run(const SearchRequest &request, QList<int> *progress = nullptr)
    {
        // Both spies exist before the request is sent, so even a very short search cannot finish
        // unseen.
        QSignalSpy finished(engine, &SearchEngine::signalFinished);
        QSignalSpy percents(engine, &SearchEngine::signalProgress);
        emit signalRequest(request);
        waitFor(finished, 1);
        if (progress) {
            // Keeps only the percentages of this run; the signal's first argument is the run id,
            // the second the percentage.
            for (const QList<QVariant> &args : percents)
                if (args.at(0).toULongLong() == request.runId)
                    progress->append(args.at(1).toInt());
        }
        // After a timeout the spy is empty, and the default set is returned instead of reading a
        // signal that never came.
        return finished.isEmpty() ? SearchResultSet() : finished.first().first().value<SearchResultSet>();
    }
    static void waitFor(QSignalSpy &spy, int count)
    {
        QElapsedTimer clock;
        clock.start();
        // wait returns after one signal or one second, so the loop goes on until enough signals
        // have come or two minutes are over.
        while (spy.count() < count && clock.elapsed() < 120000)
            spy.wait(1000);
        // On failure QVERIFY records it and returns from this function only. The caller goes on,
        // which is why run tests the spy again.
        QVERIFY(spy.count() >= count);
    }

    // Public because the cancel test calls the engine directly: a cancel sent through the queue
    // would be handled only after the search it is meant to stop.
    SearchEngine *engine;
    QThread thread;

signals:
    void signalRequest(SearchRequest request);
};

namespace {

// The text searched is the one given here; the path serves as a name and need not exist on disk.
SearchFile editorFile(const QString &path, const QString &text, int tab = 0)
{
    SearchFile file;
    file.path = path;
    file.text = text;
    file.editorTabIndex = tab;
    file.inEditor = true;
    return file;
}

// Carries no text, so the content has to come from the path.
SearchFile diskFile(const QString &path)
{
    SearchFile file;
    file.path = path;
    return file;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too. The file is closed when the function returns, so the
    // engine finds the bytes on disk.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Options not set here keep the defaults of SearchRequest. The tests below show two of them: case
// is ignored and files are read as Latin-1.
SearchRequest request(const QString &expression, int mode, const QVector<SearchFile> &files, quint64 runId = 1)
{
    SearchRequest r;
    r.runId = runId;
    r.expression = expression;
    r.mode = mode;
    r.files = files;
    return r;
}

// A search written from the rules alone, apart from the engine: the file decoded whole, cut into
// lines character by character, and the expression compared at every index of every line.
struct OracleHit
{
    int line;
    // Counts UTF-16 units from zero, as QString does, so a character outside the basic plane moves
    // later indexes by two.
    int index;
    QString text;
};

struct OracleFile
{
    // When set, nothing was searched and the other members keep their initial values.
    bool unreadable = false;
    bool tooManyHits = false;
    // Filled in both modes, while hits stays empty when only counting.
    int hitCount = 0;
    QVector<OracleHit> hits;
};

bool isWordCharacter(QChar c)
{
    const ushort u = c.unicode();
    // ASCII letters and digits, the underscore and the dollar sign join a word. Any other
    // character separates, so an umlaut next to "abc" leaves it a whole word.
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
}

QString oracleHitText(const QString &line)
{
    int start = 0;
    int end = line.size();
    while (start < end && line.at(start).isSpace())
        ++start;
    while (end > start && line.at(end - 1).isSpace())
        --end;
    const QString text = line.mid(start, end - start);
    // Blanks are cut off before the length is measured: a text of exactly 200 characters stays
    // whole, one of 201 is cut to 200 and gets the dots.
    return text.size() > 200 ? text.left(200) + QStringLiteral(" ...") : text;
}

// file: the bytes on disk, or nothing for a path that does not open.
OracleFile oracleSearch(const std::optional<QByteArray> &file, const QString &codecName, const QString &expression,
                        bool caseSensitive, bool wholeWords, bool count)
{
    OracleFile result;
    // Ordinary text in these encodings is full of zero bytes (k in UTF-16LE is 6B 00), so the test
    // for a binary file must not apply to them.
    const bool wide = codecName.startsWith(QLatin1String("UTF-16")) || codecName.startsWith(QLatin1String("UTF-32"));
    // Only the first 65536 bytes count: a zero byte at offset 65535 makes the file unreadable, one
    // at 65536 does not.
    if (!file || (!wide && file->left(65536).contains('\0'))) {
        result.unreadable = true;
        return result;
    }
    const QString text = QTextCodec::codecForName(codecName.toLatin1())->toUnicode(*file);
    // Begins with one empty line, so an empty file has one line and a break at the very end leaves
    // an empty last line.
    QStringList lines{QString()};
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) {
            // CR followed by LF is one break, so the LF is stepped over here.
            if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines << QString();
        } else {
            lines.last() += text.at(i);
        }
    }
    const int length = expression.size();
    for (int number = 0; number < lines.size(); ++number) {
        const QString &line = lines.at(number);
        // The step is chosen in the body: one place after a mismatch, the whole length after a
        // hit. The expression must not be empty, since a hit of length zero would repeat at the
        // same index until the cap.
        for (int i = 0; i + length <= line.size();) {
            bool same = true;
            for (int k = 0; k < length && same; ++k) {
                const QChar a = line.at(i + k);
                const QChar b = expression.at(k);
                same = caseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
            }
            // A neighbour that joins the word refuses the hit, and the search goes on at the next
            // index. The start and end of a line count as separators.
            if (same && wholeWords)
                same = !(i > 0 && isWordCharacter(line.at(i - 1)))
                       && !(i + length < line.size() && isWordCharacter(line.at(i + length)));
            if (!same) {
                ++i;
                continue;
            }
            ++result.hitCount;
            if (!count)
                result.hits.append({number, i, oracleHitText(line)});
            // Stops at the 10000th hit without looking for another, so a file with exactly 10000
            // is already marked as having too many.
            if (result.hitCount == 10000) {
                result.tooManyHits = true;
                return result;
            }
            // Hits do not overlap: "aa" is found in "aaaa" at 0 and 2, not at 1.
            i += length;
        }
    }
    return result;
}

// The first difference between a file's result and the oracle's, empty when there is none.
QString differenceFromOracle(const SearchFileResult &got, const OracleFile &expected)
{
    // The sizes have to agree before the loop below may use the indexes of the expected hits on
    // the list that was got.
    if (got.unreadable != expected.unreadable || got.tooManyHits != expected.tooManyHits
        || got.hitCount != expected.hitCount || got.hits.size() != expected.hits.size())
        return QStringLiteral("unreadable %1/%2, too many %3/%4, %5/%6 hits counted, %7/%8 listed")
            .arg(got.unreadable)
            .arg(expected.unreadable)
            .arg(got.tooManyHits)
            .arg(expected.tooManyHits)
            .arg(got.hitCount)
            .arg(expected.hitCount)
            .arg(got.hits.size())
            .arg(expected.hits.size());
    for (int h = 0; h < expected.hits.size(); ++h) {
        const SearchHit &hit = got.hits.at(h);
        const OracleHit &want = expected.hits.at(h);
        if (hit.line != want.line || hit.index != want.index || hit.text != want.text)
            return QStringLiteral("hit %1 at line %2 index %3 \"%4\", expected line %5 index %6 \"%7\"")
                .arg(h)
                .arg(hit.line)
                .arg(hit.index)
                .arg(hit.text.left(60))
                .arg(want.line)
                .arg(want.index)
                .arg(want.text.left(60));
    }
    return QString();
}

// Short lines of source appended to bytes until they hold exactly size bytes; the last line is
// cut where size ends.
QByteArray fillTo(QByteArray bytes, qsizetype size)
{
    // The filler holds none of the expressions searched for in the pieces test, so it moves the
    // interesting bytes to an exact offset without adding hits.
    while (bytes.size() < size)
        bytes += "  count = count + 1\n";
    // Also shortens bytes that came in longer than size, so callers pass a size not below what
    // they already have.
    bytes.truncate(int(size));
    return bytes;
}

} // namespace

class TestSearchEngine : public QObject
{
    Q_OBJECT
private slots:
    void splitIntoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // CR LF is one break, but LF CR is two, which gives the empty line between b and c.
        QTest::newRow("mixed breaks") << "a\r\nb\n\rc" << QStringList{"a", "b", "", "c"};
        QTest::newRow("trailing break") << "a\n"
                                        << QStringList{"a", ""};
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("lone CRs") << "\r\r" << QStringList{"", "", ""};
    }
    void splitIntoLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QStringList got;
        // The views point into text, so each is copied to a QString of its own for the comparison.
        for (QStringView line : SearchText::splitIntoLines(text))
            got << line.toString();
        QCOMPARE(got, lines);
    }

    void findOccurrencesInLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        QTest::addColumn<QVector<int>>("found");
        QTest::newRow("word before point") << "x abc."
                                           << "abc" << false << true << QVector<int>{2};
        QTest::newRow("dollar joins") << "abc$x"
                                      << "abc" << false << true << QVector<int>{};
        QTest::newRow("underscore joins") << "_abc"
                                          << "abc" << false << true << QVector<int>{};
        QTest::newRow("digit joins") << "abc1"
                                     << "abc" << false << true << QVector<int>{};
        QTest::newRow("umlaut separates") << QString::fromUtf8("abc\xc3\xbc") << "abc" << false << true
                                          << QVector<int>{0};
        // At 0 the x after the word refuses it; the search must go on from there and find the word
        // at 5.
        QTest::newRow("rejected then accepted") << "abcx abc"
                                                << "abc" << false << true << QVector<int>{5};
        QTest::newRow("no overlap") << "aaaa"
                                    << "aa" << false << false << QVector<int>{0, 2};
        QTest::newRow("case ignored") << "ABC abc"
                                      << "abc" << false << false << QVector<int>{0, 4};
        QTest::newRow("case respected") << "ABC abc"
                                        << "abc" << true << false << QVector<int>{4};
    }
    void findOccurrencesInLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, expression);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        QFETCH(QVector<int>, found);
        QCOMPARE(SearchText::findOccurrencesInLine(line, expression, caseSensitive, wholeWords), found);
    }

    void hitLineText()
    {
        const QString body = QString(250, QLatin1Char('x'));
        const QString text = SearchText::hitLineText(QStringLiteral("   ") + body + QStringLiteral("\t"));
        // The three blanks and the tab go first, then the 250 characters are cut to 200. Cutting
        // first would leave only 197.
        QCOMPARE(text, QString(200, QLatin1Char('x')) + QStringLiteral(" ..."));
        QCOMPARE(SearchText::hitLineText(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    }

    // Latin-1 and UTF-8 files on disk, an open editor text, an unreadable path, a binary file
    // and an unknown codec name: find all and count over the same set.
    void findAllAndCountOverTree()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString latin1 = dir.filePath("latin1.bas");
        const QString utf8 = dir.filePath("utf8.bas");
        const QString binary = dir.filePath("image.bin");
        // The literal is split before the e because a hex escape takes every hex digit that
        // follows it, and e is one.
        QVERIFY(writeFile(latin1, QByteArray("gr\xfc\xdf"
                                             "e = 1\r\nPRINT gr\xfc\xdf"
                                             "e\r\n")));
        QVERIFY(writeFile(utf8, QByteArray("' gr\xc3\xbc\xc3\x9f"
                                           "e\nx = 2\n")));
        // The length is given because the constructor would otherwise stop at the first zero byte.
        // Nine bytes are the eight written here and the literal's closing zero. The word stands at
        // the front, so the file would give a hit if it were searched.
        QVERIFY(writeFile(binary, QByteArray("gr\xfc\xdf"
                                             "e\0\0\x01",
                                             9)));
        const QString word = QString::fromUtf8("gr\xc3\xbc\xc3\x9f"
                                               "e");
        // The checks below use this order: 0 Latin-1, 1 editor text, 2 missing, 3 binary, 4 UTF-8.
        const QVector<SearchFile> files{diskFile(latin1), editorFile("Untitled", "x\n  " + word + " ", 3),
                                        diskFile(dir.filePath("missing.bas")), diskFile(binary), diskFile(utf8)};

        EngineThread engine;
        SearchRequest all = request(word, SearchRequest::FindAll, files);
        // Any value would do: the engine has to hand it back unchanged with the result, like the
        // run id.
        all.scope = 2;
        QList<int> progress;
        SearchResultSet result = engine.run(all, &progress);
        QCOMPARE(result.runId, quint64(1));
        QCOMPARE(result.scope, 2);
        QVERIFY(result.startTime.isValid());
        QVERIFY(!result.cancelled);
        QCOMPARE(result.files.size(), 5);
        QCOMPARE(result.files[0].hitCount, 2);
        QCOMPARE(result.files[0].hits[1].line, 1);
        QCOMPARE(result.files[0].hits[1].index, 6);
        QCOMPARE(result.files[0].hits[1].text, "PRINT " + word);
        QCOMPARE(result.files[1].editorTabIndex, 3);
        QCOMPARE(result.files[1].hits[0].text, word);
        QVERIFY(result.files[2].unreadable);
        QVERIFY(result.files[3].unreadable);
        // Read as Latin-1 by default, the UTF-8 file does not hold the word.
        QCOMPARE(result.files[4].hitCount, 0);
        // Two hits in the Latin-1 file and one in the editor text; the unreadable files add none.
        QCOMPARE(result.hitCount(), 3);
        QCOMPARE(result.filesWithHits(), 2);
        QCOMPARE(result.unreadableFileCount(), 2);
        QCOMPARE(progress.first(), 0);
        QCOMPARE(progress.last(), 100);
        // The percentages must rise strictly, so no value may be sent twice.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i] > progress[i - 1]);

        // With the other codec the two files change places: the Latin-1 bytes are no valid UTF-8
        // and lose the word, while the UTF-8 file now holds it.
        all.codecName = "UTF-8";
        QCOMPARE(engine.run(all).files[4].hitCount, 1);
        QCOMPARE(engine.run(all).files[0].hitCount, 0);
        // An unknown name gives the same counts as the default codec instead of an error.
        all.codecName = "no-such-codec";
        result = engine.run(all);
        QCOMPARE(result.files[0].hitCount, 2);
        QCOMPARE(result.files[4].hitCount, 0);

        SearchRequest count = request(word, SearchRequest::Count, files);
        result = engine.run(count);
        QCOMPARE(result.hitCount(), 3);
        for (const SearchFileResult &file : result.files)
            QVERIFY(file.hits.isEmpty());

        // A request with nothing to look for, or nowhere to look, still ends with a finished
        // signal, which run waits for, and a set without files.
        QVERIFY(engine.run(request(QString(), SearchRequest::FindAll, files)).files.isEmpty());
        QVERIFY(engine.run(request(word, SearchRequest::FindAll, {})).files.isEmpty());
    }

    // Files are searched several at a time; the results still come in the request's order, each
    // with its own hits, whichever file is finished first: large and small files, missing ones
    // and editor texts alternate, so that later files finish before earlier ones.
    void manyFilesKeepTheirOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVector<SearchFile> files;
        QVector<int> expected;
        for (int i = 0; i < 120; ++i) {
            const int hits = i % 7;
            // Every fifth file gets 240000 bytes before its marks, so it takes longer than the
            // two-byte filler of its neighbours.
            const QByteArray filler = i % 5 == 0 ? QByteArray("filler line\n").repeated(20000) : QByteArray("x\n");
            const QByteArray text = filler + QByteArray("mark ").repeated(hits) + "\n" + QByteArray::number(i) + "\n";
            const QString path = dir.filePath(QStringLiteral("f%1.bas").arg(i));
            if (i % 11 == 3) {
                files << diskFile(dir.filePath(QStringLiteral("missing%1.bas").arg(i)));
                // -1 stands for a file that cannot be read; the checks below turn it into the
                // unreadable flag and zero hits.
                expected << -1;
            } else if (i % 4 == 1) {
                files << editorFile(path, QString::fromLatin1(text), i);
                expected << hits;
            } else {
                QVERIFY(writeFile(path, text));
                files << diskFile(path);
                expected << hits;
            }
        }
        EngineThread engine;
        const SearchResultSet result = engine.run(request("mark", SearchRequest::FindAll, files));
        QVERIFY(!result.cancelled);
        QCOMPARE(result.files.size(), files.size());
        for (int i = 0; i < files.size(); ++i) {
            QCOMPARE(result.files[i].path, files[i].path);
            QCOMPARE(result.files[i].unreadable, expected[i] < 0);
            QCOMPARE(result.files[i].hitCount, qMax(0, expected[i]));
            QCOMPARE(result.files[i].hits.size(), qMax(0, expected[i]));
            // Each "mark " is five characters long, so the last of six starts at index 25. A list
            // that belonged to another file would show up here.
            if (expected[i] > 0)
                QCOMPARE(result.files[i].hits.last().index, 5 * (expected[i] - 1));
        }
    }

    // Files on disk are searched in their bytes; the same bytes decoded and searched as an editor
    // text must give the same hits. Random lines mix umlauts, broken UTF-8 sequences, byte order
    // marks, the Kelvin sign (a 'k' without case) and every kind of line end.
    void bytesSearchMatchesDecodedText_data()
    {
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        for (const char *codec : {"ISO 8859-1", "UTF-8"}) {
            // Bit 0 switches case on and bit 1 whole words, so 0 to 3 run through the four
            // combinations.
            for (int flags = 0; flags < 4; ++flags) {
                QTest::addRow("%s%s%s", codec, flags & 1 ? ", case" : "", flags & 2 ? ", words" : "")
                    << QString::fromLatin1(codec) << bool(flags & 1) << bool(flags & 2);
            }
        }
    }
    void bytesSearchMatchesDecodedText()
    {
        QFETCH(QString, codecName);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        // A single \xc3 is a broken sequence unless \xbc happens to follow, which makes it an
        // umlaut; \xe4\x80 lacks its third byte. \xfc and \xdc are umlauts in Latin-1 only.
        const QByteArray pieces[] = {"a", "b", "A", "B", "k", "_", " ", "\r", "\n", "\r\n", "ab", "\xc3\xbc", "\xc3\x9c",
                                     "\xc3", "\xbc", "\xe4\x80", "\xef\xbb\xbf", "\xfc", "\xdc", "\xe2\x84\xaa"};
        const QStringList words{"ab", "AB", "b a", QString::fromUtf8("a\xc3\xbc"), QString::fromUtf8("\xc3\x9c"
                                                                                                     "b"),
                                QString::fromUtf8("\xc3\xbc"), "ka", "_b", QString::fromUtf8("\xef\xbb\xbf"
                                                                                             "a")};
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(25);
        QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
        EngineThread engine;
        for (int round = 0; round < 30; ++round) {
            QByteArray bytes;
            while (bytes.size() < 3000)
                bytes += pieces[random.bounded(int(sizeof(pieces) / sizeof(pieces[0])))];
            const QString path = dir.filePath(QStringLiteral("f%1.bas").arg(round));
            QVERIFY(writeFile(path, bytes));
            for (const QString &word : words) {
                // The same bytes go in twice, as a file and as text decoded by Qt. The second
                // result is the reference for the first.
                SearchRequest r = request(word, SearchRequest::FindAll, {diskFile(path), editorFile(path, codec->toUnicode(bytes))});
                r.codecName = codecName;
                r.caseSensitive = caseSensitive;
                r.wholeWords = wholeWords;
                const SearchResultSet result = engine.run(r);
                QCOMPARE(result.files.size(), 2);
                const SearchFileResult &fromBytes = result.files[0];
                const SearchFileResult &fromText = result.files[1];
                // Equal counts come first, because the loop uses the indexes of one list on the
                // other.
                QCOMPARE(fromBytes.hitCount, fromText.hitCount);
                for (int i = 0; i < fromText.hits.size(); ++i) {
                    QCOMPARE(fromBytes.hits[i].line, fromText.hits[i].line);
                    QCOMPARE(fromBytes.hits[i].index, fromText.hits[i].index);
                    QCOMPARE(fromBytes.hits[i].text, fromText.hits[i].text);
                }
            }
        }
    }

    // A tree of files written in different encodings (Latin-1, UTF-8 with and without byte order
    // mark, windows-1252, UTF-16) with every kind of line end, broken sequences, the Kelvin sign,
    // a character outside the basic plane, long lines, a file past the point where a file's
    // search checks for a cancel, one with too many hits, a binary, an empty and a missing file
    // and an editor text: find all and count, read with each codec and every option, give what
    // the search written apart from the engine gives.
    void findAllMatchesAnIndependentSearch_data()
    {
        QTest::addColumn<QString>("codecName");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWords");
        // The codec used for reading is independent of the one a file was written in. Most pairs
        // decode to odd characters, yet engine and oracle must agree on them as well.
        for (const char *codec : {"ISO 8859-1", "UTF-8", "windows-1252", "UTF-16LE"}) {
            for (int flags = 0; flags < 4; ++flags) {
                QTest::addRow("%s%s%s", codec, flags & 1 ? ", case" : "", flags & 2 ? ", words" : "")
                    << QString::fromLatin1(codec) << bool(flags & 1) << bool(flags & 2);
            }
        }
    }
    void findAllMatchesAnIndependentSearch()
    {
        QFETCH(QString, codecName);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWords);
        const QStringList texts{"key", "Key", "KEY", "k", " ", "\t",
                                "_", "$", "x1", "(", "e k", "'",
                                "\n", "\r\n", "\r", "\n\r", "\n", "\r\n",
                                "Gr\u00fc\u00dfe", "GR\u00dcSSE", "\u00fc", "\u00dc", "\u00df", "\u212a",
                                "\u20ac1", "\u00a0", "\u00e9", "\U0001f600", "k\u00fc"};
        // Single bytes and parts of sequences that are not valid UTF-8 by themselves.
        const QByteArray rawPieces[] = {"\xc3", "\xbc", "\xef\xbb\xbf", "\x80", "\xff", "\xe2\x84"};
        const char *const fileCodecs[] = {"ISO 8859-1", "UTF-8", "UTF-8", "windows-1252", "UTF-16LE"};
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QRandomGenerator random(67);
        QVector<SearchFile> files;
        QVector<std::optional<QByteArray>> contents;
        // files and contents run in parallel: the entry at an index in one belongs to the same
        // index in the other. Whatever adds to or inserts into one has to do the same with the
        // other.
        const auto addDisk = [&](const QString &name, const QByteArray &bytes) {
            const QString path = dir.filePath(name);
            QVERIFY(writeFile(path, bytes));
            files << diskFile(path);
            contents << bytes;
        };
        for (int n = 0; n < 24; ++n) {
            const int fileCodec = n % 5;
            QTextCodec *codec = QTextCodec::codecForName(fileCodecs[fileCodec]);
            // The second UTF-8 file of five starts with a byte order mark.
            QByteArray bytes = fileCodec == 2 ? QByteArray("\xef\xbb\xbf") : QByteArray();
            // File 7 grows to 600000 bytes. As 7 % 5 is 2, it is also one of the UTF-8 files that
            // start with a byte order mark.
            const int size = n == 7 ? 600000 : 200 + random.bounded(6000);
            while (bytes.size() < size) {
                // Eight numbers lie past the texts: the first adds a run of 150 to 299 characters,
                // long enough for some hit texts to be cut, and the other seven add a raw piece.
                // For UTF-16LE those seven add nothing and the loop draws again, so no odd byte
                // shifts the units after it.
                const int pick = random.bounded(texts.size() + 8);
                if (pick < texts.size())
                    bytes += codec->fromUnicode(texts.at(pick));
                else if (pick == texts.size())
                    bytes += codec->fromUnicode(QString(150 + random.bounded(150), QLatin1Char('x')) + " key ");
                else if (fileCodec != 4)
                    bytes += rawPieces[random.bounded(int(sizeof(rawPieces) / sizeof(rawPieces[0])))];
            }
            addDisk(QStringLiteral("f%1.orv").arg(n), bytes);
        }
        // 12000 occurrences when case is ignored, over the cap; with case there are 8000 of key
        // and 4000 of KEY, both under it.
        addDisk("many.orv", QByteArray("key key KEY\r\n").repeated(4000));
        addDisk("empty.orv", QByteArray());
        addDisk("image.bin", QByteArray("key\0key", 7));
        // null content tells the oracle that the path does not open. The same insert follows in
        // contents to keep the indexes matched.
        files.insert(3, diskFile(dir.filePath("missing.orv")));
        contents.insert(3, std::nullopt);
        // A directory in place of a file: it exists but cannot be read as one.
        files.insert(5, diskFile(dir.path()));
        contents.insert(5, std::nullopt);
        QTextCodec *requestCodec = QTextCodec::codecForName(codecName.toLatin1());
        const QByteArray editorBytes = requestCodec->fromUnicode("  key\r\nGr\u00fc\u00dfe  Key\rk\u00fc ");
        // Bears the path of f1.orv, which is on disk with other content, so the result shows
        // whether the editor's text or the file was searched.
        files.insert(9, editorFile(dir.filePath("f1.orv"), requestCodec->toUnicode(editorBytes), 2));
        contents.insert(9, editorBytes);

        // The Kelvin sign followed by ey finds key only when case is ignored. The last expression
        // is one character but two UTF-16 units long.
        const QStringList expressions{"key", "KEY", "Gr\u00fc\u00dfe", "\u00fc", "\u212aey", "\u20ac1", "e k", "\U0001f600"};
        EngineThread engine;
        for (const QString &expression : expressions) {
            for (const int mode : {int(SearchRequest::FindAll), int(SearchRequest::Count)}) {
                SearchRequest r = request(expression, mode, files);
                r.codecName = codecName;
                r.caseSensitive = caseSensitive;
                r.wholeWords = wholeWords;
                const SearchResultSet result = engine.run(r);
                QVERIFY(!result.cancelled);
                QCOMPARE(result.files.size(), files.size());
                for (int i = 0; i < files.size(); ++i) {
                    // The oracle gets the bytes and not the path, so it does not depend on how the
                    // engine reads files.
                    const OracleFile expected = oracleSearch(contents.at(i), codecName, expression, caseSensitive,
                                                             wholeWords, mode == SearchRequest::Count);
                    const SearchFileResult &got = result.files.at(i);
                    const QByteArray where = QStringLiteral("%1 in %2").arg(expression, files.at(i).path).toUtf8();
                    QVERIFY2(got.path == files.at(i).path, where);
                    QVERIFY2(got.editorTabIndex == files.at(i).editorTabIndex, where);
                    QVERIFY2(got.unreadable == expected.unreadable, where);
                    QVERIFY2(got.tooManyHits == expected.tooManyHits, where);
                    QVERIFY2(got.hitCount == expected.hitCount, where);
                    QVERIFY2(got.hits.size() == expected.hits.size(), where);
                    for (int h = 0; h < expected.hits.size(); ++h) {
                        const SearchHit &hit = got.hits.at(h);
                        const OracleHit &want = expected.hits.at(h);
                        // The length is counted in UTF-16 units too, even where the file's bytes
                        // for the expression are more or fewer.
                        QVERIFY2(hit.line == want.line && hit.index == want.index && hit.text == want.text
                                     && hit.length == expression.size(),
                                 where + QByteArray(" at hit ") + QByteArray::number(h));
                    }
                }
            }
        }
    }

    // Case-blind search of umlauts in both encodings, and a hit across the point where a file's
    // search stops to look for a cancel.
    void caseBlindUmlautsAndCheckPoints_data()
    {
        QTest::addColumn<QString>("codecName");
        QTest::newRow("Latin-1") << "ISO 8859-1";
        QTest::newRow("UTF-8") << "UTF-8";
    }
    void caseBlindUmlautsAndCheckPoints()
    {
        QFETCH(QString, codecName);
        QTextCodec *codec = QTextCodec::codecForName(codecName.toLatin1());
        QTemporaryDir dir;
        const QString path = dir.filePath("umlauts.bas");
        QVERIFY(writeFile(path, codec->fromUnicode(QString::fromUtf8("x = 1\r\nPRINT \"GR\xc3\x9c\xc3\x9f"
                                                                     "E\", gr\xc3\xbc\xc3\x9f"
                                                                     "e\n"))));
        EngineThread engine;
        SearchRequest r = request(QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                    "e"),
                                  SearchRequest::FindAll, {diskFile(path)});
        r.codecName = codecName;
        SearchResultSet result = engine.run(r);
        QCOMPARE(result.hitCount(), 2);
        QCOMPARE(result.files[0].hits[0].line, 1);
        // The line begins with PRINT, a blank and a quote, seven characters, so the first hit is
        // at 7 and the lower-case word after the quote, comma and blank at 15.
        QCOMPARE(result.files[0].hits[0].index, 7);
        QCOMPARE(result.files[0].hits[1].index, 15);
        QCOMPARE(result.files[0].hits[1].text, QString::fromUtf8("PRINT \"GR\xc3\x9c\xc3\x9f"
                                                                 "E\", gr\xc3\xbc\xc3\x9f"
                                                                 "e"));
        r.caseSensitive = true;
        // In lower case and with case respected, the expression no longer fits the capitals at 7
        // and finds only the word at 15.
        r.expression = r.expression.toLower();
        QCOMPARE(engine.run(r).files[0].hitCount, 1);
        QCOMPARE(engine.run(r).files[0].hits.value(0).index, 15);

        QByteArray bytes = QByteArray("line\n").repeated(1 << 16);
        bytes.resize(262144 - 3);
        bytes += "SetPortPin\r\nSetPortPin";
        const QString big = dir.filePath("big.bas");
        QVERIFY(writeFile(big, bytes));
        r = request("setportpin", SearchRequest::FindAll, {diskFile(big)});
        r.codecName = codecName;
        result = engine.run(r);
        QCOMPARE(result.hitCount(), 2);
        QCOMPARE(result.files[0].hits[0].line, 52428);
        QCOMPARE(result.files[0].hits[0].index, 1);
        QCOMPARE(result.files[0].hits[1].line, 52429);
        QCOMPARE(result.files[0].hits[1].index, 0);
    }

    // Files are read in pieces: every piece but the first begins with the unfinished line of the
    // one before. Occurrences, lines and line ends on both sides of a piece's end, lines longer
    // than one or several pieces, and characters cut by a piece's end give what the search of
    // the whole text, written apart from the engine, gives.
    void piecesMatchAnIndependentSearch_data()
    {
        // Offsets below are relative to the engine's own piece size, so the rows keep hitting the
        // border if that size changes.
        const qsizetype piece = SearchFileChunks::kPieceSize;
        QTest::addColumn<QByteArray>("bytes");
        // The line end sits at piece - 3, k and e fill the last two bytes and y is the first byte
        // after the border.
        QTest::newRow("occurrence across a piece's end") << fillTo({}, piece - 3) + "\nkey = 1\nx\r\nkey\n";
        QTest::newRow("line across a piece's end") << fillTo({}, piece - 40) + "\nkey " + QByteArray(70, 'y') + " key\r\nkey\n";
        // The line before each break ends one byte before the piece's end: "key k" is cut there.
        const QByteArray beforeEnd = fillTo({}, piece - 7) + "\nkey k";
        // CR is the last byte before the border and LF the first after it. Taken as two breaks,
        // they would put the later hits one line too low.
        QTest::newRow("CR LF cut by a piece's end") << beforeEnd + "\r\nkey\r\nkey\n";
        QTest::newRow("lone CR at a piece's end") << beforeEnd + "\rkey\rkey\n";
        // CR, CR, LF lie at piece - 2, piece - 1 and piece: the first CR is a break by itself, the
        // second belongs to the LF beyond the border.
        QTest::newRow("CR CR LF across a piece's end") << beforeEnd.left(piece - 2) + "\r\r\nkey\n";
        QTest::newRow("LF at a piece's end") << beforeEnd + "\nkey\n";
        QTest::newRow("file of one piece ending with CR") << beforeEnd + "\r";
        // The file is exactly one piece long and its last byte ends the word, with no line end
        // after it.
        QTest::newRow("file of one piece ending with an occurrence") << fillTo({}, piece - 4) + "\nkey";
        QTest::newRow("file ending with CR after a piece") << beforeEnd + "\r\nkey\r";
        QTest::newRow("line longer than a piece")
            << fillTo({}, 1000) + "\nkey" + QByteArray(piece, 'x') + " key " + QByteArray(piece / 2, 'y') + " key\r\nkey\n";
        // The line has to be carried over several reads, and the index of its second hit counts
        // from the start of the line, not of a piece.
        QTest::newRow("line longer than several pieces")
            << "key " + QByteArray(5 * piece, 'x') + " key\r\n" + fillTo({}, piece) + "\r\nkey\n";
        // Each line with its break fills exactly one piece, so nothing unfinished is left over at
        // the first border.
        QTest::newRow("lines of a piece's length") << (QByteArray(piece - 1, 'k') + "\n").repeated(4) + "key";
        // \xc3 is the byte at piece - 1 and \xbc the one at piece, so read as UTF-8 the umlaut is
        // cut in half.
        QByteArray cut = fillTo({}, piece - 6) + "\nkey \xc3\xbc key\n";
        // Puts a byte order mark at offset 2 * piece. Away from the start of the file it is a
        // character of its line and moves the key after it.
        cut = fillTo(cut, 2 * piece - 1) + "\n\xef\xbb\xbfkey \xc3\xbc\n";
        QTest::newRow("character and byte order mark at a piece's end") << cut;
        // Offset 65536 is the first that no longer counts, so this file is searched, while the
        // zero byte one place earlier in the next row makes the file unreadable.
        QTest::newRow("NUL past the part that shows a binary") << fillTo({}, 65536) + QByteArray(1, '\0') + "\nkey\n";
        QTest::newRow("NUL at the end of the part that shows a binary")
            << fillTo({}, 65535) + QByteArray(1, '\0') + "key\n";
        // The two long parts make lines that reach across borders; \xc3 and \xfc are broken as
        // UTF-8 but characters in Latin-1.
        const QByteArray parts[] = {"key", "KEY", "k", "ey", " ", "\r", "\n", "\r\n", "\xc3\xbc", "\xc3", "\xfc",
                                    QByteArray(3000, 'x'), QByteArray(150000, 'z')};
        for (quint32 seed : {3u, 4u}) {
            QRandomGenerator random(seed);
            QByteArray bytes;
            while (bytes.size() < 4 * piece + 123)
                bytes += parts[random.bounded(int(sizeof(parts) / sizeof(parts[0])))];
            QTest::addRow("random lines over many pieces %u", seed) << bytes;
        }
    }
    void piecesMatchAnIndependentSearch()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("pieces.orv");
        QVERIFY(writeFile(path, bytes));
        // "y k" and "x key" contain a blank, so they can match across words, the second one at the
        // end of a long run of x.
        const QStringList expressions{"key", "KEY", "y k", QString::fromUtf8("\xc3\xbc"), "x key"};
        EngineThread engine;
        for (const char *codecName : {"ISO 8859-1", "UTF-8"}) {
            for (int flags = 0; flags < 4; ++flags) {
                for (const QString &expression : expressions) {
                    SearchRequest r = request(expression, SearchRequest::FindAll, {diskFile(path)});
                    r.codecName = QString::fromLatin1(codecName);
                    r.caseSensitive = flags & 1;
                    r.wholeWords = flags & 2;
                    const SearchResultSet result = engine.run(r);
                    QCOMPARE(result.files.size(), 1);
                    const OracleFile expected =
                        oracleSearch(bytes, r.codecName, expression, r.caseSensitive, r.wholeWords, false);
                    const QString difference = differenceFromOracle(result.files[0], expected);
                    QVERIFY2(difference.isEmpty(), QStringLiteral("%1 in %2%3%4: %5")
                                                       .arg(expression, r.codecName,
                                                            r.caseSensitive ? QStringLiteral(", case") : QString(),
                                                            r.wholeWords ? QStringLiteral(", words") : QString(), difference)
                                                       .toUtf8());
                }
            }
        }
    }

    void hitsAreCapped_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("occurrences");
        // The first number is passed on as the request's mode: 0 is find all, 1 is count.
        QTest::newRow("find all over the cap") << 0 << 12000;
        QTest::newRow("find all at the cap") << 0 << 10000;
        QTest::newRow("find all just below the cap") << 0 << 9999;
        QTest::newRow("find all stopping mid-line") << 0 << 10001;
        QTest::newRow("count over the cap") << 1 << 12000;
    }
    void hitsAreCapped()
    {
        QFETCH(int, mode);
        QFETCH(int, occurrences);
        // Two occurrences a line, and an odd number gets a last line with one: 9999 gives 4999
        // full lines and a single key.
        QString text = QStringLiteral("key key\n").repeated(occurrences / 2);
        if (occurrences % 2)
            text += QStringLiteral("key");
        EngineThread engine;
        const SearchResultSet result = engine.run(request("key", mode, {editorFile("a", text), editorFile("b", "key")}));
        const int expected = qMin(occurrences, 10000);
        QCOMPARE(result.files[0].hitCount, expected);
        QCOMPARE(result.files[0].hits.size(), mode == SearchRequest::Count ? 0 : expected);
        if (mode != SearchRequest::Count)
            QCOMPARE(result.files[0].hits.last().line, (expected - 1) / 2);
        // Reaching the cap is enough: exactly 10000 occurrences set the flag though none was left
        // out, 9999 do not.
        QCOMPARE(result.files[0].tooManyHits, occurrences >= 10000);
        // The cap holds for each file by itself, so the second file is still searched.
        QCOMPARE(result.files[1].hitCount, 1);
    }

    void findNextAcrossFiles_data()
    {
        QTest::addColumn<QString>("currentFile");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("startLine");
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<QString>("foundIn");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("index");
        // b holds "key" at (1, 4) and (5, 10); a and c hold it at (0, 0).
        QTest::newRow("forward in start file") << "B" << true << false << 1 << 0 << "b" << 1 << 4;
        // Forward includes a hit that starts at the given index; backward takes only hits that
        // start before it. A start at 5, 10 therefore finds the hit there when going forward and
        // the one at 1, 4 when going backward.
        QTest::newRow("forward at the index") << "b" << true << false << 5 << 10 << "b" << 5 << 10;
        QTest::newRow("forward into next file") << "b" << true << false << 5 << 11 << "c" << 0 << 0;
        QTest::newRow("backward excludes index") << "b" << false << false << 5 << 10 << "b" << 1 << 4;
        QTest::newRow("backward includes index-1") << "b" << false << false << 5 << 11 << "b" << 5 << 10;
        QTest::newRow("backward into previous file") << "b" << false << false << 1 << 4 << "a" << 0 << 0;
        // A position past the end acts like the end of the text, so going backward finds the last
        // hit.
        QTest::newRow("start line beyond the end") << "b" << false << false << 99 << 99 << "b" << 5 << 10;
        // When the current file is not in the list, the search begins at the first file, or at the
        // last going backward, and the start position has no effect: the hit at 0, 0 is found
        // although the start says 5, 5.
        QTest::newRow("unknown file forward") << "zzz" << true << true << 5 << 5 << "a" << 0 << 0;
        QTest::newRow("unknown file backward") << "zzz" << false << true << 5 << 5 << "c" << 0 << 0;
    }
    void findNextAcrossFiles()
    {
        QFETCH(QString, currentFile);
        QFETCH(bool, forward);
        QFETCH(bool, wrap);
        QFETCH(int, startLine);
        QFETCH(int, startIndex);
        QFETCH(QString, foundIn);
        QFETCH(int, line);
        QFETCH(int, index);
        const QString b = "x\nabc key\n\n\n\nxxxxxxxxxxkey\n";
        SearchRequest r = request("key", SearchRequest::FindNext,
                                  {editorFile("a", "key"), editorFile("b", b, 1), editorFile("c", "key", 2)});
        // The first row gives "B" for the file "b", so the name is matched without regard to case.
        r.currentFile = currentFile;
        r.forward = forward;
        r.wrapAround = wrap;
        r.startLine = startLine;
        r.startIndex = startIndex;
        EngineThread engine;
        const SearchResultSet result = engine.run(r);
        QCOMPARE(result.files.size(), 1);
        QCOMPARE(result.files[0].path, foundIn);
        QCOMPARE(result.files[0].hitCount, 1);
        QCOMPARE(result.files[0].hits[0].line, line);
        QCOMPARE(result.files[0].hits[0].index, index);
    }

    // Two unsaved editors share a name: the search starts in the current one, known by its
    // identity, in either direction; without one it starts at the first of the name.
    void findNextStartsInTheCurrentOfTwoNamesakes_data()
    {
        QTest::addColumn<quintptr>("currentEditor");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("foundInTab");
        QTest::addColumn<int>("line");
        QTest::newRow("second, forward") << quintptr(0x20) << true << 1 << 1;
        // Nothing lies before the start of the second text, so the search moves back into the
        // first, which has the same path.
        QTest::newRow("second, backward into the first") << quintptr(0x20) << false << 0 << 0;
        QTest::newRow("first, forward") << quintptr(0x10) << true << 0 << 0;
        // Without an identity only the shared name is left, and the first file bearing it is
        // taken.
        QTest::newRow("no identity, forward") << quintptr(0) << true << 0 << 0;
    }
    void findNextStartsInTheCurrentOfTwoNamesakes()
    {
        QFETCH(quintptr, currentEditor);
        QFETCH(bool, forward);
        QFETCH(int, foundInTab);
        QFETCH(int, line);
        SearchFile first = editorFile("/work/New", "key one\n", 0);
        first.editorId = 0x10;
        SearchFile second = editorFile("/work/New", "x\nkey two\n", 1);
        second.editorId = 0x20;
        SearchRequest r = request("key", SearchRequest::FindNext, {first, second});
        r.currentFile = "/work/New";
        r.currentEditorId = currentEditor;
        r.forward = forward;
        EngineThread engine;
        const SearchResultSet result = engine.run(r);
        QCOMPARE(result.files.size(), 1);
        QCOMPARE(result.files[0].editorTabIndex, foundInTab);
        QCOMPARE(result.files[0].hits[0].line, line);
    }

    // One file: the part after the start comes first, then with wrap around the part before it;
    // without wrap around nothing; unreadable files met on the way are listed before the hit.
    void findNextWrapsInOneFile()
    {
        QTemporaryDir dir;
        const QString text = "key one\nkey two\n";
        SearchRequest r = request("key", SearchRequest::FindNext, {editorFile("only", text)});
        r.currentFile = "only";
        r.startLine = 1;
        r.startIndex = 1;
        EngineThread engine;
        QVERIFY(engine.run(r).files.isEmpty());
        r.wrapAround = true;
        SearchResultSet result = engine.run(r);
        QCOMPARE(result.files.size(), 1);
        QCOMPARE(result.files[0].hits[0].line, 0);
        r.startIndex = 0;
        // With index 0 the word at the start position itself is found before the search wraps
        // round.
        QCOMPARE(engine.run(r).files[0].hits[0].line, 1);

        r.files = {editorFile("only", "nothing"), diskFile(dir.filePath("gone")), editorFile("last", "key")};
        r.startLine = 0;
        result = engine.run(r);
        // The first file was read and holds no hit, so it is left out; the missing one is listed
        // before the file with the hit.
        QCOMPARE(result.files.size(), 2);
        QVERIFY(result.files[0].unreadable);
        QCOMPARE(result.files[1].path, QStringLiteral("last"));
    }

    // A 200 MB file on one line with a few hits is searched and a request cancelled while it
    // runs (or still queued) ends with a cancelled result; cancelling another run stops nothing.
    void cancelAndHugeLine()
    {
        QTemporaryDir dir;
        const QString huge = dir.filePath("huge.bas");
        {
            QFile file(huge);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(1 << 20, 'x');
            for (int i = 0; i < 200; ++i)
                QCOMPARE(file.write(block), qint64(block.size()));
            QVERIFY(file.write(" needle ") > 0);
        }
        EngineThread engine;
        const SearchResultSet single = engine.run(request("needle", SearchRequest::FindAll, {diskFile(huge)}, 3));
        QCOMPARE(single.hitCount(), 1);
        // 200 blocks of 1 << 20 bytes come first, then a blank, so the word starts one past 200 <<
        // 20, which still fits an int.
        QCOMPARE(single.files[0].hits[0].index, (200 << 20) + 1);
        // The text is cut from the start of the line, so it does not show the word that was found.
        QCOMPARE(single.files[0].hits[0].text, QString(200, 'x') + " ...");

        QString many;
        for (int i = 0; i < 200000; ++i)
            many += QStringLiteral("line of text\n");
        QVector<SearchFile> files;
        // QString shares its data, so the 40 entries hold the same 2.6 million characters without
        // copying them here.
        for (int i = 0; i < 40; ++i)
            files << editorFile(QString::number(i), many);
        QSignalSpy finished(engine.engine, &SearchEngine::signalFinished);
        QSignalSpy progress(engine.engine, &SearchEngine::signalProgress);
        // No request has the id 7, so this cancel must leave runs 8 and 9 alone.
        engine.engine->cancel(7);
        emit engine.signalRequest(request("text", SearchRequest::Count, files, 8));
        emit engine.signalRequest(request("text", SearchRequest::Count, files, 9));
        QElapsedTimer clock;
        clock.start();
        // Waits for the first progress signal, so that the cancel meets run 8 after it has
        // started.
        while (progress.isEmpty() && clock.elapsed() < 120000)
            progress.wait(1000);
        engine.engine->cancel(8);
        EngineThread::waitFor(finished, 1);
        SearchResultSet first = finished.at(0).at(0).value<SearchResultSet>();
        QCOMPARE(first.runId, quint64(8));
        // The run may finish just before the cancel arrives, so both outcomes are accepted; a
        // complete result must then hold all files.
        if (first.cancelled) {
            QVERIFY(first.files.size() <= files.size());
        } else {
            QCOMPARE(first.files.size(), files.size()); // the run ended before the cancel came
        }
        engine.engine->cancel(9);
        // The count is two because a cancelled run sends its finished signal as well.
        EngineThread::waitFor(finished, 2);
        const SearchResultSet second = finished.at(1).at(0).value<SearchResultSet>();
        QCOMPARE(second.runId, quint64(9));
        QVERIFY(second.cancelled || second.files.size() == files.size());

        // A request whose run was cancelled before it started stops at its first check.
        engine.engine->cancel(10);
        // The cancel came before the request existed, so the engine has to remember the id. The
        // result still lists one file, the one at which the run stopped, without hits.
        const SearchResultSet queued = engine.run(request("text", SearchRequest::FindAll, files, 10));
        QVERIFY(queued.cancelled);
        QCOMPARE(queued.files.size(), 1);
        QVERIFY(queued.files[0].hits.isEmpty());
    }
};

// Needs only a core application with an event loop, so the test runs without a display.
QTEST_GUILESS_MAIN(TestSearchEngine)
#include "tst_searchengine.moc"
