/*
 * Checks how subroutine headers become definitions and how calls are matched against definitions.
 * The header tests run source lines through the first pass and read back the definition stored
 * under the name S. The call tests skip the source: they build definitions, symbols and operand
 * lists by hand and hand them to resolveCall or checkArgumentType. Results are judged by the
 * return value together with the message ids and texts that the fixture records. Definitions,
 * symbols and the arena are process-wide, so each test runs inside its own fixture.
 */
#include "FrontendFixture.h"

#include "frontend/DeclarationScan.h"
#include "frontend/FunctionDefinitions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtTest>
#include <memory>

// Definitions of subroutines from the first pass, and calls checked against definitions.
class TestCallResolution : public QObject
{
    Q_OBJECT
private:
    // Lives for one test function, or for one data row of it, so recorded messages start at index
    // 0 each time.
    std::unique_ptr<FrontendFixture> m_fixture;

    // The value matters for SP_Num entries only; variables leave it at 0. The type set here is
    // what the call checks see as the argument's type.
    static SymbolEntry *symbol(int kind, const char *name, TypeDescriptor *type, double value = 0)
    {
        SymbolEntry *entry = insertSymbol(globalTable(), kind, name, int(qstrlen(name)));
        entry->type = type;
        entry->value.number = value;
        return entry;
    }

    // One SP_Comma element per operand, in order.
    static Operand *arguments(std::initializer_list<Operand *> values)
    {
        // Stays null when there are no operands, so arguments({}) stands for a call without
        // arguments.
        void *list = nullptr;
        for (Operand *value : values)
            appendOperand(&list, newOperand(SP_Comma, value, nullptr));
        return static_cast<Operand *>(list);
    }

    // The operand takes its kind from the symbol, so an SP_Num entry becomes a constant operand
    // and an SP_Variable entry a variable one. The check of VAR parameters depends on that
    // difference.
    static Operand *use(SymbolEntry *entry) { return newSymbolOperand(entry->kind, entry); }

    // Folds type code and VAR flag into one number per parameter, in list order: a VAR parameter
    // of type 2 becomes 1002, one of type 0 becomes 1000. The type codes expected here are far
    // below 1000, so the two parts cannot mix.
    static QList<int> parameterTypes(const FunctionDefinition *definition)
    {
        QList<int> types;
        for (const ParameterDefinition *p = definition->parameters; p; p = p->next)
            types << p->typeCode + (p->varFlag ? 1000 : 0);
        return types;
    }

    // Each line passed in needs its own "\r\n", since framed() adds only the opening and closing
    // lines. Only a report that throws counts as a stop, so rows that expect an error message
    // still get through here.
    void firstPass(const QByteArray &lines)
    {
        openSourceData(FrontendFixture::framed(lines));
        QVERIFY(!FrontendFixture::stops([] { runFirstPass(); }));
    }

private slots:
    void init() { m_fixture = std::make_unique<FrontendFixture>(); }
    // Leaves the pointer empty, so the next init() builds its fixture with no older one alive. A
    // plain assignment over a live fixture would construct the new one before destroying the old.
    void cleanup() { m_fixture.reset(); }

