// The intermediate chains that expressions, conditions and assignments build, the type
// helpers they use, and the folding of their constants.
#include "FrontendFixture.h"

#include "backend/ConstantFolding.h"
#include "common/CompilerState.h"
#include "frontend/ConstantTable.h"
#include "frontend/DeclarationScan.h"
#include "frontend/ExpressionBuilders.h"
#include "frontend/ExpressionTypes.h"
#include "frontend/IntermediateCode.h"
#include "frontend/ParserStacks.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "sysfiles/ModuleGeneration.h"

#include <QtTest>
#include <cstring>
#include <memory>

namespace {

// The links of an operand are untyped, so the cast holds just for an operator, whose two links are
// operands. A leaf can keep something else there: the target of a string temporary keeps its
// length as a number in the left link.
Operand *leftOf(const Operand *operand)
{
    return static_cast<Operand *>(operand->left());
}

Operand *rightOf(const Operand *operand)
{
    return static_cast<Operand *>(operand->right());
}

// Gives "-" for a null operand and for an operator, which has no symbol, so a wrong tree shows up
// as a failed comparison of names and not as a crash.
QByteArray nameOf(const Operand *operand)
{
    return operand && operand->symbol() ? QByteArray(operand->symbol()->name()) : QByteArray("-");
}

// A readable form of a tree: leaves by name, operators by token code, a function's arguments
// in brackets.
QByteArray shape(const Operand *operand)
{
    // A null operand prints as "-". That also covers a chain without a work-register step, for
    // which workRegisterValue returns the null that QList::value gives for an index out of range.
    if (!operand)
        return "-";
    // The symbol is tested before the links are touched: an operand with a symbol is a leaf, and
    // its links need not be operands. What passes this test is an operator and has two sides to
    // print.
    if (operand->symbol()) {
        const int kind = operand->symbol()->kind;
        // A function with an empty argument list falls through and prints as its bare name. With
        // arguments it prints like F[5 20], each argument through shape again.
        if ((kind == SP_StdFunc || kind == SP_StdStrFunc) && listCount(operand)) {
            QByteArrayList arguments;
            for (const Operand *argument : listItems(operand))
                arguments << shape(argument);
            return QByteArray(operand->symbol()->name()) + "[" + arguments.join(' ') + "]";
        }
        return operand->symbol()->name();
    }
    // The number is the operator's token code, so X = A + B * C gives "(311 (313 B C) A)": 311 is
    // the sum, 313 the product. The function calls itself once for each level, so a tree many
    // thousands deep has to be folded before it is printed.
    return "(" + QByteArray::number(operand->kind) + " " + shape(leftOf(operand)) + " " + shape(rightOf(operand)) + ")";
}

// Lists the step codes of one chain in order, its closing SP_END_OF_TASK included. A node's type
// also carries the store and opening marks, but these do not change the code it converts to, so a
// step that stores compares equal to the plain code. Chains nested in IF, LOOP, WHILE or FOR
// payloads are not entered.
QList<int> types(const IrNode *chain)
{
    QList<int> out;
    for (const IrNode *node = chain; node; node = nextNode(node))
        out << node->type;
    return out;
}

} // namespace

// Tests the chains the parser leaves behind, the trees inside them and what constant folding makes
// of those trees. Most tests put statements into a task MAIN, run both passes, fetch the chain
// from MAIN's symbol and compare it as text or as a list of step codes; others build operands by
// hand and call the builders or the folder directly. Folding changes a chain in place, so values
// are read again after it. Each test and each data row runs in a fixture of its own, since
// symbols, messages and node lists are shared compiler state.
class TestExpressionChains : public QObject
{
    Q_OBJECT
private:
    // Holds the compiler state of the running test. init makes it, cleanup drops it, and
    // stringTemporariesKeepOneType renews it in mid-test to measure two parses from the same
    // starting point.
    std::unique_ptr<FrontendFixture> m_fixture;

    // Parses MAIN with the given statements; its chain comes back.
    IrNode *parse(const QByteArray &statements)
    {
        // R is REAL and A$ and B$ are strings; other names a test uses are undeclared and behave
        // as LONG variables. The statements follow the declarations directly, so a test may begin
        // with an ARRAY line of its own. They must end with a line break, because END is appended
        // straight after them.
        openSourceData(FrontendFixture::framed("TASK MAIN\r\n  REAL R\r\n  STRING A$, B$\r\n" + statements + "END\r\n"));
        // The first pass has to run before the parser. When the compile is stopped the result is
        // null, which the callers catch with QVERIFY. A message that does not stop the compile
        // still returns a chain, which is why many tests check messageCount as well.
        const bool stopped = FrontendFixture::stops([] {
            runFirstPass();
            runParser();
        });
        if (stopped)
            return nullptr;
        SymbolEntry *main = findInScopes("MAIN");
        return main ? static_cast<IrNode *>(main->value.code) : nullptr;
    }

    // The value an SP_Assign or SP_Assign_WORKREG step computes.
    static Operand *stepValue(const IrNode *step)
    {
        // The two steps keep their value differently. An SP_Assign payload is an assignment
        // operator with the target on its left and the value on its right, while a work-register
        // step hands out its value through workStepValue. The caller must have checked that the
        // step is one of these two, since another step's payload would be misread.
        return step->type == SP_Assign_WORKREG ? workStepValue(step) : rightOf(static_cast<Operand *>(step->payload));
    }

    // The values of a chain's SP_Assign_WORKREG steps, in order.
    static QList<Operand *> workValues(IrNode *chain)
    {
        // Walks the top level of the chain alone. Steps that fill temporaries are SP_Assign and
        // are passed over, so for plain numeric assignments the list has one value for each
        // statement.
        QList<Operand *> values;
        for (IrNode *node = chain; node; node = nextNode(node)) {
            if (node->type == SP_Assign_WORKREG)
                values << workStepValue(node);
        }
        return values;
    }

    // The value tree of a numeric assignment's SP_Assign_WORKREG step.
    Operand *workRegisterValue(IrNode *chain) { return workValues(chain).value(0); }

    // The value of every step of a chain and of the chains of its IF, LOOP, WHILE and FOR
    // statements, in order.
    QList<QByteArray> stepValues(IrNode *chain)
    {
        // Flattens a chain to the text of its values, in chain order, and calls itself for the
        // chains inside block statements. The foldingReachesEveryStep rows depend on this order.
        QList<QByteArray> out;
        for (IrNode *node = chain; node; node = nextNode(node)) {
            switch (node->type) {
            case SP_Assign:
            case SP_Assign_WORKREG:
                out << shape(stepValue(node));
                break;
            case SP_IF:
            case SP_LOOP:
            case SP_WHILE: {
                // For IF the three pointers are the condition, the THEN part and the ELSE part;
                // for LOOP and WHILE the first is the count or condition and the second the body.
                // A missing part is a null chain and adds nothing.
                auto *payload = static_cast<PointerTriple *>(node->payload);
                out << stepValues(static_cast<IrNode *>(payload->first)) << stepValues(static_cast<IrNode *>(payload->second));
                // The third pointer is read as a chain for IF alone; LOOP and WHILE take just the
                // first two.
                if (node->type == SP_IF)
                    out << stepValues(static_cast<IrNode *>(payload->third));
                break;
            }
            case SP_FOR: {
                auto *payload = static_cast<ForPayload *>(node->payload);
                // The order is start, end, step, body, as the fields are listed here. FOR Y = 1 +
                // 1 TO Z * 2 * 5 STEP 3 - 1 with the body X = Y + Z therefore gives, once folded,
                // "2", "(313 Z 10)", "2", "(311 Y Z)".
                for (RecordLink<void> *field : {&payload->start, &payload->end, &payload->step, &payload->body})
                    out << stepValues(static_cast<IrNode *>(*field));
                break;
            }
            // Markers, immediates and string steps have no value of the two kinds read here and
            // add no entry, so a gap in the result does not show which step was skipped.
            default:
                break;
            }
        }
        return out;
    }

    // Integers and REALs are both SP_Num; the text alone, such as "2" or "1.5", decides which of
    // the two the constant is.
    Operand *constant(const char *text) { return newSymbolOperand(SP_Num, internConstant(text, SP_Num, 0)); }
    // Gives a variable leaf without any source that declares it, for the tests that build their
    // trees by hand.
    Operand *variable(const char *name) { return newSymbolOperand(SP_Variable, lookupName(name, true)); }

private slots:
    void init()
    {
        // QtTest calls init before each data row, not just once for each test function, so the
        // numbering of temporaries and the message list start afresh for each row. The parser
        // stacks are prepared here because several tests call the expression builders without
        // running the parser.
        m_fixture = std::make_unique<FrontendFixture>();
        initParserStacks();
    }
    // Runs after a failed test too. Dropping the fixture here means the old one is gone before
    // init makes the next; an assignment over a live pointer would construct the new fixture first
    // and destroy the old one after it.
    void cleanup() { m_fixture.reset(); }

