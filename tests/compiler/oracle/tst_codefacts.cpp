// Small programs whose code once came out wrong, read back through the decoder.
#include "InstalledSystemCopy.h"
#include "LineFacts.h"
#include "LittleEndian.h"
#include "ProgramCompile.h"
#include "RecordNames.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray lines(std::initializer_list<const char *> text)
{
    QByteArray source;
    for (const char *line : text)
        source += QByteArray(line) + "\r\n";
    return source;
}

// The first instruction of the opcode among those of the line, null when there is none.
const DecodedInstruction *instructionOf(const ProgramCompile &compile, int line, int opcode)
{
    std::vector<const DecodedInstruction *> instructions;
    compile.sourceLineInstructions(line, instructions);
    for (const DecodedInstruction *instruction : instructions) {
        if (instruction->opcode == opcode)
            return instruction;
    }
    return nullptr;
}

// Marks every record of the operator at `position` of the operator list as not offered.
bool withdrawOperator(QByteArray &image, int position)
{
    const uint32_t operators = LittleEndian::u32(image, 12);
    const uint32_t records = LittleEndian::u32(image, operators + 2 + 4 * uint32_t(position));
    const int count = int16_t(LittleEndian::u16(image, records));
    if (records == 0 || count <= 0)
        return false;
    for (int k = 0; k < count; ++k) {
        const uint32_t record = LittleEndian::u32(image, records + 2 + 4 * uint32_t(k));
        if (!LittleEndian::fits(image, record, 1))
            return false;
        image[int(record)] = char(255);
    }
    return true;
}

// Turns the built-in function `from`, of two parameters, into the function `to` (at most as
// long a name) with the two parameter types and the conversion flag.
bool makeFunction(QByteArray &image, const QByteArray &from, const QByteArray &to, int first, int second, int conversion)
{
    const QByteArray field = from + '.';
    const int at = image.indexOf(field);
    // The name field of 20 bytes, the overload flag, the result type, a byte not read, the
    // conversion flag, the parameter count, the types.
    if (at < 0 || image.indexOf(field, at + 1) >= 0 || to.size() > from.size() || at + 27 > image.size() || image.at(at + 24) != 2)
        return false;
    image.replace(at, field.size(), (to + '.').leftJustified(field.size(), '\0'));
    image[at + 23] = char(conversion);
    image[at + 25] = char(first);
    image[at + 26] = char(second);
    return true;
}

} // namespace

