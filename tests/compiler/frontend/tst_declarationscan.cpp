#include "FrontendFixture.h"

#include "frontend/DeclarationScan.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/KeywordTable.h"
#include "frontend/PlainLineFilter.h"
#include "frontend/ScannerFreshLine.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <QRandomGenerator>
#include <QtTest>
#include <memory>
#include <utility>

// The first pass passes over plain lines without taking their tokens: its outcome on tricky
// programs, and every line the filter calls plain checked against the scanner's own reading.
namespace {

// What the scanner's window and line count hold, to compare a passed-over line with a read one.
QByteArray windowState()
{
    const ScannerState &s = frontendState().scanner;
    QByteArray state;
    QTextStream(&state) << int(s.current) << ' ' << int(s.next) << ' ' << s.readPosition << ' ' << s.lineLength << ' '
                        << s.inString << s.inComment << s.endOfFile << s.exhausted << s.lineWasSplit << s.lineFeedIsInserted
                        << ' ' << compilerState().currentLine << ' ' << compilerState().linesRead << ' '
                        << QByteArray(s.line(), s.lineLength).toHex();
    return state;
}

QList<int> remainingTokens()
{
    QList<int> codes;
    for (int code = nextToken(); code != 0; code = nextToken())
        codes << code;
    return codes;
}

QByteArray printable(const QByteArray &line)
{
    return line.toPercentEncoding(" =+-*/()<>,;.\"'#$_");
}

} // namespace