    void constantAssignmentBuildsTheWorkRegisterChain()
    {
        IrNode *chain = parse("  X = 5\r\n");
        QVERIFY(chain);
        // The work-register step opens the expression itself, nothing comes before it, and it
        // stores the value too.
        QCOMPARE(types(chain), (QList<int>{SP_Assign_WORKREG, SP_END_OF_TASK}));
        QVERIFY(opensExpression(chain));
        QVERIFY(chain->type.stores());
        // Type 2 is LONG. The constant 5 would fit a smaller type, but the expression is still
        // computed as LONG.
        QCOMPARE(openingType(chain), 2);
        QCOMPARE(nameOf(workStepValue(chain)), QByteArray("5"));
        QCOMPARE(nameOf(storedTarget(chain)), QByteArray("X"));
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void realOperandMakesTheExpressionReal()
    {
        // A is an undeclared LONG and R is REAL. One REAL operand is enough to turn the opening
        // type from 2 to 3, although the target X is LONG.
        IrNode *chain = parse("  X = A + R\r\n");
        QVERIFY(chain);
        QVERIFY(opensExpression(chain));
        QCOMPARE(openingType(chain), 3);
    }

    void operandClassesShapeTheTrees_data()
    {
        // The tree column is the value of the work-register step, the last of the statement. The
        // temporaries column counts the SP_Assign steps before it, each of which fills one
        // $MTEMP_$n.
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QByteArray>("tree");
        QTest::addColumn<int>("temporaries");
        // A product is built first and the sum exchanges its sides when A is plain.
        QTest::newRow("A + B * C") << QByteArray("X = A + B * C") << QByteArray("(311 (313 B C) A)") << 0;
        // The parenthesised sum goes to a temporary; the product then needs none.
        QTest::newRow("(A + B) * C") << QByteArray("X = (A + B) * C") << QByteArray("(313 $MTEMP_$1 C)") << 1;
        // The second product is moved into a temporary before the sum.
        QTest::newRow("A * B + C * D") << QByteArray("X = A * B + C * D") << QByteArray("(311 (313 A B) $MTEMP_$1)") << 1;
        // A minus sign on a variable is written as the subtraction 0 - A, with code 312. On a
        // constant it goes into the number itself, so -7 is a single leaf.
        QTest::newRow("negated variable") << QByteArray("X = -A") << QByteArray("(312 0 A)") << 0;
        QTest::newRow("negated constant") << QByteArray("X = -7") << QByteArray("-7") << 0;
        // Signs in a row: each pair of minus signs cancels, whatever follows them.
        QTest::newRow("two minus signs on a variable") << QByteArray("X = - -A") << QByteArray("A") << 0;
        // A plus sign among the signs changes nothing. Here two minus signs remain and cancel, so
        // the product has a plain A; in the next row three remain, which leaves one negation.
        QTest::newRow("three signs on a variable") << QByteArray("X = - + -A * B") << QByteArray("(313 A B)") << 0;
        QTest::newRow("minus, plus, minus, minus on a variable") << QByteArray("X = -+--A") << QByteArray("(312 0 A)") << 0;
        // Parentheses end the run of signs. The inner -A is computed into $MTEMP_$1 first, and the
        // outer sign negates that temporary, so the two do not cancel while parsing.
        QTest::newRow("negated parenthesised negation") << QByteArray("X = -(-A)") << QByteArray("(312 0 $MTEMP_$1)") << 1;
        QTest::newRow("240 minus signs on a variable") << "X = " + QByteArray("-").repeated(240) + "A" << QByteArray("A") << 0;
    }

    void operandClassesShapeTheTrees()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QByteArray, tree);
        QFETCH(int, temporaries);
        IrNode *chain = parse("  " + statement + "\r\n");
        QVERIFY(chain);
        QCOMPARE(shape(workRegisterValue(chain)), tree);
        // The final store travels with the work-register step, so SP_Assign steps in such a chain
        // are the fills of temporaries and nothing else.
        QCOMPARE(int(types(chain).count(SP_Assign)), temporaries);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Each binary operator of the two arithmetic levels, between every shape of operand that
    // the grammar takes for it: the tree carries that operator's own code.
    void everyArithmeticOperatorKeepsItsCode_data()
    {
        // Each trees text holds the values of the ten statements that the test builds, in the
        // order of its patterns. Where a statement needs a temporary, the value that fills it
        // stands before the value that uses it, so ten statements give more than ten trees.
        // Numbering of temporaries starts at 1 again for each statement.
        QTest::addColumn<QByteArray>("op");
        QTest::addColumn<QByteArray>("trees");
        // Addition is the operator of this level that swaps its sides: A + (B) gives (311 B A),
        // and A + 2 * C becomes (311 (313 2 C) A) with no temporary. The three rows below keep A
        // on the left and compute (313 2 C) into $MTEMP_$1 first.
        QTest::newRow("+") << QByteArray("+")
                           << QByteArray("(311 A B) (311 (311 A B) C) (313 C D) (311 (313 A B) $MTEMP_$1) (312 0 B) (311 A $MTEMP_$1) (312 0 C) (311 (313 A B) $MTEMP_$1) (311 (311 A B) C) (311 (312 0 A) B) (311 A 2) (311 B A) (311 (313 2 C) A)");
        QTest::newRow("-") << QByteArray("-")
                           << QByteArray("(312 A B) (312 (312 A B) C) (313 C D) (312 (313 A B) $MTEMP_$1) (312 0 B) (312 A $MTEMP_$1) (312 0 C) (312 (313 A B) $MTEMP_$1) (312 (311 A B) C) (312 (312 0 A) B) (312 A 2) (312 A B) (313 2 C) (312 A $MTEMP_$1)");
        QTest::newRow("BITOR") << QByteArray("BITOR")
                               << QByteArray("(317 A B) (317 (317 A B) C) (313 C D) (317 (313 A B) $MTEMP_$1) (312 0 B) (317 A $MTEMP_$1) (312 0 C) (317 (313 A B) $MTEMP_$1) (317 (311 A B) C) (317 (312 0 A) B) (317 A 2) (317 A B) (313 2 C) (317 A $MTEMP_$1)");
        QTest::newRow("BITXOR") << QByteArray("BITXOR")
                                << QByteArray("(318 A B) (318 (318 A B) C) (313 C D) (318 (313 A B) $MTEMP_$1) (312 0 B) (318 A $MTEMP_$1) (312 0 C) (318 (313 A B) $MTEMP_$1) (318 (311 A B) C) (318 (312 0 A) B) (318 A 2) (318 A B) (313 2 C) (318 A $MTEMP_$1)");
        // From this row on the operators belong to the level of multiplication. A * B # C * D is
        // then one run from the left, (313 (# (313 A B) C) D), without a temporary, and A + B # C
        // computes B # C before the sum. BITAND, the shifts and the rotations behave the same way.
        QTest::newRow("*") << QByteArray("*")
                           << QByteArray("(313 A B) (313 (313 A B) C) (313 (313 (313 A B) C) D) (312 0 B) (313 A $MTEMP_$1) (312 0 C) (313 (313 A B) $MTEMP_$1) (311 (313 B C) A) (313 (312 0 A) B) (313 A 2) (313 A B) (313 (313 A 2) C)");
        QTest::newRow("/") << QByteArray("/")
                           << QByteArray("(314 A B) (314 (314 A B) C) (313 (314 (313 A B) C) D) (312 0 B) (314 A $MTEMP_$1) (312 0 C) (314 (313 A B) $MTEMP_$1) (311 (314 B C) A) (314 (312 0 A) B) (314 A 2) (314 A B) (313 (314 A 2) C)");
        QTest::newRow("BITAND") << QByteArray("BITAND")
                                << QByteArray("(316 A B) (316 (316 A B) C) (313 (316 (313 A B) C) D) (312 0 B) (316 A $MTEMP_$1) (312 0 C) (316 (313 A B) $MTEMP_$1) (311 (316 B C) A) (316 (312 0 A) B) (316 A 2) (316 A B) (313 (316 A 2) C)");
        QTest::newRow("SHL") << QByteArray("SHL")
                             << QByteArray("(319 A B) (319 (319 A B) C) (313 (319 (313 A B) C) D) (312 0 B) (319 A $MTEMP_$1) (312 0 C) (319 (313 A B) $MTEMP_$1) (311 (319 B C) A) (319 (312 0 A) B) (319 A 2) (319 A B) (313 (319 A 2) C)");
        QTest::newRow("SHR") << QByteArray("SHR")
                             << QByteArray("(320 A B) (320 (320 A B) C) (313 (320 (313 A B) C) D) (312 0 B) (320 A $MTEMP_$1) (312 0 C) (320 (313 A B) $MTEMP_$1) (311 (320 B C) A) (320 (312 0 A) B) (320 A 2) (320 A B) (313 (320 A 2) C)");
        QTest::newRow("SHRA") << QByteArray("SHRA")
                              << QByteArray("(323 A B) (323 (323 A B) C) (313 (323 (313 A B) C) D) (312 0 B) (323 A $MTEMP_$1) (312 0 C) (323 (313 A B) $MTEMP_$1) (311 (323 B C) A) (323 (312 0 A) B) (323 A 2) (323 A B) (313 (323 A 2) C)");
        QTest::newRow("ROL") << QByteArray("ROL")
                             << QByteArray("(321 A B) (321 (321 A B) C) (313 (321 (313 A B) C) D) (312 0 B) (321 A $MTEMP_$1) (312 0 C) (321 (313 A B) $MTEMP_$1) (311 (321 B C) A) (321 (312 0 A) B) (321 A 2) (321 A B) (313 (321 A 2) C)");
        QTest::newRow("ROR") << QByteArray("ROR")
                             << QByteArray("(322 A B) (322 (322 A B) C) (313 (322 (313 A B) C) D) (312 0 B) (322 A $MTEMP_$1) (312 0 C) (322 (313 A B) $MTEMP_$1) (311 (322 B C) A) (322 (312 0 A) B) (322 A 2) (322 A B) (313 (322 A 2) C)");
    }