class TestCodeFacts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    ProgramCompile compile(const QByteArray &source, int generation = 1)
    {
        ProgramCompile::Settings settings;
        settings.generation = generation;
        return ProgramCompile::run(m_dir.path(), source, settings);
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A REAL constant needs both halves of its double in the code, in every generation:
    // 2.5 and 3.0 have a low word of 0, so a lost high word made them 0.
    void realConstantsKeepTheirValue_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<double>("value");
        for (int generation = 1; generation <= 5; ++generation) {
            const QByteArray g = QByteArray::number(generation);
            QTest::addRow("2.5, generation %d", generation) << generation << QByteArray("2.5") << 2.5;
            QTest::addRow("2.7, generation %d", generation) << generation << QByteArray("2.7") << 2.7;
            QTest::addRow("-0.125, generation %d", generation) << generation << QByteArray("-0.125") << -0.125;
            QTest::addRow("1.5E300, generation %d", generation) << generation << QByteArray("1.5E300") << 1.5e300;
            QTest::addRow("3 into REAL, generation %d", generation) << generation << QByteArray("3") << 3.0;
        }
    }
    void realConstantsKeepTheirValue()
    {
        QFETCH(int, generation);
        QFETCH(QByteArray, text);
        QFETCH(double, value);
        const QByteArray source = lines({"TASK MAIN", "  REAL X, Y", "  X = " + text, "  Y = X + " + text, "END"});
        const ProgramCompile c = compile(source, generation);
        QCOMPARE(c.messages, QStringList());
        QCOMPARE(c.failure, QString());
        for (int line : {3, 4}) {
            LineFacts facts;
            facts.line = line;
            facts.routine = "MAIN";
            facts.constants = {value};
            facts.variables = line == 3 ? std::vector<QByteArray>{"X"} : std::vector<QByteArray>{"X", "Y"};
            QCOMPARE(facts.check(c), QString());
        }
    }

    // A FOR without STEP steps by the integer 1: the statements behind it are typed as before.
    void forWithoutStepLeavesNoRealBehind_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::newRow("without STEP") << QByteArray();
        QTest::newRow("with STEP 1") << QByteArray(" STEP 1");
    }
    void forWithoutStepLeavesNoRealBehind()
    {
        QFETCH(QByteArray, step);
        const QByteArray source = lines({"ARRAY GA(4) OF LONG", "SUB S(LONG A; VAR REAL B)", "  B = A", "END", "TASK MAIN",
                                         "  LONG I", "  REAL F", "  FOR I = 0 TO 3" + step, "    WAIT_DURATION 7", "  NEXT",
                                         "  GA(1) = 5", "  CALL S(1, F)", "END"});
        const ProgramCompile c = compile(source);
        QCOMPARE(c.messages, QStringList());
        QCOMPARE(c.failure, QString());
        LineFacts wait{9, "MAIN", {7}, {}};
        QCOMPARE(wait.check(c), QString());
        LineFacts element{11, "MAIN", {1, 5}, {"GA"}};
        QCOMPARE(element.check(c), QString());
        LineFacts call{12, "MAIN", {1}, {"F"}};
        QCOMPARE(call.check(c), QString());
    }

    // Under USER_VAR_STRICT an undefined name is reported on its own line, wherever it stands.
    void undefinedNameOnItsOwnLine_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::newRow("start of a statement") << QByteArray("  X1 = 5");
        QTest::newRow("in the value") << QByteArray("  Y1 = X1");
        QTest::newRow("in a condition") << QByteArray("  IF X1 > 2 THEN");
        QTest::newRow("statement parameter") << QByteArray("  WAIT_DURATION X1");
    }
    void undefinedNameOnItsOwnLine()
    {
        QFETCH(QByteArray, statement);
        const bool block = statement.contains("IF");
        QByteArray source = lines({"USER_VAR_STRICT", "TASK MAIN", "  LONG Y1", "  Y1 = 1"}) + statement + "\r\n";
        if (block)
            source += "  ENDIF\r\n";
        source += "END\r\n";
        const ProgramCompile c = compile(source);
        QCOMPARE(c.messages, QStringList{"5: Error[6012] [12] Undefined variable X1"});
    }

    // A plain variable handed to a statement stands as its descriptor: a global LONG as 0x42
    // and its address, a local of a subroutine by its frame offset, a VAR parameter through
    // its reference.
    void plainVariableIsItsDescriptor_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<int>("opcode");
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<int>("typeByte");
        QTest::addColumn<int>("line");
        QTest::newRow("IF condition") << QByteArray("  IF VA THEN\r\n    VB = 1\r\n  ENDIF") << 50 << QByteArray("VA") << 0x42 << 6;
        QTest::newRow("WHILE condition") << QByteArray("  WHILE VA\r\n    VA = VA - 1\r\n  ENDWHILE") << 50 << QByteArray("VA") << 0x42 << 6;
        QTest::newRow("SET_BIT variable") << QByteArray("  SET_BIT VA, 3") << 194 << QByteArray("VA") << 0x42 << 6;
        QTest::newRow("SET_BIT bit number") << QByteArray("  SET_BIT VB, VW") << 194 << QByteArray("VW") << 0x41 << 6;
        QTest::newRow("WAIT_DURATION") << QByteArray("  WAIT_DURATION VW") << 104 << QByteArray("VW") << 0x41 << 6;
        QTest::newRow("PUT_FIFO data") << QByteArray("  PUT_FIFO FF, VA") << 85 << QByteArray("VA") << 0x42 << 6;
        QTest::newRow("PEEK_FLASH address") << QByteArray("  PEEK_FLASH VA, VB, 4") << 62 << QByteArray("VA") << 0x42 << 6;
        QTest::newRow("PRINT item") << QByteArray("  INSTALL_DEVICE #1, \"UART\"\r\n  PRINT #1, VR") << 132 << QByteArray("VR") << 0x43 << 7;
        QTest::newRow("local in a subroutine") << QByteArray("  CALL S(VB)\r\nEND\r\nSUB S(VAR LONG P)\r\n  BYTE L\r\n  SET_BIT L, 1")
                                               << 194 << QByteArray("L") << 0xC0 << 10;
        QTest::newRow("VAR parameter") << QByteArray("  CALL S(VB)\r\nEND\r\nSUB S(VAR LONG P)\r\n  SET_BIT P, 1") << 194
                                       << QByteArray("P") << 0xA1 << 9;
    }
    void plainVariableIsItsDescriptor()
    {
        QFETCH(QByteArray, statement);
        QFETCH(int, opcode);
        QFETCH(QByteArray, variable);
        QFETCH(int, typeByte);
        QFETCH(int, line);
        const QByteArray source = lines({"TASK MAIN", "  LONG VA, VB", "  WORD VW", "  REAL VR", "  FIFO FF(16) OF LONG"}) + statement + "\r\nEND\r\n";
        const ProgramCompile c = compile(source);
        QCOMPARE(c.errors, 0);
        QCOMPARE(c.failure, QString());
        const DecodedInstruction *instruction = instructionOf(c, line, opcode);
        QVERIFY2(instruction, qPrintable(QStringLiteral("no instruction %1 on line %2").arg(opcode).arg(line)));
        const bool local = typeByte == 0xC0 || typeByte == 0xA1;
        const RunFileImage::Symbol *symbol = local ? c.file.symbol(variable, "S") : c.file.symbol(variable, "MAIN");
        if (!symbol)
            symbol = c.file.symbol(variable);
        QVERIFY(symbol);
        bool found = false;
        for (const DecodedOperand &operand : instruction->operands)
            found = found || (operand.typeByte == typeByte && operand.raw == symbol->address);
        QVERIFY2(found, qPrintable(QStringLiteral("no operand 0x%1 with 0x%2").arg(typeByte, 0, 16).arg(symbol->address, 0, 16)));
    }

    // Statements of generated programs that were refused or came out as code the decoder could
    // not read: each compiles, decodes to the end, and its line names its variables.
    void foundByGeneratedPrograms_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QByteArrayList>("variables");
        QTest::newRow("string selector reading a REAL") << QByteArray("SWITCH STR$(R + 1.5)\r\n  CASE \"a\":\r\n  ENDSWITCH")
                                                        << QByteArrayList{"R"};
        QTest::newRow("string flash data reading a REAL") << QByteArray("POKE_FLASH L, STR$(R), 4") << QByteArrayList{"L", "R"};
        QTest::newRow("integer function of a REAL beside SHL") << QByteArray("L = G SHL 3 + INT(R)") << QByteArrayList{"L", "G", "R"};
        QTest::newRow("REAL element in an integer function beside SHR")
            << QByteArray("L = G SHR 3 - ROUND(A(1))") << QByteArrayList{"L", "G", "A"};
        QTest::newRow("REAL in an index beside BITOR") << QByteArray("L = G BITOR B(INT(R), 2)") << QByteArrayList{"L", "G", "B", "R"};
        QTest::newRow("parenthesised REAL in an integer function beside SHL")
            << QByteArray("L = G SHL INT((R + 1))") << QByteArrayList{"L", "G", "R"};
        QTest::newRow("string selector with a computed argument")
            << QByteArray("SWITCH STRI$((G * G))\r\n  CASE \"1\":\r\n  ENDSWITCH") << QByteArrayList{"G"};
        QTest::newRow("string flash data with a computed argument") << QByteArray("POKE_FLASH L, STRI$(G + 1), 4")
                                                                    << QByteArrayList{"L", "G"};
        QTest::newRow("string comparison data with a computed argument")
            << QByteArray("VERIFY_FLASH L, LEFT$(S$, G * 2), G") << QByteArrayList{"L", "G", "S$"};
    }
    void foundByGeneratedPrograms()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QByteArrayList, variables);
        const QByteArray source = lines({"TASK MAIN", "  LONG L, G", "  REAL R", "  ARRAY A(3) OF REAL", "  ARRAY B(3, 3) OF LONG",
                                         "  STRING S$"})
                                  + "  " + statement + "\r\nEND\r\n";
        const ProgramCompile c = compile(source);
        QCOMPARE(c.errors, 0);
        QCOMPARE(c.failure, QString());
        LineFacts facts{7, "MAIN", {}, std::vector<QByteArray>(variables.begin(), variables.end())};
        QCOMPARE(facts.check(c), QString());
    }

    // A subroutine named only as the error handler of a FIFO or flash statement is called by
    // the module: it gets its code, and the handler's address lands on it.
    void handlerSubroutineGetsItsCode_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::newRow("PUT_FIFO") << QByteArray("PUT_FIFO F, 1, ON_ERROR_CALL H");
        QTest::newRow("GET_FIFO") << QByteArray("GET_FIFO F, L, ON_ERROR_CALL H()");
        QTest::newRow("PEEK_FLASH") << QByteArray("PEEK_FLASH L, L, 4, ON_ERROR_CALL H");
        QTest::newRow("ERASE_FLASH") << QByteArray("ERASE_FLASH L, L + 100, ON_ERROR_CALL H");
    }
    void handlerSubroutineGetsItsCode()
    {
        QFETCH(QByteArray, statement);
        const QByteArray source = lines({"SUB H", "  WAIT_DURATION 1", "END", "TASK MAIN", "  LONG L", "  FIFO F(16) OF BYTE"}) + "  "
                                  + statement + "\r\nEND\r\n";
        const ProgramCompile c = compile(source);
        QCOMPARE(c.messages, QStringList());
        QCOMPARE(c.failure, QString());
        LineFacts body{2, "H", {1}, {}};
        QCOMPARE(body.check(c), QString());
    }

    // The constant form of a low-level port statement writes its value in as many bytes as it
    // needs taken as an unsigned 32-bit number: a negative value keeps its sign in four.
    void lowLevelPortConstantsKeepTheirValue_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("one byte") << QByteArray("200") << 200.0;
        QTest::newRow("two bytes") << QByteArray("1000") << 1000.0;
        QTest::newRow("four bytes") << QByteArray("70000") << 70000.0;
        QTest::newRow("small negative") << QByteArray("-5") << -5.0;
        QTest::newRow("negative of two bytes") << QByteArray("-16118") << -16118.0;
    }
    void lowLevelPortConstantsKeepTheirValue()
    {
        QFETCH(QByteArray, value);
        QFETCH(double, expected);
        const ProgramCompile c = compile(lines({"TASK MAIN", "  LL_IPORT_OR 3, " + value, "  LL_IPORT_OUT 4, " + value, "END"}));
        QCOMPARE(c.messages, QStringList());
        QCOMPARE(c.failure, QString());
        for (int line : {2, 3}) {
            LineFacts facts{line, "MAIN", {expected, line == 2 ? 3.0 : 4.0}, {}};
            QCOMPARE(facts.check(c), QString());
        }
    }

    // The symbol records give each variable the length a debugger reads: a string's declared
    // length (the default one where none is given, without its length field), all elements of
    // an array, the bytes of a number. A debugger that got 0 took every string as not set.
    void symbolRecordsHoldDeclaredSizes_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("lengthWidth");
        QTest::newRow("generation 1") << 1 << 2;
        QTest::newRow("generation 3") << 3 << 4;
    }
    void symbolRecordsHoldDeclaredSizes()
    {
        QFETCH(int, generation);
        QFETCH(int, lengthWidth);
        const QByteArray source = lines({"STRING G$(40), D$",
                                         "LONG N",
                                         "BYTE B",
                                         "ARRAY A$(3) OF STRING(20)",
                                         "ARRAY W(2, 5) OF WORD",
                                         "CONST STRING C$ = \"abc\"",
                                         "USER_STRING_SIZE 30",
                                         "STRING U$",
                                         "TASK MAIN",
                                         "  STRING L$(12)",
                                         "  ARRAY T$(2, 3) OF STRING(5)",
                                         "  FIFO F(16) OF LONG",
                                         "  CALL P(L$, L$, 1.5)",
                                         "END",
                                         "SUB P(STRING V$; VAR STRING R$; REAL X)",
                                         "  STRING K$(7)",
                                         "  ARRAY Q$(4) OF STRING(9)",
                                         "END"});
        const ProgramCompile c = compile(source, generation);
        QCOMPARE(c.messages, QStringList());
        QCOMPARE(c.failure, QString());
        const struct
        {
            const char *name;
            const char *routine;
            uint32_t size;
        } expected[] = {{"G$", "", 40}, {"D$", "", 64}, {"N", "", 4}, {"B", "", 1}, {"A$", "", 60}, {"W", "", 20}, {"C$", "", 3}, {"U$", "", 30}, {"L$", "MAIN", 12}, {"T$", "MAIN", 30}, {"F", "", 64}, {"V$", "P", 30}, {"R$", "P", 30}, {"X", "P", 8}, {"K$", "P", 7}, {"Q$", "P", 36}};
        QStringList wrong;
        for (const auto &e : expected) {
            const RunFileImage::Symbol *symbol = c.file.symbol(e.name, e.routine);
            if (!symbol)
                wrong << QStringLiteral("%1: no record").arg(e.name);
            else if (symbol->size != e.size)
                wrong << QStringLiteral("%1: %2, not %3").arg(e.name).arg(symbol->size).arg(e.size);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // The next global lies behind the string's length field and its declared length.
        const RunFileImage::Symbol *g = c.file.symbol("G$");
        const RunFileImage::Symbol *d = c.file.symbol("D$");
        QVERIFY(g && d);
        QCOMPARE(d->address - g->address, g->size + uint32_t(lengthWidth));
    }

    // The records of an expression, read back in order and derived from the lookup tables by
    // hand. The load of the first operand is L4+b (a = 2: a load never works narrower than
    // LONG); a second operand is loaded into the second register by L20+b (a = 2, global),
    // L56+b (a BYTE or WORD working type, global), L32+a (a = 2, constant) or L68+a (other a,
    // constant), b the operand's type, a the working type; then the operator's register form,
    // entry 2 of its record table (O0 +, O1 -, O2 *, O3 /, O8 SHL, O10 ROL, O11 ROR). The store
    // into a global is A(8 + 2 * type) (b, the working type, adds b - 2); a statement's block
    // ends with I7.
    void expressionRecords_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QStringList>("records");
        // A statement's work register works in LONG whatever the target's type; the store
        // narrows it.
        QTest::newRow("BYTE variable") << QByteArray("V = A + 3") << QStringList{"L6", "L34", "O0.2", "A8", "I7"};
        QTest::newRow("WORD variable") << QByteArray("W = A - B") << QStringList{"L6", "L22", "O1.2", "A10", "I7"};
        QTest::newRow("BYTE variable, ROR") << QByteArray("V = A ROR 2") << QStringList{"L6", "L34", "O11.2", "A8", "I7"};
    }
    void expressionRecords()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QStringList, records);
        const QByteArray source = lines({"BYTE V", "WORD W", "LONG L, A, B", "REAL R", "ARRAY E(4) OF LONG", "TASK MAIN"}) + "  " + statement
                                  + "\r\nEND\r\n";
        const ProgramCompile c = compile(source);
        QCOMPARE(c.messages, QStringList());
        QCOMPARE(c.failure, QString());
        QCOMPARE(lineRecords(c, 7), records);
    }

    // An image without any record for an operator: the operator is the built-in function of
    // its name, the second operand loaded into the second register first (L22: a = 2, a
    // global LONG), when its two parameters take the LONG operands as a call's arguments
    // would be taken: a BYTE, WORD or LONG parameter always, a REAL one only where the function
    // converts; a parameter that takes strings never serves, though STRING/FLASH takes numbers
    // as well. Without such a function the compile stops with system error 306.
    void operatorWithoutCodeIsAFunction_data()
    {
        QTest::addColumn<bool>("function");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("conversion");
        QTest::addColumn<bool>("serves");
        // FILL$ is function 12 of the installation's function table; renamed "*" it serves *.
        QTest::newRow("two LONG parameters") << true << 2 << 2 << 1 << true;
        QTest::newRow("two WORD parameters") << true << 1 << 1 << 0 << true;
        QTest::newRow("BYTE and LONG parameters") << true << 0 << 2 << 0 << true;
        QTest::newRow("REAL parameters, converting") << true << 3 << 3 << 1 << true;
        QTest::newRow("REAL parameters, strict") << true << 3 << 3 << 0 << false;
        QTest::newRow("STRING parameters") << true << 4 << 4 << 1 << false;
        QTest::newRow("STRING/FLASH parameters") << true << 12 << 12 << 0 << false;
        QTest::newRow("no such function") << false << 2 << 2 << 1 << false;
    }
    void operatorWithoutCodeIsAFunction()
    {
        QFETCH(bool, function);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, conversion);
        QFETCH(bool, serves);
        QTemporaryDir system;
        QVERIFY(system.isValid());
        QVERIFY(InstalledSystemCopy::make(system.path(), 1, [=](QByteArray &image) {
            // Position 2 of the operator list is *.
            return withdrawOperator(image, 2) && (!function || makeFunction(image, "FILL$", "*", first, second, conversion));
        }));
        ProgramCompile::Settings settings;
        settings.systemFolder = system.path();
        const QByteArray source = lines({"BYTE V", "WORD W", "LONG L, A, B", "REAL R", "ARRAY E(4) OF LONG", "TASK MAIN", "  L = A * B", "END"});
        const ProgramCompile c = ProgramCompile::run(m_dir.path(), source, settings);
        if (serves) {
            QCOMPARE(c.messages, QStringList());
            QCOMPARE(c.failure, QString());
            QCOMPARE(lineRecords(c, 7), (QStringList{"L6", "L22", "F12", "A12", "I7"}));
        } else {
            QCOMPARE(c.messages.size(), 1);
            QVERIFY2(c.messages[0].endsWith("Error[6200] Please contact dealer. System error Nr.: 306"), qPrintable(c.messages[0]));
        }
    }

    // What stays refused: a REAL beside a shift in one expression, a REAL number where a
    // statement takes an integer; each on the statement's own line.
    void realWhereItIsRefused_data()
    {
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<QString>("message");
        const QString shift = QStringLiteral("7: Error[6038] [38] Illegal use of the arithmetic operators with REAL");
        const QString real = QStringLiteral("7: Error[6034] [34] REAL invalid at this position");
        QTest::newRow("REAL in parentheses after SHL") << QByteArray("L = G SHL 3 + (R)") << shift;
        QTest::newRow("REAL in parentheses before SHL") << QByteArray("L = (R) + G SHL 3") << shift;
        QTest::newRow("REAL element shifted by") << QByteArray("L = G SHL A(1)") << shift;
        QTest::newRow("REAL element beside SHR") << QByteArray("L = G SHR 3 - A(1)") << shift;
        QTest::newRow("REAL numeric selector") << QByteArray("SWITCH R\r\n  CASE 1:\r\n  ENDSWITCH") << real;
        QTest::newRow("REAL flash data") << QByteArray("POKE_FLASH L, R, 4") << real;
    }
    void realWhereItIsRefused()
    {
        QFETCH(QByteArray, statement);
        QFETCH(QString, message);
        const QByteArray source = lines({"TASK MAIN", "  LONG L, G", "  REAL R", "  ARRAY A(3) OF REAL", "  ARRAY B(3, 3) OF LONG",
                                         "  STRING S$"})
                                  + "  " + statement + "\r\nEND\r\n";
        QCOMPARE(compile(source).messages, QStringList{message});
    }
};

QTEST_GUILESS_MAIN(TestCodeFacts)
#include "tst_codefacts.moc"