    // In the rows with a message and a SUB header, the definition is still expected, but with an
    // empty parameter list.
    void formalParameters_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QList<int>>("types"); // VAR parameters + 1000
        QTest::addColumn<QList<int>>("messages");
        // A type holds for the names after it up to the semicolon: A and B are both LONG (2), C is
        // a VAR BYTE (0 + 1000). Without a type, D gets 2 as LONG does, and the $ makes E$ a
        // string (4).
        QTest::newRow("groups") << QByteArray("SUB S(LONG A, B; VAR BYTE C; D, E$)") << QList<int>{2, 2, 1000, 2, 4} << QList<int>{};
        // VAR also reaches only to the semicolon: A and B carry the flag, C does not.
        QTest::newRow("var group") << QByteArray("SUB S(VAR A, B; C)") << QList<int>{1002, 1002, 2} << QList<int>{};
        QTest::newRow("none") << QByteArray("SUB S") << QList<int>{} << QList<int>{};
        QTest::newRow("array") << QByteArray("SUB S(ARRAY A(10,20) OF STRING)") << QList<int>{15} << QList<int>{};
        QTest::newRow("array with length") << QByteArray("SUB S(ARRAY A(3) OF STRING(8); REAL R)") << QList<int>{15, 3} << QList<int>{};
        QTest::newRow("array without OF") << QByteArray("SUB S(ARRAY A(3) BYTE)") << QList<int>{} << QList<int>{6237};
        QTest::newRow("array with name size") << QByteArray("SUB S(ARRAY A(N) OF BYTE)") << QList<int>{} << QList<int>{6233};
        QTest::newRow("array element type") << QByteArray("SUB S(ARRAY A(2) OF FIFO)") << QList<int>{} << QList<int>{6236};
        QTest::newRow("array name missing") << QByteArray("SUB S(ARRAY (2) OF BYTE)") << QList<int>{} << QList<int>{6231};
        QTest::newRow("builtin as name") << QByteArray("SUB S(ABS)") << QList<int>{} << QList<int>{6054};
        QTest::newRow("subroutine as name") << QByteArray("SUB T\r\nEND\r\nSUB S(T)") << QList<int>{} << QList<int>{6141};
        QTest::newRow("task parameters") << QByteArray("SPEEDTASK S(X)") << QList<int>{} << QList<int>{6142};
        // The unclosed list must end with its line and keep A and B. The label on the next line
        // shows that the scan did not run on into it.
        QTest::newRow("missing bracket") << QByteArray("SUB S(A, B\r\nL1:") << QList<int>{2, 2} << QList<int>{};
    }

    void formalParameters()
    {
        QFETCH(QByteArray, header);
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, messages);
        // Has to be in the table before the scan, so that the row using ABS as a parameter name
        // meets a built-in function.
        insertSymbol(globalTable(), SP_StdFunc, "ABS", 3);
        firstPass(header + "\r\nEND\r\nTASK MAIN\r\nEND\r\n");
        QCOMPARE(m_fixture->messageIds(), messages);
        const FunctionDefinition *definition = findFunctionDef(subroutineDefinitions(), "S");
        // Tests the row's header and not the whole source, which holds TASK MAIN in every row. A
        // task leaves no entry among the subroutine definitions.
        if (header.contains("TASK")) {
            QCOMPARE(definition, nullptr);
            return;
        }
        QVERIFY(definition);
        QCOMPARE(parameterTypes(definition), types);
        QCOMPARE(int(definition->parameterCount), types.size());
        QCOMPARE(countParameters(subroutineDefinitions(), "S"), types.size());
        QCOMPARE(int(definition->callKind), int(CallSubroutine));
        QCOMPARE(int(definition->attribute), 255);
        // The sizes hold the bounds as written, so A(3) gives 3, and the string length is kept
        // apart from them.
        if (header.contains("STRING(8)")) {
            QCOMPARE(definition->parameters->dims->sizes[0], 3);
            QCOMPARE(definition->parameters->dims->elementType, int(ParamString));
            QCOMPARE(definition->parameters->dims->stringLength, 8);
        }
        // The entry after the last declared bound is 0, which marks the array as having two
        // dimensions.
        if (header.contains("(10,20)")) {
            QCOMPARE(definition->parameters->dims->sizes[1], 20);
            QCOMPARE(definition->parameters->dims->sizes[2], 0);
        }
        if (header.contains("L1:"))
            QCOMPARE(findInScopes("L1")->kind, int(SP_LabelName));
    }

    void parameterListIsCutAfterSixteen()
    {
        QByteArray names;
        // Builds "P1, P2, ..., P17", one name more than a definition keeps.
        for (int i = 1; i <= 17; ++i)
            names += (i > 1 ? ", P" : "P") + QByteArray::number(i);
        firstPass("SPEEDSUB S(" + names + ")\r\nEND\r\nTASK MAIN\r\nEND\r\n");
        const FunctionDefinition *definition = findFunctionDef(subroutineDefinitions(), "S");
        // The count and the list must agree: the seventeenth name is missing from both, and the
        // first pass still runs to its end.
        QCOMPARE(int(definition->parameterCount), 16);
        QCOMPARE(parameterTypes(definition).size(), 16);
        QCOMPARE(definition->number, 1);
    }

    // Types are given as bare codes: 0 BYTE, 1 WORD, 2 LONG, 3 REAL, 4 STRING, 5 untyped, 8 FLASH,
    // 16 ARRAY(Num). From 4, 8 and 16 sets are formed by adding, so 12 accepts STRING or FLASH. A
    // pointer is 128 plus the code of its target, so 129 points to a WORD. A warning of 0 means
    // that no message is expected.
    void argumentTypes_data()
    {
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("formal");
        QTest::addColumn<int>("callKind");
        QTest::addColumn<int>("conversion");
        QTest::addColumn<bool>("constant");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<int>("warning");
        QTest::newRow("sub: byte constant for long") << 0 << 2 << 1 << 255 << true << true << 0;
        QTest::newRow("sub: long variable for long") << 2 << 2 << 1 << 255 << false << true << 0;
        // Differs from the first row only in not being a constant: a BYTE constant may stand for a
        // LONG, a BYTE variable may not.
        QTest::newRow("sub: byte variable for long") << 0 << 2 << 1 << 255 << false << false << 0;
        QTest::newRow("sub: real for long") << 3 << 2 << 1 << 255 << false << false << 0;
        QTest::newRow("sub: untyped for word") << 5 << 1 << 1 << 255 << false << true << 0;
        QTest::newRow("sub: string for string") << 4 << 4 << 1 << 255 << false << true << 0;
        QTest::newRow("sub: flash never") << 8 << 8 << 1 << 255 << false << false << 0;
        QTest::newRow("strict: long for word") << 2 << 1 << 2 << 0 << false << true << 0;
        QTest::newRow("strict: real for word") << 3 << 1 << 2 << 0 << false << false << 0;
        QTest::newRow("strict: real for untyped") << 3 << 5 << 2 << 0 << false << true << 0;
        QTest::newRow("strict: string for string/flash") << 4 << 12 << 2 << 0 << false << true << 0;
        QTest::newRow("strict: string for flash") << 4 << 8 << 2 << 0 << false << false << 0;
        QTest::newRow("strict: pointer to variable") << 1 << 129 << 2 << 0 << false << true << 0;
        // The same codes as the row before, but a constant cannot be passed where a pointer is
        // wanted.
        QTest::newRow("strict: pointer to constant") << 1 << 129 << 2 << 0 << true << false << 0;
        QTest::newRow("converting: real for word") << 3 << 1 << 2 << 1 << false << true << 6262;
        QTest::newRow("converting: byte for real") << 0 << 3 << 0 << 1 << false << true << 6261;
        // 20 is 16 + 4, a set that contains ARRAY(Num). The next row shows that 16 alone as the
        // formal type does not accept it.
        QTest::newRow("converting: array(num) sets") << 16 << 20 << 2 << 1 << false << true << 0;
        QTest::newRow("converting: array(num) itself") << 16 << 16 << 2 << 1 << false << false << 0;
        QTest::newRow("converting: own kind") << 255 << 255 << 2 << 1 << false << true << 0;
    }

    void argumentTypes()
    {
        QFETCH(int, actual);
        QFETCH(int, formal);
        QFETCH(int, callKind);
        QFETCH(int, conversion);
        QFETCH(bool, constant);
        QFETCH(bool, passes);
        QFETCH(int, warning);
        // Every row that fails expects no message, so a mismatch is not reported at this level;
        // resolveCall reports it, as 6049 in subroutineCalls().
        QCOMPARE(checkArgumentType(actual, formal, callKind, conversion, 1, true, constant), passes);
        QCOMPARE(m_fixture->messageIds(), warning ? QList<int>{warning} : QList<int>{});
    }

    void subroutineCalls()
    {
        const BasicTypes &types = basicTypes();
        // The definition takes a LONG by value and a LONG by VAR. Both parameters are appended by
        // hand, so parameterCount is set to match the list.
        FunctionDefinition *sub = addFunctionDef(subroutineDefinitions(), "S", 0, 0, 0, CallSubroutine, 255);
        addParameter(sub, ParamLong, nullptr, false, 255);
        addParameter(sub, ParamLong, nullptr, true, 255);
        sub->parameterCount = 2;
        SymbolEntry *five = symbol(SP_Num, "5", types.byteType, 5);
        SymbolEntry *big = symbol(SP_Num, "70000", types.longType, 70000);
        SymbolEntry *longVariable = symbol(SP_Variable, "L", types.longType);
        SymbolEntry *byteVariable = symbol(SP_Variable, "B", types.byteType);
        SymbolEntry *realVariable = symbol(SP_Variable, "R", types.realType);

        // A fitting call returns the result type of the definition, 0 here, and -1 means that no
        // definition fits. The 5 has type BYTE and passes for LONG because it is a constant.
        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(five), use(longVariable)}), "S"), 0);
        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(big), use(longVariable)}), "S"), 0);
        QCOMPARE(m_fixture->messageCount(), 0);

        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(byteVariable), use(longVariable)}), "S"), -1);
        QCOMPARE(m_fixture->messageIds(), QList<int>{6049});
        // The text ends with the argument's position, counted from 1, and then the actual and the
        // formal type.
        QVERIFY2(m_fixture->messageText(0).endsWith(QStringLiteral("1  ( BYTE -> LONG )")), qPrintable(m_fixture->messageText(0)));

        // A constant where the definition says VAR.
        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(longVariable), use(five)}), "S"), -1);
        // Messages add up over the whole test, so from here on only the newest is looked at.
        QCOMPARE(m_fixture->messageIds().last(), 6051);
        QVERIFY(m_fixture->messageText(m_fixture->messageCount() - 1).endsWith(QStringLiteral(" 2")));

        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(longVariable)}), "S"), -1);
        QCOMPARE(m_fixture->messageIds().last(), 6050);
        QVERIFY(m_fixture->messageText(m_fixture->messageCount() - 1).endsWith(QStringLiteral("S")));

        // REAL for LONG, in an operator tree with a LONG: the larger type counts.
        Operand *sum = newOperand(SP_Plus, use(longVariable), use(realVariable));
        QCOMPARE(argumentType(sum), int(ParamReal));
        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({sum, use(longVariable)}), "S"), -1);

        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({}), "NONE"), -1);
        QCOMPARE(m_fixture->messageIds().last(), 6048);
    }

    void overloadedBuiltins()
    {
        const BasicTypes &types = basicTypes();
        // The 2 is the result type that resolveCall would return for this definition; the second F
        // has 3, which tells the two apart.
        FunctionDefinition *first = addFunctionDef(builtinDefinitions(), "F", 7, 3, 2, CallFunction, 0);
        addParameter(first, ParamString, nullptr, false, 0);
        first->parameterCount = 1;
        // Definitions of other names between and after those of F are never tried for F.
        FunctionDefinition *between = addFunctionDef(builtinDefinitions(), "G", 9, 5, 2, CallFunction, 0);
        addParameter(between, ParamUntyped, nullptr, false, 0);
        addParameter(between, ParamUntyped, nullptr, false, 0);
        between->parameterCount = 2;
        FunctionDefinition *second = addFunctionDef(builtinDefinitions(), "F", 8, 4, 3, CallFunction, 0);
        addParameter(second, ParamWord, nullptr, false, 0);
        second->parameterCount = 1;
        // F is a prefix of this name, so a comparison that stopped at the shorter length would mix
        // up the two.
        addFunctionDef(builtinDefinitions(), "FF", 10, 6, 2, CallFunction, 0);
        SymbolEntry *word = symbol(SP_Variable, "W", types.wordType);
        SymbolEntry *real = symbol(SP_Variable, "R", types.realType);

        // Fits the second only: its result type, and no message from the first.
        QCOMPARE(resolveCall(builtinDefinitions(), arguments({use(word)}), "F"), 3);
        QCOMPARE(m_fixture->messageCount(), 0);
        // Fits neither: only the second's message, with its types.
        QCOMPARE(resolveCall(builtinDefinitions(), arguments({use(real)}), "F"), -1);
        QCOMPARE(m_fixture->messageIds(), QList<int>{6049});
        QVERIFY2(m_fixture->messageText(0).endsWith(QStringLiteral("( REAL -> WORD )")), qPrintable(m_fixture->messageText(0)));
        QCOMPARE(countParameters(builtinDefinitions(), "F"), 1);
        QCOMPARE(countParameters(builtinDefinitions(), "G"), 2);
        // A known name without parameters gives 0, an unknown one -1.
        QCOMPARE(countParameters(builtinDefinitions(), "FF"), 0);
        QCOMPARE(countParameters(builtinDefinitions(), "H"), -1);
        QCOMPARE(findFunctionDef(builtinDefinitions(), "F"), first);
        QCOMPARE(lastFunctionDef(builtinDefinitions(), "F"), second);
        QCOMPARE(lastFunctionDef(builtinDefinitions(), "G"), between);
        releaseFunctionDefs(builtinDefinitions());
        QCOMPARE(findFunctionDef(builtinDefinitions(), "F"), nullptr);
    }

    // A name asked for again at the same address finds its definitions at once; the address
    // may hold another name by then, or one without definitions, or the list may be new.
    void namesAskedForAgainAtOneAddress()
    {
        FunctionDefinition *f = addFunctionDef(builtinDefinitions(), "F", 7, 3, 2, CallFunction, 0);
        FunctionDefinition *g = addFunctionDef(builtinDefinitions(), "G", 9, 5, 2, CallFunction, 0);
        // A writable buffer, so that the text can change while its address stays the same.
        char name[4] = "F";
        // The second round repeats the lookups after the address has already stood for F, G and H,
        // including the one that found nothing.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(findFunctionDef(builtinDefinitions(), name), f);
            name[0] = 'G';
            QCOMPARE(findFunctionDef(builtinDefinitions(), name), g);
            name[0] = 'H';
            QCOMPARE(findFunctionDef(builtinDefinitions(), name), nullptr);
            name[0] = 'F';
        }
        // Releasing the list must also drop what was remembered for this address, or the lookup
        // would return a definition that is gone.
        releaseFunctionDefs(builtinDefinitions());
        QCOMPARE(findFunctionDef(builtinDefinitions(), name), nullptr);
        FunctionDefinition *again = addFunctionDef(builtinDefinitions(), "F", 8, 4, 2, CallFunction, 0);
        QCOMPARE(findFunctionDef(builtinDefinitions(), name), again);
    }

    // The symbols whose texts name the built-ins lie a few dozen bytes apart: each text takes a
    // slot of its own, so that a statement's calls do not push each other's definitions out.
    void nameTextsAFewDozenBytesApartTakeTheirOwnSlots()
    {
        // The addresses are made up and point to no text, so recentSlot() may use only the
        // pointer's value and must not read through it. The two bases check a low and a high
        // address range.
        for (const uintptr_t base : {uintptr_t(0x10000), uintptr_t(0x7f0000001000)}) {
            QSet<int> taken;
            for (uintptr_t i = 0; i < 25; ++i)
                taken.insert(FunctionDefinitionList::recentSlot(reinterpret_cast<const char *>(base + i * 80)));
            QCOMPARE(taken.size(), 25);
        }
    }

    void arrayArguments()
    {
        // ARRAY A(3,4) OF BYTE against a parameter declared with (3,5).
        SymbolEntry *array = symbol(SP_ARRAYVar, "A", FrontendFixture::byteMatrix(3, 4));

        auto *dims = static_cast<DimensionRecord *>(frontendAllocate(sizeof(DimensionRecord)));
        dims->sizes[0] = 3;
        dims->sizes[1] = 5;
        dims->elementType = ParamByte;
        FunctionDefinition *sub = addFunctionDef(subroutineDefinitions(), "S", 0, 0, 0, CallSubroutine, 255);
        addParameter(sub, ParamArray, dims, false, 255);
        sub->parameterCount = 1;

        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(array)}), "S"), -1);
        QCOMPARE(m_fixture->messageIds(), QList<int>{6205});
        // The 2 is the dimension that differs: the first bounds are both 3, the second are 4 and
        // 5.
        QVERIFY(m_fixture->messageText(0).endsWith(QStringLiteral(" 2")));

        // The parameter refers to this same record, so changing it here changes the definition for
        // the next call.
        dims->sizes[1] = 4;
        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(array)}), "S"), 0);
        // A third dimension and another element type at once: both are reported by the one call.
        // The mid(1) below skips the 6205 left from the first call.
        dims->sizes[2] = 6;
        dims->elementType = ParamWord;
        QCOMPARE(resolveCall(subroutineDefinitions(), arguments({use(array)}), "S"), -1);
        QCOMPARE(m_fixture->messageIds().mid(1), (QList<int>{6206, 6207}));
    }

    // 28 is 4 + 8 + 16 and names each member of the set; 131 is 128 + 3. Codes without a name, too
    // large or negative, must all give NOTYPE. The QByteArray wrappers make the comparison go by
    // text and not by pointer.
    void typeNames()
    {
        QCOMPARE(QByteArray(typeName(28)), QByteArray("STRING/FLASH/ARRAY(Num)"));
        QCOMPARE(QByteArray(typeName(131)), QByteArray("POINTER_TO_REAL"));
        QCOMPARE(QByteArray(typeName(7)), QByteArray("NOTYPE"));
        QCOMPARE(QByteArray(typeName(500)), QByteArray("NOTYPE"));
        QCOMPARE(QByteArray(typeName(-1)), QByteArray("NOTYPE"));
    }
};

// Runs the tests without a GUI application. The moc include after it is needed because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestCallResolution)
#include "tst_callresolution.moc"