    void everyArithmeticOperatorKeepsItsCode()
    {
        QFETCH(QByteArray, op);
        QFETCH(QByteArray, trees);
        QByteArray statements;
        // The patterns must keep the order of the expected texts, since the comparison runs over
        // the joined values of the whole task. The # stands for the operator under test. The loop
        // variable shape hides the function of that name inside the loop only; stepValues goes on
        // using the function.
        for (const char *shape : {"A # B", "A # B # C", "A * B # C * D", "A # -B", "A * B # -C", "A + B # C", "-A # B", "A # 2", "A # (B)", "A # 2 * C"})
            statements += "  X = " + QByteArray(shape).replace("#", op) + "\r\n";
        IrNode *chain = parse(statements);
        QVERIFY(chain);
        QCOMPARE(stepValues(chain).join(' '), trees);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Conditions: comparisons bind tighter than AND, AND tighter than OR and XOR, and each
    // level combines from its left, whether the operand comes first or later.
    void conditionTreesFollowTheOperatorLevels_data()
    {
        // The tree column lists the steps of the condition in the order they are computed, each
        // closed by a semicolon, so it checks the use of temporaries as well as the operator
        // levels.
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<QByteArray>("tree");
        QTest::newRow("comparison") << QByteArray("A < B") << QByteArray("(304 A B);");
        // The steps need not follow the text. B * 2 is computed first and becomes $MTEMP_$1, A + 1
        // follows as $MTEMP_$2, and the comparison puts them back in their written order: (304
        // $MTEMP_$2 $MTEMP_$1).
        QTest::newRow("sums compared") << QByteArray("A + 1 < B * 2") << QByteArray("(313 B 2);(311 A 1);(304 $MTEMP_$2 $MTEMP_$1);");
        QTest::newRow("AND of comparisons") << QByteArray("A < B AND C <> 1") << QByteArray("(304 A B);(308 C 1);(316 $MTEMP_$1 $MTEMP_$2);");
        // C >= 2 fills $MTEMP_$1, D = 1 fills $MTEMP_$2 and A < B fills $MTEMP_$3. The AND of the
        // first two goes to $MTEMP_$4, and the OR joins 3 and 4, with A < B on the left as
        // written. AND and OR have the codes of BITAND and BITOR, 316 and 317.
        QTest::newRow("AND before OR") << QByteArray("A < B OR C >= 2 AND D = 1") << QByteArray("(307 C 2);(309 D 1);(304 A B);(316 $MTEMP_$1 $MTEMP_$2);(317 $MTEMP_$3 $MTEMP_$4);");
        QTest::newRow("OR after AND") << QByteArray("A < B AND C <> 1 OR C >= 2") << QByteArray("(304 A B);(308 C 1);(316 $MTEMP_$1 $MTEMP_$2);(307 C 2);(317 $MTEMP_$3 $MTEMP_$4);");
        QTest::newRow("AND chain") << QByteArray("A = 1 AND B = 2 AND C = 3") << QByteArray("(309 A 1);(309 B 2);(316 $MTEMP_$1 $MTEMP_$2);(309 C 3);(316 $MTEMP_$3 $MTEMP_$4);");
        // OR and XOR share one level: the OR on the left is finished into $MTEMP_$3 before XOR
        // takes it. If XOR bound tighter, B = 2 and C = 3 would be joined first.
        QTest::newRow("OR and XOR chain") << QByteArray("A = 1 OR B = 2 XOR C = 3") << QByteArray("(309 A 1);(309 B 2);(317 $MTEMP_$1 $MTEMP_$2);(309 C 3);(318 $MTEMP_$3 $MTEMP_$4);");
        // A leading NOT covers the whole condition and not just the first comparison. Its code 302
        // therefore stands around the final OR, with the constant 1 as its second side.
        QTest::newRow("negated condition") << QByteArray("NOT A < B AND C <> 1 OR C >= 2") << QByteArray("(304 A B);(308 C 1);(316 $MTEMP_$1 $MTEMP_$2);(307 C 2);(302 (317 $MTEMP_$3 $MTEMP_$4) 1);");
        QTest::newRow("parenthesised sum compared") << QByteArray("(A + B) * 2 >= C - 1") << QByteArray("(311 B A);(313 $MTEMP_$1 2);(312 C 1);(307 $MTEMP_$2 $MTEMP_$3);");
    }

    void conditionTreesFollowTheOperatorLevels()
    {
        QFETCH(QByteArray, condition);
        QFETCH(QByteArray, tree);
        IrNode *chain = parse("  IF " + condition + " THEN\r\n    X = 1\r\n  ENDIF\r\n");
        QVERIFY(chain);
        IrNode *block = FrontendFixture::firstOfType(chain, SP_IF);
        QVERIFY(block);
        QByteArray shapes;
        // The first pointer of the IF payload is the condition's chain. The assignment in the body
        // hangs on the second pointer, so X = 1 does not appear in the text.
        for (IrNode *node = static_cast<IrNode *>(static_cast<PointerTriple *>(block->payload)->first); node; node = nextNode(node)) {
            if (node->type == SP_Assign || node->type == SP_Assign_WORKREG)
                shapes += shape(stepValue(node)) + ";";
        }
        QCOMPARE(shapes, tree);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // Each relation between every shape of operand, alone and under AND: the comparison
    // carries the relation's own code and its operands' trees.
    void everyRelationKeepsItsCode_data()
    {
        // Each trees text covers six IF statements: a semicolon closes a step and a space closes a
        // statement. In the last one, A < B AND C * 2 < D, the product fills $MTEMP_$1, the two
        // comparisons fill 2 and 3, and AND joins those. The six rows differ in nothing but the
        // code of the relation.
        QTest::addColumn<QByteArray>("op");
        QTest::addColumn<QByteArray>("trees");
        QTest::newRow("<") << QByteArray("<")
                           << QByteArray("(304 A B); (311 A 1);(304 $MTEMP_$1 B); (313 B 2);(304 A $MTEMP_$1); (313 A 2);(311 1 B);(304 $MTEMP_$1 $MTEMP_$2); (312 0 A);(312 B 1);(304 $MTEMP_$1 $MTEMP_$2); (313 C 2);(304 A B);(304 $MTEMP_$1 D);(316 $MTEMP_$2 $MTEMP_$3); ");
        QTest::newRow("<=") << QByteArray("<=")
                            << QByteArray("(305 A B); (311 A 1);(305 $MTEMP_$1 B); (313 B 2);(305 A $MTEMP_$1); (313 A 2);(311 1 B);(305 $MTEMP_$1 $MTEMP_$2); (312 0 A);(312 B 1);(305 $MTEMP_$1 $MTEMP_$2); (313 C 2);(305 A B);(305 $MTEMP_$1 D);(316 $MTEMP_$2 $MTEMP_$3); ");
        QTest::newRow("=") << QByteArray("=")
                           << QByteArray("(309 A B); (311 A 1);(309 $MTEMP_$1 B); (313 B 2);(309 A $MTEMP_$1); (313 A 2);(311 1 B);(309 $MTEMP_$1 $MTEMP_$2); (312 0 A);(312 B 1);(309 $MTEMP_$1 $MTEMP_$2); (313 C 2);(309 A B);(309 $MTEMP_$1 D);(316 $MTEMP_$2 $MTEMP_$3); ");
        QTest::newRow("<>") << QByteArray("<>")
                            << QByteArray("(308 A B); (311 A 1);(308 $MTEMP_$1 B); (313 B 2);(308 A $MTEMP_$1); (313 A 2);(311 1 B);(308 $MTEMP_$1 $MTEMP_$2); (312 0 A);(312 B 1);(308 $MTEMP_$1 $MTEMP_$2); (313 C 2);(308 A B);(308 $MTEMP_$1 D);(316 $MTEMP_$2 $MTEMP_$3); ");
        QTest::newRow(">") << QByteArray(">")
                           << QByteArray("(306 A B); (311 A 1);(306 $MTEMP_$1 B); (313 B 2);(306 A $MTEMP_$1); (313 A 2);(311 1 B);(306 $MTEMP_$1 $MTEMP_$2); (312 0 A);(312 B 1);(306 $MTEMP_$1 $MTEMP_$2); (313 C 2);(306 A B);(306 $MTEMP_$1 D);(316 $MTEMP_$2 $MTEMP_$3); ");
        QTest::newRow(">=") << QByteArray(">=")
                            << QByteArray("(307 A B); (311 A 1);(307 $MTEMP_$1 B); (313 B 2);(307 A $MTEMP_$1); (313 A 2);(311 1 B);(307 $MTEMP_$1 $MTEMP_$2); (312 0 A);(312 B 1);(307 $MTEMP_$1 $MTEMP_$2); (313 C 2);(307 A B);(307 $MTEMP_$1 D);(316 $MTEMP_$2 $MTEMP_$3); ");
    }

    void everyRelationKeepsItsCode()
    {
        QFETCH(QByteArray, op);
        QFETCH(QByteArray, trees);
        QByteArray statements;
        // The order of the patterns is the order of the statements in the expected text. The last
        // one uses the relation on both sides of AND, so its code has to appear twice there.
        for (const char *shape : {"A # B", "A + 1 # B", "A # B * 2", "A * 2 # B + 1", "-A # B - 1", "A # B AND C * 2 # D"})
            statements += "  IF " + QByteArray(shape).replace("#", op) + " THEN\r\n    X = 1\r\n  ENDIF\r\n";
        IrNode *chain = parse(statements);
        QVERIFY(chain);
        QByteArray shapes;
        for (IrNode *block = chain; block; block = nextNode(block)) {
            // Skips what is not an IF at the top level, such as the closing SP_END_OF_TASK, which
            // has no payload of three chains to read.
            if (block->type != SP_IF)
                continue;
            for (IrNode *node = static_cast<IrNode *>(static_cast<PointerTriple *>(block->payload)->first); node; node = nextNode(node)) {
                if (node->type == SP_Assign || node->type == SP_Assign_WORKREG)
                    shapes += shape(stepValue(node)) + ";";
            }
            // The space is added after the last block too, which is why each expected text ends
            // with one.
            shapes += " ";
        }
        QCOMPARE(shapes, trees);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // A condition is computed in the type of its own operands, taken when it was completed.
    void conditionResultTypes_data()
    {
        QTest::addColumn<QByteArray>("condition");
        QTest::addColumn<int>("type");
        QTest::newRow("LONG comparison") << QByteArray("A < B") << 2;
        QTest::newRow("REAL comparison") << QByteArray("R > 1.5") << 3;
        // The REAL stands in the last factor of the second comparison, yet the whole condition
        // gets type 3. The type has to be taken from the complete tree, not from its first
        // comparison.
        QTest::newRow("REAL operand deep on the right") << QByteArray("A < B AND C > A + B * R") << 3;
        // R is used just to pick an element, and the element is LONG. The type of an index must
        // not reach the expression around it, so the comparison stays at 2.
        QTest::newRow("REAL index of a LONG comparison") << QByteArray("G(R) < B") << 2;
    }

    void conditionResultTypes()
    {
        QFETCH(QByteArray, condition);
        QFETCH(int, type);
        IrNode *chain = parse("  ARRAY G(3) OF LONG\r\n  IF " + condition + " THEN\r\n    X = 1\r\n  ENDIF\r\n");
        QVERIFY(chain);
        IrNode *block = FrontendFixture::firstOfType(chain, SP_IF);
        QVERIFY(block);
        // The type is read from the first node of the condition's own chain. Condition and body
        // are separate chains, so the LONG assignment in the body has no influence on it.
        const auto *start = static_cast<IrNode *>(static_cast<PointerTriple *>(block->payload)->first);
        QVERIFY(start);
        QVERIFY(startsExpression(start));
        QCOMPARE(openingType(start), type);
    }

    void stringAssignmentKinds_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QList<int>>("chain");
        // Appending is right when the target is the first operand and is not used again: its text
        // is already in place and the rest is added behind it. A$ = A$ is the shortest such case,
        // with nothing to add.
        const QList<int> append{SP_START_STR_EXPR, SP_StrAssign_Append, SP_END_OF_TASK};
        const QList<int> initialise{SP_START_STR_EXPR, SP_StrAssign_Init, SP_END_OF_TASK};
        // When the target is read after something else has been written, building the value in
        // place would overwrite text that is still needed. For A$ = B$ + A$ the first
        // SP_StrAssign_Init builds the value in a temporary and the second copies it to A$.
        const QList<int> throughTemporary{SP_START_STR_EXPR, SP_StrAssign_Init, SP_StrAssign_Init, SP_END_OF_TASK};
        QTest::newRow("appends to itself") << QByteArray("A$ = A$ + B$") << append;
        QTest::newRow("assigned to itself") << QByteArray("A$ = A$") << append;
        QTest::newRow("does not use itself") << QByteArray("A$ = B$ + \"x\"") << initialise;
        QTest::newRow("used later") << QByteArray("A$ = B$ + A$") << throughTemporary;
        QTest::newRow("used twice") << QByteArray("A$ = A$ + B$ + A$") << throughTemporary;
        QTest::newRow("used after a text") << QByteArray("A$ = \"x\" + A$") << throughTemporary;
    }

    void stringAssignmentKinds()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QList<int>, chain);
        IrNode *nodes = parse("  " + statement + "\r\n");
        QVERIFY(nodes);
        QCOMPARE(types(nodes), chain);
    }

