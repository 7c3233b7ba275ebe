/*
 * Compiles small programs held in strings and compares what the compile leaves behind: the
 * messages and their order, the lines they name, the parser's result, and in some tests the
 * scopes, symbols, tasks and intermediate code. Tests reach the compiler through compile(), which
 * leaves the result in m_result and the messages in the fixture, from where texts() reads them
 * back. init() must have built the fixture and declared the built-in functions before that. The
 * long tables of rows get one compile per row. As many rows fix the exact order of messages, a
 * grammar change that moves a reduction shows up here even when the same programs are still
 * accepted.
 */
#include "FrontendFixture.h"

#include "common/CompilerState.h"
#include "frontend/DeclarationScan.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"

#include <QFile>
#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// Gives an empty array when the file cannot be opened, so the caller has to test for that before
// it compiles; otherwise a missing file would look like an empty program.
QByteArray sampleProgram()
{
    // The path is put together while compiling, so ORVAN_SOURCE_DIR has to expand to a string
    // literal; a macro that expands to a variable or a bare path would not join with the text
    // behind it.
    QFile file(QStringLiteral(ORVAN_SOURCE_DIR "/tests/compiler/frontend/data/allforms.orv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The slots share m_fixture and m_result. Qt Test runs init() and cleanup() around each slot and,
// for a slot with a _data function, around each row, so no row sees the state of the row before
// it. A slot that compiles more than once has to renew the fixture itself.
class TestParser : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so that it can be replaced in the middle of a test: FrontendFixture::renew()
    // takes this very pointer to begin a new compile.
    std::unique_ptr<FrontendFixture> m_fixture;
    // Stays at -1 when the compile is ended inside either pass, since the assignment in compile()
    // is then not reached. A value of 0 is a parse that ran to its end, 2 one whose stack was
    // exhausted.
    int m_result = -1;

    // Both passes over the framed source, as the core compile runs them; false when the
    // message report ended the compile.
    bool compile(const QByteArray &lines)
    {
        // Only the two passes below run under stops(); the source is opened ahead of them, outside
        // its reach.
        openSourceData(FrontendFixture::framed(lines));
        // stops() tells whether the compile was ended, so its answer is turned round here. True
        // therefore means only that both passes returned: messages may have been reported all the
        // same, as missingMainTask() expects, and a test for a clean compile has to look at
        // texts() as well.
        return !FrontendFixture::stops([this] {
            runFirstPass();
            m_result = runParser();
        });
    }

    // Makes the two entries a built-in function needs, under one name: a symbol in the global
    // table and a definition with the result and parameter types in the list of built-in
    // definitions. It has to run after the fixture is built and before compile().
    static void declareBuiltin(int kind, const char *name, int16_t result, std::initializer_list<int32_t> parameters)
    {
        // The length is passed explicitly and taken up to the terminating null. Nothing here asks
        // for the name to be an identifier, so that "LEFT$" and "=" are entered in the same way as
        // "ABS".
        SymbolEntry *symbol = insertSymbol(globalTable(), kind, name, int(std::strlen(name)));
        // The definition is made first because addParameter() below needs it to attach the
        // parameter types to.
        FunctionDefinition *definition = addFunctionDef(builtinDefinitions(), name, 0, 0, result, CallFunction, 0);
        symbol->value.words[0] = 0;
        // The order of the list is the order of the parameters in a call: for LEFT$ first the
        // string, then the word.
        for (int32_t type : parameters)
            addParameter(definition, type, nullptr, false, 1);
        // The count is written from the same list that was just added, so the two agree: 2 for
        // LEFT$, 1 for LEN. A parameter added after this line would not be counted.
        definition->parameterCount = int16_t(parameters.size());
    }

    // Messages in the order in which they were reported, each with its number in brackets, as in
    // "[45] Main task with name MAIN is missing". Without messages the list is empty, so a
    // comparison with QStringList() demands a silent compile.
    QStringList texts() const
    {
        QStringList result;
        for (int i = 0; i < m_fixture->messageCount(); ++i)
            result << m_fixture->messageText(i);
        return result;
    }

    // Compiles the row's line in a task, ahead of lines that close what it may open: every
    // message comes from the line itself.
    void checkFaultyLine()
    {
        // Both tables that use this check must therefore name their columns "line" and "messages"
        // and give them exactly these types; QFETCH ends the test run on a missing column or
        // another type.
        QFETCH(QByteArray, line);
        QFETCH(QStringList, messages);
        compile("LONG Z\r\nTASK MAIN\r\n  LONG X, Y\r\n  STRING S$\r\n  ARRAY A(3) OF LONG\r\n  ARRAY T$(3) OF STRING(8)\r\n" + line
                + "\r\n  NEXT\r\n  ENDIF\r\nEND\r\n");
        // A failed comparison leaves the function here, so the loop below asks only for messages
        // that exist.
        QCOMPARE(texts(), messages);
        // The 7 belongs to the six lines written ahead of the faulty one; a declaration added to
        // that text moves it for every row of both tables.
        for (int i = 0; i < messages.size(); ++i)
            QCOMPARE(m_fixture->messageLine(i), 7);
    }

private slots:
    // The fixture comes first because the option and the declarations after it are written into
    // the compile state and the tables of that fixture's compile.
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        // Without this the result of the preceding row would remain, and a compile that is ended
        // early could pass for one that returned 0.
        m_result = -1;
        // The sample program installs the UART driver.
        compilerState().options.driverDirectory = ORVAN_PROGRAM_DIR "/Bin";
        // Built-in functions as the system image declares them.
        declareBuiltin(SP_StdFunc, "ABS", ParamReal, {ParamReal});
        // Needed by the rows that put a damaged string value into a numeric expression, such as
        // LEN(S$ +).
        declareBuiltin(SP_StdFunc, "LEN", ParamWord, {ParamString});
        // A function whose result is a string is entered under a kind of its own, SP_StdStrFunc,
        // and not under SP_StdFunc as ABS and LEN are.
        declareBuiltin(SP_StdStrFunc, "LEFT$", ParamString, {ParamString, ParamWord});
        // The comparison of two strings is entered like a function with two string parameters, its
        // sign serving as the name. Rows such as IF S$ = "A" S$ THEN contain this operator.
        declareBuiltin(SP_StdFunc, "=", 5, {ParamString, ParamString});
    }
    // Drops the fixture before the next init() builds another. Assigning the new one in init()
    // alone would construct it while the old one still existed, as the right side is made before
    // the old object is destroyed.
    void cleanup() { m_fixture.reset(); }

    // The sample has to pass without a single message; after that the test looks at the tables the
    // compile left. The names looked up below come from the sample file, so renaming a routine,
    // label or array there has to be followed here.
    void everyStatementForm()
    {
        const QByteArray program = sampleProgram();
        // Tells a file that was not found apart from a failing compile.
        QVERIFY(!program.isEmpty());
        // The DATA FILE of the sample is sized while it is parsed.
        compilerState().options.flashFileDirectory = ORVAN_SOURCE_DIR "/tests/compiler/frontend/data";
        // The messages are joined into the failure text, as a bare false would not show which line
        // of the sample was refused. The next comparison is still needed, because compile() also
        // returns true after messages that do not end it.
        QVERIFY2(compile(program), qPrintable(texts().join('|')));
        QCOMPARE(texts(), QStringList());
        QCOMPARE(m_result, 0);
        // Task indexes count from 0 in this order: MAIN, OTHER, then the interrupt task, which is
        // looked up by its index 2 and not by a name.
        QCOMPARE(taskIndexOf("MAIN"), 0);
        QCOMPARE(taskIndexOf("OTHER"), 1);
        // The cast is there for QCOMPARE, which wants both sides to have the same type.
        QCOMPARE(taskKind(2), uint8_t(TaskInterrupt));
        // These lookups run with only the outermost scope left, so they find global names. The
        // result is used at once, which relies on the sample declaring each of the names.
        QCOMPARE(findInScopes("SUBA")->kind, int(SP_Subroutine));
        QCOMPARE(findInScopes("L1")->kind, int(SP_LabelName));
        QCOMPARE(findInScopes("SA")->kind, int(SP_ARRAYStrVar));
        QCOMPARE(findInScopes("DL")->kind, int(SP_DataLabel));
        // Each routine's scope was left again, and its chain ends with its end node.
        QCOMPARE(scopeDepth(), 1);
        QCOMPARE(frontendState().parser.insideRoutine, false);
        // Two tasks and two subroutines, so that both kinds of end node are met.
        for (const char *routine : {"MAIN", "OTHER", "SUBA", "SUBB"}) {
            // For a routine, the symbol's value holds the first node of its intermediate code.
            auto *node = static_cast<IrNode *>(findInScopes(routine)->value.code);
            // Must come before the loop, which starts by asking this node for its successor. The
            // routine's name is the failure text, as all four share this line.
            QVERIFY2(node, routine);
            // Runs to the node without a successor. If the end node had been put anywhere but
            // last, or left out, the comparison below would see another type.
            while (nextNode(node))
                node = nextNode(node);
            // Symbols of kind SP_Process must end in SP_END_OF_TASK; the others in the list, the
            // subroutines, must end in SP_END_OF_SUBR.
            QCOMPARE(node->type, int(findInScopes(routine)->kind == SP_Process ? SP_END_OF_TASK : SP_END_OF_SUBR));
        }
    }

    // Two tasks declare B with different types. This shows both that the second declaration does
    // not clash with the first and that a routine's table can still be read through its symbol
    // after its scope was left.
    void localNamesStayInTheirRoutine()
    {
        QVERIFY(compile("TASK MAIN\r\n  BYTE B\r\n  B = 1\r\nEND\r\nTASK T\r\n  LONG B\r\n  B = 2\r\nEND\r\n"));
        QCOMPARE(texts(), QStringList());
        // Only the global scope is open after the parse, and neither task's B may have leaked into
        // it.
        QCOMPARE(findInScopes("B"), nullptr);
        SymbolTable *mainTable = findInScopes("MAIN")->routineTable;
        QVERIFY(mainTable);
        QCOMPARE(symtabFind(mainTable, "B")->kind, int(SP_Variable));
        // MAIN declares B as BYTE and T declares it as LONG, so the type proves that this is
        // MAIN's own entry and was not overwritten by the later one.
        QCOMPARE(symtabFind(mainTable, "B")->type->code, int(TypeByte));
    }

    void missingMainTask()
    {
        QVERIFY(compile("TASK OTHER\r\n  NOP\r\nEND\r\n"));
        QCOMPARE(texts(), QStringList() << "[45] Main task with name MAIN is missing");
        QCOMPARE(m_fixture->messageLine(0), 4);
    }

    // The column "lines" holds the expected line of each message from the first onwards. It may be
    // shorter than "messages": rows that leave it empty although they expect a message have only
    // the text checked.
    void syntaxErrors_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QList<int>>("lines");
        // One slip gives two messages: the first for the token that does not fit, the second for
        // the IF that was left without its THEN.
        QTest::newRow("misspelt keyword") << QByteArray("TASK MAIN\r\n  X = 1\r\n  IF X > 1 THENN\r\n  ENDIF\r\nEND\r\n")
                                          << (QStringList() << "[11] Syntax error at symbol: THENN"
                                                            << "[62] IF without THEN or false position")
                                          << (QList<int>() << 3 << 3);
        // The kind of the unexpected token selects the message: 11 for names, numbers and strings,
        // 114 for a keyword, 146 for a sign, 115 for the name of a built-in function and 10 for
        // the end of the line. Many rows below differ only in this.
        QTest::newRow("keyword in expression") << QByteArray("TASK MAIN\r\n  X = PRINT\r\nEND\r\n")
                                               << (QStringList() << "[114] Illegal use of the keyword: PRINT")
                                               << (QList<int>() << 2);
        QTest::newRow("operator") << QByteArray("TASK MAIN\r\n  X = * 2\r\nEND\r\n")
                                  << (QStringList() << "[146] Illegal use of the symbol: *") << (QList<int>() << 2);
        QTest::newRow("built-in function name") << QByteArray("TASK MAIN\r\n  X = 1 ABS\r\nEND\r\n")
                                                << (QStringList() << "[115] Illegal use of the name of built-in function: ABS")
                                                << (QList<int>() << 2);
        QTest::newRow("parameter missing") << QByteArray("TASK MAIN\r\n  X = \r\n  Y = 1\r\nEND\r\n")
                                           << (QStringList() << "[10] Parameter probably missing in this instruction")
                                           << (QList<int>() << 2);
        QTest::newRow("missing END") << QByteArray("TASK MAIN\r\n  X = 1\r\n")
                                     << (QStringList() << "[42] No END in task/subroutine") << (QList<int>() << 2);
        QTest::newRow("statement outside routine") << QByteArray("X = 1\r\nTASK MAIN\r\nEND\r\n")
                                                   << (QStringList() << "[11] Syntax error at symbol: X"
                                                                     << "[16] Instruction outside task/subroutine")
                                                   << (QList<int>() << 1 << 1);
        QTest::newRow("FOR without TO") << QByteArray("TASK MAIN\r\n  FOR I = 1 10\r\n  NEXT\r\nEND\r\n")
                                        << (QStringList() << "[11] Syntax error at symbol: 10"
                                                          << "[60] FOR without TO")
                                        << (QList<int>() << 2 << 2);
        QTest::newRow("FOR without TO over a continuation")
            << QByteArray("TASK MAIN\r\n  FOR I = 1 &\r\n    10\r\n  NEXT\r\nEND\r\n")
            << (QStringList() << "[11] Syntax error at symbol: 10"
                              << "[60] FOR without TO")
            << (QList<int>() << 3 << 3);
        QTest::newRow("string name without $") << QByteArray("TASK MAIN\r\n  STRING ABC\r\n  X = 1\r\nEND\r\n")
                                               << (QStringList() << "[10] Parameter probably missing in this instruction"
                                                                 << "[35] String name must end with '$' character")
                                               << (QList<int>() << 2 << 2);
        // Messages found at a token that is not a line end name that token's line.
        QTest::newRow("string where a parameter is due") << QByteArray("TASK MAIN\r\n  LONG X\r\n  USING \"#.#\" \"#.#\"\r\n  X = 1\r\nEND\r\n")
                                                         << (QStringList() << "[10] Parameter probably missing in this instruction")
                                                         << (QList<int>() << 3);
        // The missing parameter and the misplaced keyword are reported separately, the parameter
        // first, both on the line of the WAIT_CLOCK.
        QTest::newRow("WAIT_CLOCK before a keyword") << QByteArray("TASK MAIN\r\n  LONG X\r\n  WAIT_CLOCK ENDIF\r\n  X = 1\r\nEND\r\n")
                                                     << (QStringList() << "[220] A parameter should be specified in the instruction WAIT_CLOCK"
                                                                       << "[114] Illegal use of the keyword: ENDIF")
                                                     << (QList<int>() << 3 << 3);
        QTest::newRow("routine opened inside a routine") << QByteArray("TASK MAIN\r\n  LONG X\r\n  NEXT END\r\nSUB S\r\n  X = 2\r\nEND\r\n")
                                                         << (QStringList() << "[114] Illegal use of the keyword: NEXT"
                                                                           << "[17] Invalid nesting. Possibly: No END in task/subroutine")
                                                         << (QList<int>() << 3 << 4);
        // A stray token after each shape of value that the grammar takes in one step: the
        // reductions made before the error is found must leave the report as it was.
        const QByteArray head("TASK MAIN\r\n  LONG X, Y\r\n  STRING S$\r\n");
        QTest::newRow("after a lone number") << head + "  X = 1 2\r\nEND\r\n"
                                             << (QStringList() << "[11] Syntax error at symbol: 2") << (QList<int>() << 4);
        QTest::newRow("after a sum") << head + "  X = Y + 1 )\r\nEND\r\n"
                                     << (QStringList() << "[146] Illegal use of the symbol: )") << (QList<int>() << 4);
        QTest::newRow("after signed products") << head + "  X = -Y * -2 ,\r\nEND\r\n"
                                               << (QStringList() << "[146] Illegal use of the symbol: ,") << (QList<int>() << 4);
        // The first THEN completes the condition, which draws the remark about the missing
        // comparison; only the second THEN is out of place. Doubling the word is what makes the
        // condition finish before the error.
        QTest::newRow("after NOT and a sum") << head + "  IF NOT X + 1 THEN THEN\r\n  ENDIF\r\nEND\r\n"
                                             << (QStringList() << "[264] Comparison operator is missing in condition; LowByte = 0: FALSE, LowByte <> 0: TRUE"
                                                               << "[114] Illegal use of the keyword: THEN"
                                                               << "[62] IF without THEN or false position")
                                             << (QList<int>() << 4 << 4 << 4);
        QTest::newRow("after AND and a variable") << head + "  IF X > 1 AND Y 2 THEN\r\n  ENDIF\r\nEND\r\n"
                                                  << (QStringList() << "[11] Syntax error at symbol: 2"
                                                                    << "[62] IF without THEN or false position")
                                                  << (QList<int>() << 4 << 4);
        QTest::newRow("after a string relation") << head + "  IF S$ = \"A\" S$ THEN\r\n  ENDIF\r\nEND\r\n"
                                                 << (QStringList() << "[11] Syntax error at symbol: S$"
                                                                   << "[62] IF without THEN or false position")
                                                 << (QList<int>() << 4 << 4);
        QTest::newRow("after a string sum") << head + "  S$ = S$ + \"A\" 1\r\nEND\r\n"
                                            << (QStringList() << "[11] Syntax error at symbol: 1") << (QList<int>() << 4);
        // A CASE value of one token takes no step of its own.
        QTest::newRow("after a CASE value") << head + "  SWITCH X\r\n  CASE 1 2:\r\n    X = 1\r\n  ENDSWITCH\r\nEND\r\n"
                                            << (QStringList() << "[11] Syntax error at symbol: 2"
                                                              << "[114] Illegal use of the keyword: ENDSWITCH")
                                            << (QList<int>() << 5 << 7);
        // A variable that starts a statement is checked as a target before the error is found.
        const QByteArray subroutine("TASK MAIN\r\n  CALL S(1, 2)\r\nEND\r\nSUB S(LONG X, Y)\r\n");
        QTest::newRow("a value parameter alone") << subroutine + "  Y\r\nEND\r\n"
                                                 << (QStringList() << "[225] No value can be assigned to this constant here"
                                                                   << "[10] Parameter probably missing in this instruction")
                                                 << (QList<int>() << 5 << 5);
        QTest::newRow("a value parameter and a number") << subroutine + "  Y 2\r\nEND\r\n"
                                                        << (QStringList() << "[225] No value can be assigned to this constant here"
                                                                          << "[11] Syntax error at symbol: 2")
                                                        << (QList<int>() << 5 << 5);
        // The fault is noticed at the token behind the closed index and named after it. Here that
        // is the line end, giving message 10; in X(1) = 2 further down it is the sign, giving 146.
        // Message 81 follows in both.
        QTest::newRow("index on a simple variable") << head + "  X = Y(1)\r\nEND\r\n"
                                                    << (QStringList() << "[10] Parameter probably missing in this instruction"
                                                                      << "[81] Array not defined")
                                                    << (QList<int>() << 4 << 4);
        // Closing keywords after empty lines, in empty bodies, on a statement's own line, and in
        // the wrong block: a wrong closer is reported by the block it stands in, and the blocks
        // around it still take their own closers, so that nothing further is reported.
        QTest::newRow("closers after empty lines and bodies")
            << head + "  IF X > 1 THEN\r\n\r\n  ELSE\r\n  ENDIF\r\n  FOR X = 1 TO 2\r\n  NEXT\r\n  WHILE X < 1\r\n\r\n\r\n  ENDWHILE\r\n"
                      "  LOOP 2\r\n  ENDLOOP\r\n  SWITCH X\r\n  CASE 1:\r\n\r\n  DEFAULT:\r\n  ENDSWITCH\r\n\r\nEND\r\n"
            << QStringList() << QList<int>();
        // ELSE, ENDIF and NEXT may follow a statement on the same line, so a closer must not
        // depend on a line end before it. The empty lists demand that nothing is reported.
        QTest::newRow("closers on their statement's line")
            << head + "  IF X > 1 THEN\r\n    X = 1 ELSE\r\n    Y = 1 ENDIF\r\n  FOR X = 1 TO 2\r\n    Y = 1 NEXT\r\nEND\r\n"
            << QStringList() << QList<int>();
        QTest::newRow("NEXT closing an IF") << head + "  IF X > 1 THEN\r\n    X = 1\r\n  NEXT\r\n  Y = 2\r\nEND\r\n"
                                            << (QStringList() << "[114] Illegal use of the keyword: NEXT") << (QList<int>() << 6);
        QTest::newRow("IF without ENDIF in a FOR")
            << head + "  FOR X = 1 TO 2\r\n    IF X > 1 THEN\r\n      Y = 1\r\n  NEXT\r\n  Y = 2\r\nEND\r\n"
            << (QStringList() << "[114] Illegal use of the keyword: NEXT") << (QList<int>() << 7);
        QTest::newRow("WHILE without ENDWHILE in a LOOP")
            << head + "  LOOP 2\r\n    WHILE X < 3\r\n      WHILE X < 3\r\n        X = 1\r\n      ENDWHILE\r\n  ENDLOOP\r\n  Y = 1\r\nEND\r\n"
            << (QStringList() << "[114] Illegal use of the keyword: ENDLOOP") << (QList<int>() << 9);
        QTest::newRow("second ELSE") << head + "  IF X > 1 THEN\r\n    X = 1\r\n  ELSE\r\n  ELSE\r\n  ENDIF\r\nEND\r\n"
                                     << (QStringList() << "[114] Illegal use of the keyword: ELSE") << (QList<int>() << 7);
        QTest::newRow("ENDIF in a CASE")
            << head + "  SWITCH X\r\n  CASE 1:\r\n\r\n  CASE 2:\r\n    Y = 1\r\n  ENDIF\r\n  ENDSWITCH\r\nEND\r\n"
            << (QStringList() << "[114] Illegal use of the keyword: ENDIF"
                              << "[114] Illegal use of the keyword: ENDSWITCH")
            << (QList<int>() << 9 << 10);
        QTest::newRow("FOR without NEXT") << head + "  FOR X = 1 TO 2\r\n    Y = 1\r\nEND\r\n"
                                          << (QStringList() << "[61] FOR without NEXT") << (QList<int>() << 4);
        // An immediate constant is checked as onlynumconst checks it, a constant's name included.
        const QByteArray constants("CONST LONG K = 7\r\nCONST REAL R = 1.5\r\n");
        // The accepted forms: a number, the named constant K and the name of a task. The rows
        // after it change one operand each to something that is refused.
        QTest::newRow("immediate constants") << constants + head + "  LL_IPORT_OUT K, 1\r\n  LL_IPORT_IN MAIN, X, 2\r\n  SHIFT_OUT 1, 2, K, X, 8\r\nEND\r\n"
                                             << QStringList() << QList<int>();
        QTest::newRow("variable as an immediate constant") << head + "  LL_IPORT_OUT X, 1\r\nEND\r\n"
                                                           << (QStringList() << "[28] Variable may not appear in this position") << QList<int>();
        QTest::newRow("REAL number as an immediate constant") << head + "  SHIFT_OUT 1, 2.5, 3, X, 8\r\nEND\r\n"
                                                              << (QStringList() << "[33] REAL constants invalid at this position") << QList<int>();
        QTest::newRow("REAL constant as an immediate constant") << constants + head + "  LL_IPORT_OUT R, 1\r\nEND\r\n"
                                                                << (QStringList() << "[33] REAL constants invalid at this position") << QList<int>();
        QTest::newRow("symbol where a statement starts") << head + "  LOOP 2\r\n    X = 1\r\n  )\r\n  ENDLOOP\r\nEND\r\n"
                                                         << (QStringList() << "[146] Illegal use of the symbol: )")
                                                         << (QList<int>() << 6);
        // Assignments are steps of the statement lists themselves: as a list's first statement
        // and as a later one, in a routine and in a block, each still checks its value, and its
        // message names its own line.
        const QByteArray globals = "LONG X\r\nSTRING S$\r\nTASK MAIN\r\n";
        const QString relation = "[58] Relation operator can only be used within the condition";
        const QString element = "[224] String element cannot be accessed in string S$";
        // Three faulty statements in a row and three messages: faults of this sort are found in
        // statements that are well formed, so the parse goes on to the next one.
        QTest::newRow("assignments opening a routine's list and following")
            << globals + "  X = 1 = 2\r\n  S$ = \"A\" = \"B\"\r\n  S$ = S$(1)\r\nEND\r\n"
            << (QStringList() << relation << relation << element) << (QList<int>() << 4 << 5 << 6);
        QTest::newRow("assignments opening a block's list and following")
            << globals + "  IF X > 1 THEN\r\n    X = 1 = 2\r\n    S$ = \"A\" = \"B\"\r\n    S$(1) = \"C\"\r\n  ENDIF\r\nEND\r\n"
            << (QStringList() << relation << relation << element) << (QList<int>() << 5 << 6 << 7);
        QTest::newRow("assignment on its LOOP's line and following")
            << globals + "  LOOP 2 X = 1 = 2\r\n    S$ = \"A\" = \"B\"\r\n    S$ = \"C\" + S$(1)\r\n  ENDLOOP\r\nEND\r\n"
            << (QStringList() << relation << relation << element) << (QList<int>() << 4 << 5 << 6);
        // A string variable's step reduces on every token that may follow one anywhere: a lone
        // one where a block's closer is due leaves the block open to the routine's END.
        QTest::newRow("lone string variable in place of ENDIF")
            << globals + "  IF X > 1 THEN\r\n    X = 1\r\n  S$\r\n  X = 2\r\nEND\r\n"
            << (QStringList() << "[10] Parameter probably missing in this instruction"
                              << "[114] Illegal use of the keyword: END")
            << (QList<int>() << 6 << 8);
        QTest::newRow("string elements as a target, a term and a factor in blocks")
            << globals + "  LOOP 2 S$(1) = \"A\"\r\n  ENDLOOP\r\n  IF X > 1 THEN\r\n    S$ = \"A\" = \"B\"\r\n  ELSE\r\n    S$ = S$(2) + \"C\"\r\n  ENDIF\r\nEND\r\n"
            << (QStringList() << element << relation << element) << (QList<int>() << 4 << 7 << 9);
    }

    // A faulty line in each shape of operand, term, sum and assignment target: the steps the
    // parser takes before it finds the error must leave the messages and their lines as they were.
    void faultyOperandsAndTargets_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("after a lone variable") << QByteArray("  X = Y Y") << (QStringList() << "[11] Syntax error at symbol: Y");
        // The same fault as in the row above with a global variable: Z is declared ahead of the
        // task, Y inside it.
        QTest::newRow("after a lone global variable") << QByteArray("  X = Z Z") << (QStringList() << "[11] Syntax error at symbol: Z");
        QTest::newRow("comma after a lone number") << QByteArray("  X = 1 ,") << (QStringList() << "[146] Illegal use of the symbol: ,");
        QTest::newRow("after a lone task name") << QByteArray("  X = MAIN 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        QTest::newRow("after a lone array element") << QByteArray("  X = A(1) 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        QTest::newRow("after an array element added") << QByteArray("  X = Y + A(1) 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        QTest::newRow("after an array element multiplied") << QByteArray("  X = A(1) * 2 3") << (QStringList() << "[11] Syntax error at symbol: 3");
        QTest::newRow("after a signed array element") << QByteArray("  X = -A(1) 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        // The stray 2 stops the call before its argument is complete, so the remark about
        // conversion to REAL, which ABS(1) draws in a later row, must not appear here.
        QTest::newRow("after an array element argument") << QByteArray("  X = ABS(A(1) 2)") << (QStringList() << "[11] Syntax error at symbol: 2");
        QTest::newRow("after an array element parameter") << QByteArray("  OUT A(1), 2 3") << (QStringList() << "[11] Syntax error at symbol: 3");
        QTest::newRow("lone array element as a condition") << QByteArray("  IF A(1) THEN THEN")
                                                           << (QStringList() << "[264] Comparison operator is missing in condition; LowByte = 0: FALSE, LowByte <> 0: TRUE"
                                                                             << "[114] Illegal use of the keyword: THEN"
                                                                             << "[62] IF without THEN or false position");
        QTest::newRow("after a lone parenthesis") << QByteArray("  X = (Y) 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        QTest::newRow("parenthesis closed once more") << QByteArray("  X = (1) + (Y))") << (QStringList() << "[146] Illegal use of the symbol: )");
        // TO is present, and still message 60 follows: it is given for a FOR whose head could not
        // be read to its end, whatever part was damaged. An empty STEP does the same.
        QTest::newRow("after a lone FOR limit") << QByteArray("  FOR X = 1 TO 2 3") << (QStringList() << "[11] Syntax error at symbol: 3"
                                                                                                      << "[60] FOR without TO");
        QTest::newRow("lone number as a condition") << QByteArray("  IF 1 THEN THEN")
                                                    << (QStringList() << "[264] Comparison operator is missing in condition; LowByte = 0: FALSE, LowByte <> 0: TRUE"
                                                                      << "[114] Illegal use of the keyword: THEN"
                                                                      << "[62] IF without THEN or false position");
        QTest::newRow("after a lone variable parameter") << QByteArray("  OUT 1, Y 3") << (QStringList() << "[11] Syntax error at symbol: 3");
        // ABS is declared with a REAL parameter, so the number 1 draws message 261 as soon as the
        // call is complete. The stray Y is found after that and reported second.
        QTest::newRow("after a function and a variable") << QByteArray("  X = ABS(1) + Y Y")
                                                         << (QStringList() << "[261] Numeric type converted to REAL in function parameter 1"
                                                                           << "[11] Syntax error at symbol: Y");
        QTest::newRow("after a term") << QByteArray("  X = Y * 2 3") << (QStringList() << "[11] Syntax error at symbol: 3");
        QTest::newRow("after a sum of terms") << QByteArray("  X = Y * 2 + Y * 3 (") << (QStringList() << "[146] Illegal use of the symbol: (");
        QTest::newRow("sum without its right operand") << QByteArray("  X = Y +") << (QStringList() << "[10] Parameter probably missing in this instruction");
        // A sign may follow an operator, so the minus is accepted and it is the line end that is
        // reported.
        QTest::newRow("product with a lone sign on its right") << QByteArray("  X = Y * - ") << (QStringList() << "[10] Parameter probably missing in this instruction");
        QTest::newRow("two operators in a row") << QByteArray("  X = Y + * 2") << (QStringList() << "[146] Illegal use of the symbol: *");
        // Operators of each level written into the rules: doubled, without their right
        // operand, or followed by what cannot start one.
        QTest::newRow("doubled keyword operator") << QByteArray("  X = Y SHL SHL 2") << (QStringList() << "[114] Illegal use of the keyword: SHL");
        QTest::newRow("doubled ROL") << QByteArray("  X = Y ROL ROL 2") << (QStringList() << "[114] Illegal use of the keyword: ROL");
        QTest::newRow("adding operator before a multiplying one") << QByteArray("  X = Y * BITAND 2") << (QStringList() << "[114] Illegal use of the keyword: BITAND");
        QTest::newRow("doubled division") << QByteArray("  X = Y / / 2") << (QStringList() << "[146] Illegal use of the symbol: /");
        // Both signs are accepted as leading signs of the right operand; the * is the first token
        // that cannot stand there.
        QTest::newRow("signs before a multiplying operator") << QByteArray("  X = Y - + * 2") << (QStringList() << "[146] Illegal use of the symbol: *");
        QTest::newRow("BITOR without its right operand") << QByteArray("  X = Y BITOR") << (QStringList() << "[10] Parameter probably missing in this instruction");
        QTest::newRow("ROR without its right operand") << QByteArray("  X = Y ROR") << (QStringList() << "[10] Parameter probably missing in this instruction");
        QTest::newRow("SHRA without its right operand") << QByteArray("  X = 2 SHRA") << (QStringList() << "[10] Parameter probably missing in this instruction");
        QTest::newRow("brace after BITXOR") << QByteArray("  X = Y BITXOR ) 1") << (QStringList() << "[146] Illegal use of the symbol: )");
        QTest::newRow("comma after SHR") << QByteArray("  X = Y SHR , 1") << (QStringList() << "[146] Illegal use of the symbol: ,");
        // With a space between them, < and = are two signs, and the second is out of place.
        // Written together, as in the next row, <= is one operator.
        QTest::newRow("doubled relation") << QByteArray("  IF X < = 2 THEN") << (QStringList() << "[146] Illegal use of the symbol: ="
                                                                                               << "[62] IF without THEN or false position");
        // THEN stands where an operand is due and is itself the wrong token. Message 62 does not
        // follow, unlike in the row above, where the wrong token comes before THEN.
        QTest::newRow("relation without its right operand") << QByteArray("  IF X + 1 <= THEN") << (QStringList() << "[114] Illegal use of the keyword: THEN");
        // Relations take their operands, and string values their terms, without a step of
        // their own: a stray token after each reports as before.
        QTest::newRow("after a relation of a product and a sum") << QByteArray("  IF X * 2 > Y + 1 Y THEN") << (QStringList() << "[11] Syntax error at symbol: Y"
                                                                                                                              << "[62] IF without THEN or false position");
        QTest::newRow("after an AND of relations") << QByteArray("  IF X + 1 = Y AND Y * 2 <> X X THEN") << (QStringList() << "[11] Syntax error at symbol: X"
                                                                                                                           << "[62] IF without THEN or false position");
        QTest::newRow("after an OR of relations") << QByteArray("  IF X < Y OR Y > X 1 THEN") << (QStringList() << "[11] Syntax error at symbol: 1"
                                                                                                                << "[62] IF without THEN or false position");
        QTest::newRow("relation of parentheses closed once more") << QByteArray("  IF (X) < (Y) ) THEN") << (QStringList() << "[146] Illegal use of the symbol: )"
                                                                                                                           << "[62] IF without THEN or false position");
        QTest::newRow("relation of signed operands without its last one") << QByteArray("  IF -X >= -Y - THEN") << (QStringList() << "[114] Illegal use of the keyword: THEN");
        QTest::newRow("after a WHILE relation with an element") << QByteArray("  WHILE X <> A(1) 1") << (QStringList() << "[11] Syntax error at symbol: 1");
        QTest::newRow("string argument without its right operand") << QByteArray("  X = LEN(S$ +)") << (QStringList() << "[146] Illegal use of the symbol: )");
        QTest::newRow("string item without its right operand") << QByteArray("  PRINT #1, S$ +") << (QStringList() << "[10] Parameter probably missing in this instruction");
        // The result of X < Y cannot be an operand of another comparison, so the second < is the
        // error and not the 2 behind it.
        QTest::newRow("chained relations") << QByteArray("  IF X < Y < 2 THEN") << (QStringList() << "[146] Illegal use of the symbol: <"
                                                                                                  << "[62] IF without THEN or false position");
        QTest::newRow("after a relation of a sum and a term") << QByteArray("  IF X + 1 > Y * 2 2 THEN") << (QStringList() << "[11] Syntax error at symbol: 2"
                                                                                                                           << "[62] IF without THEN or false position");
        QTest::newRow("NOT and a term") << QByteArray("  IF NOT X * 2 THEN THEN") << (QStringList() << "[264] Comparison operator is missing in condition; LowByte = 0: FALSE, LowByte <> 0: TRUE"
                                                                                                    << "[114] Illegal use of the keyword: THEN"
                                                                                                    << "[62] IF without THEN or false position");
        // AND completes the condition X * 2 on its left, which draws the remark about the missing
        // comparison. The right side is broken off by the 1 before it is complete, so the remark
        // appears once.
        QTest::newRow("AND after a term") << QByteArray("  IF X * 2 AND Y 1 THEN") << (QStringList() << "[264] Comparison operator is missing in condition; LowByte = 0: FALSE, LowByte <> 0: TRUE"
                                                                                                     << "[11] Syntax error at symbol: 1"
                                                                                                     << "[62] IF without THEN or false position");
        QTest::newRow("after a target variable") << QByteArray("  X Y = 1") << (QStringList() << "[11] Syntax error at symbol: Y");
        QTest::newRow("two assignment signs") << QByteArray("  X = = 1") << (QStringList() << "[146] Illegal use of the symbol: =");
        QTest::newRow("index on a simple target") << QByteArray("  X(1) = 2") << (QStringList() << "[146] Illegal use of the symbol: ="
                                                                                                << "[81] Array not defined");
        QTest::newRow("after an array target") << QByteArray("  A(1) 3 = 2") << (QStringList() << "[11] Syntax error at symbol: 3");
        QTest::newRow("after a string target") << QByteArray("  S$ S$ = \"A\"") << (QStringList() << "[11] Syntax error at symbol: S$");
        QTest::newRow("string sum without its right operand") << QByteArray("  S$ = \"A\" +") << (QStringList() << "[10] Parameter probably missing in this instruction");
        // A numeric value may begin with a sign, as -Y does; a string value may not, so the plus
        // is reported although a string follows it.
        QTest::newRow("string value with a leading plus") << QByteArray("  S$ = + \"A\"") << (QStringList() << "[146] Illegal use of the symbol: +");
        QTest::newRow("after a string function") << QByteArray("  S$ = LEFT$(S$, 1) 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        QTest::newRow("after the value of a string array target") << QByteArray("  T$(1) = S$ S$") << (QStringList() << "[11] Syntax error at symbol: S$");
        QTest::newRow("after a FOR variable") << QByteArray("  FOR X Y = 1 TO 2") << (QStringList() << "[11] Syntax error at symbol: Y");
        QTest::newRow("index on a FOR variable") << QByteArray("  FOR X(1) = 1 TO 2") << (QStringList() << "[146] Illegal use of the symbol: ="
                                                                                                        << "[81] Array not defined");
        QTest::newRow("index list without its closing brace") << QByteArray("  X = A(1 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        // An index list needs at least one index: the closing brace is named as the wrong token.
        QTest::newRow("empty index list") << QByteArray("  X = A()") << (QStringList() << "[146] Illegal use of the symbol: )");
        QTest::newRow("index list ending in a comma") << QByteArray("  X = A(1,") << (QStringList() << "[10] Parameter probably missing in this instruction");
        // Two lists are open when the 2 is found, but only one message is given; the outer list
        // adds none of its own.
        QTest::newRow("index list inside an unclosed one") << QByteArray("  X = A(A(1 2)") << (QStringList() << "[11] Syntax error at symbol: 2");
        QTest::newRow("string element without its closing brace") << QByteArray("  S$ = T$(1 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        // A string variable as a term, a factor or a target, alone or indexed: a token that
        // cannot follow it goes to its index brace's error alternative or ends the value.
        const QString stringElement = "[224] String element cannot be accessed in string S$";
        QTest::newRow("after a string variable factor") << QByteArray("  S$ = \"A\" + S$ S$") << (QStringList() << "[11] Syntax error at symbol: S$");
        // Message 224 appears although no brace was written: the 1 cannot follow a string
        // variable, so the variable is taken as one with a damaged index. In the row above a
        // second S$ ends the value instead, and 224 is absent.
        QTest::newRow("after a lone string variable term") << QByteArray("  S$ = S$ 1") << (QStringList() << "[11] Syntax error at symbol: 1" << stringElement);
        QTest::newRow("string variable term without its closing brace") << QByteArray("  S$ = S$(1 2") << (QStringList() << "[11] Syntax error at symbol: 2" << stringElement);
        QTest::newRow("string variable factor without its closing brace") << QByteArray("  S$ = \"A\" + S$(1 2") << (QStringList() << "[11] Syntax error at symbol: 2" << stringElement);
        QTest::newRow("string variable target without its closing brace") << QByteArray("  S$(1 2 = \"A\"") << (QStringList() << "[11] Syntax error at symbol: 2" << stringElement);
        // The order is turned round against the row above. Here the index is closed, so the
        // element is refused before the stray 2 is met; with the brace missing, the wrong token is
        // found first.
        QTest::newRow("after a string variable target") << QByteArray("  S$(1) 2 = \"A\"") << (QStringList() << stringElement << "[11] Syntax error at symbol: 2");
        QTest::newRow("after a string element factor") << QByteArray("  S$ = \"A\" + S$(1) 2") << (QStringList() << stringElement << "[11] Syntax error at symbol: 2");
        QTest::newRow("after a string variable in a relation") << QByteArray("  IF S$ = S$ 1 THEN") << (QStringList() << "[11] Syntax error at symbol: 1" << stringElement);
        // The sign is not the token reported: 1 = is read as the start of a comparison inside the
        // index, and S$ cannot be its right operand.
        QTest::newRow("string target without its closing brace") << QByteArray("  T$(1 = S$") << (QStringList() << "[11] Syntax error at symbol: S$");
        QTest::newRow("after a lone string constant") << QByteArray("  S$ = \"A\" 2") << (QStringList() << "[11] Syntax error at symbol: 2");
        // A string constant is named by its text without the quotes, so the message ends in a
        // plain B.
        QTest::newRow("after a string constant added") << QByteArray("  S$ = S$ + \"A\" \"B\"") << (QStringList() << "[11] Syntax error at symbol: B");
        QTest::newRow("after a relation of a string constant") << QByteArray("  IF \"A\" < S$ S$ THEN") << (QStringList() << "[11] Syntax error at symbol: S$");
        QTest::newRow("after a string constant argument") << QByteArray("  X = LEN(\"A\" 1)") << (QStringList() << "[11] Syntax error at symbol: 1");
        // With a WHILE the bare variable is taken as a complete condition once Y follows, so the
        // remark about the comparison comes before the syntax error.
        QTest::newRow("after a lone WHILE variable") << QByteArray("  WHILE X Y")
                                                     << (QStringList() << "[264] Comparison operator is missing in condition; LowByte = 0: FALSE, LowByte <> 0: TRUE"
                                                                       << "[11] Syntax error at symbol: Y");
    }

    void faultyOperandsAndTargets() { checkFaultyLine(); }

    // A faulty line in each statement family reports these messages, in this order, on its own line.
    void faultyStatements_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("messages");
        const QString syntax = "[11] Syntax error at symbol: ";
        const QString missing = "[10] Parameter probably missing in this instruction";
        QTest::newRow("IF without THEN") << QByteArray("  IF X > 1 X = 1") << (QStringList() << syntax + "X"
                                                                                             << "[62] IF without THEN or false position");
        // The line end after STEP is the fault; the second message is the general one for a FOR
        // that could not be read to its end.
        QTest::newRow("FOR with an empty STEP") << QByteArray("  FOR X = 1 TO 2 STEP") << (QStringList() << missing << "[60] FOR without TO");
        // Y is not refused here, because a statement may follow the loop count on the same line.
        // It starts an assignment, and what is missing is the rest of that assignment at the line
        // end, hence message 10 and not 11.
        QTest::newRow("LOOP count and more") << QByteArray("  LOOP X Y") << (QStringList() << missing);
        // Behind a WHILE condition, unlike behind a LOOP count, the extra name is itself the
        // error.
        QTest::newRow("WHILE condition and more") << QByteArray("  WHILE X < 2 Y") << (QStringList() << syntax + "Y");
        QTest::newRow("SWITCH selector and more") << QByteArray("  SWITCH X Y") << (QStringList() << syntax + "Y");
        QTest::newRow("PRINT item and more") << QByteArray("  PRINT #1, X Y") << (QStringList() << syntax + "Y");
        // Each form of print item takes its value in the item's own step, before the token
        // behind it is found out of place.
        const QString relation = "[58] Relation operator can only be used within the condition";
        QTest::newRow("PRINT string relation item and more") << QByteArray("  PRINT #1, S$ = \"A\" 1") << (QStringList() << relation << syntax + "1");
        QTest::newRow("PRINT relation as a later item and more") << QByteArray("  PRINT #1, S$, X, S$ = \"B\" X") << (QStringList() << relation << syntax + "X");
        QTest::newRow("PRINT TAB item and more") << QByteArray("  PRINT #1, TAB(4) 1") << (QStringList() << syntax + "1");
        QTest::newRow("PRINT SPC item without its operand") << QByteArray("  PRINT #1, SPC(X +) 1") << (QStringList() << "[146] Illegal use of the symbol: )");
        QTest::newRow("PRINT item after a separator and more") << QByteArray("  PRINT #1, S$; X Y") << (QStringList() << syntax + "Y");
        QTest::newRow("PRINT string sum of a number") << QByteArray("  PRINT #1, \"A\" + 1") << (QStringList() << syntax + "1");
        QTest::newRow("GET without its comma") << QByteArray("  GET #1, 4 X") << (QStringList() << syntax + "X");
        QTest::newRow("IN target variable and more") << QByteArray("  IN 1, X Y") << (QStringList() << syntax + "Y");
        QTest::newRow("IN target element and more") << QByteArray("  IN 1, A(1) 2") << (QStringList() << syntax + "2");
        QTest::newRow("OUT value and more") << QByteArray("  OUT 1, 2 3") << (QStringList() << syntax + "3");
        QTest::newRow("SET_BIT on an element") << QByteArray("  SET_BIT A(1), 1 2") << (QStringList() << syntax + "2");
        // MAIN is refused as soon as its name is taken, before the parser finds the stray 2.
        QTest::newRow("MAIN started, then more") << QByteArray("  RUN_TASK MAIN 2") << (QStringList() << "[47] \"MAIN\" task cannot be started" << syntax + "2");
        QTest::newRow("task statement on a variable") << QByteArray("  STOP_TASK X") << (QStringList() << syntax + "X");
        QTest::newRow("WAIT_DURATION and more") << QByteArray("  WAIT_DURATION 1 2") << (QStringList() << syntax + "2");
        QTest::newRow("GOTO a number") << QByteArray("  GOTO 1") << (QStringList() << syntax + "1");
        QTest::newRow("CALL a variable") << QByteArray("  CALL X") << (QStringList() << syntax + "X");
        QTest::newRow("USING a number") << QByteArray("  USING 1") << (QStringList() << syntax + "1");
        QTest::newRow("PEEK_FLASH without its comma") << QByteArray("  PEEK_FLASH X, Y Z") << (QStringList() << syntax + "Z");
        QTest::newRow("NOP with an operand") << QByteArray("  NOP 1") << (QStringList() << syntax + "1");
        QTest::newRow("SHUT_DOWN with one operand") << QByteArray("  SHUT_DOWN 1") << (QStringList() << missing);
        QTest::newRow("one-word statement with an operand") << QByteArray("  RESTART_PROG 1") << (QStringList() << syntax + "1");
        QTest::newRow("ON_ERROR_RESET with an operand") << QByteArray("  ON_ERROR_RESET 1") << (QStringList() << syntax + "1");
        QTest::newRow("SHIFT_OUT without a comma") << QByteArray("  SHIFT_OUT 1, 2, 3, X 8") << (QStringList() << syntax + "8");
        QTest::newRow("ENABLE_INT without its comma") << QByteArray("  ENABLE_INT 1 2") << (QStringList() << syntax + "2");
        QTest::newRow("DATA without its comma") << QByteArray("  DATA BYTE 1 2") << (QStringList() << syntax + "2");
        // X is a LONG and ABS takes a REAL, so the finished call draws the conversion remark
        // first.
        QTest::newRow("function value and more") << QByteArray("  X = ABS(X) Y") << (QStringList() << "[261] Numeric type converted to REAL in function parameter 1" << syntax + "Y");
        QTest::newRow("PRINT_USING item and more") << QByteArray("  PRINT_USING #1, \"x\" 1") << (QStringList() << syntax + "1");
        QTest::newRow("OUT without its comma") << QByteArray("  OUT 1 2") << (QStringList() << syntax + "2");
        QTest::newRow("DIR_PORT without its second value") << QByteArray("  DIR_PORT 1,") << (QStringList() << missing);
        QTest::newRow("SET_BIT on a number") << QByteArray("  SET_BIT 1, 2") << (QStringList() << syntax + "1");
        QTest::newRow("USING without a format") << QByteArray("  USING") << (QStringList() << missing);
        QTest::newRow("low-level port number and more") << QByteArray("  LL_IPORT_OUT 1 2, 1") << (QStringList() << syntax + "2");
        QTest::newRow("low-level port task name and more") << QByteArray("  LL_IPORT_OUT MAIN X, 1") << (QStringList() << syntax + "X");
        QTest::newRow("array size and more") << QByteArray("  ARRAY B(2 3) OF LONG") << (QStringList() << syntax + "3");
        // The name of a task is accepted by the grammar as a size but gives no usable dimension.
        // That is reported before the stray 3.
        QTest::newRow("array size of a task name and more") << QByteArray("  ARRAY B(MAIN 3) OF LONG")
                                                            << (QStringList() << "[239] Size of Dimensions( >0 ) should be specified in declaration of array" << syntax + "3");
        // A task name may open the statement, but a format has to follow the comma, and a number
        // is none.
        QTest::newRow("USING a task and a number") << QByteArray("  USING MAIN, 1") << (QStringList() << syntax + "1");
    }

    void faultyStatements() { checkFaultyLine(); }

    void syntaxErrors()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, messages);
        QFETCH(QList<int>, lines);
        compile(source);
        // The texts come first: when they differ, the test ends here and the loop does not ask for
        // the line of a message that was not reported.
        QCOMPARE(texts(), messages);
        // Goes by the lines and not by the messages, which lets a row leave its lines out.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(m_fixture->messageLine(i), lines[i]);
    }

    // Each construct at its line's end, before more tokens of its line, on the last line before
    // END and on an early line of the file: its messages name its line, whether or not the
    // parser has read the token behind it when it reports.
    void messagesNameTheConstructsLine_data()
    {
        // One line serves all messages of a row here, in contrast to syntaxErrors(), since the
        // row's construct lies on a single line.
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("line");
        // Builds four rows from one construct. "construct" must be able to end its line, and
        // "followed" is the same fault with more tokens behind it; both have to give the same
        // messages. The text in "kind" starts the name of each row.
        const auto addRows = [](const char *kind, const QByteArray &declaration, const QByteArray &construct, const QByteArray &followed,
                                const QStringList &messages) {
            const QByteArray head = declaration.isEmpty() ? QByteArray() : declaration + "\r\n";
            const int line = declaration.isEmpty() ? 3 : 4;
            const QByteArray task = head + "TASK MAIN\r\n  LONG Y\r\n  ";
            QTest::addRow("%s at its line's end", kind) << task + construct + "\r\n  Y = 2\r\nEND\r\n"
                                                        << messages << line;
            QTest::addRow("%s before more tokens", kind) << task + followed + "\r\n  Y = 2\r\nEND\r\n"
                                                         << messages << line;
            // Without the assignment in between, the token read ahead behind the construct's line
            // end is END, and the message must still not name END's line.
            QTest::addRow("%s before END", kind) << task + construct + "\r\nEND\r\n"
                                                 << messages << line;
            QTest::addRow("%s on an early line", kind) << head + "TASK MAIN\r\n  " + construct + "\r\nEND\r\n"
                                                       << messages << line - 1;
        };
        // A is declared with one dimension and indexed with two.
        addRows("index count", "ARRAY A(3) OF LONG", "A(1) = A(1, 2)", "A(1) = A(1, 2) + 1",
                {"[83] Number of dimensions in call does not match number in declaration"});
        addRows("array without indexes", "ARRAY A(3) OF LONG", "A(1) = A", "A(1) = A + 1", {"[223] Array element can be accessed by indexes in the array A"});
        addRows("variable as immediate", "LONG X", "SHIFT_OUT 1, 2, X, X, 1", "SHIFT_OUT 1, X, 3, X, 1", {"[28] Variable may not appear in this position"});
        addRows("real as immediate", "LONG X", "SHIFT_OUT 1, 2, 1.5, X, 1", "SHIFT_OUT 1, 1.5, 3, X, 1", {"[33] REAL constants invalid at this position"});
        addRows("real parameter", "REAL R", "OUT 1, 2, R", "OUT R, 2, 1", {"[34] REAL invalid at this position"});
        addRows("logical outside a condition", "LONG X", "X = X AND X", "X = (X AND X) + 1", {"[57] Logical operation can only be used within the condition"});
        // The construct opens an IF that nothing closes, so message 63 comes as well. It names the
        // line of the IF and not of the END where the lack is noticed, so that one expected line
        // serves for both.
        addRows("string condition", "STRING S$", "IF S$ THEN", "IF NOT S$ THEN",
                {"[59] String in the condition has no relation operator", "[63] IF without ENDIF"});
        addRows("initialised variable", QByteArray(), "LONG V = 1", "LONG V = 1, W", {"[212] Initialization of variable in declaration is illegal"});
        addRows("uninitialised constant", QByteArray(), "CONST LONG K", "CONST LONG K, J = 1", {"[213] Numeric ROM-constant should be initialized K"});
        addRows("string element", "STRING S$", "S$ = S$(1)", "S$ = S$(1) + \"A\"", {"[224] String element cannot be accessed in string S$"});
        addRows("assigned constant", "CONST LONG K = 5", "K = 1", "K = 1 + 1", {"[225] No value can be assigned to this constant here"});
        // The constant has six characters against a declared length of 3; the message says that
        // the length is ignored.
        addRows("string constant length", QByteArray(), "CONST STRING C$(3) = \"ABCDEF\"", "CONST STRING C$(3) = \"ABCDEF\", D$ = \"A\"",
                {"[263] String length for string constant will be ignored"});
        // The token read ahead behind the construct lies on the line that a continuation went on to.
        QTest::addRow("array without indexes before a continuation")
            << QByteArray("ARRAY A(3) OF LONG\r\nTASK MAIN\r\n  LONG Y\r\n  A(1) = A &\r\n    + 1\r\n  Y = 2\r\nEND\r\n")
            << QStringList{"[223] Array element can be accessed by indexes in the array A"} << 4;
    }

    void messagesNameTheConstructsLine()
    {
        QFETCH(QByteArray, source);
        QFETCH(QStringList, messages);
        QFETCH(int, line);
        compile(source);
        QCOMPARE(texts(), messages);
        for (int i = 0; i < messages.size(); ++i)
            QCOMPARE(m_fixture->messageLine(i), line);
    }

    // The first program has one damaged line and is parsed to its end; the second has two and must
    // be ended. Both sides are needed to fix where the limit lies.
    void parseResumesAndSecondErrorEndsCompile()
    {
        // The line after a damaged one is parsed: its label is found, no further message.
        QVERIFY(compile("TASK MAIN\r\n  X = = 1\r\n  GOTO L\r\nL:\r\nEND\r\n"));
        QCOMPARE(texts(), QStringList() << "[146] Illegal use of the symbol: =");
        QCOMPARE(compilerState().errorLimit, qint16(2));

        // The second program needs a compile state of its own, or the error of the first would
        // still be counted. renew() does not run init(), so the built-in functions are not
        // declared again and m_result keeps its value; nothing below relies on either.
        FrontendFixture::renew(m_fixture);
        // A good line lies between the two damaged ones, so the second error is a fault of its own
        // and not an after-effect of the first.
        QVERIFY(!compile("TASK MAIN\r\n  X = = 1\r\n  Y = 2\r\n  Z = = 3\r\nEND\r\n"));
        QCOMPARE(m_fixture->messageCount(), 2);
    }

    void lineOfUndefinedTokenIsAbsorbed()
    {
        QVERIFY(compile("TASK MAIN\r\n  LL_IPORT_XOR\r\n  X = 1\r\nEND\r\n"));
        QCOMPARE(texts(), QStringList() << "[10] Parameter probably missing in this instruction");
        // The result is 0 in spite of the message: the parser recovered and reached the end. A
        // result of 0 therefore does not say that the program is without errors.
        QCOMPARE(m_result, 0);
    }

    // A task opened inside a task ends the compile with its first message, without waiting for a
    // second error. The two tests of deep nesting use this to break off the parser at a chosen
    // point.
    void nestedTaskEndsCompile()
    {
        QVERIFY(!compile("TASK MAIN\r\n  X = 1\r\nTASK T\r\nEND\r\nEND\r\n"));
        QCOMPARE(m_fixture->messageIds(), QList<int>() << 6017);
    }

    // Every IF beyond the 128 that the IF stack holds, and every body beyond the 256 lists
    // that can be saved, is reported; with no limit on errors the parse goes on until its
    // own stack is exhausted.
    void deepNestingExhaustsStackCleanly()
    {
        // Both fields are raised together, to the highest value of a qint16. With the usual limit
        // the second report of a nesting too deep would end the compile long before the parser's
        // stack is full.
        compilerState().errorLimit = compilerState().errorLimitCopy = 32767;
        QByteArray source = "TASK MAIN\r\n";
        for (int i = 0; i < 100000; ++i)
            source += "IF A < 1 THEN\r\n";
        source += "END\r\n";
        compile(source);
        // Distinguishes a parser that gave up for lack of stack from one that finished, which
        // returns 0, and from one that was broken off, which leaves -1.
        QCOMPARE(m_result, 2);
        QList<int> ids = m_fixture->messageIds();
        QVERIFY(ids.size() > 1);
        // The last message is the one about the exhausted stack. It is taken off so that the
        // comparison below can demand that the others are reports of the two nesting limits; the
        // check for more than one message makes sure that some remain.
        ids.removeLast();
        QCOMPARE(ids.count(6068) + ids.count(6250), ids.size());
    }

    // The stacks grew past their first 200 entries when the fatal message throws through
    // the parser; the sanitized suite sees a leak if they are not released.
    void compileEndingInsideDeepNesting()
    {
        // 300 open levels pass the 128 places of the IF stack and the 256 lists that can be saved,
        // and are enough to make the parser's stacks grow, yet far too few to exhaust them.
        QByteArray source = "TASK MAIN\r\n";
        for (int i = 0; i < 300; ++i)
            source += "IF A < 1 THEN\r\n";
        // Without this the reports from the nested lines would end the compile before TASK T is
        // reached, and the message that is wanted here would not come.
        compilerState().errorLimit = compilerState().errorLimitCopy = 32767;
        QVERIFY(!compile(source + "TASK T\r\nEND\r\n"));
        QList<int> ids = m_fixture->messageIds();
        // takeLast() also removes the message from the list, so that the sum below covers only the
        // reports of nesting.
        QCOMPARE(ids.takeLast(), 6017);
        QCOMPARE(ids.count(6068) + ids.count(6250), ids.size());
    }

    // Takes the words from the compiler's own keyword table, so a keyword added there is tested
    // here without a new row.
    void everyKeywordInTheWrongPlace()
    {
        // The names are copied, because the loop below replaces the fixture, and with it the
        // compile whose table is read here.
        QList<QByteArray> keywords;
        for (SymbolEntry *entry = frontendState().keywordTable->first; entry; entry = entry->orderLink) {
            // Passes over the entries that do not start with a capital letter, as the message
            // expected below is the one for keywords.
            if (entry->name()[0] >= 'A' && entry->name()[0] <= 'Z')
                keywords << QByteArray(entry->name());
        }
        // Guards against a walk that stops early: with a short or empty list the loop below would
        // pass without testing anything.
        QVERIFY(keywords.size() > 140);
        // A keyword as an assignment's value: each one ends in a message, none in a crash or a hang.
        for (const QByteArray &keyword : keywords) {
            if (keyword == "NOT")
                continue; // NOT 1 is a value
            // Each keyword gets a fresh compile; otherwise the messages and errors of the earlier
            // ones would still count.
            FrontendFixture::renew(m_fixture);
            compile("TASK MAIN\r\n  X = " + keyword + "\r\n  Y = 2\r\nEND\r\n");
            // Asks only that the message is among those reported, since a keyword may bring others
            // with it. The keyword is the failure text, which shows where in the loop the test
            // stopped.
            QVERIFY2(texts().contains(QString("[114] Illegal use of the keyword: ") + keyword), keyword.constData());
        }
    }

    // Checks that a line far longer than what is read at once ends in messages and not in a crash.
    // Only their number is compared, as their text depends on where the line is cut.
    void tenMegabyteLine()
    {
        QByteArray line;
        // Each statement with its colon takes 12 bytes, and 256 is no multiple of that: 21
        // statements fill 252 bytes, so a cut after 256 falls behind "X = " and splits the next
        // one. That is why a line made of correct statements still gives errors.
        while (line.size() < 10 * 1024 * 1024)
            line += "X = X + 1 : ";
        compile("TASK MAIN\r\n" + line + "\r\nEND\r\n");
        // The line arrives in pieces of 256 bytes; the second damaged piece ends the compile.
        QCOMPARE(m_fixture->messageCount(), 2);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The include after it brings in
// the generated meta-object code, which a class with Q_OBJECT defined in a source file needs in
// that same file.
QTEST_GUILESS_MAIN(TestParser)
#include "tst_parser.moc"
