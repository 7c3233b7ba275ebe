/*
 * Feeds hand-built statement trees to generateProgram() and checks the instruction bytes, jump
 * addresses and diagnostics that come out. The helpers build symbols and IrNode lists,
 * runProgram() generates from the first procedure, and code() and word() read the result back from
 * the current memory area. The backend is state shared by all tests, so init() resets it before
 * each one, and a test that needs another target setting changes it before runProgram(). Expected
 * positions are offsets into the area, while the addresses stored in the code are such an offset
 * plus base.
 */
#include "../frontend/FrontendFixture.h"

#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "backend/StatementCodegen.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtEndian>
#include <QtTest>
#include <functional>

namespace {

// Address of the area's first byte. A jump to offset 4 is therefore stored as 0x400004, which
// appears in the expected bytes as 04004000, low byte first.
constexpr uint32_t base = 0x400000;

// Copies the whole current area, so the result stays valid and unchanged whatever happens to the
// area afterwards.
QByteArray code()
{
    const MemoryArea &area = currentArea();
    return QByteArray(reinterpret_cast<const char *>(area.data()), int(area.length()));
}

// Takes an offset, not an address: word(9) reads the four bytes at offsets 9 to 12, and the value
// read usually compares against base plus another offset.
uint32_t word(uint32_t position)
{
    return currentArea().readValue(position, 4);
}

} // namespace

// Lets QtTest carry statement builders in a data column. Rows hold functions instead of finished
// nodes because a _data function runs before init(), when the fixture and symbol table of the test
// do not exist yet; the test calls the builder later.
Q_DECLARE_METATYPE(std::function<IrNode *()>)

// Generation 1 with two-byte length fields: every instruction starts 0x80, opcode, length.
class TestStatementCodegen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;
    // Created anew by init() for every test and data row; the class never deletes it.
    SymbolTable *m_globals = nullptr;

    // Leaves `marker` and `size` alone, so a test that wants a subroutine generated sets them
    // itself. The line number goes into layoutWord2, the same field label() uses for a block
    // number. Null statements mean an empty body.
    SymbolEntry *procedure(int kind, const char *name, int line, IrNode *statements = nullptr)
    {
        SymbolEntry *entry = insertSymbol(m_globals, kind, name, int(qstrlen(name)));
        entry->layoutWord2 = uint32_t(line);
        entry->value.code = statements;
        return entry;
    }

    // Depth and block say where the label stands; labelNode() gives the same pair for the place of
    // the statement. The generator compares the two to find how many blocks a GOTO leaves. The
    // depth is stored as a plain number in a link field.
    SymbolEntry *label(const char *name, int depth = 0, int block = 0)
    {
        SymbolEntry *entry = insertSymbol(m_globals, SP_LabelName, name, int(qstrlen(name)));
        entry->extra = RecordLink<void>::fromNumber(depth);
        entry->layoutWord2 = uint32_t(block);
        return entry;
    }

    // Serves both SP_LABEL and SP_GOTO, which share the payload. Depth is cut to eight bits, so
    // values must stay within 0 to 255.
    static IrNode *labelNode(int type, SymbolEntry *target, int depth = 0, int block = 0)
    {
        IrNode *node = newNode(type);
        auto *payload = static_cast<LabelPayload *>(node->payload);
        payload->label = target;
        payload->blockDepth = uint8_t(depth);
        payload->blockNumber = block;
        return node;
    }

    // The payload is the depth itself, not a pointer to a record. Depth 0 gives a plain return
    // instruction; a higher depth gives a jump that leaves that many blocks on its way to the
    // final return.
    static IrNode *returnNode(int depth)
    {
        IrNode *node = newNode(SP_RETURN);
        node->payload = RecordLink<void>::fromNumber(depth);
        return node;
    }

    static IrNode *endOfTask() { return newNode(SP_END_OF_TASK); }
    static IrNode *endOfSubroutine() { return newNode(SP_END_OF_SUBR); }

    // The called subroutine goes into `second`; `first` is left as newNode() made it, which stands
    // for a call without arguments.
    static IrNode *callNode(SymbolEntry *subroutine)
    {
        IrNode *node = newNode(SP_CALL);
        static_cast<PointerPair *>(node->payload)->second = newSymbolOperand(SP_Subroutine, subroutine);
        return node;
    }

    // Text and type size both come from qstrlen(), so the bytes must end in a zero and cannot
    // contain one. switchNode() overwrites the size afterwards to get strings of a chosen length.
    static SymbolEntry *text(const char *bytes)
    {
        SymbolEntry *entry = newSymbolEntry(bytes, int(qstrlen(bytes)));
        entry->kind = SP_STRING_Text;
        entry->type = frontendMake<TypeDescriptor>();
        entry->type->size = int32_t(qstrlen(bytes));
        return entry;
    }

    // Links the CASE records through `third` in the order given, which is the order the table
    // entries are expected in. The operand takes its kind from the constant, so strings and
    // numbers can be mixed. A null body is allowed, and an empty list gives null.
    static void *cases(std::initializer_list<std::pair<SymbolEntry *, IrNode *>> labels)
    {
        PointerTriple *first = nullptr;
        PointerTriple *last = nullptr;
        for (const auto &[constant, body] : labels) {
            auto *record = frontendMake<PointerTriple>();
            record->first = newSymbolOperand(constant->kind, constant);
            record->second = body;
            if (last)
                last->third = record;
            else
                first = record;
            last = record;
        }
        return first;
    }

    // Fails the test if generation is stopped by a fatal message. Ordinary diagnostics do not stop
    // it, so tests that expect messages such as 6077 or 6155 use this helper too.
    void runProgram(SymbolEntry *first)
    {
        QVERIFY(!FrontendFixture::stops([first] { generateProgram(first); }));
    }