    // A string temporary's length is the sum over the value's elements, each with its length
    // field, capped at the longest string; the parser gives it to the temporary and code
    // generation asks again for the same step.
    void stringTemporaryLengths_data()
    {
        // The declared column sums the lengths of the operands and elements counts their length
        // fields. The width of such a field depends on the controller generation, so the test
        // multiplies it in and does not write it into the rows.
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<int>("declared");
        QTest::addColumn<int>("elements");
        QTest::newRow("two variables") << QByteArray("A$ = B$ + A$") << 30 + 20 << 2;
        QTest::newRow("three variables") << QByteArray("A$ = A$ + B$ + A$") << 20 + 30 + 20 << 3;
        QTest::newRow("a text between") << QByteArray("A$ = B$ + \"xyz\" + A$") << 30 + 3 + 20 << 3;
        // U$ is not among the declarations of the test's source, so it enters the sum with the
        // default length of 64.
        QTest::newRow("an undeclared string of the default length") << QByteArray("A$ = U$ + A$") << 64 + 20 << 2;
        // The operands add up to 20000 + 20000 + 20 = 40020, more than the limit. The cap applies
        // to the total with its length fields included, so elements is 0 and exactly 32765 is
        // expected.
        QTest::newRow("capped at the longest string") << QByteArray("A$ = L$ + L$ + A$") << 32765 << 0;
        // One element counts with its own length of 100, not with the size of the ten-element
        // array. The local and the two-level array in the next rows follow the same rule.
        QTest::newRow("an element of a global string array") << QByteArray("A$ = G$(1) + A$") << 100 + 20 << 2;
        QTest::newRow("an element of a local string array") << QByteArray("A$ = K$(2) + A$") << 40 + 20 << 2;
        QTest::newRow("an element of a two-level string array") << QByteArray("A$ = M$(1, 2) + A$") << 50 + 20 << 2;
    }

