#include "FrontendFixture.h"
#include "PageAccess.h"

#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Token
{
    int code;
    QByteArray text;
    SymbolEntry *symbol;
};

// Every token of the source after the "?" line, up to the end of the input.
QList<Token> scanAll(const QByteArray &source, bool firstPass = false)
{
    openSourceData(source);
    setScannerMode(ScanUsing);
    frontendState().scanner.firstPass = firstPass;
    QList<Token> tokens;
    for (int guard = 0; guard < 100000; ++guard) {
        int code = nextToken();
        if (code == 0)
            break;
        const ScannerState &s = frontendState().scanner;
        tokens << Token{code, QByteArray(s.tokenText, s.tokenLength), (code == s.tokenValue.code) ? nullptr : s.tokenValue.symbol};
    }
    return tokens;
}

struct FileScan
{
    int variables = 0;
    int numbers = 0; // of the value asked for
    int lineEnds = 0;
    int currentLine = 0;
};

// Writes the bytes to a file and scans it from there, counting tokens; false when the file
// could not be written.
bool scanFile(const QByteArray &bytes, double number, FileScan &counts)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("source.oip"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    openSource(file.fileName());
    setScannerMode(ScanUsing);
    counts = FileScan();
    for (int code = nextToken(); code != 0; code = nextToken()) {
        counts.variables += code == SP_Variable;
        counts.numbers += code == SP_Num && frontendState().scanner.tokenValue.symbol->value.number == number;
        counts.lineEnds += code == SP_LF;
    }
    counts.currentLine = compilerState().currentLine;
    return true;
}

QList<QByteArray> texts(const QList<Token> &tokens)
{
    QList<QByteArray> result;
    for (const Token &token : tokens)
        result << token.text;
    return result;
}

QList<int> codes(const QList<Token> &tokens)
{
    QList<int> result;
    for (const Token &token : tokens)
        result << token.code;
    return result;
}

} // namespace