class TestDeclarationScan : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

    static void declareLabels(PlainLineFilter &filter, const QByteArrayList &labels)
    {
        for (const QByteArray &label : labels) {
            insertSymbol(globalTable(), SP_LabelName, label.constData(), label.size());
            filter.addLabel(label);
        }
    }

    // Reads "A" and its line end, then line, then "B = 1": once token by token, once passing
    // over line. Both must leave the same window and the same tokens after it, the first
    // without a message or a token that the first pass looks at.
    void checkPassingOver(const QByteArray &line, bool lastLine)
    {
        const QByteArray source = "A\r\n" + line + (lastLine ? QByteArray() : QByteArray("B = 1\r\n"));
        const QByteArray context = "line " + printable(line);
        ScannerState &s = frontendState().scanner;
        s.firstPass = true;
        const int messagesBefore = m_fixture->messageCount();

        openSourceData(source);
        QCOMPARE(nextToken(), int(SP_Name));
        QCOMPARE(nextToken(), int(SP_LF));
        QList<int> lineTokens;
        bool colonAfterName = false;
        const bool stopped = FrontendFixture::stops([&] {
            bool name = false;
            for (int code = nextToken(); code != 0; code = nextToken()) {
                lineTokens << code;
                colonAfterName = colonAfterName || (name && code == SP_Colon);
                // As the first pass tells a name: no string's text, no keyword.
                const char first = s.tokenText[0];
                name = code != SP_STRING_Text && code != SP_STRING_Code && ((first >= 'A' && first <= 'Z') || first == '_' || first == '$')
                       && keywordCode(s.tokenText, s.tokenLength) == 0;
                if (code == SP_LF)
                    break;
            }
        });
        QVERIFY2(!stopped && m_fixture->messageCount() == messagesBefore, context);
        QVERIFY2(!lineTokens.isEmpty() && lineTokens.last() == SP_LF && lineTokens.count(SP_LF) == 1, context);
        QVERIFY2(lineTokens.first() != SP_LabelName && !colonAfterName, context);
        for (int code : lineTokens)
            QVERIFY2(!isRoutineKeyword(code), context);
        const QByteArray readState = windowState();
        const QList<int> readRest = remainingTokens();

        openSourceData(source);
        nextToken();
        nextToken();
        int length = 0;
        const char *fresh = freshLine(length);
        QVERIFY2(fresh, context);
        skipFreshLine();
        QCOMPARE(windowState(), readState);
        QCOMPARE(remainingTokens(), readRest);
        s.firstPass = false;
    }

    // Reads "A", then "X = 1" and lines, then "SUB ZZ" up to "ZZ": once token by token, once
    // passing over the plain lines from "X = 1" on as the first pass does. Both must raise the
    // same messages and leave the same window and the same tokens after it.
    void checkPassingAhead(const QByteArray &lines)
    {
        const QByteArray source = "A\r\nX = 1\r\n" + lines + "SUB ZZ\r\n";
        const QByteArray context = "lines " + printable(lines);
        ScannerState &s = frontendState().scanner;
        s.firstPass = true;
        int messagesBefore = m_fixture->messageCount();
        openSourceData(source);
        int code = 0;
        const bool readStopped = FrontendFixture::stops([&] {
            do {
                code = nextToken();
            } while (code != 0 && QByteArray(s.tokenText) != "ZZ");
        });
        const int readMessages = m_fixture->messageCount() - messagesBefore;
        const QByteArray readState = readStopped ? QByteArray() : windowState();
        const QList<int> readRest = readStopped ? QList<int>() : remainingTokens();

        // A stopped compile has released its arena: the second reading starts a new one.
        if (readStopped)
            FrontendFixture::renew(m_fixture);
        messagesBefore = m_fixture->messageCount();
        openSourceData(source);
        s.firstPass = true;
        PlainLineFilter filter;
        const bool passStopped = FrontendFixture::stops([&] {
            nextToken();
            nextToken();
            skipPlainLines(filter);
            for (code = nextToken(); code != 0 && QByteArray(s.tokenText) != "ZZ"; code = nextToken()) {
                if (code == SP_LF)
                    skipPlainLines(filter);
            }
        });
        QVERIFY2(passStopped == readStopped, context);
        QVERIFY2(m_fixture->messageCount() - messagesBefore == readMessages, context);
        if (!readStopped) {
            QVERIFY2(code != 0, context);
            QVERIFY2(windowState() == readState, context);
            QVERIFY2(remainingTokens() == readRest, context);
        }
        s.firstPass = false;
    }

    // Messages, the names the pass declared and the subroutines it defined, in order.
    static QStringList outcome(const FrontendFixture &fixture, bool stopped)
    {
        QStringList result;
        for (int i = 0; i < fixture.messageCount(); ++i)
            result << QStringLiteral("message %1 line %2").arg(fixture.messageIds().at(i)).arg(fixture.messageLine(i));
        // A stopped compile has released its arena, and the tables with it.
        if (stopped)
            return result << QStringLiteral("stopped");
        for (const SymbolEntry *entry = globalTable()->first; entry; entry = entry->orderLink) {
            if (entry->kind == SP_LabelName)
                result << QStringLiteral("label %1").arg(entry->name());
            else if (entry->kind == SP_Process)
                result << QStringLiteral("task %1").arg(entry->name());
            else if (entry->kind == SP_Subroutine)
                result << QStringLiteral("sub %1").arg(entry->name());
        }
        for (const FunctionDefinition *definition = subroutineDefinitions().head; definition; definition = definition->next)
            result << QStringLiteral("definition %1 %2").arg(definition->name).arg(definition->parameterCount);
        return result;
    }