    void stringTemporaryLengths()
    {
        QFETCH(QByteArray, statement);
        QFETCH(int, declared);
        QFETCH(int, elements);
        // The source is written out here because parse() leaves no place for declarations before
        // TASK MAIN, and two of the arrays have to be global.
        openSourceData(FrontendFixture::framed("ARRAY G$(10) OF STRING(100)\r\nARRAY M$(3, 4) OF STRING(50)\r\nTASK MAIN\r\n"
                                               "  STRING A$(20), B$(30), L$(20000)\r\n  ARRAY K$(5) OF STRING(40)\r\n  "
                                               + statement + "\r\nEND\r\n"));
        QVERIFY(!FrontendFixture::stops([] {
            runFirstPass();
            runParser();
        }));
        SymbolEntry *main = findInScopes("MAIN");
        QVERIFY(main);
        const IrNode *step = static_cast<IrNode *>(main->value.code);
        // The target is used late in each statement, so the first SP_StrAssign_Init is the one
        // that fills the temporary. The kind check below confirms that it is not the copy to A$.
        while (step && step->type != SP_StrAssign_Init)
            step = nextNode(step);
        QVERIFY(step);
        const auto *assignment = static_cast<const Operand *>(step->payload);
        QCOMPARE(leftOf(assignment)->symbol()->kind, int(SP_TempStrVar));
        // For A$ = B$ + A$ this is 30 + 20 plus two length fields. The same number must come from
        // the size the parser stored in the temporary's symbol and from stringResultLength, asked
        // again for the value tree; if the two disagreed, the space reserved and the code
        // generated would not match.
        const int expected = declared + elements * ModuleGenerations::stringLengthWidth(compilerState().options.generation);
        QCOMPARE(leftOf(assignment)->symbol()->size, expected);
        QCOMPARE(stringResultLength(rightOf(assignment)), expected);
    }

    // A string temporary's type is made once and serves every statement that takes the
    // variable, in place, whatever the length: one kept for each statement would stay with the
    // compile, one for every string function's result. Each statement's operand keeps its own
    // length, and the variable ends with the type of the last one.
    void stringTemporariesKeepOneType_data()
    {
        // The statements column is repeated as a block, and last, when it is not empty, follows
        // once at the end. Each statement in either column takes one temporary.
        QTest::addColumn<QByteArray>("statements");
        QTest::addColumn<QByteArray>("last");
        QTest::newRow("one length") << QByteArray("A$ = B$ + A$") << QByteArray();
        QTest::newRow("a text between") << QByteArray("A$ = B$ + \"xyz\" + A$") << QByteArray();
        QTest::newRow("another length last") << QByteArray("A$ = B$ + A$") << QByteArray("A$ = A$ + A$ + A$");
        QTest::newRow("lengths taking turns") << QByteArray("A$ = B$ + A$\r\n  A$ = A$ + A$ + A$\r\n  A$ = B$ + \"x\" + A$")
                                              << QByteArray("A$ = B$ + B$ + A$");
    }
    void stringTemporariesKeepOneType()
    {
        QFETCH(QByteArray, statements);
        QFETCH(QByteArray, last);
        // The bytes the arena's long-lived blocks hold after a parse of the task with the
        // statements `count` times and the last one after them, and each statement's length.
        SymbolEntry *temporary = nullptr;
        // Parses the repeated statements in a new fixture and returns how much of the arena is in
        // use, or -1 when the compile stopped. It collects the length of each temporary on the way
        // and leaves the symbol of the last one in temporary.
        const auto parseWith = [&](int count, QList<int> &lengths) {
            // The fixture is renewed so that both measurements start from an equally empty arena.
            // A symbol kept from the parse before must not be used after this; temporary is set
            // again by the walk below.
            FrontendFixture::renew(m_fixture);
            QByteArray body;
            for (int i = 0; i < count; ++i)
                body += "  " + statements + "\r\n";
            if (!last.isEmpty())
                body += "  " + last + "\r\n";
            openSourceData(FrontendFixture::framed("TASK MAIN\r\n  STRING A$(20), B$(30)\r\n" + body + "END\r\n"));
            const bool stopped = FrontendFixture::stops([] {
                runFirstPass();
                runParser();
            });
            SymbolEntry *main = findInScopes("MAIN");
            for (const IrNode *step = main ? static_cast<IrNode *>(main->value.code) : nullptr; step; step = nextNode(step)) {
                if (step->type != SP_StrAssign_Init)
                    continue;
                const Operand *target = leftOf(static_cast<const Operand *>(step->payload));
                // The copy from the temporary to A$ is an SP_StrAssign_Init too, but its target is
                // an ordinary variable. Without this check two lengths would be listed for each
                // statement.
                if (target->symbol()->kind != SP_TempStrVar)
                    continue;
                temporary = target->symbol();
                // The length is taken from the target operand's left link and not from the symbol.
                // The symbol is shared by the statements and has just the last length by now,
                // while each operand keeps its own.
                lengths << target->left().number();
            }
            const Arena *arena = currentArena();
            // Blocks before the last count as full and the last with what is used in it. The -1 of
            // a stopped compile makes the check on positive sizes fail.
            return stopped ? -1 : (arena->blockCount() - 1) * arena->blockSize() + arena->usedInLastBlock();
        };
        QList<int> once;
        const int onceBytes = parseWith(1, once);
        constexpr int more = 300;
        QList<int> often;
        const int oftenBytes = parseWith(1 + more, often);
        QVERIFY(onceBytes > 0 && oftenBytes > 0);
        // One descriptor kept for each repetition would add at least 300 times its size. The limit
        // is a quarter of that, 75 descriptors, which leaves room for small growth but not for a
        // type made for each statement.
        QVERIFY2(oftenBytes - onceBytes < more * int(sizeof(TypeDescriptor)) / 4,
                 qPrintable(QStringLiteral("%1 more bytes for %2 more statements").arg(oftenBytes - onceBytes).arg(more)));
        QVERIFY(temporary);
        // The number of temporaries in one repetition. For the row with lengths taking turns, once
        // has four entries, the last one from the closing statement, so group is 3 and the long
        // parse must list 3 * 301 + 1 = 904 lengths.
        const int group = int(once.size()) - (last.isEmpty() ? 0 : 1);
        QVERIFY(group > 0);
        QCOMPARE(often.size(), group * (1 + more) + (last.isEmpty() ? 0 : 1));
        // Entries of the repeated part are compared with the same place in the first group, and
        // the closing one with once[group]. With a group of 3, entry 902 is compared with once[2]
        // and entry 903 with once[3].
        for (int i = 0; i < int(often.size()); ++i)
            QCOMPARE(often[i], once[i < group * (1 + more) ? i % group : group]);
        QVERIFY(temporary->type);
        QCOMPARE(int(temporary->type->code), int(TypeString));
        // The length stands in three places, the type's size, the symbol's size and the upper
        // bound of the index type. All three must have moved to the last statement's length, since
        // the type is changed in place and not replaced.
        QCOMPARE(temporary->type->size, often.last());
        QCOMPARE(temporary->size, often.last());
        QCOMPARE(int(static_cast<const TypeDescriptor *>(temporary->type->indexType)->upper), often.last());
        QCOMPARE(static_cast<const TypeDescriptor *>(temporary->type->elementType), basicTypes().byteType);
    }

    void plainConditionValueIsAnImmediate()
    {
        openSourceData(FrontendFixture::framed("TASK MAIN\r\nEND\r\n"));
        // beginExpression and finishExpression belong together. The value needs no code, so the
        // result is one immediate node, and afterwards no saved list is left over and the current
        // list is empty.
        beginExpression();
        Operand *value = variable("A");
        QCOMPARE(finishExpression(value, 3, FinishValue), 0);
        QCOMPARE(expressionResult()->type, int(SP_Immediate_VALUE));
        QCOMPARE(immediateValue(expressionResult()), value);
        QCOMPARE(frontendState().code.savedCount, int16_t(0));
        QCOMPARE(listHead(), nullptr);
    }