class TestScanner : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FrontendFixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<FrontendFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("message");
        QTest::newRow("binary") << QByteArray("1011B") << 11.0 << int(TypeByte) << 0;
        QTest::newRow("binary bad digit") << QByteArray("12B") << 1.0 << int(TypeByte) << 6022;
        QTest::newRow("binary letter") << QByteArray("1A1B") << 1.0 << int(TypeByte) << 6021;
        QTest::newRow("hexadecimal") << QByteArray("0FFH") << 255.0 << int(TypeByte) << 0;
        QTest::newRow("hexadecimal wraps") << QByteArray("0FFFFFFFFH") << -1.0 << int(TypeLong) << 0;
        QTest::newRow("kilo") << QByteArray("2K") << 2048.0 << int(TypeWord) << 0;
        QTest::newRow("mega") << QByteArray("1M") << 1048576.0 << int(TypeLong) << 0;
        QTest::newRow("kilo letter") << QByteArray("2AK") << 2048.0 << int(TypeWord) << 6018;
        QTest::newRow("octal") << QByteArray("17O") << 15.0 << int(TypeByte) << 0;
        QTest::newRow("octal digit") << QByteArray("19O") << 1.0 << int(TypeByte) << 6020;
        QTest::newRow("octal letter") << QByteArray("1AO") << 1.0 << int(TypeByte) << 6019;
        QTest::newRow("real sign") << QByteArray("1.5E+3") << 1500.0 << int(TypeReal) << 0;
        QTest::newRow("exponent minus") << QByteArray("2E-3") << 0.002 << int(TypeReal) << 0;
        QTest::newRow("exponent") << QByteArray("1E5") << 100000.0 << int(TypeReal) << 0;
        QTest::newRow("real") << QByteArray("1.5") << 1.5 << int(TypeReal) << 0;
        QTest::newRow("real hex letter") << QByteArray("1.5A") << 1.5 << int(TypeReal) << 6024;
        QTest::newRow("real letter after") << QByteArray("1.5X") << 1.5 << int(TypeReal) << 6025;
        QTest::newRow("decimal prefix") << QByteArray("12A") << 12.0 << int(TypeByte) << 0;
        QTest::newRow("decimal letter after") << QByteArray("12X") << 12.0 << int(TypeByte) << 6023;
        QTest::newRow("one digit") << QByteArray("7") << 7.0 << int(TypeByte) << 0;
        QTest::newRow("one digit, letter after") << QByteArray("7X") << 7.0 << int(TypeByte) << 6023;
        QTest::newRow("one digit, suffix") << QByteArray("9H") << 9.0 << int(TypeByte) << 0;
        QTest::newRow("one digit, point") << QByteArray("5.5") << 5.5 << int(TypeReal) << 0;
        QTest::newRow("real, digits on both sides") << QByteArray("12.375") << 12.375 << int(TypeReal) << 0;
        QTest::newRow("real, lower-case exponent") << QByteArray("2.5e-1") << 0.25 << int(TypeReal) << 0;
        QTest::newRow("real, lower-case hex letter") << QByteArray("1.25f") << 1.25 << int(TypeReal) << 6024;
        QTest::newRow("real, letter after digits") << QByteArray("1.25q") << 1.25 << int(TypeReal) << 6025;
        QTest::newRow("real, point alone") << QByteArray("3.") << 3.0 << int(TypeReal) << 0;
    }

    // Under a locale whose decimal separator is a comma, "1.5" must still be one and a half.
    void numbers()
    {
        QFETCH(QByteArray, source);
        QFETCH(double, value);
        QFETCH(int, typeCode);
        QFETCH(int, message);
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            QSKIP("the de_DE.UTF-8 locale is not installed (tools/install-packages makes it)");
        const auto restore = qScopeGuard([&previous] { std::setlocale(LC_ALL, previous.c_str()); });
        QVERIFY2(std::strtod("1.5", nullptr) == 1.0, "the de_DE.UTF-8 locale reads a decimal point");
        QList<Token> tokens = scanAll(FrontendFixture::framed(source + "\r\n"));
        QCOMPARE(codes(tokens), QList<int>() << SP_START_OF_PROC << SP_LF << SP_Num << SP_LF << SP_END_OF_PROC << SP_LF);
        QVERIFY(tokens[2].symbol);
        QCOMPARE(tokens[2].symbol->value.number, value);
        QCOMPARE(tokens[2].symbol->type->code, typeCode);
        QCOMPARE(m_fixture->messageIds(), message ? QList<int>() << message : QList<int>());
        if (message)
            QCOMPARE(m_fixture->messageLine(0), 1);
    }

    // Decimal integers find their constants by their text: a spelling with leading zeros is
    // a constant of its own, and each compile finds the constants of its own table.
    void decimalIntegersFindTheirConstants()
    {
        const QByteArray source = "7 07 7 0 00 0 1023 1023 1024 1024 99999 99999 7\r\n";
        for (int compile = 0; compile < 2; ++compile) {
            FrontendFixture::renew(m_fixture);
            const QList<Token> tokens = scanAll(FrontendFixture::framed(source)).mid(2, 13);
            QHash<QByteArray, SymbolEntry *> byText;
            for (const Token &token : tokens) {
                QCOMPARE(token.code, int(SP_Num));
                QVERIFY(token.symbol);
                QCOMPARE(QByteArray(token.symbol->name(), token.symbol->nameLength), token.text);
                QCOMPARE(token.symbol->value.number, token.text.toDouble());
                QCOMPARE(symtabFind(frontendState().numberTable, token.text.constData()), token.symbol);
                QCOMPARE(byText.value(token.text, token.symbol), token.symbol);
                byText.insert(token.text, token.symbol);
            }
            const QList<SymbolEntry *> symbols = byText.values();
            QCOMPARE(QSet<SymbolEntry *>(symbols.begin(), symbols.end()).size(), 7);
            QCOMPARE(byText.value("1024")->type->code, int(TypeWord));
            QCOMPARE(m_fixture->messageCount(), 0);
        }
    }

    // Reals find their constants by their text too, also when a text met before has lost its
    // place to others: texts of up to eight characters and longer ones, each spelling its own.
    void realsFindTheirConstants()
    {
        QByteArray source = "1.5 1.50 12345.75 123456.75 1.5 12345.75 123456.75 2.5E3 2.5E3\r\n";
        for (int i = 0; i < 600; ++i)
            source += QByteArray::number(i < 300 ? i : 599 - i) + (i % 20 == 19 ? ".25\r\n" : ".25 ");
        const QList<Token> tokens = scanAll(FrontendFixture::framed(source));
        QHash<QByteArray, SymbolEntry *> byText;
        int reals = 0;
        for (const Token &token : tokens) {
            if (token.code != SP_Num || !(token.text.contains('.') || token.text.contains('E')))
                continue;
            ++reals;
            QVERIFY(token.symbol);
            QCOMPARE(QByteArray(token.symbol->name(), token.symbol->nameLength), token.text);
            QCOMPARE(token.symbol->value.number, token.text.toDouble());
            QCOMPARE(token.symbol->type->code, int(TypeReal));
            QCOMPARE(symtabFind(frontendState().numberTable, token.text.constData()), token.symbol);
            QCOMPARE(byText.value(token.text, token.symbol), token.symbol);
            byText.insert(token.text, token.symbol);
        }
        QCOMPARE(reals, 609);
        QCOMPARE(byText.size(), 305);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void exponentSignAfterDigitsStartsNextToken()
    {
        QList<Token> tokens = scanAll(FrontendFixture::framed("2E3+4\r\n1.5E3-1\r\n"));
        QCOMPARE(codes(tokens).mid(2, 4), QList<int>() << SP_Num << SP_Plus << SP_Num << SP_LF);
        QCOMPARE(tokens[2].symbol->value.number, 2000.0);
        QCOMPARE(tokens[4].symbol->value.number, 4.0);
        QCOMPARE(tokens[6].symbol->value.number, 1500.0);
        QCOMPARE(tokens[7].code, int(SP_Minus));
    }

    void compositeKeywords_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("three words") << QByteArray("SET TASK PRIO") << (QList<int>() << SP_SET_TASK_PRIO);
        QTest::newRow("two words") << QByteArray("run   task") << (QList<int>() << SP_RUN_TASK);
        QTest::newRow("comment between") << QByteArray("ON ERROR GOTO") << (QList<int>() << SP_ON_ERROR_GOTO);
        QTest::newRow("device sign stays") << QByteArray("PRINT #1") << (QList<int>() << SP_PRINT << SP_DeviceId << SP_Num);
        // First words of two and of eight characters, the shortest and the longest.
        QTest::newRow("shortest first word, three words") << QByteArray("ll iport out") << (QList<int>() << SP_BYTE_TO_IPORT_LL);
        QTest::newRow("longest first word") << QByteArray("INTEGRAL FIFO") << (QList<int>() << SP_INTEGRAL_FIFO);
        QTest::newRow("first word of three characters") << QByteArray("DIR\tPORT") << (QList<int>() << SP_DIR_PORT);
        QTest::newRow("backs out") << QByteArray("SET X") << (QList<int>() << SP_Variable << SP_Variable);
        QTest::newRow("backs out before line end") << QByteArray("SET TASK") << (QList<int>() << SP_Variable);
        QTest::newRow("written joined") << QByteArray("SLEEP_UNTIL_WAKE") << (QList<int>() << SP_SLEEP_UNTIL_WAKE);
        QTest::newRow("spelled by name") << QByteArray("SLEEP UNTIL RESET") << (QList<int>() << SP_SLEEP_UNTIL_RESET);
        QTest::newRow("operators") << QByteArray("A<=B<>C>=D") << (QList<int>() << SP_Variable << SP_LE << SP_Variable << SP_NE << SP_Variable << SP_GE << SP_Variable);
        QTest::newRow("equals") << QByteArray("X=1") << (QList<int>() << SP_Variable << SP_Assign << SP_Num);
    }

    void compositeKeywords()
    {
        QFETCH(QByteArray, source);
        QFETCH(QList<int>, expected);
        QList<Token> tokens = scanAll(FrontendFixture::framed(source + "\r\n"));
        QCOMPARE(codes(tokens).mid(2, expected.size()), expected);
        QCOMPARE(tokens[2 + expected.size()].code, int(SP_LF));
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Every keyword spelled as a name, in lower case, alone on its line, and the names one
    // character longer (its last one doubled) or shorter: each is the keyword that the
    // table holds for its text, or a name.
    void keywordsAndTheirNeighbours()
    {
        QByteArray source;
        QList<QByteArray> words;
        for (const SymbolEntry *entry = frontendState().keywordTable->first; entry; entry = entry->orderLink) {
            const QByteArray spelling(entry->name(), entry->nameLength);
            if (spelling[0] < 'A' || spelling[0] > 'Z')
                continue;
            for (const QByteArray &word : {spelling, spelling + spelling.right(1), spelling.left(spelling.size() - 1)}) {
                words << word;
                source += word.toLower() + "\r\n";
            }
        }
        QVERIFY(words.size() > 300);
        const QList<Token> tokens = scanAll(FrontendFixture::framed(source));
        QCOMPARE(m_fixture->messageCount(), 0);
        QVERIFY(tokens.size() >= 2 + 2 * words.size());
        for (int i = 0; i < words.size(); ++i) {
            const Token &token = tokens[2 + 2 * i];
            QCOMPARE(token.text, words[i]);
            // Expected from the keyword table itself, not from the index the scanner asks.
            if (const SymbolEntry *keyword = symtabFind(frontendState().keywordTable, words[i].constData()); keyword && words[i].size() > 1)
                QCOMPARE(token.code, keyword->kind);
            else
                QVERIFY2(token.symbol, words[i].constData());
            QCOMPARE(tokens[3 + 2 * i].code, int(SP_LF));
        }
    }

    void backedOutNameKeepsItsText()
    {
        QList<Token> tokens = scanAll(FrontendFixture::framed("SET XY\r\n"));
        QCOMPARE(tokens[2].text, QByteArray("SET"));
        QCOMPARE(tokens[3].text, QByteArray("XY"));
    }

    void strings_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("quote") << QByteArray("\"A\"\"B\"") << QByteArray("A\"B") << int(SP_STRING_Text) << QList<int>();
        QTest::newRow("ampersand") << QByteArray("\"A&&B\"") << QByteArray("A&B") << int(SP_STRING_Text) << QList<int>();
        QTest::newRow("escape") << QByteArray("\"<65>\"") << QByteArray("A") << int(SP_STRING_Text) << QList<int>();
        QTest::newRow("high bytes kept") << QByteArray("\"\xe4\xf6\"") << QByteArray("\xe4\xf6") << int(SP_STRING_Text) << QList<int>();
        QTest::newRow("hex") << QByteArray("\"4142\"%") << QByteArray("AB") << int(SP_STRING_Code) << QList<int>();
        QTest::newRow("binary") << QByteArray("\"01000001\"b") << QByteArray("A") << int(SP_STRING_Code) << QList<int>();
        QTest::newRow("bad hex") << QByteArray("\"4X\"%") << QByteArray("\x04", 1) << int(SP_STRING_Code) << (QList<int>() << 6027);
        QTest::newRow("bad binary") << QByteArray("\"12\"B") << QByteArray("\x80", 1) << int(SP_STRING_Code) << (QList<int>() << 6113);
        QTest::newRow("unterminated") << QByteArray("\"AB") << QByteArray("AB") << int(SP_STRING_Text) << (QList<int>() << 6230);
    }

    void strings()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        QFETCH(QList<int>, messages);
        QList<Token> tokens = scanAll(FrontendFixture::framed(source + "\r\n"));
        QCOMPARE(tokens[2].code, code);
        QVERIFY(tokens[2].symbol);
        QCOMPARE(QByteArray(tokens[2].symbol->name(), tokens[2].symbol->type->size), bytes);
        QCOMPARE(tokens[3].code, int(SP_LF));
        QCOMPARE(m_fixture->messageIds(), messages);
    }

    void stringContinuation()
    {
        QList<Token> tokens = scanAll(FrontendFixture::framed("\"AB& ' note\r\n CD\"\r\nX\r\n"));
        QCOMPARE(QByteArray(tokens[2].symbol->name()), QByteArray("AB CD"));
        QCOMPARE(m_fixture->messageCount(), 0);
        // The continued line is counted: five lines end, so the counter stands at 6.
        QCOMPARE(compilerState().currentLine, 6);

        FrontendFixture::renew(m_fixture);
        scanAll(FrontendFixture::framed("\"AB& rest\r\nCD\"\r\n"), true);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6265);
        FrontendFixture::renew(m_fixture);
        scanAll(FrontendFixture::framed("\"AB& rest\r\nCD\"\r\n"), false);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void lineContinuation()
    {
        QList<Token> tokens = scanAll(FrontendFixture::framed("X = 1 + &\r\n 2\r\nY\r\n"));
        QCOMPARE(codes(tokens).mid(2, 6), QList<int>() << SP_Variable << SP_Assign << SP_Num << SP_Plus << SP_Num << SP_LF);
        QCOMPARE(m_fixture->messageCount(), 0);

        FrontendFixture::renew(m_fixture);
        tokens = scanAll(FrontendFixture::framed("X & Y\r\n"));
        // The rest of the line is skipped and the previous token comes again.
        QCOMPARE(codes(tokens).mid(2, 3), QList<int>() << SP_Variable << SP_Variable << SP_LF);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6228);
    }

    void skipToCharacterStopsAtItOrAtTheLineEnd()
    {
        openSourceData(FrontendFixture::framed("A B, C\r\nD E\r\n"));
        setScannerMode(ScanUsing);
        nextToken(); // the "?" line
        QCOMPARE(nextToken(), int(SP_LF));
        QCOMPARE(nextToken(), int(SP_Variable)); // A
        skipToCharacter(',');
        QCOMPARE(nextToken(), int(SP_Comma));
        QCOMPARE(QByteArray(frontendState().scanner.tokenText), QByteArray(","));
        QCOMPARE(nextToken(), int(SP_Variable)); // C
        QCOMPARE(nextToken(), int(SP_LF));
        // No comma on the line: the skip ends at its line end, which stays the next token.
        QCOMPARE(nextToken(), int(SP_Variable)); // D
        skipToCharacter(',');
        QCOMPARE(nextToken(), int(SP_LF));
        QCOMPARE(QByteArray(nextToken() ? frontendState().scanner.tokenText : ""), QByteArray("!"));
    }

    void illegalCharacters()
    {
        QList<Token> tokens = scanAll(FrontendFixture::framed("A [ B\r\nC @ D\r\n"));
        QCOMPARE(codes(tokens).mid(2), QList<int>() << SP_Variable << SP_Variable << SP_LF << SP_Variable << SP_Variable
                                                    << SP_LF << SP_END_OF_PROC << SP_LF);
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6229 << 6459);
        QCOMPARE(m_fixture->messageLine(0), 1);
        QCOMPARE(m_fixture->messageLine(1), 2);
    }

    void fifthUnexpectedCharacterEndsCompile()
    {
        QVERIFY(FrontendFixture::stops([] { scanAll(FrontendFixture::framed("@@@@@\r\n")); }));
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6459 << 6459 << 6459 << 6459 << 6459);
    }

    void nonAsciiOutsideStringsEndsCompile()
    {
        QVERIFY(!FrontendFixture::stops([] { scanAll(FrontendFixture::framed("X = \"\xfc\" ' \xfc\r\n")); }));
        QCOMPARE(m_fixture->messageCount(), 0);
        QVERIFY(FrontendFixture::stops([] { scanAll(FrontendFixture::framed("X\xfc\r\n")); }));
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6203);
    }

    void longLineIsSplitAndKeepsLineNumbers()
    {
        const QByteArray longLine = "X = 1" + QByteArray(300, ' ') + "+ 2";
        QList<Token> tokens = scanAll(FrontendFixture::framed(longLine + "\r\nY @\r\n"));
        QCOMPARE(codes(tokens).mid(2, 7), QList<int>() << SP_Variable << SP_Assign << SP_Num << SP_LF << SP_Plus << SP_Num << SP_LF);
        // The unexpected character on the line after the long one names intermediate line 2.
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6459);
        QCOMPARE(m_fixture->messageLine(0), 2);
    }

    void controlBytesAndLoneCarriageReturns()
    {
        QList<Token> tokens = scanAll("?\rA\x07\x01 = 1\rB\n!");
        QCOMPARE(codes(tokens), QList<int>() << SP_START_OF_PROC << SP_LF << SP_Variable << SP_Assign << SP_Num << SP_LF
                                             << SP_Variable << SP_LF << SP_END_OF_PROC << SP_LF);
    }

    // Lines are searched for control bytes in blocks: a dropped byte, a TAB or a line end at
    // any place of a block, and lines ending on and around block ends, scan as byte by byte.
    void controlBytesAtEveryPlaceOfALine()
    {
        const QByteArray line = "AB CD EF GH IJ KL MN OP QR ST";
        const QList<QByteArray> whole = texts(scanAll(FrontendFixture::framed(line + "\r\n")));
        for (int at = 0; at <= line.size(); ++at) {
            const QByteArray before = line.left(at), after = line.mid(at);
            QCOMPARE(texts(scanAll(FrontendFixture::framed(before + "\x01\x1f" + after + "\r\n"))), whole);
            const QList<QByteArray> spaced = texts(scanAll(FrontendFixture::framed(before + " " + after + "\r\n")));
            QCOMPARE(texts(scanAll(FrontendFixture::framed(before + "\t" + after + "\r\n"))), spaced);
            QCOMPARE(texts(scanAll(FrontendFixture::framed(before + "\t\x02\t" + after + "\r\n"))), spaced);
            // A line end there adds one line and its token.
            QCOMPARE(texts(scanAll(FrontendFixture::framed(before + "\n" + after + "\r\n"))).size(), spaced.size() + 1);
            QCOMPARE(compilerState().currentLine, 5);
        }
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Bytes from 0x80 on and TABs belong to a line's printable run, and each kind of line end
    // ends it at any place of a block: lines of every length around two blocks scan as the
    // shortest one does.
    void lineEndsAfterHighBytesAtEveryPlace()
    {
        const QList<QByteArray> expected = texts(scanAll(FrontendFixture::framed("X=\t\"\xe9\xff\" ' \x80\r\nY = 2\r\n")));
        const int lines = compilerState().currentLine;
        for (const char *end : {"\r\n", "\n", "\r", "\x01\r\n", "\x1f\n"}) {
            for (int blanks = 0; blanks <= 40; ++blanks) {
                const QByteArray line = "X" + QByteArray(blanks, ' ') + "=\t\"\xe9\xff\" ' \x80" + end + "Y = 2\r\n";
                QCOMPARE(texts(scanAll(FrontendFixture::framed(line))), expected);
                QCOMPARE(compilerState().currentLine, lines);
            }
        }
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Runs of name characters, digits, blanks and comment text are taken from the line at
    // once: whatever ends a run (a quote, a comment mark, a byte that is not allowed, the line
    // end, the end of input, the cut of an overlong line), tokens, messages and line count are
    // those of one character at a time.
    void runsOfCharacters_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<int>("line");
        using Texts = QList<QByteArray>;
        const QByteArray longName(40, 'N');
        QTest::newRow("name before string") << QByteArray("abc_9$\"x y\"\r\n") << Texts{"ABC_9$", "x y", "\n"} << QList<int>() << 3;
        // The quote inside the comment opens no string: the high byte of the next line's string is allowed.
        QTest::newRow("name before comment with quote")
            << QByteArray("AB'C \"D\r\nE = \"\xfc\"\r\n") << Texts{"AB", "\n", "E", "=", "\xfc", "\n"} << QList<int>() << 4;
        QTest::newRow("overlong name") << longName + "=1\r\n"
                                       << Texts{longName.left(32), "=", "1", "\n"} << QList<int>() << 3;
        QTest::newRow("names of one to three characters before the line end")
            << QByteArray("A\r\nab\r\nAbC\r\n") << Texts{"A", "\n", "AB", "\n", "ABC", "\n"} << QList<int>() << 5;
        QTest::newRow("names before comments") << QByteArray("x'1\r\nxy'2\r\nxyz'3\r\n") << Texts{"X", "\n", "XY", "\n", "XYZ", "\n"} << QList<int>() << 5;
        QTest::newRow("names of 32 and 33 characters") << longName.left(32) + " " + longName.left(33).toLower() + "\r\n"
                                                       << Texts{longName.left(32), longName.left(32), "\n"} << QList<int>() << 3;
        // Names are upper-cased eight characters at a time: every name character in every place of such a word.
        QTest::newRow("every name character, eight at a time")
            << QByteArray("abcdefghijklmnopqrstuvwxyz_0189$ ZYX_az09$\r\n")
            << Texts{"ABCDEFGHIJKLMNOPQRSTUVWXYZ_0189$", "ZYX_AZ09$", "\n"} << QList<int>() << 3;
        QTest::newRow("names before TAB, operators and LF line ends")
            << QByteArray("abcdefghi\t=b<=c\nd\ne") << Texts{"ABCDEFGHI", "=", "B", "<=", "C", "\n", "D", "\n", "E", "\n"} << QList<int>() << 5;
        QTest::newRow("first word of a composite keyword before an overlong name")
            << "set " + longName.toLower() + "\r\n"
            << Texts{"SET", longName.left(32), "\n"} << QList<int>() << 3;
        // The quote after a name of one character is read once: the high byte after the string is not allowed.
        QTest::newRow("name of one character before a string, then a high byte")
            << QByteArray("X\"s\" \xfc\r\n") << Texts{"X"} << (QList<int>() << 6203) << 2;
        QTest::newRow("names at the input end") << QByteArray("X = Yz") << Texts{"X", "=", "YZ", "\n"} << QList<int>() << 3;
        QTest::newRow("name of one character at the input end") << QByteArray("X = q") << Texts{"X", "=", "Q", "\n"} << QList<int>() << 3;
        QTest::newRow("name before DEL") << QByteArray("AB\x7f"
                                                       "CD\r\n")
                                         << Texts{"AB", "CD", "\n"} << (QList<int>() << 6459) << 3;
        QTest::newRow("name before high byte") << QByteArray("ABCD\x80\r\n") << Texts{} << (QList<int>() << 6203) << 2;
        QTest::newRow("name cut with its line") << "X = " + QByteArray(260, 'A') + "\r\nB\r\n"
                                                << Texts{"X", "=", QByteArray(32, 'A'), "\n", QByteArray(8, 'A'), "\n", "B", "\n"}
                                                << QList<int>() << 4;
        QTest::newRow("longest line before CR LF") << "X = 1" + QByteArray(250, ' ') + "\r\nB\r\n"
                                                   << Texts{"X", "=", "1", "\n", "B", "\n"} << QList<int>() << 4;
        // Its LF lies past the longest line: it ends a line of its own.
        QTest::newRow("line cut right before its LF") << "X = 1" + QByteArray(251, ' ') + "\nB\r\n"
                                                      << Texts{"X", "=", "1", "\n", "\n", "B", "\n"} << QList<int>() << 4;
        // A string left open stays open over the line end: the comment mark after it is text,
        // and the quote after that closes it before a byte that only a string may hold.
        QTest::newRow("string open over the line end")
            << QByteArray("X = \"ab\r\nY ' \"\xfc\r\n") << Texts{"X", "=", "ab", "\n", "Y"} << (QList<int>() << 6230 << 6203) << 3;
        // A name at its line's end inside that string keeps it open: the quote on the next line closes it.
        QTest::newRow("string open over a name at the line end")
            << QByteArray("X = \"ab\r\nY\r\n\"\xfc\r\n") << Texts{"X", "=", "ab", "\n", "Y", "\n"} << (QList<int>() << 6230 << 6203) << 4;
        QTest::newRow("reals before operators, a comment and a string")
            << QByteArray("X=1.25*2.5'c\r\nY=3.75\"s\"\r\n") << Texts{"X", "=", "1.25", "*", "2.5", "\n", "Y", "=", "3.75", "s", "\n"} << QList<int>() << 4;
        QTest::newRow("reals before a point, a TAB and the input end")
            << QByteArray("1.5.25\t4.125") << Texts{"1.5", ".", "25", "4.125", "\n"} << QList<int>() << 3;
        QTest::newRow("real cut with its line") << "X = " + QByteArray(250, ' ') + "1.2345\r\nB\r\n"
                                                << Texts{"X", "=", "1.", "\n", "2345", "\n", "B", "\n"} << QList<int>() << 4;
        QTest::newRow("runs ended by operators") << QByteArray("AB=12+CD(345)*E\r\n")
                                                 << Texts{"AB", "=", "12", "+", "CD", "(", "345", ")", "*", "E", "\n"} << QList<int>() << 3;
        QTest::newRow("blanks and tabs") << QByteArray("  \t  X \t= \t 1   \r\n") << Texts{"X", "=", "1", "\n"} << QList<int>() << 3;
        QTest::newRow("one blank before tokens, the line end and a comment")
            << QByteArray("A = B \r\nC = \"s\" 'x\r\n") << Texts{"A", "=", "B", "\n", "C", "=", "s", "\n"} << QList<int>() << 4;
        QTest::newRow("one blank before a TAB and at the input end") << QByteArray("X \t= 1 ") << Texts{"X", "=", "1", "\n"} << QList<int>() << 3;
        // A name takes the blank after it at once only before a character that makes a token:
        // a quote or comment mark after the blank still turns the state, a byte that is not
        // allowed is still reported.
        QTest::newRow("name and blank before a string with a high byte")
            << QByteArray("X \"\xfc\"\r\n") << Texts{"X", "\xfc", "\n"} << QList<int>() << 3;
        QTest::newRow("name and blank before a comment with a quote")
            << QByteArray("X 'c \"\r\nY = \"\xfc\"\r\n") << Texts{"X", "\n", "Y", "=", "\xfc", "\n"} << QList<int>() << 4;
        QTest::newRow("name and blank before DEL") << QByteArray("AB \x7f CD\r\n") << Texts{"AB", "CD", "\n"} << (QList<int>() << 6459) << 3;
        QTest::newRow("name and blank before a high byte") << QByteArray("AB \x80\r\n") << Texts{} << (QList<int>() << 6203) << 2;
        QTest::newRow("name and blank before a name at an LF line end")
            << QByteArray("A B\nC") << Texts{"A", "B", "\n", "C", "\n"} << QList<int>() << 4;
        QTest::newRow("indentation before a string, a comment and a name")
            << QByteArray("   \"s\"\r\n  \t'c\r\n\t\tX  Y\r\n") << Texts{"s", "\n", "\n", "X", "Y", "\n"} << QList<int>() << 5;
        // The quote after the indentation opens the string: the high byte after its close is not allowed.
        QTest::newRow("indentation before a string, then a high byte") << QByteArray("  \"s\" \xfc\r\n") << Texts{} << (QList<int>() << 6203) << 2;
        QTest::newRow("blanks before comment") << QByteArray("X    ' note  \r\n") << Texts{"X", "\n"} << QList<int>() << 3;
        QTest::newRow("blanks up to the cut") << "X" + QByteArray(300, ' ') + "Y\r\n"
                                              << Texts{"X", "\n", "Y", "\n"} << QList<int>() << 3;
        QTest::newRow("comment with quotes and high bytes")
            << QByteArray("' \xfc \"\" '' x\r\nY\r\n") << Texts{"\n", "Y", "\n"} << QList<int>() << 4;
        QTest::newRow("binary at line end") << QByteArray("X = 1011B\r\n") << Texts{"X", "=", "11", "\n"} << QList<int>() << 3;
        QTest::newRow("B before string") << QByteArray("1B\"s\"\r\n") << Texts{"1", "s", "\n"} << QList<int>() << 3;
        QTest::newRow("B before comment") << QByteArray("11B' x\r\n") << Texts{"3", "\n"} << QList<int>() << 3;
        QTest::newRow("B then H") << QByteArray("11BH\r\n") << Texts{"283", "\n"} << QList<int>() << 3;
        QTest::newRow("lower hex digits") << QByteArray("0abcdefh\r\n") << Texts{"11259375", "\n"} << QList<int>() << 3;
        QTest::newRow("letter after digits") << QByteArray("1g 2\r\n") << Texts{"1", "2", "\n"} << (QList<int>() << 6023) << 3;
        QTest::newRow("long number") << QByteArray(100, '7') + "\r\n"
                                     << Texts{QByteArray(100, '7'), "\n"} << QList<int>() << 3;
        QTest::newRow("digits before name characters") << QByteArray("12_A 3$\r\n") << Texts{"12", "_A", "3", "$", "\n"} << QList<int>() << 3;
        QTest::newRow("digits before point and letters") << QByteArray("4.25 16E 9X\r\n") << Texts{"4.25", "16E", "9", "\n"} << (QList<int>() << 6023) << 3;
        QTest::newRow("digits before quote and comment") << QByteArray("5\"s\"6'7\r\n") << Texts{"5", "s", "6", "\n"} << QList<int>() << 3;
        QTest::newRow("digits at the input end") << QByteArray("X = 42") << Texts{"X", "=", "42", "\n"} << QList<int>() << 3;
        QTest::newRow("number cut with its line") << "X = " + QByteArray(260, '9') + "\r\n"
                                                  << Texts{"X", "=", QByteArray(252, '9'), "\n", QByteArray(8, '9'), "\n"}
                                                  << QList<int>() << 3;
    }

    void runsOfCharacters()
    {
        QFETCH(QByteArray, source);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(QList<int>, messages);
        QFETCH(int, line);
        QList<QByteArray> scanned;
        const bool stopped = FrontendFixture::stops([&] {
            openSourceData("?\r\n" + source);
            setScannerMode(ScanUsing);
            nextToken();
            nextToken();
            for (int code = nextToken(); code != 0; code = nextToken())
                scanned << QByteArray(frontendState().scanner.tokenText, frontendState().scanner.tokenLength);
        });
        QCOMPARE(scanned, texts);
        QCOMPARE(m_fixture->messageIds(), messages);
        QCOMPARE(stopped, messages.contains(6203));
        QCOMPARE(compilerState().currentLine, line);
    }

    void namesByModeAndPass()
    {
        scanAll(FrontendFixture::framed("ABC$\r\n"), true);
        QCOMPARE(findInScopes("ABC$"), nullptr);

        QList<Token> tokens = scanAll(FrontendFixture::framed("ABC$ NAME_LONGER_THAN_THIRTY_TWO_CHARACTERS\r\n"));
        QCOMPARE(tokens[2].code, int(SP_STRINGVar));
        QCOMPARE(tokens[2].symbol->type->size, 64);
        QCOMPARE(tokens[3].text, QByteArray("NAME_LONGER_THAN_THIRTY_TWO_CHAR"));

        openSourceData(FrontendFixture::framed("NEWNAME LONG\r\n"));
        setScannerMode(ScanDeclaring);
        QCOMPARE(nextToken(), int(SP_START_OF_PROC));
        QCOMPARE(nextToken(), int(SP_LF));
        QCOMPARE(nextToken(), int(SP_Name));
        QCOMPARE(nextToken(), int(SP_TypeId));
    }

    // The scanner hashes a name once it has read it: whatever the spelling, the cut of an
    // overlong name or the words that a composite keyword gave back, the name finds the entry
    // that a lookup of its text finds.
    void namesFindTheirEntries_data()
    {
        QTest::addColumn<QByteArray>("declared");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("lower case") << QByteArray("ABC_9") << QByteArray("aBc_9 = 1") << QByteArray("=");
        QTest::newRow("overlong") << QByteArray("NAME_LONGER_THAN_THIRTY_TWO_CHAR")
                                  << QByteArray("name_longer_than_thirty_two_characters = 1") << QByteArray("=");
        QTest::newRow("first word given back") << QByteArray("SET") << QByteArray("set xy") << QByteArray("XY");
        QTest::newRow("third word given back") << QByteArray("SET_TASK") << QByteArray("SET \tTASK XY") << QByteArray("XY");
        QTest::newRow("one character") << QByteArray("Z") << QByteArray("z=1") << QByteArray("=");
        QTest::newRow("two characters") << QByteArray("Q1") << QByteArray("q1=1") << QByteArray("=");
        QTest::newRow("four characters") << QByteArray("AB_$") << QByteArray("ab_$=1") << QByteArray("=");
        QTest::newRow("eight characters") << QByteArray("ABCDEFGH") << QByteArray("abcdEFGH=1") << QByteArray("=");
        QTest::newRow("nine characters") << QByteArray("ABCDEFGHI") << QByteArray("abcdEFGHi=1") << QByteArray("=");
    }

    void namesFindTheirEntries()
    {
        QFETCH(QByteArray, declared);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, after);
        SymbolEntry *entry = lookupName(declared.constData(), true);
        pushScope(nullptr, nullptr);
        QList<Token> tokens = scanAll(FrontendFixture::framed(source + "\r\n"));
        QCOMPARE(tokens[2].symbol, entry);
        QCOMPARE(tokens[2].text, declared);
        QCOMPARE(tokens[3].text, after);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void doubleDefinitionWhileDeclaring()
    {
        SymbolEntry *variable = lookupName("V", true);
        openSourceData(FrontendFixture::framed("V\r\n"));
        setScannerMode(ScanDeclaring);
        nextToken();
        nextToken();
        QCOMPARE(nextToken(), int(SP_Name));
        QCOMPARE(variable->kind, int(SP_Name));
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6014);
    }

    void arrayNameFirstOnLine()
    {
        SymbolEntry *array = lookupName("ARR", true);
        array->kind = SP_ARRAYVar;
        scanAll(FrontendFixture::framed(" : ARR\r\n"));
        QVERIFY(frontendState().scanner.firstOnLine);
        frontendState().scanner.firstOnLine = false;
        scanAll(FrontendFixture::framed("X = ARR\r\n"));
        QVERIFY(!frontendState().scanner.firstOnLine);
    }

    // The file is read in chunks: lines and back-outs across chunk ends scan as anywhere else.
    void largeFileAcrossChunks()
    {
        QByteArray bytes = "?\r\n";
        const int lines = 40000;
        for (int i = 0; i < lines; ++i)
            bytes += i % 2 ? "SET XY\n" : "Y = 1011B\n"; // the back-outs cross line reads
        bytes += "!\r\n";
        FileScan counts;
        QVERIFY(scanFile(bytes, 11.0, counts));
        QCOMPARE(counts.variables, lines / 2 * 3); // SET and X, and Y
        QCOMPARE(counts.numbers, lines / 2);
        QCOMPARE(counts.lineEnds, lines + 2);
        QCOMPARE(counts.currentLine, lines + 3);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // A text in memory read for the last time goes back behind the scanner as it reads: what
    // is still held when the parse ends lies beside every routine's records. Of a text of
    // 1.5 MB, a few hundred kilobytes at most stay; a release every megabyte left over half a
    // megabyte.
    void textReadForTheLastTimeGoesBackBehindTheScanner()
    {
        QByteArray bytes = "?\r\n";
        while (bytes.size() < 1536 * 1024)
            bytes += "Y = 1011B\n";
        bytes += "!\r\n";
        // Counted before the scan: the pages given back read as zeros afterwards.
        const int expectedLineEnds = int(bytes.count('\n'));
        openSourceData(bytes);
        releaseTextAsRead();
        setScannerMode(ScanUsing);
        int lineEnds = 0;
        for (int code = nextToken(); code != 0; code = nextToken())
            lineEnds += code == SP_LF;
        QCOMPARE(lineEnds, expectedLineEnds);
        // The scanner's own copy of the text, whose pages it gives back.
        const QByteArray &text = frontendState().scanner.text;
        const auto start = reinterpret_cast<uintptr_t>(text.constData());
        const uintptr_t firstPage = (start + pageSize() - 1) / pageSize() * pageSize();
        const size_t held = residentBytes(reinterpret_cast<const char *>(firstPage), size_t(start + uintptr_t(text.size()) - firstPage));
        QVERIFY2(held != SIZE_MAX, "the system does not tell which pages take memory");
        QVERIFY2(held <= 384 * 1024, qPrintable(QString::number(held / 1024) + " KB of the text still held"));
        closeSource();
    }

    // Files that end just before, at or just after a read of the file, or where a refill
    // starts, lose no line and repeat none.
    void fileEndsAroundReads_data()
    {
        QTest::addColumn<int>("fileSize");
        for (int size : {65535, 65536, 65537, 65536 + 257, 65536 + 258, 131071, 131072, 131073, 196608})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void fileEndsAroundReads()
    {
        QFETCH(int, fileSize);
        const int lines = (fileSize - 20) / 6;
        QByteArray bytes = "?\r\n";
        for (int i = 0; i < lines; ++i)
            bytes += "Y = 7\n";
        // The blanks before the last line end make up the size.
        const int blanks = fileSize - 3 - 6 * lines - 6 - 3;
        QVERIFY(blanks >= 0);
        bytes += "Z = 7" + QByteArray(blanks, ' ') + "\n";
        bytes += "!\r\n";
        QCOMPARE(bytes.size(), fileSize);
        FileScan counts;
        QVERIFY(scanFile(bytes, 7.0, counts));
        QCOMPARE(counts.variables, lines + 1);
        QCOMPARE(counts.numbers, lines + 1);
        QCOMPARE(counts.lineEnds, lines + 3);
        QCOMPARE(counts.currentLine, lines + 4);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // A composite keyword's first word backs out of a word that ends its line, over the reading
    // of the next line: where that reading refills the chunk, the window goes back into a line
    // that was read where it lay in the chunk, or one that was built apart.
    void backOutsOverChunkRefills()
    {
        QByteArray bytes = "?\r\n";
        const int lines = 60000;
        for (int i = 0; i < lines; ++i)
            bytes += i % 3 ? "SET X\n" : "SET\x01 X\n";
        bytes += "!\r\n";
        FileScan counts;
        QVERIFY(scanFile(bytes, 0.0, counts));
        QCOMPARE(counts.variables, 2 * lines);
        QCOMPARE(counts.lineEnds, lines + 2);
        QCOMPARE(counts.currentLine, lines + 3);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Lines are read where they lie in the chunk of the file in memory, or built apart where
    // reading changes them. Every kind of line scans the same wherever the chunk's refills
    // fall.
    void linesOfEveryKindAcrossChunks()
    {
        const QByteArray cycle = "SET X\n"     // backs out over a line read
                                 "SET\x01 X\n" // the same, built
                                 "A\x01"
                                 "B = 1\r\n"      // a control byte dropped
                                 "C = 2\rD = 3\n" // a lone CR
                                 "E = 1"
                                 + QByteArray(300, ' ') + "+ 2\n" // cut at the longest line
                                                          "F = \"s t\" ' note\n"
                                                          "G\tH = 4\r\n"
                                                          "I = 5"
                                 + QByteArray(250, ' ') + "\r\n" // the longest line with CR LF
                                                          "J = 6"
                                 + QByteArray(251, ' ') + "\n" // cut right before its LF
                                                          "K = 7\n";
        const int cycles = 2 * 65536 / cycle.size() + 3;
        for (int padding = 0; padding < cycle.size(); padding += 5) {
            // Blank lines before shift the cycles against the chunk's refills.
            QByteArray before = "?\r\n";
            for (int left = padding; left > 0; left -= 200)
                before += QByteArray(qMin(left, 200), ' ') + "\n";
            const QList<QByteArray> head = texts(scanAll(before));
            const int headLines = compilerState().currentLine;
            const QList<QByteArray> once = texts(scanAll(before + cycle)).mid(head.size());
            const int cycleLines = compilerState().currentLine - headLines;
            QVERIFY(once.size() > 20);
            QList<QByteArray> expected = head;
            for (int i = 0; i < cycles; ++i)
                expected += once;
            QCOMPARE(texts(scanAll(before + cycle.repeated(cycles))), expected);
            QCOMPARE(compilerState().currentLine, headLines + cycles * cycleLines);
        }
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Whether an array name stands first on its line is asked of the line it began in, also
    // where taking the name has read the next line, and where that reading refilled the chunk.
    void arrayNameFirstOnLineBeforeItsLineEnd()
    {
        SymbolEntry *array = lookupName("ARR", true);
        array->kind = SP_ARRAYVar;
        const int lines = 80000;
        QByteArray bytes = "?\r\n";
        for (int i = 0; i < lines; ++i)
            bytes += i % 2 ? " : ARR\n" : "X = ARR\n";
        openSourceData(bytes + "!\r\n");
        setScannerMode(ScanUsing);
        ScannerState &s = frontendState().scanner;
        QList<bool> first;
        for (int code = nextToken(); code != 0; code = nextToken()) {
            if (code == SP_ARRAYVar)
                first << s.firstOnLine;
            s.firstOnLine = false;
        }
        QCOMPARE(first.size(), lines);
        for (int i = 0; i < lines; ++i)
            QCOMPARE(first[i], i % 2 == 1);
    }

    // An array name met again is found by what the scopes' searches remembered: whether it
    // stands first is asked of its line all the same, whatever follows the name.
    void arrayNameMetAgainFirstOnLine()
    {
        SymbolEntry *array = lookupName("ARR", true);
        array->kind = SP_ARRAYVar;
        const QList<QPair<QByteArray, bool>> lines = {
            {" : ARR\r\n", true},
            {"X = ARR\r\n", false},
            {"\tARR(1) = 2\r\n", true},
            {"X = ARR(1)\r\n", false},
            {"ARR = X\r\n", true},
            {"X=ARR'c\r\n", false},
            {": :arr\r\n", true},
            {"X = Y + arr\r\n", false},
        };
        QByteArray bytes = "?\r\n";
        QList<bool> expected;
        for (int round = 0; round < 3; ++round) {
            for (const auto &line : lines) {
                bytes += line.first;
                expected << line.second;
            }
        }
        openSourceData(bytes + "!\r\n");
        setScannerMode(ScanUsing);
        ScannerState &s = frontendState().scanner;
        QList<bool> first;
        // Before each token the flag holds the opposite of what the next array name must set.
        const auto wrongAnswer = [&] { return first.size() < expected.size() && !expected[first.size()]; };
        s.firstOnLine = wrongAnswer();
        for (int code = nextToken(); code != 0; code = nextToken()) {
            if (code == SP_ARRAYVar)
                first << s.firstOnLine;
            s.firstOnLine = wrongAnswer();
        }
        QCOMPARE(first, expected);
    }

    void missingFileIsReported()
    {
        QTemporaryDir dir;
        openSource(dir.filePath("absent.oip"));
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6001);
        QCOMPARE(nextToken(), 0);
    }

    // A last line without line end is searched to the end of the input, which need not end
    // on a block: it scans as the same line with its line end.
    void lastLineWithoutLineEnd()
    {
        for (const QByteArray &line : {QByteArray("AB\tCD EF GH IJ KL MN"), QByteArray("X=7+1.5*42-3")}) {
            for (int size = 1; size <= line.size(); ++size) {
                const QByteArray last = line.left(size);
                QCOMPARE(texts(scanAll("?\r\n" + last)), texts(scanAll("?\r\n" + last + "\r\n")));
                QCOMPARE(texts(scanAll("?\r\n" + last + "\x01")), texts(scanAll("?\r\n" + last + "\r\n")));
            }
        }
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void emptyAndBinaryInputEnd()
    {
        QCOMPARE(codes(scanAll(QByteArray())), QList<int>());
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary += char((i * 37) & 0x7f);
        FrontendFixture::stops([&] { scanAll(binary); });
        QVERIFY(m_fixture->messageCount() > 0);
    }
};

QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