private slots:
    void init() { m_fixture = std::make_unique<FrontendFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void firstPassOutcome_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("labels among plain lines")
            << QByteArray("?\r\nA = 1\r\nL1:\r\nB = 2 ' x\r\nL2:\r\n!\r\n") << QStringList{"label L1", "label L2"};
        QTest::newRow("label name first on a later line")
            << QByteArray("?\r\nL1:\r\nX = 1\r\nL1 = 2\r\nGOTO L1\r\n  l1\r\n!\r\n")
            << QStringList{"message 6079 line 3", "message 6079 line 5", "label L1"};
        QTest::newRow("label after a statement") << QByteArray("?\r\nX = 1 L2:\r\nY = 2\r\n!\r\n") << QStringList{"message 6080 line 2"};
        QTest::newRow("colon and keyword in strings and comments")
            << QByteArray("?\r\nPRINT \"L3:\", \"SUB S\"\r\nX = 1 ' L4: TASK T\r\n' SUB Q\r\nPRINT \"a\"\"b:\"\r\n!\r\n") << QStringList{};
        QTest::newRow("colons after numbers, strings and keywords")
            << QByteArray("?\r\nSWITCH X\r\nCASE 1:\r\nDEFAULT:\r\nCASE \"A\":\r\nSET DATA:\r\nON ERROR:\r\nCASE Y:\r\n:\r\n"
                          "X = 1\r\n  set   data\r\nSET = 2\r\n!\r\n")
            << QStringList{"message 6080 line 8", "message 6079 line 10", "label SET_DATA", "label ON_ERROR"};
        QTest::newRow("lower case")
            << QByteArray("?\r\nsub s1(long a, b)\r\nend\r\nlabel1:\r\nLabel1 = 3\r\ntask main\r\nend\r\n!\r\n")
            << QStringList{"message 6079 line 4", "sub S1", "label LABEL1", "task MAIN", "definition S1 2"};
        QTest::newRow("routine heads after plain lines")
            << QByteArray("?\r\nX = 1\r\nSUB S(LONG A; STRING B$)\r\nY = 2\r\nTASK T\r\nINTTASK I\r\n"
                          "SPEEDSUB Q(ARRAY Z(3) OF BYTE)\r\nEND\r\n!\r\n")
            << QStringList{"sub S", "task T", "task I", "sub Q", "definition S 2", "definition Q 1"};
        QTest::newRow("array parameter broken across lines")
            << QByteArray("?\r\nSUB S(ARRAY Z(3)\r\nOF BYTE)\r\nL5:\r\nX = 1\r\n!\r\n")
            << QStringList{"message 6237 line 2", "sub S", "label L5", "definition S 1"};
        QTest::newRow("line continued by &")
            << QByteArray("?\r\nX = 1 + &\r\nL6:\r\nY = 2 &\r\n+ 3\r\nL7:\r\n!\r\n") << QStringList{"message 6080 line 3", "label L7"};
        QTest::newRow("string continued by &")
            << QByteArray("?\r\nPRINT \"ab &\r\nL8:\r\nX = 1\r\n!\r\n") << QStringList{"message 6230 line 2"};
        QTest::newRow("unterminated string") << QByteArray("?\r\nPRINT \"ab\r\nL9:\r\nX = 1\r\n!\r\n")
                                             << QStringList{"message 6230 line 1", "label L9"};
        QTest::newRow("string left open runs into a later line")
            << QByteArray("?\r\nPRINT \"ab\r\nX = 1\r\nY = \"\xE9\"\r\n!\r\n")
            << QStringList{"message 6230 line 1", "message 6203 line 3", "stopped"};
        QTest::newRow("bytes above 127 in a comment and a string")
            << QByteArray("?\r\nX = 1 ' \xE9\r\nPRINT \"\xE9\"\r\nL10:\r\n!\r\n") << QStringList{"label L10"};
        QTest::newRow("byte above 127 in a statement") << QByteArray("?\r\nX = 1\r\nY = \xE9\r\n!\r\n")
                                                       << QStringList{"message 6203 line 2", "stopped"};
        QTest::newRow("numbers that raise messages")
            << QByteArray("?\r\nX = 12B\r\nY = 1.5E3\r\nZ = 0FFH\r\nW = 12Q\r\nV = 1.5.2\r\n!\r\n")
            << QStringList{"message 6022 line 1", "message 6023 line 4"};
        QTest::newRow("unexpected characters")
            << QByteArray("?\r\nX = 1 @\r\nY = [2]\r\nL11:\r\n!\r\n")
            << QStringList{"message 6459 line 1", "message 6229 line 2", "label L11"};
        QTest::newRow("tabs and control bytes")
            << QByteArray("?\r\n\tX\t=\x01 1\r\n\x02L12\x03:\r\n\tL12\x7f\r\n!\r\n")
            << QStringList{"message 6079 line 3", "message 6459 line 3", "label L12"};
        QTest::newRow("lone CR and LF line ends")
            << QByteArray("?\rX = 1\nL13:\rL13 = 1\n!\r\n") << QStringList{"message 6079 line 3", "label L13"};
        QTest::newRow("long line cut with a label in its last piece")
            << QByteArray("?\r\n" + QByteArray(270, ' ') + "L14:\r\nX = 1\r\nL14 = 2\r\n!\r\n")
            << QStringList{"message 6079 line 3", "label L14"};
        QTest::newRow("last line without line end")
            << QByteArray("?\r\nL15:\r\nX = 1\r\nL15") << QStringList{"message 6079 line 3", "label L15"};
        // Lines after a plain one are judged as they stand in the source before they are read.
        QTest::newRow("control bytes after plain lines")
            << QByteArray("?\r\nX = 1\r\nY\x01 = 2\r\nZ = 3 ' \x02\r\nL16:\r\nW = 4\r\nL16 = 5\r\n!\r\n")
            << QStringList{"message 6079 line 6", "label L16"};
        QTest::newRow("dropped control byte joins a label's name")
            << QByteArray("?\r\nX = 1\r\nL\x1a"
                          "17:\r\nY = 2\r\nL17 = 3\r\n!\r\n")
            << QStringList{"message 6079 line 4", "label L17"};
        QTest::newRow("lone CR after plain lines")
            << QByteArray("?\r\nX = 1\r\nY = 2\rL18:\r\nZ = 3 ' a\rL18 = 4\r\n!\r\n") << QStringList{"message 6079 line 5", "label L18"};
        QTest::newRow("zero byte after plain lines")
            << QByteArray("?\r\nX = 1\r\nY = 2 \0\r\nL19:\r\nZ = 3\r\n!\r\n", 35) << QStringList{"label L19"};
        // Reading takes a line whole up to 256 bytes before its line end.
        const QByteArray labelAfterBlanks = "L20:\r\nY = 2\r\nL20 = 3\r\n!\r\n";
        const QStringList labelFound{"message 6079 line 4", "label L20"};
        QTest::newRow("line of 256 bytes after plain lines") << QByteArray("?\r\nX = 1\r\n" + QByteArray(250, ' ') + labelAfterBlanks) << labelFound;
        QTest::newRow("line of 257 bytes after plain lines") << QByteArray("?\r\nX = 1\r\n" + QByteArray(251, ' ') + labelAfterBlanks) << labelFound;
        QTest::newRow("line of 258 bytes after plain lines") << QByteArray("?\r\nX = 1\r\n" + QByteArray(252, ' ') + labelAfterBlanks) << labelFound;
        QTest::newRow("line of 259 bytes after plain lines") << QByteArray("?\r\nX = 1\r\n" + QByteArray(253, ' ') + labelAfterBlanks) << QStringList{};
        QTest::newRow("line of 256 bytes with LF after plain lines")
            << QByteArray("?\nX = 1\n" + QByteArray(251, ' ') + "L21:\nY = 2\nL21 = 3\n!\n") << QStringList{"message 6079 line 4", "label L21"};
        QTest::newRow("line of 257 bytes with LF after plain lines")
            << QByteArray("?\nX = 1\n" + QByteArray(252, ' ') + "L21:\nY = 2\nL21 = 3\n!\n") << QStringList{"message 6079 line 4", "label L21"};
        QTest::newRow("line of 258 bytes with LF after plain lines")
            << QByteArray("?\nX = 1\n" + QByteArray(253, ' ') + "L21:\nY = 2\nL21 = 3\n!\n") << QStringList{};
        // Reading refills its buffer of the source at the end of a chunk of 65,536 bytes.
        for (const char *line : {"X = 1\r\n", "XY = 12\r\n", "X = 1\n"}) {
            QTest::addRow("plain lines across chunks: %s", QByteArray(line).trimmed().constData())
                << QByteArray("?\r\n" + QByteArray(line).repeated(20000) + "L22:\r\nY = 2\r\nL22 = 3\r\nTASK T\r\n!\r\n")
                << QStringList{"message 6079 line 20003", "label L22", "task T"};
        }
    }

    void firstPassOutcome()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, expected);
        openSourceData(source);
        const bool stopped = FrontendFixture::stops([] { runFirstPass(); });
        QCOMPARE(outcome(*m_fixture, stopped), expected);
    }

    void plainLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("plain");
        QTest::newRow("assignment") << QByteArray("  GL = GL + V * (3 - 1) / 4\r\n") << true;
        QTest::newRow("empty") << QByteArray("\r\n") << true;
        QTest::newRow("LF alone") << QByteArray("X = 1\n") << true;
        QTest::newRow("comment with anything") << QByteArray("X = 1 ' : SUB \" & \xE9\r\n") << true;
        QTest::newRow("strings with doubled quotes and code suffixes")
            << QByteArray("PRINT \"a:\"\"b\", \"01\"B, \"0F\"%, \"\"\r\n") << true;
        QTest::newRow("numbers") << QByteArray("X = 12 + 1.5 + 3. - 0\r\n") << true;
        QTest::newRow("device sign and operators") << QByteArray("PRINT #1, X <= 2; Y <> 3\r\n") << true;
        QTest::newRow("label name later on the line") << QByteArray("GOTO L1\r\n") << true;
        QTest::newRow("label name first") << QByteArray(" L1 = 2\r\n") << false;
        QTest::newRow("label's first part first") << QByteArray("MY = 2\r\n") << false;
        QTest::newRow("label name first in lower case") << QByteArray("l1\r\n") << false;
        QTest::newRow("longer name with a label's start") << QByteArray("L1X = 2\r\n") << true;
        QTest::newRow("colon after a number") << QByteArray("CASE 1:\r\n") << true;
        QTest::newRow("colon after a keyword") << QByteArray("DEFAULT :\r\n") << true;
        QTest::newRow("colon after a string") << QByteArray("CASE \"A\":\r\n") << true;
        QTest::newRow("colons alone") << QByteArray(": ::\r\n") << true;
        QTest::newRow("colon after a name") << QByteArray("CASE X:\r\n") << false;
        QTest::newRow("colon after a one-letter word") << QByteArray("A:\r\n") << false;
        QTest::newRow("colon after a keyword after a word") << QByteArray("SET DATA:\r\n") << false;
        QTest::newRow("subroutine keyword") << QByteArray("EXIT SUB\r\n") << false;
        QTest::newRow("task keyword in lower case") << QByteArray("x = 1 task\r\n") << false;
        QTest::newRow("routine keyword inside a name") << QByteArray("SUBX = TASK1\r\n") << true;
        for (const char *keyword : {"TASK", "INTTASK", "SPEEDTASK", "SUB", "SPEEDSUB", "speedTask", "Sub"})
            QTest::addRow("routine keyword %s", keyword) << QByteArray("X = 1 " + QByteArray(keyword) + "\r\n") << false;
        // Words are told from routine keywords by their first and last characters as the line
        // is passed, and looked back at only when both may match.
        QTest::newRow("words shaped as routine keywords") << QByteArray("X = SUBK + TASB + STOP_TASK + IB\r\n") << true;
        QTest::newRow("routine keyword after a word") << QByteArray("X = 1: END\tSUB\r\n") << false;
        QTest::newRow("routine keyword before a colon") << QByteArray("X = 1: TASK:\r\n") << false;
        QTest::newRow("routine keyword right after a code suffix") << QByteArray("PRINT \"01\"BSUB\r\n") << false;
        QTest::newRow("keyword right after a code suffix, then a colon") << QByteArray("CASE \"1\"BDEFAULT:\r\n") << true;
        QTest::newRow("colon after a keyword, blanks and tabs") << QByteArray("X = 1: DEFAULT \t :\r\n") << true;
        QTest::newRow("colon after a name after a number") << QByteArray("X = 1 Y:\r\n") << false;
        QTest::newRow("colon after a name after a string") << QByteArray("PRINT \"A\" Y:\r\n") << false;
        QTest::newRow("name after a fraction") << QByteArray("X = 1.5E\r\n") << false;
        QTest::newRow("word shaped as a label's name") << QByteArray("MABCDEFL = 1\r\n") << true;
        QTest::newRow("label's name first, cut at the longest name")
            << QByteArray(QByteArray(40, 'N') + " = 1\r\n") << false;
        QTest::newRow("longer name cut at the longest name") << QByteArray(QByteArray(41, 'N') + " = 1\r\n") << false;
        QTest::newRow("line continuation") << QByteArray("X = 1 + &\r\n") << false;
        QTest::newRow("ampersand in a string") << QByteArray("PRINT \"a&&b\"\r\n") << false;
        QTest::newRow("unterminated string") << QByteArray("PRINT \"ab\r\n") << false;
        QTest::newRow("binary suffix") << QByteArray("X = 101B\r\n") << false;
        QTest::newRow("exponent") << QByteArray("X = 1E5\r\n") << false;
        QTest::newRow("underscore after digits") << QByteArray("X = 1_\r\n") << false;
        QTest::newRow("second point") << QByteArray("X = 1.5.2\r\n") << false;
        QTest::newRow("byte above 127") << QByteArray("X = \xE9\r\n") << false;
        QTest::newRow("DEL") << QByteArray("X = 1\x7f\r\n") << false;
        QTest::newRow("unexpected character") << QByteArray("X = @\r\n") << false;
        QTest::newRow("operator that is no token") << QByteArray("X = A[1]\r\n") << false;
        QTest::newRow("no line end") << QByteArray("X = 1") << false;
        // Blanks are passed eight at a time and the rest four bytes at a time: every run of
        // blanks up to two words and over, with a TAB anywhere in it, before lines of each kind
        // shifts their bytes through every place in a word.
        const std::pair<QByteArray, bool> afterBlanks[] = {
            {"X = 1", true}, {"", true}, {"' a: SUB", true}, {"PRINT \"a\"\"b\", \"01\"B", true}, {"L1:", false}, {"L1 = 2", false}, {"MY_LABEL = 1", false}, {"MY_LABELS = 1", true}, {"MY = 1", false}, {"SUB S", false}, {"X = 1 TASK", false}, {"X\x01", false}, {"CASE 1: DEFAULT :", true}, {"X = Y:", false}, {"speedTask", false}, {"SUBK = TASB", true}, {"SUB", false}};
        for (int blanks = 0; blanks <= 17; ++blanks) {
            for (int tab = -1; tab < blanks; tab += 3) {
                QByteArray lead(blanks, ' ');
                if (tab >= 0)
                    lead[tab] = '\t';
                for (const auto &[text, plain] : afterBlanks)
                    QTest::addRow("%d blanks, TAB at %d: %s", blanks, tab, text.constData()) << lead + text + "\r\n"
                                                                                             << plain;
            }
        }
    }

    void plainLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, plain);
        PlainLineFilter filter;
        declareLabels(filter, {"L1", "MY_LABEL", QByteArray(32, 'N')});
        QCOMPARE(filter.isPlain(line.constData(), line.size()), plain);
        if (plain) {
            checkPassingOver(line, false);
            checkPassingOver(line, true);
        } else if (!line.endsWith('\n')) {
            // The scanner ends a last line that has no line end: passing over it is the same.
            checkPassingOver(line, true);
        }
    }

    // Lines as they stand in the source: whatever reading would change (a control byte it
    // drops, a CR that ends the line, a line longer than it takes whole) or whose end is not in
    // reach is not plain, and only the first line counts.
    void plainLengthInSource_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("length");
        QTest::newRow("CR LF") << QByteArray("X = 1\r\nL1:\r\n") << 256 << 7;
        QTest::newRow("LF") << QByteArray("X = 1\nL1:\n") << 256 << 6;
        QTest::newRow("empty line") << QByteArray("\r\nX") << 256 << 2;
        QTest::newRow("comment with bytes above 127 and DEL") << QByteArray("' a \xE9\x7f\t\r\n") << 256 << 9;
        QTest::newRow("TAB in a string") << QByteArray("PRINT \"a\tb\"\r\n") << 256 << 13;
        QTest::newRow("control byte") << QByteArray("X\x01 = 1\r\n") << 256 << 0;
        QTest::newRow("control byte in a comment") << QByteArray("X = 1 ' a\x02\r\n") << 256 << 0;
        QTest::newRow("control byte in a string") << QByteArray("PRINT \"a\x02\"\r\n") << 256 << 0;
        QTest::newRow("Ctrl-Z") << QByteArray("X = 1\x1a\r\n") << 256 << 0;
        QTest::newRow("zero byte") << QByteArray("X = 1\0\r\n", 8) << 256 << 0;
        QTest::newRow("lone CR") << QByteArray("X = 1\rY = 2\r\n") << 256 << 0;
        QTest::newRow("lone CR in a comment") << QByteArray("' a\rX = 1\r\n") << 256 << 0;
        QTest::newRow("CR last") << QByteArray("X = 1\r") << 256 << 0;
        QTest::newRow("CR LF right after a word shaped as a routine keyword") << QByteArray("X = TASB\r\nSUB") << 256 << 10;
        QTest::newRow("no line end") << QByteArray("X = 1") << 256 << 0;
        QTest::newRow("line end at the limit") << QByteArray("X = 1\r\n") << 7 << 7;
        QTest::newRow("line end past the limit") << QByteArray("X = 1\r\n") << 6 << 0;
        QTest::newRow("CR at the limit") << QByteArray("X = 1\r\n") << 5 << 0;
        QTest::newRow("comment past the limit") << QByteArray("' a\r\n") << 3 << 0;
        QTest::newRow("longest line") << QByteArray(QByteArray(254, ' ') + "X\n") << 256 << 256;
        QTest::newRow("longer than the longest") << QByteArray(QByteArray(255, ' ') + "X\n") << 256 << 0;
        QTest::newRow("not plain") << QByteArray("SUB S\r\nX = 1\r\n") << 256 << 0;
    }

    void plainLengthInSource()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, limit);
        QFETCH(int, length);
        PlainLineFilter filter;
        // The filter reads up to its limit, which never lies past the bytes it is given.
        QCOMPARE(filter.plainLength(bytes.constData(), qMin(limit, int(bytes.size()))), length);
        if (length)
            QVERIFY(filter.isPlain(bytes.constData(), length));
    }

    // Plain lines after a plain line are passed where they stand in the source: the window
    // and the tokens after them are the same as when every line is read.
    void passingLinesAhead_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::newRow("none") << QByteArray();
        QTest::newRow("plain") << QByteArray("Y = 2\r\n  PRINT \"a\" ' b\r\n\r\nCASE 1:\r\n");
        QTest::newRow("LF line ends") << QByteArray("Y = 2\n\nZ = 3\n");
        QTest::newRow("control bytes") << QByteArray("Y = 2\r\nZ\x01 = 3\r\nW = 4 ' \x02\r\nV = 5\r\n");
        QTest::newRow("lone CR") << QByteArray("Y = 2\rZ = 3\r\nW = 4 ' a\rV = 5\r\n");
        QTest::newRow("longest line") << QByteArray("Y = 2\r\n" + QByteArray(253, ' ') + "X\r\nZ = 3\r\n");
        QTest::newRow("cut line") << QByteArray("Y = 2\r\n" + QByteArray(300, ' ') + "X\r\nZ = 3\r\n");
        QTest::newRow("not plain") << QByteArray("Y = 2\r\nSUB S\r\nZ = 3\r\n");
        QByteArray indented;
        for (int blanks = 0; blanks <= 17; ++blanks)
            indented += QByteArray(blanks, ' ') + "Y = 2\r\n" + QByteArray(blanks, ' ') + "\r\n" + QByteArray(blanks, '\t') + "' c\n";
        QTest::newRow("blanks of every length") << indented + "L1:\r\n";
        QTest::newRow("across chunks") << QByteArray("Y = 22\r\n").repeated(10000) + QByteArray("Y = 1\n").repeated(5000);
    }

    void passingLinesAhead()
    {
        QFETCH(QByteArray, lines);
        checkPassingAhead(lines);
    }

    // The same with lines changed at random places, also into bytes that reading drops or that
    // end a line: both ways raise the same scanner messages and leave the same window.
    void passingChangedLinesAhead()
    {
        const QByteArrayList bases = {"  GL = GL + V * (3 - 1) / 4\r\n", "PRINT #1, \"V=\", V ' x\r\n", "  CASE 1: DEFAULT:\n"};
        const QByteArrayList inserts = {"\x01", "\x1a", QByteArray(1, '\0'), "\r", "\n", "\t", "\x7f", "\xE9", "'", "\"", ":", "L1",
                                        "SUB", "&", " "};
        QRandomGenerator random(31);
        for (int round = 0; round < 300; ++round) {
            QByteArray lines;
            for (int n = 0; n < 3; ++n) {
                QByteArray line = bases.at(int(random.bounded(bases.size())));
                const int at = int(random.bounded(line.size() - 1));
                line.insert(at, inserts.at(int(random.bounded(inserts.size()))));
                lines += line;
            }
            // Errors add up to the compile's limit.
            FrontendFixture::renew(m_fixture);
            checkPassingAhead(lines);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Lines changed at random places into the characters that matter to the scanner: every
    // one the filter calls plain is read by the scanner without a message or a token that the
    // first pass looks at, and passing over it leaves the scanner as reading it does.
    void plainLinesAmongChangedLines()
    {
        const QByteArrayList bases = {
            "  GL = GL + V * (3 - 1) / 4\r\n",
            "PRINT #1, \"V=\", V; TAB(4)\r\n",
            "  IF GR > 2.5 THEN ' test\r\n",
            "GS$ = MID$(T$, 1, 2) + \"ab\"\r\n",
            "CALL S1(V, 7, GS$)\r\n",
            "  SET_BIT GL, 3\r\n",
            "  CASE 1: DEFAULT:\r\n",
            "  SET DATA 1\r\n",
        };
        const QByteArrayList inserts = {"\"", "'", ":", " :", "&", ".", "_", "$", "E", "B", "%", "#", "[", "\xE9", "\x7f",
                                        "\t", " ", "0", "H", "SUB", " TASK ", "L1", "1.", "\"\"", "<", ">=", "?", "!", "\r"};
        QRandomGenerator random(29);
        PlainLineFilter filter;
        declareLabels(filter, {"L1", "MY_LABEL"});
        int plainCount = 0;
        for (int round = 0; round < 400; ++round) {
            QByteArray line = bases.at(round % bases.size());
            for (int change = 0; change < 1 + round % 3; ++change) {
                const int at = int(random.bounded(line.size() - 1));
                const QByteArray insert = inserts.at(int(random.bounded(inserts.size())));
                if (random.bounded(2))
                    line.insert(at, insert);
                else
                    line.replace(at, 1, insert);
            }
            if (!line.endsWith('\n') || line.indexOf('\n') != line.size() - 1 || line.indexOf('\r') < line.size() - 2)
                continue;
            if (!filter.isPlain(line.constData(), line.size()))
                continue;
            ++plainCount;
            checkPassingOver(line, round % 2 == 0);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(plainCount > 40, QByteArray::number(plainCount));
    }

    // Where the window is not at the start of a whole line, or a string runs into it, nothing
    // may be passed over.
    void freshLineOnlyAtWholeLines_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("tokens");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("after a line end") << QByteArray("A\r\nB\r\n") << 2 << true;
        QTest::newRow("quote first on the line") << QByteArray("A\r\n\"B\"\r\n") << 2 << true;
        QTest::newRow("within a line") << QByteArray("A B\r\nC\r\n") << 1 << false;
        QTest::newRow("at the end") << QByteArray("A\r\n") << 2 << false;
        QTest::newRow("string left open before") << QByteArray("A \"B\r\nC\r\n") << 3 << false;
        QTest::newRow("string left open before, quote first") << QByteArray("A \"B\r\n\"C\r\n") << 3 << false;
        QTest::newRow("piece of a cut line") << QByteArray("A\r\n" + QByteArray(300, 'B') + "\r\n") << 2 << false;
        QTest::newRow("last piece of a cut line") << QByteArray(QByteArray(258, ' ') + "A\r\nB\r\n") << 1 << false;
        QTest::newRow("after a cut line") << QByteArray(QByteArray(258, ' ') + "A\r\nB\r\n") << 3 << true;
    }

    void freshLineOnlyAtWholeLines()
    {
        QFETCH(QByteArray, source);
        QFETCH(int, tokens);
        QFETCH(bool, fresh);
        frontendState().scanner.firstPass = true;
        openSourceData(source);
        QVERIFY(!FrontendFixture::stops([&] {
            for (int i = 0; i < tokens; ++i)
                nextToken();
        }));
        int length = 0;
        QCOMPARE(freshLine(length) != nullptr, fresh);
        frontendState().scanner.firstPass = false;
    }
};

QTEST_GUILESS_MAIN(TestDeclarationScan)
#include "tst_declarationscan.moc"