private slots:
    // QtTest calls this before every test function and every data row. MAIN is added first and so
    // takes task index 0; the next addTask() in a test gets index 1, which is why the expected
    // operands for BLINK read 20 01.
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        m_globals = newSymbolTable(3);
        resetBackend();
        initMemoryAreas();
        selectMemoryArea(MemoryArea::Standard);
        backend().target.generation = 1;
        backend().lines.allocate(64);
        addTask("MAIN", TaskNormal);
    }

    void cleanup() { m_fixture.reset(); }

    // Without statements MAIN must still not run off its end: after its 4-byte head comes a
    // release instruction at offset 4 and a jump back to it, 0x400004.
    void emptyMainEndsInItsReleaseLoop()
    {
        SymbolEntry *main = procedure(SP_Process, "MAIN", 4);
        runProgram(main);
        QCOMPARE(code(), QByteArray::fromHex("80040000"
                                             "80200000"
                                             "8034050000"
                                             "04004000"));
        // The task table receives the address of the task's head, not that of the loop behind it.
        QCOMPARE(taskValue(0), int32_t(base));
        const auto &lines = backend().lines.records();
        QCOMPARE(lines[0].line, 4);
        QCOMPARE(lines[0].kind, LineRecord::ProcedureStart);
        QCOMPARE(lines[1].line, 5);
        QCOMPARE(lines[1].value, base + 4);
    }

    void taskEndsByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("normal task") << int(TaskNormal) << QByteArray::fromHex("801d02002001");
        QTest::newRow("interrupt task") << int(TaskInterrupt) << QByteArray::fromHex("802202002001");
    }

    // BLINK gets no head instruction, unlike MAIN, so its end instruction stands at offset 0 and
    // the task value is exactly base.
    void taskEndsByKind()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, end);
        addTask("BLINK", uint8_t(kind));
        SymbolEntry *task = procedure(SP_Process, "BLINK", 10, FrontendFixture::chain({endOfTask()}));
        runProgram(task);
        QCOMPARE(code(), end);
        QCOMPARE(taskValue(1), int32_t(base));
    }

    // Covers both directions across block borders: leaving blocks is legal and coded in the jump,
    // entering one is an error.
    void gotoLeavesBlocks()
    {
        SymbolEntry *outside = label("OUT");
        SymbolEntry *inside = label("IN", 1, 3);
        // The label takes no bytes, so OUT lies at offset 4, right behind MAIN's head. The first
        // GOTO fills offsets 4 to 12 and the second starts at 13.
        IrNode *statements = FrontendFixture::chain({labelNode(SP_LABEL, outside), labelNode(SP_GOTO, outside, 2, 1),
                                                     labelNode(SP_GOTO, inside, 0, 0), endOfTask()});
        runProgram(procedure(SP_Process, "MAIN", 1, statements));
        // GOTO out of two blocks: leave byte 2 and the label's address.
        QCOMPARE(code().mid(4, 9), QByteArray::fromHex("8034050002") + QByteArray::fromHex("04004000"));
        // GOTO into a block: 6077, no leave byte, and the label's address still to come.
        QCOMPARE(m_fixture->messageIds(), QList<int>{6077});
        QCOMPARE(code().mid(13, 8), QByteArray::fromHex("803404000000"
                                                        "0000"));
    }

    // The GOTO starts at 4, so its address field is at 9 and the label falls at 13. The field can
    // only be filled once the label has been reached.
    void forwardGotoIsPatchedWithItsRelocation()
    {
        backend().target.library = true;
        SymbolEntry *later = label("LATER");
        IrNode *statements = FrontendFixture::chain({labelNode(SP_GOTO, later), labelNode(SP_LABEL, later), endOfTask()});
        runProgram(procedure(SP_Process, "MAIN", 1, statements));
        QCOMPARE(word(9), base + 13);
        QCOMPARE(CodegenSymbols::codeAddress(later), base + 13);
        // The relocation list holds the offset of the patched field, 9, and not the address
        // written there. With target.library set, the late patch must be recorded as well as
        // written.
        QVERIFY(std::find(backend().fixupRelocations.values().begin(), backend().fixupRelocations.values().end(), 9u) != backend().fixupRelocations.values().end());
    }

    // Only a RETURN outside all loops may become a return instruction directly. Inside a loop the
    // block has to be left first, so it becomes a jump with leave byte 1 to the return at the end.
    void returnsOfASubroutine()
    {
        SymbolEntry *subroutine = procedure(SP_Subroutine, "SUB", 20);
        IrNode *loop = newNode(SP_LOOP);
        static_cast<PointerTriple *>(loop->payload)->second = FrontendFixture::chain({returnNode(1)});
        subroutine->value.code = FrontendFixture::chain({returnNode(0), loop, endOfSubroutine()});
        // Marks the subroutine as called. The tests that pass a subroutine straight to
        // runProgram() have no CALL node, so they set this by hand to get code for it.
        subroutine->marker = 1;
        runProgram(subroutine);
        // RETURN at depth 0, then LOOP with exit field, the jump of RETURN inside it, ENDLOOP.
        const QByteArray bytes = code();
        QCOMPARE(bytes.left(4), QByteArray::fromHex("80380000"));
        QCOMPARE(bytes.mid(4, 4), QByteArray::fromHex("803c0400"));
        QCOMPARE(bytes.mid(12, 5), QByteArray::fromHex("8034050001"));
        // The closing return is the last instruction and four bytes long. Here the total is 33
        // bytes, so it starts at 29, which is also the address behind ENDLOOP.
        const uint32_t finalReturn = uint32_t(bytes.size()) - 4;
        QCOMPARE(bytes.mid(int(finalReturn)), QByteArray::fromHex("80380000"));
        QCOMPARE(word(17), base + finalReturn);
        // ENDLOOP names the exit field, which holds the address behind ENDLOOP.
        QCOMPARE(bytes.mid(21, 4), QByteArray::fromHex("803d0400"));
        // ENDLOOP points to offset 8, the exit field inside LOOP, rather than to the first body
        // statement at 12.
        QCOMPARE(word(25), base + 8);
        QCOMPARE(word(8), base + 29);
    }

    // An IF takes 14 bytes: a 4-byte head, a byte and the THEN address, then a byte and the
    // address for the other case. Its condition is left unset, as only the branch addresses matter
    // here.
    void ifWithAndWithoutElse()
    {
        IrNode *plain = newNode(SP_IF);
        static_cast<PointerTriple *>(plain->payload)->second = FrontendFixture::chain({returnNode(0)});
        IrNode *withElse = newNode(SP_IF);
        static_cast<PointerTriple *>(withElse->payload)->second = FrontendFixture::chain({returnNode(0)});
        // Two returns make the ELSE part 8 bytes long, so an end jump that skipped only one
        // statement would show up: ELSE runs from 45 to 53.
        static_cast<PointerTriple *>(withElse->payload)->third = FrontendFixture::chain({returnNode(0), returnNode(0)});
        SymbolEntry *subroutine = procedure(SP_Subroutine, "SUB", 1, FrontendFixture::chain({plain, withElse}));
        subroutine->marker = 1;
        runProgram(subroutine);
        const QByteArray bytes = code();
        QCOMPARE(bytes.left(5), QByteArray::fromHex("80320a0000"));
        QCOMPARE(bytes.mid(9, 1), QByteArray::fromHex("00"));
        QCOMPARE(word(5), base + 14);      // THEN
        QCOMPARE(word(10), base + 18);     // after THEN, no jump
        QCOMPARE(word(18 + 5), base + 32); // THEN of the second IF
        // The jump is emitted only when an ELSE follows. It takes 9 bytes after the 4-byte THEN
        // body, from 36 to 45, with its address at 41.
        QCOMPARE(bytes.mid(36, 4), QByteArray::fromHex("80340500"));
        QCOMPARE(word(18 + 10), base + 45); // ELSE after the jump
        QCOMPARE(word(41), base + 53);      // the jump skips the ELSE part
    }

    // Mixes a string label with a numeric one to show that the first label decides the form of the
    // whole table.
    void switchKinds()
    {
        IrNode *strings = newNode(SP_SWITCH);
        static_cast<FivePointers *>(strings->payload)->field[1] =
            cases({{text("AB"), FrontendFixture::chain({returnNode(0)})}, {FrontendFixture::number(7), nullptr}});
        SymbolEntry *subroutine = procedure(SP_Subroutine, "SUB", 1, FrontendFixture::chain({strings}));
        subroutine->marker = 1;
        runProgram(subroutine);
        const QByteArray bytes = code();
        // Opcode 77 for a first string CASE, and every CASE taken as a string: count 2,
        // default field, "AB" with its entry, the number as an empty string with its entry.
        QCOMPARE(bytes.left(6), QByteArray::fromHex("804d1200"
                                                    "0200"));
        // The literal is split because a hex escape takes in all hex digits that follow, and A and
        // B are hex digits.
        QCOMPARE(bytes.mid(10, 3), QByteArray("\x02"
                                              "AB"));
        QCOMPARE(bytes.mid(17, 1), QByteArray::fromHex("00"));
        QCOMPARE(word(13), base + 22);
        // The first body at 22 is a 4-byte return plus a 9-byte end jump, so the second starts at
        // 35. That second body is null but still gets its own end jump, which puts the end of the
        // SWITCH at 44.
        QCOMPARE(word(18), base + 22 + 4 + 9);
        // With no default part, the default field leads to the end of the statement.
        QCOMPARE(word(6), base + 22 + 4 + 9 + 9);
        QCOMPARE(word(22 + 4 + 5), base + 22 + 4 + 9 + 9);
    }

    // A SWITCH in a case body of another: each statement's entries and end jumps lead into
    // and out of its own bodies.
    void nestedSwitchKeepsItsOwnCases()
    {
        const auto body = [] { return FrontendFixture::chain({returnNode(0)}); };
        IrNode *inner = newNode(SP_SWITCH);
        static_cast<FivePointers *>(inner->payload)->field[1] =
            cases({{FrontendFixture::number(1), body()}, {FrontendFixture::number(2), body()}, {FrontendFixture::number(3), body()}});
        IrNode *outer = newNode(SP_SWITCH);
        static_cast<FivePointers *>(outer->payload)->field[1] =
            cases({{FrontendFixture::number(1), FrontendFixture::chain({inner})}, {FrontendFixture::number(2), body()}});
        SymbolEntry *subroutine = procedure(SP_Subroutine, "SUB", 1, FrontendFixture::chain({outer}));
        subroutine->marker = 1;
        runProgram(subroutine);
        const QByteArray bytes = code();
        // Each SWITCH: head, 2-byte count, default field, then per case its width, value and
        // entry field (6 bytes); a body is a return (4 bytes) and the jump to the end (9 bytes).
        QCOMPARE(bytes.mid(0, 2), QByteArray::fromHex("804c"));
        QCOMPARE(int(bytes[4]), 2);
        // The outer table is 10 + 2 * 6 = 22 bytes, so its first body, which is the inner SWITCH,
        // starts at 22. The inner table is 10 + 3 * 6 = 28 bytes and its bodies start at 50.
        QCOMPARE(word(12), base + 22);
        QCOMPARE(bytes.mid(22, 2), QByteArray::fromHex("804c"));
        QCOMPARE(int(bytes[26]), 3);
        for (uint32_t i = 0; i < 3; ++i) {
            // Entry fields lie 6 bytes apart from 34, bodies 13 bytes apart from 50. The three
            // bodies end at 50 + 39 = 89, where every inner end jump leads.
            QCOMPARE(word(34 + 6 * i), base + 50 + 13 * i);
            QCOMPARE(word(50 + 13 * i + 4 + 5), base + 89);
        }
        QCOMPARE(word(28), base + 89);
        QCOMPARE(word(18), base + 98);
        // At 89 stands the end jump of the outer first body. Leaving the inner SWITCH therefore
        // runs into it and goes on to 111, past the second outer body at 98.
        QCOMPARE(word(89 + 5), base + 111);
        QCOMPARE(word(98 + 4 + 5), base + 111);
        QCOMPARE(word(6), base + 111);
        QCOMPARE(bytes.size(), 111);
    }

    // SWITCHI has one entry for every value from lowest to highest, labelled or not. With labels 3
    // and 5 the entry for 4 has to lead to the default.
    void switchIndexFillsGapsWithTheDefault()
    {
        IrNode *indexed = newNode(SP_SWITCH_INDEX);
        auto *payload = static_cast<FivePointers *>(indexed->payload);
        payload->field[1] = cases({{FrontendFixture::number(3), FrontendFixture::chain({returnNode(0)})}, {FrontendFixture::number(5), FrontendFixture::chain({returnNode(0)})}});
        // Lowest and highest label values, stored as plain numbers in the link fields. They fix
        // the number of entries: 5 - 3 + 1 = 3.
        payload->field[3] = RecordLink<void>::fromNumber(3);
        payload->field[4] = RecordLink<void>::fromNumber(5);
        SymbolEntry *subroutine = procedure(SP_Subroutine, "SUB", 1, FrontendFixture::chain({indexed}));
        subroutine->marker = 1;
        runProgram(subroutine);
        const QByteArray bytes = code();
        QCOMPARE(bytes.left(8), QByteArray::fromHex("80331400"
                                                    "0300"
                                                    "0200"));
        // Read from the default field at 8 so that the entry for the gap can be compared with it.
        // The three entries follow at 12, 16 and 20, and the bodies begin at 24.
        const uint32_t defaultAddress = word(8);
        QCOMPARE(word(12), base + 24);
        QCOMPARE(word(16), defaultAddress);
        QCOMPARE(word(20), base + 24 + 4 + 9);
        QCOMPARE(defaultAddress, base + 24 + 2 * (4 + 9));
    }

    // A SWITCH of `count` CASE labels: numbers 0, 1, ... or, with a length, strings of it.
    static IrNode *switchNode(int count, int stringLength = 0)
    {
        // Longer than the longest string asked for, 256, so a size set below never reaches past
        // the characters.
        static const QByteArray characters(300, 'S');
        PointerTriple *first = nullptr;
        PointerTriple *last = nullptr;
        for (int i = 0; i < count; ++i) {
            SymbolEntry *constant = FrontendFixture::number(i);
            if (stringLength > 0) {
                constant = text(characters.constData());
                // Replaces the 300 that text() found, so the table is built from the requested
                // length.
                constant->type->size = stringLength;
            }
            auto *record = frontendMake<PointerTriple>();
            record->first = newSymbolOperand(constant->kind, constant);
            if (last)
                last->third = record;
            else
                first = record;
            last = record;
        }
        IrNode *node = newNode(SP_SWITCH);
        static_cast<FivePointers *>(node->payload)->field[1] = first;
        return node;
    }

    // The lowest value stays unset and counts as 0, so the table has highest + 1 entries although
    // only 0 has a label. One number thus sets the table's size.
    static IrNode *switchIndexNode(int highest)
    {
        IrNode *node = newNode(SP_SWITCH_INDEX);
        auto *payload = static_cast<FivePointers *>(node->payload);
        payload->field[1] = cases({{FrontendFixture::number(0), nullptr}});
        payload->field[4] = RecordLink<void>::fromNumber(highest);
        return node;
    }

    // 6075 once when a SWITCH instruction is longer than its length field holds or than the
    // interpreter takes (32766 bytes), or has more CASE labels or longer strings than fit.
    void overlongSwitchIsReported_data()
    {
        QTest::addColumn<std::function<IrNode *()>>("statement");
        QTest::addColumn<int>("lengthField");
        QTest::addColumn<bool>("reported");
        using Build = std::function<IrNode *()>;
        // 6 bytes of head fields, 6 per small numeric CASE: 45 of them make 276 bytes.
        QTest::newRow("276-byte table, 1-byte length") << Build([] { return switchNode(45); }) << 1 << true;
        QTest::newRow("276-byte table, 2-byte length") << Build([] { return switchNode(45); }) << 2 << false;
        // Three CASE strings of 78 characters take 3 * 83 bytes: 255 in all; two of 120 take 256.
        QTest::newRow("255-byte table, 1-byte length") << Build([] { return switchNode(3, 78); }) << 1 << false;
        QTest::newRow("256-byte table, 1-byte length") << Build([] { return switchNode(2, 120); }) << 1 << true;
        // The count and string rows use two-byte lengths and short tables, so the length limit
        // cannot be what causes the message. The 126-string row shows that 255 characters still
        // fit.
        QTest::newRow("256 CASE labels") << Build([] { return switchNode(256); }) << 2 << true;
        QTest::newRow("string of 256 characters") << Build([] { return switchNode(1, 256); }) << 2 << true;
        // 181 strings of 176 characters: 6 + 181 * 181 bytes.
        QTest::newRow("string table of 32767 bytes") << Build([] { return switchNode(181, 176); }) << 2 << true;
        QTest::newRow("string table of 32766 bytes") << Build([] { return switchNode(126, 255); }) << 2 << false;
        // SWITCHI: 8 bytes of head fields and 4 per value: 0 to 70 make 292 bytes.
        QTest::newRow("SWITCHI of 292 bytes, 1-byte length") << Build([] { return switchIndexNode(70); }) << 1 << true;
        QTest::newRow("SWITCHI of 292 bytes, 2-byte length") << Build([] { return switchIndexNode(70); }) << 2 << false;
        QTest::newRow("SWITCHI table of 32768 bytes") << Build([] { return switchIndexNode(8189); }) << 2 << true;
        QTest::newRow("SWITCHI table of 32764 bytes") << Build([] { return switchIndexNode(8188); }) << 2 << false;
        // 0 to 8191 would take 8 + 4 * 8192 = 32776 bytes, again more than the 32766 allowed.
        QTest::newRow("SWITCHI span beyond any table") << Build([] { return switchIndexNode(8191); }) << 2 << true;
    }

    // Only the messages are compared, since a one-byte length field shifts every offset. Comparing
    // the whole list also shows that 6075 comes once and that nothing else is reported.
    void overlongSwitchIsReported()
    {
        QFETCH(std::function<IrNode *()>, statement);
        QFETCH(int, lengthField);
        QFETCH(bool, reported);
        backend().target.lengthFieldWidth = lengthField;
        SymbolEntry *subroutine = procedure(SP_Subroutine, "SUB", 1, FrontendFixture::chain({statement()}));
        subroutine->marker = 1;
        runProgram(subroutine);
        QCOMPARE(m_fixture->messageIds(), reported ? QList<int>{6075} : QList<int>());
    }

    // FOR is 8 bytes with its exit field at 4, the body's return fills 8 to 11, and NEXT starts at
    // 12. NEXT names the exit field, as ENDLOOP does, and that field holds 20, the address behind
    // NEXT.
    void forLoopExit()
    {
        IrNode *loop = newNode(SP_FOR);
        auto *payload = static_cast<ForPayload *>(loop->payload);
        // Depth 0 inside the loop still gives the 4-byte return: the depth comes from the node,
        // not from the nesting the generator sees.
        payload->body = FrontendFixture::chain({returnNode(0)});
        payload->nextLine = 33;
        SymbolEntry *subroutine = procedure(SP_Subroutine, "SUB", 1, FrontendFixture::chain({loop}));
        subroutine->marker = 1;
        runProgram(subroutine);
        const QByteArray bytes = code();
        QCOMPARE(bytes.left(4), QByteArray::fromHex("80350400"));
        QCOMPARE(bytes.mid(12, 4), QByteArray::fromHex("80360400"));
        QCOMPARE(word(16), base + 4);
        QCOMPARE(word(4), base + 20);
    }

    // CALLED is marked and called twice, UNUSED is neither. UNUSED is declared last, so if it did
    // get code, the last four bytes would be its return and the call addresses below would not
    // match.
    void subroutinesOnlyWhenCalled()
    {
        SymbolEntry *main = procedure(SP_Process, "MAIN", 1);
        SymbolEntry *called = procedure(SP_Subroutine, "CALLED", 5);
        procedure(SP_Subroutine, "UNUSED", 8, FrontendFixture::chain({endOfSubroutine()}));
        called->size = 40;
        called->marker = 1;
        main->value.code = FrontendFixture::chain({callNode(called), callNode(called), endOfTask()});
        runProgram(main);
        const QByteArray bytes = code();
        // Frame size 40 is 0x28 in two bytes, followed by a zero byte and the address. A call
        // takes 11 bytes, so the two address fields are at 11 and 22.
        QCOMPARE(bytes.mid(4, 7), QByteArray::fromHex("80370700"
                                                      "2800"
                                                      "00"));
        const uint32_t subroutineAt = uint32_t(bytes.size()) - 4;
        QCOMPARE(bytes.mid(int(subroutineAt)), QByteArray::fromHex("80380000"));
        QCOMPARE(word(11), base + subroutineAt);
        QCOMPARE(word(22), base + subroutineAt);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    void hugeFrameIsReported()
    {
        SymbolEntry *main = procedure(SP_Process, "MAIN", 1);
        SymbolEntry *called = procedure(SP_Subroutine, "BIG", 7);
        called->size = 2048;
        called->marker = 1;
        main->value.code = FrontendFixture::chain({callNode(called), endOfTask()});
        runProgram(main);
        QCOMPARE(m_fixture->messageIds(), QList<int>{6210});
        QCOMPARE(m_fixture->messageLine(0), 7);
    }

    // Index -1 stands for statements that name no task; those must come out without operands.
    // QtTest does not run this helper or the ones below as tests, although they stand among the
    // slots, because they take arguments and return a value.
    static IrNode *taskNode(int type, int16_t taskIndex, IrNode *priority = nullptr)
    {
        IrNode *node = newNode(type);
        auto *payload = static_cast<TaskControlPayload *>(node->payload);
        payload->taskIndex = taskIndex;
        payload->priority = priority;
        return node;
    }

    // Operands that are left null produce no bytes, so the same payload serves statements with
    // one, two or three of them.
    static IrNode *interruptNode(int type, int16_t taskIndex, IrNode *first, IrNode *second = nullptr, IrNode *third = nullptr)
    {
        IrNode *node = newNode(type);
        auto *payload = static_cast<InterruptPayload *>(node->payload);
        payload->first = first;
        payload->second = second;
        payload->third = third;
        payload->taskIndex = taskIndex;
        return node;
    }

    // What `target` points to depends on the statement: a LabelPayload for the GOTO form, the
    // subroutine's SymbolEntry for the CALL form, and null for modes without a target.
    static IrNode *handlerNode(int type, uint8_t mode, void *target = nullptr)
    {
        IrNode *node = newNode(type);
        auto *payload = static_cast<ErrorHandlerPayload *>(node->payload);
        payload->mode = mode;
        payload->target = target;
        return node;
    }

    // One statement of task 1 (BLINK, of the given kind), generated alone: its instruction.
    void runtimeStatements_data()
    {
        QTest::addColumn<std::function<IrNode *()>>("statement");
        QTest::addColumn<int>("taskKind");
        QTest::addColumn<QByteArray>("instruction");
        using Build = std::function<IrNode *()>;
        const int normal = TaskNormal;
        QTest::newRow("RUN_TASK") << Build([] { return taskNode(SP_RUN_TASK, 1); }) << normal << QByteArray::fromHex("801b02002001");
        // A priority selects another opcode, 1a instead of 1b, and does not merely add an operand.
        QTest::newRow("RUN_TASK with priority") << Build([] { return taskNode(SP_RUN_TASK, 1, FrontendFixture::immediate(3)); }) << normal << QByteArray::fromHex("801a040020012003");
        // 300 does not fit in one byte, so the operand prefix is 21 and two bytes follow, low byte
        // first: 2c 01. Values up to 250 in these rows use prefix 20 and one byte.
        QTest::newRow("SET_TASK_PRIO") << Build([] { return taskNode(SP_SET_TASK_PRIO, 1, FrontendFixture::immediate(300)); }) << normal << QByteArray::fromHex("801f0500200121"
                                                                                                                                                                "2c01");
        QTest::newRow("STOP_TASK") << Build([] { return taskNode(SP_STOP_TASK, 1); }) << normal << QByteArray::fromHex("801c02002001");
        QTest::newRow("CONT_TASK") << Build([] { return taskNode(SP_CONT_TASK, 1); }) << normal << QByteArray::fromHex("801e02002001");
        QTest::newRow("EXIT_TASK") << Build([] { return taskNode(SP_EXIT_TASK, 1); }) << normal << QByteArray::fromHex("801d02002001");
        // The opcode follows the kind of the task being generated: 22 here against 1d in the row
        // above, the same pair that ends a task.
        QTest::newRow("EXIT_TASK in an interrupt task") << Build([] { return taskNode(SP_EXIT_TASK, 1); }) << int(TaskInterrupt) << QByteArray::fromHex("802202002001");
        QTest::newRow("RELEASE_TASK") << Build([] { return taskNode(SP_RELEASE_TASK, -1); }) << normal << QByteArray::fromHex("80200000");
        QTest::newRow("ENABLE_TSW") << Build([] { return taskNode(SP_ENABLE_TSW, -1); }) << normal << QByteArray::fromHex("80180000");
        QTest::newRow("DISABLE_TSW") << Build([] { return taskNode(SP_DISABLE_TSW, -1); }) << normal << QByteArray::fromHex("80190000");
        QTest::newRow("WAIT_DURATION") << Build([] {
            IrNode *node = newNode(SP_WAIT);
            node->payload = FrontendFixture::immediate(250);
            return node;
        }) << normal << QByteArray::fromHex("8068020020fa");
        // A missing value is coded as an operand of 0 rather than left out.
        QTest::newRow("WAIT_NEXT without value") << Build([] { return newNode(SP_WAIT_FOR_NEXT); }) << normal << QByteArray::fromHex("806a02002000");
        // A byte with the number of operands comes first, so the length is 1 + 3 * 2 = 7. Without
        // operands the count byte remains as 00.
        QTest::newRow("SHUT_DOWN") << Build([] {
            IrNode *node = newNode(SP_SHUT_DOWN);
            auto *payload = static_cast<PointerTriple *>(node->payload);
            payload->first = FrontendFixture::immediate(1);
            payload->second = FrontendFixture::immediate(2);
            payload->third = FrontendFixture::immediate(3);
            return node;
        }) << normal << QByteArray::fromHex("80210700"
                                            "03"
                                            "2001"
                                            "2002"
                                            "2003");
        QTest::newRow("SHUT_DOWN alone") << Build([] { return newNode(SP_SHUT_DOWN); }) << normal << QByteArray::fromHex("8021010000");
        QTest::newRow("SET_BIT") << Build([] {
            IrNode *node = newNode(SP_SET_BIT);
            static_cast<PointerPair *>(node->payload)->second = FrontendFixture::immediate(4);
            return node;
        }) << normal << QByteArray::fromHex("80c202002004");
        QTest::newRow("RESTART_PROG") << Build([] { return newNode(SP_RESTART_PROG); }) << normal << QByteArray::fromHex("804a02000200");
        QTest::newRow("SLEEP_UNTIL_RESET") << Build([] { return newNode(SP_SLEEP_UNTIL_RESET); }) << normal << QByteArray::fromHex("804a02000600");
        QTest::newRow("DELETE_PROG") << Build([] { return newNode(SP_DELETE_PROG); }) << normal << QByteArray::fromHex("804b0000");
        QTest::newRow("RANDOMIZE") << Build([] { return newNode(SP_RANDOMIZE); }) << normal << QByteArray::fromHex("807d0000");
        QTest::newRow("REFRESH_EPORT") << Build([] { return newNode(SP_REFRESH_EPORT); }) << normal << QByteArray::fromHex("80a50000");
        // Produces no bytes at all, so only the end of the task is left in the area.
        QTest::newRow("NOP") << Build([] { return newNode(SP_NOP); }) << normal << QByteArray();
        // A single byte without head or length, the one exception to the instruction format in
        // these rows.
        QTest::newRow("test token") << Build([] { return newNode(SP_TOKEN_FE); }) << normal << QByteArray::fromHex("fe");
        QTest::newRow("ON_ERRTASK_INACT") << Build([] { return handlerNode(SP_ON_ERRTASK_INACT, 26); }) << normal << QByteArray::fromHex("804201001a");
        QTest::newRow("ON_ERROR_RESET") << Build([] { return handlerNode(SP_ON_ERRTASK_RESET, 126); }) << normal << QByteArray::fromHex("804201007e");
        // The node's mode 0 is not copied: the byte is 1a, the same as for ON_ERRTASK_INACT with
        // mode 26.
        QTest::newRow("ON_ERRSUB_INACT") << Build([] { return handlerNode(SP_ON_ERRSUB_INACT, 0); }) << normal << QByteArray::fromHex("804301001a");
        QTest::newRow("CONFIG_TIMER_INT") << Build([] { return interruptNode(SP_CONFIG_TIMER_INT, -1, FrontendFixture::immediate(1), FrontendFixture::immediate(2), FrontendFixture::immediate(3)); })
                                          << normal << QByteArray::fromHex("8073060020012002"
                                                                           "2003");
        QTest::newRow("DISABLE_INT") << Build([] { return interruptNode(SP_DISABLE_INT, -1, FrontendFixture::immediate(5)); }) << normal << QByteArray::fromHex("807102002005");
        QTest::newRow("SET_INT") << Build([] { return interruptNode(SP_SET_INT, 1, FrontendFixture::immediate(5)); }) << int(TaskInterrupt) << QByteArray::fromHex("8072040020012005");
    }

    // Every statement is followed by the end of the task, whose opcode depends on the task kind.
    // Comparing the complete code shows that a statement adds nothing beyond its instruction.
    void runtimeStatements()
    {
        QFETCH(std::function<IrNode *()>, statement);
        QFETCH(int, taskKind);
        QFETCH(QByteArray, instruction);
        addTask("BLINK", uint8_t(taskKind));
        SymbolEntry *task = procedure(SP_Process, "BLINK", 10, FrontendFixture::chain({statement(), endOfTask()}));
        runProgram(task);
        const QByteArray taskEnd = QByteArray::fromHex(taskKind == TaskInterrupt ? "802202002001" : "801d02002001");
        QCOMPARE(code(), instruction + taskEnd);
        QCOMPARE(m_fixture->messageCount(), 0);
        // None of these rows may alter the interrupt byte; ENABLE_INT is left to the next test
        // because it does.
        QCOMPARE(backend().statements.interruptByte, uint8_t(238));
    }

    // SET_INT names task 1, PLAIN, which is not an interrupt task and so brings 6155. The
    // instruction is emitted all the same, which keeps ENABLE_INT at offset 12.
    void interruptStatementsChecks()
    {
        addTask("PLAIN", TaskNormal);
        SymbolEntry *main = procedure(SP_Process, "MAIN", 1);
        main->value.code = FrontendFixture::chain({interruptNode(SP_SET_INT, 1, FrontendFixture::immediate(5)), interruptNode(SP_ENABLE_INT, -1, FrontendFixture::immediate(3), FrontendFixture::immediate(1)), endOfTask()});
        runProgram(main);
        QCOMPARE(m_fixture->messageIds(), QList<int>{6155});
        QCOMPARE(code().mid(4, 8), QByteArray::fromHex("8072040020012005"));
        QCOMPARE(code().mid(12, 8), QByteArray::fromHex("8070040020032001"));
        // Changed from 238 by ENABLE_INT with the operands 3 and 1.
        QCOMPARE(backend().statements.interruptByte, uint8_t(26));
    }

    // Mode 96 jumps to a label, leaving loop blocks by a two-byte count; mode 202 calls a
    // subroutine in a frame of its size.
    void errorHandlerTargets()
    {
        SymbolEntry *main = procedure(SP_Process, "MAIN", 1);
        SymbolEntry *target = label("FAILED");
        // The reference stands one block deep while the label is at depth 0, so one block is left:
        // the two-byte count 01 00.
        auto *reference = frontendMake<LabelPayload>();
        reference->label = target;
        reference->blockDepth = 1;
        reference->blockNumber = 1;
        SymbolEntry *handler = procedure(SP_Subroutine, "HANDLER", 30, FrontendFixture::chain({endOfSubroutine()}));
        handler->size = 17;
        handler->marker = 1;
        main->value.code = FrontendFixture::chain({handlerNode(SP_ON_ERRTASK_GOTO, 96, reference), handlerNode(SP_ON_ERRTASK_CALL, 202, handler),
                                                   labelNode(SP_LABEL, target), endOfTask()});
        runProgram(main);
        const QByteArray bytes = code();
        QCOMPARE(bytes.mid(4, 7), QByteArray::fromHex("80420700"
                                                      "60"
                                                      "0100"));
        // Each handler statement takes 11 bytes, from 4 and from 15, so the label lies at 26. Both
        // targets come after their use and are filled in later.
        QCOMPARE(word(11), base + 26);
        QCOMPARE(bytes.mid(15, 7), QByteArray::fromHex("80420700"
                                                       "ca"
                                                       "1100"));
        // HANDLER holds nothing but its closing return, the last four bytes of the code.
        QCOMPARE(word(22), base + uint32_t(bytes.size()) - 4);
        QCOMPARE(m_fixture->messageCount(), 0);
    }

    // A node type the statement generator has no case for ends the compile with a fatal message
    // instead of being skipped. The message text names the routine that met it.
    void unknownStatementStopsTheCompile()
    {
        SymbolEntry *main = procedure(SP_Process, "MAIN", 1, FrontendFixture::chain({newNode(SP_DATA)}));
        QVERIFY(FrontendFixture::stops([main] { generateProgram(main); }));
        QCOMPARE(m_fixture->messageText(0), QStringLiteral("vGenStat"));
    }
};

QTEST_GUILESS_MAIN(TestStatementCodegen)
#include "tst_statementcodegen.moc"