    void builtinStringLengths_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("length");
        // The name may be shortened and its case does not matter: "str" finds STR$ and its 128.
        QTest::newRow("prefix of STR$") << QByteArray("str") << 128;
        QTest::newRow("CHR$") << QByteArray("CHR$") << 8;
        // A name longer than the entry is no prefix of it, so STRING does not match STR$ and gets
        // the general length of 2048.
        QTest::newRow("no entry") << QByteArray("STRING") << 2048;
        QTest::newRow("empty name matches the first entry") << QByteArray("") << 2048;
    }

    void builtinStringLengths()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, length);
        QCOMPARE(builtinStringLength(name.constData()), length);
    }

    void resultTypeFollowsTheWidestOperand()
    {
        // A BYTE variable beside 1.5 gives REAL, type 3. Alone it gives 0, its own type, when the
        // flag is true, and LONG when the flag is false.
        Operand *byteVariable = newSymbolOperand(SP_Variable, lookupName("B", true));
        byteVariable->symbol()->type = basicTypes().byteType;
        QCOMPARE(expressionResultType(newOperand(SP_Plus, byteVariable, constant("1.5")), true), 3);
        QCOMPARE(expressionResultType(byteVariable, true), 0);
        QCOMPARE(expressionResultType(byteVariable, false), 2);
    }

    // The type bits that operators take when they are made give the type that the walk over
    // the leaves finds: a call that declares its result's type sets the type in place of the
    // leaves before it, and the leaves after it widen it again.
    void builtTypesFollowTheLeavesFromLeftToRight()
    {
        // Sets kind and type on the symbol, so a second use of the same name changes the first one
        // as well. B, R and RA are each set up once for this reason.
        auto typed = [](const char *name, int kind, TypeDescriptor *type) {
            SymbolEntry *symbol = lookupName(name, true);
            symbol->kind = kind;
            symbol->type = type;
            return newSymbolOperand(kind, symbol);
        };
        const BasicTypes &types = basicTypes();
        Operand *b = typed("B", SP_Variable, types.byteType);
        Operand *r = typed("R", SP_Variable, types.realType);
        Operand *realElement = typed("RA", SP_ARRAYVar, types.realType);
        // The calls share the symbol F, but the declared type and the arguments are set on the
        // operand, so calls with different types can stand in the table together. 255 marks a call
        // that declares no type.
        auto call = [&](int declared, Operand *argument) {
            Operand *callee = typed("F", SP_StdFunc, nullptr);
            attachList(callee, argument ? newListElement(SP_Comma, argument) : nullptr);
            callee->setCallType(declared);
            return callee;
        };
        auto op = [](Operand *left, Operand *right) { return newOperand(SP_Plus, left, right); };
        // The leaves count from left to right. In (R + B) + (F + B) with a LONG call, R makes the
        // type REAL, the call sets it back to LONG and the last B leaves it there. When R follows
        // the call, the type ends as REAL. An undeclared call sets nothing, so its REAL argument
        // widens the type, while a declared call hides its argument.
        const struct
        {
            const char *what;
            Operand *tree;
            int type;
        } cases[] = {
            {"byte and number", op(b, constant("1")), TypeLong},
            {"a real leaf on the right", op(b, op(b, r)), TypeReal},
            {"a real array element", op(realElement, b), TypeReal},
            {"a long call after a real", op(r, call(TypeLong, nullptr)), TypeLong},
            {"a real after a long call", op(call(TypeLong, nullptr), r), TypeReal},
            {"a call in the right subtree", op(op(r, b), op(call(TypeLong, nullptr), b)), TypeLong},
            {"a real after a call in the left subtree", op(op(call(TypeLong, nullptr), r), b), TypeReal},
            {"a byte call and a byte", op(call(TypeByte, nullptr), b), TypeByte},
            {"an undeclared call widened by its argument", op(b, call(255, r)), TypeReal},
            {"a declared call hides its argument", op(b, call(TypeLong, r)), TypeLong},
        };
        for (const auto &c : cases) {
            // Both ways to the type must agree for each tree: first the bits gathered as the
            // operators were made, then the walk over the finished tree. A change to one of the
            // two functions needs the same change in the other.
            QVERIFY2(builtExpressionType(c.tree) == c.type, c.what);
            QVERIFY2(expressionResultType(c.tree, false) == c.type, c.what);
        }
    }

    void foldingGivesTheConstantsOfTheExamples_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QByteArray>("folded");
        QTest::addColumn<int>("typeCode");
        // A folded integer gets a type that fits its value: 5 has code 0, 515 has 1 and 69999 has
        // 2. Negative results have 2 even when they are small, and REAL results have 3.
        QTest::newRow("2 + 3") << QByteArray("2 + 3") << QByteArray("5") << 0;
        QTest::newRow("1.5 + 2.25") << QByteArray("1.5 + 2.25") << QByteArray("3.75") << 3;
        // The sum is a whole number but stays REAL, so it is written "1.0". As "1" it would be
        // read as an integer and lose its type.
        QTest::newRow("0.5 + 0.5") << QByteArray("0.5 + 0.5") << QByteArray("1.0") << 3;
        QTest::newRow("1 + 2 + 0.5") << QByteArray("1 + 2 + 0.5") << QByteArray("3.5") << 3;
        QTest::newRow("70000 - 1") << QByteArray("70000 - 1") << QByteArray("69999") << 2;
        // The shift comes first: 1 SHL 9 is 512, and 512 BITOR 3 is 515. With BITOR first the
        // shift count would be 11.
        QTest::newRow("1 SHL 9 BITOR 3") << QByteArray("1 SHL 9 BITOR 3") << QByteArray("515") << 1;
        QTest::newRow("- - -5") << QByteArray("- - -5") << QByteArray("-5") << 2;
        QTest::newRow("-(-5)") << QByteArray("-(-5)") << QByteArray("5") << 0;
        QTest::newRow("- -1.5") << QByteArray("- -1.5") << QByteArray("1.5") << 3;
        QTest::newRow("- - -1.5") << QByteArray("- - -1.5") << QByteArray("-1.5") << 3;
        QTest::newRow("-(-(-2.5))") << QByteArray("-(-(-2.5))") << QByteArray("-2.5") << 3;
        QTest::newRow("2 - -3") << QByteArray("2 - -3") << QByteArray("5") << 0;
        // Twenty nines are more than an integer type holds. The value goes through a
        // floating-point number, whose nearest value is 10 to the power of 20, and is written back
        // in full digits without an exponent.
        QTest::newRow("-99999999999999999999") << QByteArray("-99999999999999999999") << QByteArray("-100000000000000000000") << 2;
        QTest::newRow("240 minus signs") << QByteArray("-").repeated(240) + "7" << QByteArray("7") << 0;
        QTest::newRow("241 minus signs on a REAL") << QByteArray("-").repeated(241) + "0.25" << QByteArray("-0.25") << 3;
    }

    void foldingGivesTheConstantsOfTheExamples()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QByteArray, folded);
        QFETCH(int, typeCode);
        IrNode *chain = parse("  X = " + expression + "\r\n");
        QVERIFY(chain);
        foldStatements(chain);
        // The value is fetched after the fold, because folding can give the step another operand
        // in place of the tree it had.
        Operand *value = workRegisterValue(chain);
        QCOMPARE(shape(value), folded);
        QCOMPARE(value->symbol()->type->code, typeCode);
    }

    void foldingSimplifiesAndGuards_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QByteArray>("folded");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("y * 0") << QByteArray("Y * 0") << QByteArray("0") << QList<int>();
        QTest::newRow("y * 1") << QByteArray("Y * 1") << QByteArray("Y") << QList<int>();
        // Both sides are numbers, so folding meets the division by zero itself: it reports 6455
        // and leaves the tree as it was. With a variable on the left, as in the next row, the tree
        // stays too, but nothing is reported.
        QTest::newRow("5 / 0") << QByteArray("5 / 0") << QByteArray("(314 5 0)") << QList<int>{6455};
        QTest::newRow("y / 0 is guarded") << QByteArray("Y / 0") << QByteArray("(314 Y 0)") << QList<int>();
        // The run is taken from the left, and 7 / 2 between integers drops the remainder, so 3 * Y
        // is left. Joining 2 with Y first would give a different result.
        QTest::newRow("7 / 2 * y") << QByteArray("7 / 2 * Y") << QByteArray("(313 3 Y)") << QList<int>();
        // Two variables are left alone; a constant on either side, or deeper, is still folded.
        QTest::newRow("y + z") << QByteArray("Y + Z") << QByteArray("(311 Y Z)") << QList<int>();
        QTest::newRow("1 * y") << QByteArray("1 * Y") << QByteArray("Y") << QList<int>();
        // The tree is (Y * 2) * 3, with no operator that has two numbers. Folding joins the
        // numbers across the two levels to 2 * 3 = 6 and keeps Y.
        QTest::newRow("y * 2 * 3") << QByteArray("Y * 2 * 3") << QByteArray("(313 Y 6)") << QList<int>();
        // Only a zero, of either type, or an integer 1 settles a product with a variable.
        QTest::newRow("0.0 * y") << QByteArray("0.0 * Y") << QByteArray("0") << QList<int>();
        QTest::newRow("y * 0.0") << QByteArray("Y * 0.0") << QByteArray("0") << QList<int>();
        QTest::newRow("y * 1.0 stays") << QByteArray("Y * 1.0") << QByteArray("(313 Y 1.0)") << QList<int>();
        QTest::newRow("1.0 * y stays") << QByteArray("1.0 * Y") << QByteArray("(313 1.0 Y)") << QList<int>();
        QTest::newRow("y * 2 stays") << QByteArray("Y * 2") << QByteArray("(313 Y 2)") << QList<int>();
        QTest::newRow("y * 2 * 0") << QByteArray("Y * 2 * 0") << QByteArray("0") << QList<int>();
    }

    void foldingSimplifiesAndGuards()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QByteArray, folded);
        QFETCH(QList<int>, messages);
        IrNode *chain = parse("  X = " + expression + "\r\n");
        QVERIFY(chain);
        // Shows that parsing was silent, so a message found after the fold comes from the folding.
        QCOMPARE(m_fixture->messageCount(), 0);
        foldStatements(chain);
        QCOMPARE(shape(workRegisterValue(chain)), folded);
        QCOMPARE(m_fixture->messageIds(), messages);
    }

    void foldingReachesEveryStep_data()
    {
        // The folded column lists the values of the whole chain as stepValues gives them,
        // temporaries included.
        QTest::addColumn<QByteArray>("statements");
        QTest::addColumn<QList<QByteArray>>("folded");
        QTest::addColumn<QList<int>>("messages");
        using Steps = QList<QByteArray>;
        // The parenthesised sum is a step of its own and folds to "5", but the product still reads
        // $MTEMP_$1. Folding works inside one step and does not carry a constant from a temporary
        // into the steps that use it.
        QTest::newRow("sum deep right") << QByteArray("  X = Y - Z + W * (2 + 3)\r\n") << Steps{"5", "(313 W $MTEMP_$1)", "(311 (312 Y Z) $MTEMP_$2)"} << QList<int>();
        QTest::newRow("sum deep left") << QByteArray("  X = (2 + 3) * Y - Z\r\n") << Steps{"5", "(312 (313 $MTEMP_$1 Y) Z)"} << QList<int>();
        QTest::newRow("y * 0 deep") << QByteArray("  X = Y - Z * 0 + W\r\n") << Steps{"0", "(311 (312 Y $MTEMP_$1) W)"} << QList<int>();
        QTest::newRow("0.0 * y deep") << QByteArray("  X = Y - 0.0 * Z + W\r\n") << Steps{"0", "(311 (312 Y $MTEMP_$1) W)"} << QList<int>();
        QTest::newRow("1 * y deep") << QByteArray("  X = Y - 1 * Z + W\r\n") << Steps{"Z", "(311 (312 Y $MTEMP_$1) W)"} << QList<int>();
        QTest::newRow("y * 3 deep stays") << QByteArray("  X = Y - Z * 3 + W\r\n") << Steps{"(313 Z 3)", "(311 (312 Y $MTEMP_$1) W)"} << QList<int>();
        // The parser puts the inner sum's number first, so no run is joined there.
        QTest::newRow("sum after a sum that starts with its number") << QByteArray("  X = Y - (Z + 2 + 3)\r\n") << Steps{"(311 (311 2 Z) 3)", "(312 Y $MTEMP_$1)"} << QList<int>();
        QTest::newRow("nothing to fold") << QByteArray("  X = Y - Z * (W + 2)\r\n") << Steps{"(311 2 W)", "(313 Z $MTEMP_$1)", "(312 Y $MTEMP_$2)"} << QList<int>();
        // The division sits two temporaries below the value of X. Its step is still reached and
        // reports 6455 once; the steps around it stay as the parser made them.
        QTest::newRow("4 / 0 deep") << QByteArray("  X = Y / (Z - 4 / 0)\r\n") << Steps{"(314 4 0)", "(312 Z $MTEMP_$1)", "(314 Y $MTEMP_$2)"} << QList<int>{6455};
        // Covers the three chains of an IF: the condition gives "6" and the comparison, THEN gives
        // "1" and the product, and ELSE joins 1 + 2 to (311 Z 3).
        QTest::newRow("IF") << QByteArray("  IF Y > 2 * 3 THEN\r\n    X = Z * (1 + 0)\r\n  ELSE\r\n    X = Z + 1 + 2\r\n  ENDIF\r\n") << Steps{"6", "(306 Y $MTEMP_$1)", "1", "(313 Z $MTEMP_$1)", "(311 Z 3)"} << QList<int>();
        // Covers nesting: the count of the LOOP, the condition of the WHILE inside it and the
        // statement inside that. In the body 4 / 2 becomes 2, which already stands on the left
        // because the sum had swapped its sides.
        QTest::newRow("WHILE in LOOP") << QByteArray("  LOOP 2 + 2\r\n    WHILE Y < Z - 0 * W\r\n      Y = Y + 4 / 2\r\n    ENDWHILE\r\n  ENDLOOP\r\n") << Steps{"4", "0", "(312 Z $MTEMP_$1)", "(304 Y $MTEMP_$2)", "(311 2 Y)"} << QList<int>();
        QTest::newRow("FOR") << QByteArray("  FOR Y = 1 + 1 TO Z * 2 * 5 STEP 3 - 1\r\n    X = Y + Z\r\n  NEXT\r\n") << Steps{"2", "(313 Z 10)", "2", "(311 Y Z)"} << QList<int>();
    }

    void foldingReachesEveryStep()
    {
        QFETCH(QByteArray, statements);
        QFETCH(QList<QByteArray>, folded);
        QFETCH(QList<int>, messages);
        IrNode *chain = parse(statements);
        QVERIFY(chain);
        QCOMPARE(m_fixture->messageIds(), QList<int>());
        foldStatements(chain);
        QCOMPARE(m_fixture->messageIds(), messages);
        QCOMPARE(stepValues(chain), folded);
    }

    void foldingReachesTheArgumentsOfAFunctionDeepInATree()
    {
        // A standard function's name has its kind before any use of it is made.
        SymbolEntry *name = lookupName("F", true);
        // The kind is set before the operand is made, and shape looks at this kind to print the
        // arguments.
        name->kind = SP_StdFunc;
        Operand *function = newSymbolOperand(SP_StdFunc, name);
        Operand *arguments = newListElement(SP_Comma, newOperand(SP_Plus, constant("2"), constant("3")));
        // Arguments are list elements chained through their right link, so the second one hangs
        // behind the first. Both must fold, to 5 and to 20, while the sums above the function have
        // nothing to fold.
        arguments->setRight(newListElement(SP_Comma, newOperand(SP_Times, constant("4"), constant("5"))));
        attachList(function, arguments);
        Operand *value = newOperand(SP_Plus, newOperand(SP_Minus, variable("Y"), variable("Z")), function);
        foldExpression(value);
        QCOMPARE(shape(value), "(311 (312 Y Z) F[5 20])");
    }

    // Built by hand: parsed, the inner operator of a run deep in a tree has its number first.
    void foldingJoinsTheNumbersOfARunDeepInATree_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("joined");
        QTest::newRow("sums") << int(SP_Plus) << QByteArray("5");
        QTest::newRow("products") << int(SP_Times) << QByteArray("6");
    }

    void foldingJoinsTheNumbersOfARunDeepInATree()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, joined);
        // Builds (Z op 2) op 3 below a subtraction. The numbers of the run must be joined without
        // touching Y or the minus above: 2 + 3 gives 5 and 2 * 3 gives 6.
        Operand *run = newOperand(code, newOperand(code, variable("Z"), constant("2")), constant("3"));
        Operand *value = newOperand(SP_Minus, variable("Y"), run);
        foldExpression(value);
        QCOMPARE(shape(value), "(312 Y (" + QByteArray::number(code) + " Z " + joined + "))");
    }

    void sharedLeavesSurviveTheFoldingOfEachUse()
    {
        // The uses of Y share one leaf, and so do those of the constant 2: folding one
        // statement must leave the trees of the others as they were.
        IrNode *chain = parse("  X = Y * 1\r\n  X = Y + 2 + 3\r\n  X = Y * 2\r\n  X = 2 * 0\r\n  X = Y\r\n");
        QVERIFY(chain);
        QCOMPARE(m_fixture->messageCount(), 0);
        const QList<Operand *> values = workValues(chain);
        QCOMPARE(values.size(), 5);
        // The last statement, X = Y, has the bare leaf as its value, which makes it the reference
        // for the other uses of Y.
        Operand *y = values[4];
        QCOMPARE(nameOf(y), QByteArray("Y"));
        // These comparisons are of pointers. They establish that the leaves really are shared
        // before folding; with separate leaves the rest of the test would prove nothing.
        QCOMPARE(leftOf(values[0]), y);
        QCOMPARE(leftOf(leftOf(values[1])), y);
        QCOMPARE(leftOf(values[2]), y);
        QCOMPARE(rightOf(leftOf(values[1])), rightOf(values[2]));
        QCOMPARE(leftOf(values[3]), rightOf(values[2]));

        foldStatements(chain);
        QList<QByteArray> folded;
        // The values are collected again, since the operands in the list from before the fold need
        // not be the ones the steps hold now.
        for (Operand *value : workValues(chain))
            folded << shape(value);
        const QByteArray plus = QByteArray::number(SP_Plus);
        const QByteArray times = QByteArray::number(SP_Times);
        QCOMPARE(folded, (QList<QByteArray>{"Y", "(" + plus + " Y 5)", "(" + times + " Y 2)", "0", "Y"}));
        // The leaf itself must be unchanged. Had a result been written into it, for example while
        // Y * 1 was reduced to Y, the other statements that use Y would have changed with it.
        QCOMPARE(y->kind, int(SP_Variable));
        QCOMPARE(y->left(), nullptr);
        QCOMPARE(y->right(), nullptr);
    }

    void arrayTargetIndicesMoveBehindTheirOpeningNode()
    {
        // At the top of a routine the list holds every statement before the target.
        IrNode *chain = parse("  ARRAY G(10) OF LONG\r\n  X = 1\r\n  G(X + 1) = 2\r\n  G(3) = X\r\n");
        QVERIFY(chain);
        QCOMPARE(m_fixture->messageCount(), 0);
        const QList<int> plain{SP_Assign_WORKREG};
        // The index X + 1 has to be in a temporary before the element can be stored to, so this
        // statement takes three steps: the opening marker, the fill of the temporary and the
        // work-register step that stores. G(3) has a constant index and needs one.
        const QList<int> computedIndex{SP_START_EXPR, SP_Assign, SP_Assign_WORKREG};
        QCOMPARE(types(chain), plain + computedIndex + plain + QList<int>{SP_END_OF_TASK});
        // The SP_Assign that fills the index temporary carries its target in its payload, so it
        // must not have the store mark. Only the work-register steps have it here.
        for (IrNode *node = chain; node; node = nextNode(node))
            QCOMPARE(node->type.stores(), node->type == SP_Assign_WORKREG);
    }

    // A store carries its target itself: a variable's shared leaf, the same for every store
    // into it, or an array element of its own.
    void storeStepsCarryTheirTarget()
    {
        IrNode *chain = parse("  ARRAY G(10) OF LONG\r\n  X = 1\r\n  X = Y + 2\r\n  G(3) = X\r\n  Y = X\r\n");
        QVERIFY(chain);
        QCOMPARE(m_fixture->messageCount(), 0);
        QList<Operand *> targets;
        for (IrNode *node = chain; node; node = nextNode(node)) {
            // storedTarget is asked just for steps that have the store mark, because a step
            // without it carries no target.
            if (node->type == SP_Assign_WORKREG && node->type.stores())
                targets << storedTarget(node);
        }
        QCOMPARE(targets.size(), 4);
        QCOMPARE(nameOf(targets[0]), QByteArray("X"));
        // The same pointer, not just the same name: both stores into X refer to one leaf.
        QCOMPARE(targets[1], targets[0]);
        QCOMPARE(nameOf(targets[2]), QByteArray("G"));
        QCOMPARE(nameOf(targets[3]), QByteArray("Y"));
        // The last step stores X's value: the step and the store before it share the leaf.
        QCOMPARE(workValues(chain).last(), targets[0]);
    }

    // A value that needs no code is its immediate node's payload, each use with a node of its
    // own.
    void immediateNodesCarryTheirValue()
    {
        openSourceData(FrontendFixture::framed("TASK MAIN\r\nEND\r\n"));
        Operand *a = variable("A");
        QList<IrNode *> immediates;
        // The same leaf is finished twice, each time as an expression of its own. The nodes must
        // differ while the value in both is the one leaf, so changing one node cannot affect the
        // other use.
        for (Operand *value : {a, a}) {
            beginExpression();
            QCOMPARE(finishExpression(value, 3, FinishValue), 0);
            immediates << expressionResult();
        }
        for (int i = 0; i < immediates.size(); ++i) {
            QCOMPARE(immediates[i]->type, int(SP_Immediate_VALUE));
            QCOMPARE(immediates[i]->line, 3);
        }
        QCOMPARE(immediateValue(immediates[0]), a);
        QCOMPARE(immediateValue(immediates[1]), a);
        QVERIFY(immediates[0] != immediates[1]);
    }

    // The last work-register step takes the store along, a plain one or an opening one of
    // either type; after any other step the store is a step of its own.
    void storesGoWithTheStepThatComputesTheRegister()
    {
        openSourceData(FrontendFixture::framed("TASK MAIN\r\nEND\r\n"));
        Operand *x = variable("X");
        Operand *y = variable("Y");
        Operand *value = newOperand(SP_Plus, y, constant("1"));
        // Puts the current node list aside so that the nodes below are built in a list of their
        // own. It is paired with restoreNodeList at the end of the test.
        saveNodeList();
        // The tail must be the same node after appendStore: the store is added to the step as a
        // mark and a target, and no node is appended. Code and value of the step stay as they
        // were.
        IrNode *plain = appendOperandNode(SP_Assign_WORKREG, value, 4);
        appendStore(x, 4);
        QCOMPARE(listTail(), plain);
        QVERIFY(plain->type.stores());
        QCOMPARE(int(plain->type), int(SP_Assign_WORKREG));
        QVERIFY(!opensExpression(plain));
        QCOMPARE(workStepValue(plain), value);
        QCOMPARE(storedTarget(plain), x);

        // A marker computes nothing into the register, so the store after it cannot join it. It
        // becomes an SP_Assign_EXPR node whose payload is the target itself.
        IrNode *marker = appendMarkerNode(SP_START_EXPR, 5);
        appendStore(y, 5);
        IrNode *own = listTail();
        // The list is still open, so its links are followed with nextWhileBuilt and not with
        // nextNode, which the tests use on finished chains.
        QCOMPARE(nextWhileBuilt(marker), own);
        QCOMPARE(int(own->type), int(SP_Assign_EXPR));
        QCOMPARE(static_cast<Operand *>(own->payload), y);
        QCOMPARE(int(own->line), 5);
        QVERIFY(!marker->type.stores());

        for (int type : {int(TypeLong), int(TypeReal)}) {
            IrNode *opening = appendOperandNode(SP_Assign_WORKREG, value, 6);
            // The opening type is set before the store is added. Both pieces of information share
            // the node's type, so the test checks that adding the store keeps the opening mark and
            // its LONG or REAL type.
            opening->type.setOpening(type);
            appendStore(x, 6);
            QCOMPARE(listTail(), opening);
            QVERIFY(opening->type.stores());
            QVERIFY(opensExpression(opening));
            QCOMPARE(openingType(opening), type);
            QCOMPARE(workStepValue(opening), value);
            QCOMPARE(storedTarget(opening), x);
        }
        restoreNodeList();
    }

    void foldingHandlesLongChainsWithoutRecursion()
    {
        Operand *sum = variable("A");
        // Makes a tree 100000 levels deep on its left side, ((A + 1) + 1) and so on. A folder that
        // called itself for each level could run out of stack here.
        for (int i = 0; i < 100000; ++i)
            sum = newOperand(SP_Plus, sum, constant("1"));
        foldExpression(sum);
        // shape does call itself for each level, so printing works because the fold has left a
        // single operator: the ones are joined to 100000.
        QCOMPARE(shape(sum), QByteArray("(311 A 100000)"));
    }

    // Negations written as 0 - x, nested deeper than any parse makes them.
    void foldingUndoesLongRunsOfNegationWithoutRecursion_data()
    {
        // The rows differ in whether the number of negations is even or odd, which decides the
        // sign: 10000 give 5 back and 10001 give -5.
        QTest::addColumn<QByteArray>("innermost");
        QTest::addColumn<int>("negations");
        QTest::addColumn<QByteArray>("folded");
        QTest::newRow("even run of an integer") << QByteArray("5") << 10000 << QByteArray("5");
        QTest::newRow("odd run of an integer") << QByteArray("5") << 10001 << QByteArray("-5");
        QTest::newRow("odd run of a REAL") << QByteArray("1.5") << 100001 << QByteArray("-1.5");
    }

    void foldingUndoesLongRunsOfNegationWithoutRecursion()
    {
        QFETCH(QByteArray, innermost);
        QFETCH(int, negations);
        QFETCH(QByteArray, folded);
        Operand *value = constant(innermost.constData());
        // Each round puts one more "0 - value" around the tree, so it grows on its right side,
        // unlike the long sum above, which grows on its left. The two tests together cover both
        // directions.
        for (int i = 0; i < negations; ++i)
            value = newConstantOperator("0", SP_Num, SP_Minus, nullptr, value);
        foldExpression(value);
        QCOMPARE(shape(value), folded);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void decimalPlacesOfRealValues()
    {
        // The three values are exact in binary, so the digits counted are those written here and
        // no rounding error adds places.
        QCOMPARE(decimalPlaces(3.0), 0);
        QCOMPARE(decimalPlaces(3.75), 2);
        QCOMPARE(decimalPlaces(0.125), 3);
    }
};

// Supplies a main without a GUI, which is enough because no test opens a window. The generated moc
// code is included after it, since the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestExpressionChains)
#include "tst_expressionchains.moc"
