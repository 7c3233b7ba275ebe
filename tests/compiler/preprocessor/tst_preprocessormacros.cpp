/*
 * Runs small sources through the preprocessor and compares output lines, messages and error counts
 * with the expected ones for macro folding, name substitution and conditional blocks.
 * PreprocessorFixture writes a source and runs it; directives and hidden lines come out as empty
 * lines, so index n of the result is source line n + 1. Messages of type 1 are warnings, those of
 * type 2 errors. Qt Test calls a slot once per row of its _data namesake, so QFETCH names and
 * types must match the columns. One test drives MacroTable directly and checks its fast scan
 * against a slower model built from the tokenizer.
 */
#include "PreprocessorFixture.h"

#include <QTextCodec>
#include <string_view>
#include <time.h>

class TestPreprocessorMacros : public QObject
{
    Q_OBJECT
private slots:
    // Folding happens only when a value has an operator and consists of numbers, their suffixes
    // and operators. The rows come in both kinds: values that turn into a result, and values that
    // must survive as text, some with blanks added around their tokens.
    void definitionValuesAreFolded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // A name without a value counts as 1, so it can stand in an expression like a true flag.
        QTest::newRow("name only") << ""
                                   << "1";
        QTest::newRow("product") << "10*4"
                                 << "40";
        // Division is not integer division: the half survives, although a value written with a
        // decimal point is itself not folded.
        QTest::newRow("quotient") << "7 / 2"
                                  << "3.5";
        // The leading 0 makes the literal start with a digit; 0FFh is 255, plus 1 gives 256.
        QTest::newRow("hex") << "0FFh+1"
                             << "256";
        QTest::newRow("binary") << "101b*1"
                                << "5";
        QTest::newRow("octal") << "17o+0"
                               << "15";
        QTest::newRow("exponent") << "1e3+0"
                                  << "1000";
        QTest::newRow("kilo") << "2k+0"
                              << "2048";
        // The suffix m stands for 1024 * 1024 = 1048576, so subtracting 1048575 leaves exactly 1;
        // a factor of a million would give a negative number.
        QTest::newRow("mega") << "1m-1048575"
                              << "1";
        // A lone literal has nothing to calculate and stays as written instead of turning into
        // 255.
        QTest::newRow("no operator keeps suffix") << "0FFh"
                                                  << "0FFh";
        QTest::newRow("decimal point kept") << "1.5*2"
                                            << "1.5*2";
        QTest::newRow("other letter kept") << "SIZE*2"
                                           << "SIZE*2";
        // Folded again at every use: the joined text gains blanks once more.
        QTest::newRow("rejected script joined") << "abc*2"
                                                << "abc  *  2";
        // BASE comes from the line that the test puts before the definition of X. It is replaced
        // by 100 before folding, hence 100 + 1 = 101; without that order the letters would block
        // the folding.
        QTest::newRow("earlier macro replaced") << "BASE+1"
                                                << "101";
        QTest::newRow("comment dropped") << "3+4 ' seven"
                                         << "7";
        // The sum binds tighter than the comparison: 2 < 3. The result is the word true, not 1.
        QTest::newRow("comparison") << "1+1<3"
                                    << "true";
        QTest::newRow("parentheses") << "(1+2)*3"
                                     << "9";
        // The shift gives 16 and 1e2 is 100, so the e of an exponent must not be taken for a
        // foreign letter.
        QTest::newRow("shift and exponent") << "(1<<4)+1e2"
                                            << "116";
        // Only numbers and their operators are evaluated; any other value is text.
        QTest::newRow("array and object") << "[]+{}"
                                          << "[]+{}";
        QTest::newRow("assignment") << "a=5+1"
                                    << "a  =  5  +  1";
        QTest::newRow("comma") << "(1,2)+1"
                               << "(  1  ,  2  )+  1";
    }

    void definitionValuesAreFolded()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        PreprocessorFixture f;
        // Three source lines: BASE, X and the use of X. The expected text is therefore found at
        // index 2.
        f.write("m.orv", ("#DEFINE BASE 100\n#DEFINE X " + value + "\nX").toUtf8());
        const QStringList lines = f.run("m.orv");
        QCOMPARE(f.errors, 0);
        // value() yields an empty string when the output is too short, so a missing line fails the
        // comparison rather than ending the process.
        QCOMPARE(lines.value(2), expected);
    }

    // Brackets, braces, parentheses and a few letters build a function of the script engine
    // from text and call it: such a value stays text, and the run ends.
    void builtFunctionsAreNeverCalled()
    {
        PreprocessorFixture f;
        f.write("boom.orv",
                "#DEFINE P0 a=[]+{},b=[]+[][[]],c=[]+([]<[]),d=[]+([]<=[]),e=a[5]+a[1]+b[1]+c[3]+a[6]+d[1]+b[0]+a[5]+"
                "a[6]+a[1]+d[1],f=(0)[e][e],h=([]+[])[e]+[],k=f+[],m=a[6]+a[1]+h[9]+a[6]+d[1]+b[5]+b[1]+h[14],\n"
                "#DEFINE BOOM P0 f((32)[m](36)+(17)[m](36)+b[5]+c[2]+a[4]+h[15]+(1+[])+h[16]+h[18]+h[38])()\n"
                "BOOM\n");
        const QStringList lines = f.run("boom.orv");
        QCOMPARE(f.errors, 0);
        // This piece comes from P0, so it also proves that P0 was expanded inside BOOM; the next
        // check looks at the end of BOOM's own text, where the call must still stand unevaluated.
        QVERIFY2(lines.value(2).contains("[]+{}"), qPrintable(lines.value(2)));
        QVERIFY2(lines.value(2).endsWith("])()"), qPrintable(lines.value(2)));
    }

    // Names match without regard to case, but only as whole tokens: nn, N.x and $N are different
    // tokens, and text in strings or comments is left alone.
    void macrosReplaceWholeTokensOnly()
    {
        PreprocessorFixture f;
        // The string opened on the third line goes on after the & into the fourth. The N before
        // its closing quote is still string text, while the N behind it is code and becomes 5.
        f.write("t.orv", "#define n 5\n"
                         "PRINT N, n, nn, N.x, $N, \"N\" ' N\n"
                         "A$ = \"N &\n"
                         "N\" + N\n"
                         "N+N-n ' N\n");
        const QStringList lines = f.run("t.orv");
        QCOMPARE(f.errors, 0);
        // Comments are cut but the blank before them stays, which explains the trailing blanks.
        // The last empty entry follows the final line break.
        QCOMPARE(lines, (QStringList{"", "PRINT 5, 5, nn, N.x, $N, \"N\" ", "A$ = \"N &", "N\" + 5", "5+5-5 ", ""}));
    }

    // The scan of a program line skips to the characters that may begin a name; whatever it
    // replaces must be exactly the tokens that the tokenizer cuts and that are names.
    void substitutionReplacesTheTokensThatAreNames_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("inString");
        QTest::newRow("plain") << "PRINT N, X1, n, x1, nn, x1.y, N$, $N, 2N, N2" << false;
        QTest::newRow("beside strings") << "\"N\"N\"X1\"x1 \"\"N" << false;
        QTest::newRow("comment") << "N 'N X1" << false;
        QTest::newRow("comment in a string") << "A$ = \"'N\" + N ' N" << false;
        QTest::newRow("open string") << "N + \"N X1" << false;
        QTest::newRow("continued string") << "N X1\" + N" << true;
        QTest::newRow("continued string to the end") << "N X1" << true;
        QTest::newRow("continued string closed at once") << "\"N" << true;
        // The table also defines + as a name, so a sign can be replaced like a word; the scan must
        // not skip it as a mere separator.
        QTest::newRow("sign as a name") << "A+B, A++B, 1+2, +, (+)" << false;
        QTest::newRow("letters of the upper half") << QString::fromUtf8("\u00e4N1\u00c4N\u00ff1\u00ff\u00ff2\u00ffx \u00e4") << false;
        QTest::newRow("code page past Latin-1") << QString::fromUtf8("\u20acN\u201eX1\u0178x\u0178\u0178x") << false;
        // Omega has no place in Windows-1252, so this row tests the UTF-16 scan alone.
        QTest::newRow("letters past the upper half") << QString::fromUtf8("\u03c91\u03a9N1\u03c9\u03c92N\u03c9") << false;
        QTest::newRow("names only") << "N" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("empty in a string") << "" << true;
    }

    void substitutionReplacesTheTokensThatAreNames()
    {
        QFETCH(QString, line);
        QFETCH(bool, inString);
        MacroTable table;
        // The names are given in capitals because the model below looks them up in capitals.
        const QList<QPair<QString, QString>> names{{"N", "5"}, {"X1", "(7)"}, {"+", "minus"}, {QString::fromUtf8("\u00c4"), "ae"}, {QString::fromUtf8("\u0178"), "y"}, {QString::fromUtf8("\u03a9"), "omega"}};
        for (const auto &name : names)
            table.define(name.first, name.second);

        // The tokenizer updates this flag, so it starts as a copy; the scans below need the
        // original state of the row again.
        bool modelInString = inString;
        const QStringList tokens = MacroTable::tokenize(line, modelInString);
        QString expected;
        for (int i = 0; i < tokens.size(); ++i) {
            // A string continued from the line before has no opening quote, so only its place as
            // first token tells it apart. Later string tokens are known by their quote.
            const bool stringPiece = (i == 0 && inString) || tokens.at(i).startsWith('"');
            expected += !stringPiece && table.isDefined(tokens.at(i).toUpper()) ? table.value(tokens.at(i).toUpper()) : tokens.at(i);
        }

        // The buffer starts out filled to show that text of an earlier line cannot leak into the
        // result.
        QString buffer = QStringLiteral("left from an earlier line");
        QStringView result;
        bool scanInString = inString;
        QCOMPARE(table.substitute(line, scanInString, buffer, result), MacroTable::Done);
        QCOMPARE(result.toString(), expected);
        // The flag carries an open string over to the next line; a wrong value here would spoil
        // lines that follow even when this one came out right.
        QCOMPARE(scanInString, modelInString);

        // The line in Windows-1252 bytes gives the same result in that code page.
        QTextCodec *codePage = QTextCodec::codecForName("Windows-1252");
        // Characters without a Windows-1252 byte would be changed by the conversion, and the
        // comparison would then test another line.
        if (!codePage->canEncode(line))
            return;
        const QByteArray bytes = codePage->fromUnicode(line);
        QByteArray byteBuffer("left from an earlier line");
        std::string_view byteResult;
        bool byteInString = inString;
        QCOMPARE(table.substitute(std::string_view(bytes.constData(), size_t(bytes.size())), byteInString, byteBuffer, byteResult),
                 MacroTable::Done);
        QCOMPARE(QByteArray(byteResult.data(), int(byteResult.size())), codePage->fromUnicode(expected));
        QCOMPARE(byteInString, modelInString);
    }

    // The first definition folds to 4, so the second with the plain 4 repeats it and brings no
    // warning. The third differs: it is ignored with a warning, and the old value stays in force.
    void redefinitionAndUndefine()
    {
        PreprocessorFixture f;
        f.write("r.orv", "#DEFINE A 2*2\n#DEFINE a 4\n#DEFINE A 5\nA\n#UNDEF a\n#UNDEF A\nA\n");
        const QStringList lines = f.run("r.orv");
        QCOMPARE(f.errors, 0);
        // Index 3 is the use before #UNDEF, index 6 the one after it, where A is plain text again.
        // The first #UNDEF is written in lower case and still removes A.
        QCOMPARE(lines.mid(3, 1) + lines.mid(6, 1), (QStringList{"4", "A"}));
        const QList<PreprocessorMessage> warnings = f.ofType(1);
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(warnings.at(0).text, QString("Ignoring redefinition of A"));
        QCOMPARE(warnings.at(0).line, 3);
        QCOMPARE(warnings.at(1).text, QString("A is not defined"));
        QCOMPARE(warnings.at(1).line, 6);
    }

    void badDefinitionsEndTheRun_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::newRow("self reference") << QByteArray("#DEFINE X X+1\nX") << "Error: Recursion detected for #define" << 1;
        QTest::newRow("self reference blanks") << QByteArray("#DEFINE X ( x )") << "Error: Recursion detected for #define" << 1;
        QTest::newRow("chain") << QByteArray("#DEFINE A B\n#DEFINE C A\n#DEFINE B C") << "Error: Recursion detected for #define" << 3;
        QTest::newRow("quoted name") << QByteArray("#DEFINE \"X\" 1") << "Error: Invalid define name" << 1;
        QTest::newRow("several tokens") << QByteArray("#DEFINE A+B 1") << "Error: Invalid define name: A+B" << 1;
        QTest::newRow("no name") << QByteArray("#define") << "Error: Missing argument after #define" << 1;
        QTest::newRow("undef extra") << QByteArray("#UNDEF A B") << "Error: Too many arguments after #undef" << 1;
        QTest::newRow("doubling chain") << QByteArray("#DEFINE A0 B B B B B B B B B B B B B B B B\n"
                                                      "#DEFINE X A0 A0 A0 A0 A0 A0 A0 A0 A0 A0 A0 A0\n"
                                                      "#DEFINE Y X X X X X X X X X X X X X X X X X X\n"
                                                      "#DEFINE Z Y Y Y Y Y Y Y Y Y Y Y Y Y Y Y Y Y Y\n")
                                        << "Error: Line too long; maximum length is 65536 characters" << 4;
    }

    void badDefinitionsEndTheRun()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        QFETCH(int, line);
        PreprocessorFixture f;
        f.write("d.orv", source);
        // An error gives up the whole output, including lines that were fine before it.
        QVERIFY(f.run("d.orv").isEmpty());
        QCOMPARE(f.errors, 1);
        QCOMPARE(f.ofType(2).first().text, message);
        QCOMPARE(f.ofType(2).first().line, line);
    }

    void conditionalBlocks_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("ifdef") << QByteArray("#DEFINE A\n#IFDEF a\nyes\n#ELSE\nno\n#ENDIF") << QStringList{"yes"};
        QTest::newRow("ifndef else") << QByteArray("#DEFINE A\n#IFNDEF A\nno\n#ELSE\nyes\n#ENDIF") << QStringList{"yes"};
        // B is defined, so both #ELIF branches would match; once one branch was taken, the later
        // ones and #ELSE stay hidden.
        QTest::newRow("elif chain") << QByteArray("#DEFINE B\n#IFDEF A\nfirst\n#ELIF B\nsecond\n#ELIF B\nthird\n#ELSE\nlast\n#ENDIF")
                                    << QStringList{"second"};
        // ORVAN_1 is defined without any #DEFINE in the source, so the first branch fails and the
        // last #ELIF succeeds. #ELIF takes a name here and asks whether it exists, not for its
        // value.
        QTest::newRow("elif tests definedness") << QByteArray("#IFNDEF ORVAN_1\nx\n#ELIF NONE\ny\n#ELIF ORVAN_1\nz\n#ENDIF")
                                                << QStringList{"z"};
        QTest::newRow("nested in inactive") << QByteArray("#IFDEF NONE\n#IFDEF ORVAN_1\nin\n#ELSE\nelse\n#ENDIF\n#ELSE\nout\n#ENDIF")
                                            << QStringList{"out"};
        // The inner #ELSE would be active on its own, but the outer block is hidden and must win.
        // The inner #ENDIF must not reveal the word after it either.
        QTest::newRow("else inside inactive stays hidden")
            << QByteArray("#IFDEF NONE\n#IFDEF NONE\n#ELSE\nin\n#ENDIF\nstill\n#ENDIF\nafter") << QStringList{"after"};
        QTest::newRow("elif and else inside active")
            << QByteArray("#IFDEF ORVAN_1\n#IFDEF NONE\nn\n#ELIF ORVAN_1\ny\n#ELSE\nn\n#ENDIF\nz\n#ENDIF\nw")
            << QStringList{"y", "z", "w"};
        // Neither a hidden block nor a #CM block may define anything. Had the second definition
        // counted, the last line would read 1 instead of X.
        QTest::newRow("defines skipped") << QByteArray("#IFDEF NONE\n#DEFINE X 1\n#ENDIF\n#IFDEF X\nx\n#ENDIF\n#CM\n#DEFINE X\n#ENDCM\nX")
                                         << QStringList{"X"};
        QTest::newRow("comment word ignored") << QByteArray("#IFDEF ORVAN_1 ' why\nk\n#ENDIF") << QStringList{"k"};
    }

    void conditionalBlocks()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, kept);
        PreprocessorFixture f;
        f.write("c.orv", source);
        QStringList lines = f.run("c.orv");
        QCOMPARE(f.errors, 0);
        // Directives and hidden lines leave empty lines, which are of no interest here; only the
        // kept text and its order count.
        lines.removeAll(QString());
        QCOMPARE(lines, kept);
    }

    // Each condition must cost the same however deep it stands.
    void deepNestingTakesLinearTime()
    {
        const int depth = 200000;
        QByteArray source;
        source.reserve(depth * 20);
        // A is never defined, so these conditions are all active; the innermost #IFDEF, added
        // after the loop, is the one that fails and shows its #ELSE branch.
        for (int i = 1; i < depth; ++i)
            source += "#IFNDEF A\n";
        source += "#IFDEF A\nhidden\n#ELSE\ndeep\n";
        for (int i = 0; i < depth; ++i)
            source += "#ENDIF\n";
        source += "after";
        PreprocessorFixture f;
        f.write("c.orv", source);
        timespec start{};
        // Processor time of this thread is measured, so other load on the machine does not count
        // against the limit.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        QStringList lines = f.run("c.orv");
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
        QCOMPARE(f.errors, 0);
        // There are depth opening lines, 3 lines between them and the closing ones, depth #ENDIF
        // lines and the final word: 2 * depth + 4. The word deep follows depth opening lines,
        // hidden and #ELSE, so its index is depth + 2.
        QCOMPARE(lines.size(), 2 * depth + 4);
        QCOMPARE(lines.at(depth + 2), QString("deep"));
        lines.removeAll(QString());
        QCOMPARE(lines, (QStringList{"deep", "after"}));
        // A recount of the open conditions per line takes over ten seconds here; one pass well under one.
        QVERIFY2(seconds < 5, qPrintable(QString::number(seconds) + " s"));
    }

    void misplacedConditionals_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("message");
        QTest::newRow("second else") << QByteArray("#IFDEF A\n#ELSE\n#ELSE") << "Error: False #ELSE sequence";
        QTest::newRow("elif after else") << QByteArray("#IFDEF A\n#ELSE\n#ELIF B") << "Error: False #ELIF sequence";
        QTest::newRow("endif alone") << QByteArray("\n\n#endif") << "Error: #ENDIF without #IFDEF\\#IFNDEF before";
        QTest::newRow("two names") << QByteArray("\n\n#IFDEF A B") << "Error: Too many arguments after #IFDEF";
        QTest::newRow("no name") << QByteArray("\n\n#ifndef") << "Error: Missing argument after #IFNDEF";
        QTest::newRow("else with word") << QByteArray("#IFDEF A\n\n#ELSE A") << "Error: Too many arguments after #ELSE";
    }

    void misplacedConditionals()
    {
        QFETCH(QByteArray, source);
        QFETCH(QString, message);
        PreprocessorFixture f;
        f.write("c.orv", source);
        f.run("c.orv");
        // Some rows leave their #IFDEF open, yet exactly one error may be reported: the run ends
        // at the first.
        QCOMPARE(f.errors, 1);
        QCOMPARE(f.ofType(2).first().text, message);
        QCOMPARE(f.ofType(2).first().line, 3);
    }
};

// The class lives in a source file, so the moc output has to be included after it; otherwise the
// slots have no meta-object code to link with.
QTEST_GUILESS_MAIN(TestPreprocessorMacros)
#include "tst_preprocessormacros.moc"
