/*
 * Checks the back end's emitters byte by byte: a test builds symbols by hand, runs one emitter or
 * generator on them and compares what landed in the current memory area with bytes worked out in
 * advance. Most tests also look at backend().operandRelocations, the list of positions at which a
 * library's code holds an absolute address. Both the area and that list are shared state that
 * grows with each emission, so positions count from the last reset, and a test that runs an
 * emitter under several settings resets the back end between them. The _data slots supply the rows
 * that the slots of the same name fetch.
 */
#include "../frontend/FrontendFixture.h"

#include "backend/BackendState.h"
#include "backend/ExpressionCodegen.h"
#include "backend/OperandAccess.h"
#include "backend/RamAllocator.h"
#include "backend/VariableInit.h"
#include "frontend/DeclarationActions.h"
#include "frontend/IntermediateCode.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/SystemImage.h"

#include <QtEndian>
#include <QtTest>

// Loads and stores through the records of the generated generation-1 system image, whose
// record code names its table and entry: C5, table, entry, 0, then the two 4-byte operand fields.
class TestOperandAccess : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;

    // Gives the entry a type descriptor of its own, so a test may add an element type or a range
    // without touching another symbol. The address goes into value.words[0], where a local or a
    // parameter holds its frame offset instead. Constants get their value.number from the caller
    // afterwards.
    static SymbolEntry *symbol(int kind, int typeCode, int size, int storageClass, uint32_t address, const char *name = "")
    {
        SymbolEntry *entry = newSymbolEntry(name, int(qstrlen(name)));
        entry->kind = kind;
        entry->type = frontendMake<TypeDescriptor>();
        entry->type->code = typeCode;
        entry->type->size = size;
        entry->storageClass = storageClass;
        entry->value.words[0] = int32_t(address);
        return entry;
    }

    // Copies the whole current area from its first byte, so an index into the result is also an
    // offset in the area, comparable with a relocation position as long as the area was empty at
    // the start.
    static QByteArray emitted()
    {
        return QByteArray(reinterpret_cast<const char *>(currentArea().data()), int(currentArea().length()));
    }

    // Builds the 12 expected bytes with both fields in little-endian order, whatever the host:
    // record(0x40, 6, 0x20000010) is C5 40 06 00, 10 00 00 20, 00 00 00 00. Records that use one
    // operand leave the second field 0.
    static QByteArray record(int table, int entry, uint32_t operand, uint32_t second = 0)
    {
        QByteArray bytes = QByteArray::fromHex("c5") + char(table) + char(entry) + '\0';
        char value[8];
        qToLittleEndian<uint32_t>(operand, value);
        qToLittleEndian<uint32_t>(second, value + 4);
        return bytes + QByteArray(value, 8);
    }

private slots:
    // Runs before each test function and each data row, so rows don't see one another's bytes or
    // relocations. The system path has to be set before the image is loaded from it.
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        compilerState().options.systemPaths = ORVAN_PROGRAM_DIR "/Bin";
        QVERIFY(loadModuleSystemImage());
        resetBackend();
        // Library mode is the default here because only then are relocations recorded; a program's
        // list stays empty. It is set after resetBackend, the order the tests that switch modes
        // also keep.
        backend().target.library = true;
        selectMemoryArea(MemoryArea::Standard);
    }

    // Undoes init in reverse: the system image goes first, while the fixture it was loaded under
    // still exists.
    void cleanup()
    {
        releaseSystemImage();
        m_fixture.reset();
    }

    // For plain variables the entry is a base plus the variable's own type code, not the requested
    // load type: the WORD store asks for type 2 and still expects 4 + 1. The relocation count is
    // the number of fields that hold a global's address, so a local has none.
    void loadsAndStores_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("storageClass");
        QTest::addColumn<int>("loadType");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("relocations");
        QTest::newRow("global LONG read") << int(SP_Variable) << 2 << 0 << 2 << 1 << record(0x40, 4 + 2, 0x20000010) << 1;
        QTest::newRow("BYTE load raised to LONG") << int(SP_Variable) << 0 << 0 << 0 << 1 << record(0x40, 4 + 0, 0x20000010) << 1;
        QTest::newRow("local WORD store") << int(SP_Variable) << 1 << 1 << 2 << 2 << record(0x50, 4 + 1, 0x20000010) << 0;
        // A REAL is reached through two fields that both hold the address, hence two relocations,
        // where strings and vectors use the first field for a size or marker and relocate the
        // second only.
        QTest::newRow("global REAL read") << int(SP_Variable) << 3 << 0 << 3 << 1 << record(0x40, 40 + 3, 0x20000010, 0x20000010) << 2;
        QTest::newRow("string through its type") << int(SP_STRINGVar) << 4 << 0 << 4 << 1 << record(0x40, 72, 64, 0x20000010) << 1;
        QTest::newRow("vector through its size") << int(SP_Variable) << 16 << 0 << 16 << 1 << record(0x40, 72, 4, 0x20000010) << 1;
        QTest::newRow("small vector through the marker") << int(SP_Variable) << 8 << 0 << 8 << 1 << record(0x40, 72, 0xFFFD, 0x20000010) << 1;
        // Load type 8 alone does not bring in the marker 0xFFFD: the operand is a string, so its
        // size 64 stays in the first field.
        QTest::newRow("string as a small vector keeps its size") << int(SP_STRINGVar) << 4 << 0 << 8 << 1 << record(0x40, 72, 64, 0x20000010) << 1;
    }

    void loadsAndStores()
    {
        QFETCH(int, kind);
        QFETCH(int, typeCode);
        QFETCH(int, storageClass);
        QFETCH(int, loadType);
        QFETCH(int, direction);
        QFETCH(QByteArray, expected);
        QFETCH(int, relocations);
        // Strings get size 64 and everything else 4, so the expected first field shows which size
        // was taken. The address is the same in all rows, even for the local one.
        SymbolEntry *variable = symbol(kind, typeCode, typeCode == 4 ? 64 : 4, storageClass, 0x20000010);
        QVERIFY(emitLoad(newSymbolOperand(kind, variable), loadType, uint8_t(direction)));
        QCOMPARE(emitted(), expected);
        QCOMPARE(backend().operandRelocations.count(), relocations);
    }

    // A typed access hands its record the operand's size, a parameter's frame offset or the
    // small-vector marker, and its address in the second field, whether its record goes in place
    // or, for a library, the out-of-line way, which relocates nothing for a size but a global's
    // address.
    void typedAccessSizes_data()
    {
        // The entry follows the storage class: 72 for global, 73 for local, 74 for a parameter.
        // With 74 the frame offset 0x18 moves to the first field and the second stays 0, whatever
        // the type, so neither a size nor the marker shows up there.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("storageClass");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("global string: its size") << int(SP_STRINGVar) << 4 << 0 << record(0x40, 72, 64, 0x18);
        QTest::newRow("local string: its size") << int(SP_STRINGVar) << 4 << 1 << record(0x40, 73, 64, 0x18);
        QTest::newRow("string parameter: its frame offset") << int(SP_STRINGVar) << 4 << 2 << record(0x40, 74, 0x18);
        QTest::newRow("vector parameter: its frame offset") << int(SP_Variable) << 16 << 2 << record(0x40, 74, 0x18);
        QTest::newRow("small vector parameter: its frame offset") << int(SP_Variable) << 8 << 2 << record(0x40, 74, 0x18);
        QTest::newRow("local small vector: the marker") << int(SP_Variable) << 8 << 1 << record(0x40, 73, 0xFFFD, 0x18);
    }

    void typedAccessSizes()
    {
        QFETCH(int, kind);
        QFETCH(int, typeCode);
        QFETCH(int, storageClass);
        QFETCH(QByteArray, expected);
        SymbolEntry *variable = symbol(kind, typeCode, 64, storageClass, 0x18);
        // The first access grows the empty image; the second goes where it has room already.
        for (bool library : {false, true}) {
            // Each pass needs an empty area and an empty relocation list, otherwise the second
            // pass would be compared with the bytes of the first as well. The library flag is set
            // after the reset and before anything is emitted.
            resetBackend();
            initMemoryAreas();
            backend().target.library = library;
            selectMemoryArea(MemoryArea::Standard);
            QVERIFY(emitTypedAccess(newSymbolOperand(kind, variable), typeCode, 1));
            QVERIFY(emitTypedAccess(newSymbolOperand(kind, variable), typeCode, 1));
            QCOMPARE(emitted(), expected + expected);
            // Two accesses give two relocations, one for each address field, and only when a
            // library reaches a global; frame offsets are never recorded.
            QCOMPARE(backend().operandRelocations.count(), library && storageClass == 0 ? 2 : 0);
        }
    }

    // A constant's entry follows the load type, unlike a variable's: the symbol has type code 0,
    // but loading it as type 2 picks entry 16 + 2. The value 7 sits in the field itself, so
    // nothing is relocated.
    void constantsUseClassThree()
    {
        SymbolEntry *seven = symbol(SP_Num, 0, 1, 0, 0);
        seven->value.number = 7;
        QVERIFY(emitLoad(newSymbolOperand(SP_Num, seven), 2, 1));
        QCOMPARE(emitted(), record(0x40, 16 + 2, 7));
        QCOMPARE(backend().operandRelocations.count(), 0);
    }

    // Numbers, data labels and string and file-name constants hand their value to the record;
    // every other kind, also those next to them, its address.
    void onlyConstantKindsGoInAsValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("constant");
        for (int kind : {int(SP_STRING_Text), int(SP_STRING_Code), int(SP_Num), int(SP_DataLabel), int(SP_FileName_Const)})
            QTest::addRow("constant kind %d", kind) << kind << true;
        // The kinds one below or above a constant kind catch a range test that is too wide. Those
        // 64 and 128 higher agree with SP_STRING_Text in their low six bits, so a bit mask indexed
        // without a range check would wrongly accept them.
        for (int kind : {0, int(SP_STRING_Text) - 1, int(SP_Variable), int(SP_Num) - 1, int(SP_Num) + 1, int(SP_STRING_Text) + 64,
                         int(SP_DataLabel) - 1, int(SP_DataLabel) + 1, int(SP_FileName_Const) + 1, int(SP_STRING_Text) + 128})
            QTest::addRow("other kind %d", kind) << kind << false;
    }
    void onlyConstantKindsGoInAsValues()
    {
        QFETCH(int, kind);
        QFETCH(bool, constant);
        // The entry starts with an address for both outcomes, and only constants get a number. The
        // expected records differ in entry too: 16 + 2 by load type for a constant, 4 + 0 by the
        // symbol's own type for the rest.
        SymbolEntry *entry = symbol(kind, 0, 1, 0, 0x20000010);
        if (constant)
            entry->value.number = 7;
        QVERIFY(emitLoad(newSymbolOperand(kind, entry), 2, 1));
        QCOMPARE(emitted(), constant ? record(0x40, 16 + 2, 7) : record(0x40, 4, 0x20000010));
        QCOMPARE(backend().operandRelocations.count(), constant ? 0 : 1);
    }

    // Records filled by values from a symbol, emitted for a program and for a library, in
    // place and where the image grows (the copies cross a block): the same bytes, and a library
    // relocates a plain variable's slot only.
    void valueRecords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("width1");
        QTest::addColumn<int>("position1");
        QTest::addColumn<int>("width2");
        QTest::addColumn<int>("codeLength");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("relocated");

        // The code is 0xEE bytes; slot 1 adds 1, slot 2 adds 0; `bytes` are the code from
        // position 0 on; a variable's address is 0x1000; relocated: the slot's position, or -1.
        const int variable = SP_Variable;
        const int number = SP_Num;
        // The slot receives address plus addend, 0x1000 + 1 = 0x1001, stored little-endian as 01
        // 10 00 00. Narrower slots keep the low bytes only, 01 10 or 01, and are still relocated
        // at their first byte.
        QTest::newRow("variable") << variable << 0.0 << 2 << 4 << 0 << 255 << 8 << QByteArray::fromHex("01100000eeeeeeee") << 0;
        QTest::newRow("two bytes ending the code") << variable << 0.0 << 2 << 2 << 3 << 255 << 5 << QByteArray::fromHex("eeeeee0110") << 3;
        QTest::newRow("one byte") << variable << 0.0 << 2 << 1 << 1 << 255 << 3 << QByteArray::fromHex("ee01ee") << 1;
        // A slot is filled only if it fits the code entirely: position 2 plus width 4 ends at 6,
        // past the length 4, so no byte of it is written and no relocation is made. The next row
        // does the same for a negative position.
        QTest::newRow("slot past the code") << variable << 0.0 << 2 << 4 << 2 << 255 << 4 << QByteArray::fromHex("eeeeeeee") << -1;
        QTest::newRow("slot before the code") << variable << 0.0 << 2 << 2 << -1 << 255 << 3 << QByteArray::fromHex("eeeeee") << -1;
        // Width 255 means that a slot is absent. The second slot is switched off this way in all
        // rows but the last.
        QTest::newRow("no first slot") << variable << 0.0 << 2 << 255 << 0 << 255 << 2 << QByteArray::fromHex("eeee") << -1;
        QTest::newRow("code beyond one chunk") << variable << 0.0 << 2 << 4 << 36 << 255 << 40
                                               << QByteArray(36, '\xEE') + QByteArray::fromHex("01100000") << 36;
        // The addend applies to the marker too: 0xFFFD + 1 = 0xFFFE. The marker replaces the
        // address, so there is nothing to relocate.
        QTest::newRow("small vector marker") << variable << 0.0 << 8 << 4 << 0 << 255 << 4 << QByteArray::fromHex("feff0000") << -1;
        QTest::newRow("number") << number << 7.0 << 2 << 4 << 0 << 255 << 4 << QByteArray::fromHex("08000000") << -1;
        QTest::newRow("negative number") << number << -2.0 << 2 << 4 << 0 << 255 << 4 << QByteArray::fromHex("ffffffff") << -1;
        // The number is clamped before the addend is applied: 5e9 becomes 0x7FFFFFFF, and adding 1
        // wraps to 0x80000000. In the next row -3e9 becomes 0x80000000, and adding 1 gives
        // 0x80000001.
        QTest::newRow("number above 32 bits saturates") << number << 5e9 << 2 << 4 << 0 << 255 << 4 << QByteArray::fromHex("00000080") << -1;
        QTest::newRow("number below -2^31 saturates") << number << -3e9 << 2 << 4 << 0 << 255 << 4 << QByteArray::fromHex("01000080") << -1;
        QTest::newRow("NaN is 0") << number << qQNaN() << 2 << 4 << 0 << 255 << 4 << QByteArray::fromHex("01000000") << -1;
        // A REAL is taken by its bit pattern, not converted to an integer: 1 + 2^-52 is
        // 0x3FF0000000000001, whose low word 1 plus the addend gives 2.
        QTest::newRow("REAL low word") << number << 1.0 + 0x1p-52 << 3 << 4 << 0 << 255 << 4 << QByteArray::fromHex("02000000") << -1;
        // 1.5 is 0x3FF8000000000000. The first slot gets the low word 0 plus 1, the second the
        // high word 0x3FF80000 with no addend.
        QTest::newRow("REAL over both slots") << number << 1.5 << 3 << 4 << 0 << 4 << 8 << QByteArray::fromHex("010000000000f83f") << -1;
    }

    void valueRecords()
    {
        QFETCH(int, kind);
        QFETCH(double, number);
        QFETCH(int, typeCode);
        QFETCH(int, width1);
        QFETCH(int, position1);
        QFETCH(int, width2);
        QFETCH(int, codeLength);
        QFETCH(QByteArray, bytes);
        QFETCH(int, relocated);
        InstructionRecord shaped;
        shaped.width1 = uint8_t(width1);
        shaped.position1 = int16_t(position1);
        shaped.value1 = 1;
        shaped.width2 = uint8_t(width2);
        // The second slot is always at position 4; the rows vary its width only.
        shaped.position2 = 4;
        shaped.codeLength = int16_t(codeLength);
        std::fill(shaped.code.begin(), shaped.code.begin() + codeLength, 0xEE);
        // Comes after the widths, positions, length and code are filled in and before the record
        // is first emitted.
        settleRecordShape(shaped);
        // For the marker row the symbol itself is of type 2, and only the type code passed to
        // emitValueRecord is 8, so the marker has to come from the requested type.
        SymbolEntry *operand = symbol(kind, typeCode == 8 ? 2 : typeCode, 4, 0, 0x1000);
        if (kind == SP_Num)
            operand->value.number = number;
        constexpr int copies = 24;
        // Starting 40 bytes before the end of a block makes 24 copies cross it even for the
        // shortest code: 24 times 2 bytes is 48. With 3-byte code, 13 copies take 39 bytes and the
        // 14th straddles the boundary.
        const uint32_t start = MemoryArea::blockSize - 40;
        for (bool library : {false, true}) {
            resetBackend();
            initMemoryAreas();
            backend().target.library = library;
            selectMemoryArea(MemoryArea::Standard);
            currentArea().appendFill(start, 0);
            for (int i = 0; i < copies; ++i)
                emitValueRecord(shaped, operand, typeCode);
            QCOMPARE(currentArea().length(), start + uint32_t(copies * codeLength));
            std::vector<uint32_t> positions;
            for (int i = 0; i < copies; ++i) {
                const uint32_t at = start + uint32_t(i * codeLength);
                QCOMPARE(emitted().mid(int(at), codeLength), bytes);
                if (relocated >= 0)
                    positions.push_back(at + uint32_t(relocated));
            }
            // The list is compared in order, so the positions must be recorded as the copies are
            // emitted, one for each copy, including those after the block boundary.
            QCOMPARE(backend().operandRelocations.values(), library ? positions : std::vector<uint32_t>());
        }
    }

    // V = T1 + T2 + ... + Tn: the terms are loaded and added in their order, however long the
    // chain of sums.
    void longSumsKeepTheirOrder_data()
    {
        QTest::addColumn<int>("terms");
        for (int terms : {2, 3, 17, 40})
            QTest::addRow("%d terms", terms) << terms;
    }
    void longSumsKeepTheirOrder()
    {
        QFETCH(int, terms);
        // Gives each term its own address, 4 bytes apart, with term 0 as the target. A term can
        // then be recognised in the code by its address alone: term 1 is 04 01 00 20.
        const auto address = [](int term) { return uint32_t(0x20000100 + 4 * term); };
        SymbolEntry *target = symbol(SP_Variable, 2, 4, 0, address(0));
        Operand *sum = newSymbolOperand(SP_Variable, symbol(SP_Variable, 2, 4, 0, address(1)));
        // Nests to the left, ((T1 + T2) + T3) and so on, so the tree is as deep as the sum is
        // long: 40 terms make 39 nested sums.
        for (int term = 2; term <= terms; ++term)
            sum = newOperand(SP_Plus, sum, newSymbolOperand(SP_Variable, symbol(SP_Variable, 2, 4, 0, address(term))));
        IrNode *statement = newNode(SP_Assign);
        statement->payload = newOperand(SP_Assign, newSymbolOperand(SP_Variable, target), sum);
        resetExpressionCodegen();
        QVERIFY(!FrontendFixture::stops([statement] { generateAssignment(statement); }));
        const QByteArray bytes = emitted();
        // Starting at -1 lets one comparison check two things: a term that is not found gives -1
        // and fails, just like one that comes too early.
        int previous = -1;
        for (int term = 1; term <= terms; ++term) {
            char field[4];
            qToLittleEndian<uint32_t>(address(term), field);
            const int at = bytes.indexOf(QByteArray(field, 4));
            QVERIFY2(at > previous, qPrintable(QString("term %1").arg(term)));
            // A second hit would mean that the term is loaded twice, and the order check above
            // would then prove nothing about the later load.
            QCOMPARE(bytes.indexOf(QByteArray(field, 4), at + 1), -1);
            previous = at;
        }
    }

    // The first field holds the type byte 0x41 and the local's frame offset 0x30 moves to the
    // second, the same place an address has in a string or vector record.
    void addressOperandCarriesTheTypeByte()
    {
        SymbolEntry *variable = symbol(SP_Variable, 1, 2, 1, 0x30);
        QVERIFY(emitAddressOperand(newSymbolOperand(SP_Variable, variable), 2, 1, 1));
        QCOMPARE(emitted(), record(0x40, 76, 0x41, 0x30));
    }

    // The element access is a single 12-byte record holding the array's address. The descriptor is
    // emitted separately behind it.
    void elementAccessOfAnArray()
    {
        SymbolEntry *array = symbol(SP_ARRAYVar, 15, -1, 0, 0x20000100);
        array->type->elementType = frontendMake<TypeDescriptor>();
        array->type->elementType->code = 2;
        auto *range = frontendMake<TypeDescriptor>();
        range->upper = 10;
        array->type->indexType = range;
        QVERIFY(emitElementAccess(newSymbolOperand(SP_ARRAYVar, array), 2, 4, 0, -1));
        QCOMPARE(emitted(), record(0x60, 4, 0x20000100));
        // This comparison also emits the descriptor that the next two checks read. Its returned
        // address is the area's base plus 12, the length of the access record before it.
        QCOMPARE(emitArrayDescriptor(array), currentArea().base() + 12);
        QCOMPARE(emitted().mid(12, 4), QByteArray::fromHex("ad5a0102"));
        // The range's upper value 10 is a 4-byte little-endian field 6 bytes into the descriptor.
        QCOMPARE(qFromLittleEndian<uint32_t>(emitted().constData() + 12 + 6), 10u);
    }

    // Three descriptors follow one another in one area: 7 bytes for the string constant (tag,
    // 2-byte size, 4-byte address), 5 for the local string (tag, size, 2-byte frame offset) and 5
    // for the FIFO (tag, address). The addresses therefore start at 0 + 3 and 12 + 1, and the
    // local's offset adds no relocation.
    void standaloneDescriptors()
    {
        SymbolEntry *text = symbol(SP_STRING_Text, 4, 5, 0, 0x400200);
        emitStringOperand(newSymbolOperand(SP_STRING_Text, text));
        SymbolEntry *local = symbol(SP_STRINGVar, 4, 20, 1, 0x18);
        emitStringOperand(newSymbolOperand(SP_STRINGVar, local));
        SymbolEntry *fifo = symbol(SP_FIFOVar, 6, 16, 0, 0x20000200);
        fifo->type->elementType = frontendMake<TypeDescriptor>();
        fifo->type->elementType->code = 1;
        emitFifoOperand(fifo);
        QCOMPARE(emitted(), QByteArray::fromHex("68050000024000"
                                                "c814001800"
                                                "5500020020"));
        // The addresses of the string constant and of the FIFO are absolute RAM addresses.
        QCOMPARE(backend().operandRelocations.values(), (std::vector<uint32_t>{3, 13}));
    }

    // Operand descriptors of variables and constants appended on their own; a library
    // records where the absolute address of a global or a string constant lands.
    void variableOperands_data()
    {
        // The value column is the number for SP_Num and otherwise the address or frame offset. A
        // requested type of -1 means none, and a relocation position of -1 means none is expected.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<int>("storageClass");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("requestedType");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("relocatedAt");
        const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
        // Without a requested type, a whole number takes the narrowest form that holds it: 255
        // fits one byte, 300 = 0x012C needs two, and -1 goes out in four. Asking for type 2 forces
        // four bytes on 300 as well.
        QTest::newRow("number 300") << int(SP_Num) << 2 << 0 << 300.0 << -1 << hex("212c01") << -1;
        QTest::newRow("number 300 as LONG") << int(SP_Num) << 2 << 0 << 300.0 << 2 << hex("222c010000") << -1;
        QTest::newRow("number -1") << int(SP_Num) << 2 << 0 << -1.0 << -1 << hex("22ffffffff") << -1;
        QTest::newRow("number 255") << int(SP_Num) << 2 << 0 << 255.0 << -1 << hex("20ff") << -1;
        QTest::newRow("REAL number") << int(SP_Num) << 3 << 0 << 1.5 << -1 << hex("23000000000000f83f") << -1;
        // The symbol has address 0, yet 0x800100 is expected: a global without an address receives
        // one from the RAM layout when its operand is emitted. The relocation lies at 1, behind
        // the tag byte.
        QTest::newRow("global LONG") << int(SP_Variable) << 2 << 0 << 0.0 << -1 << hex("4200018000") << 1;
        QTest::newRow("global temporary") << int(SP_TempVar) << 3 << 0 << 0.0 << -1 << hex("4300018000") << 1;
        QTest::newRow("local BYTE") << int(SP_Variable) << 0 << 1 << 21.0 << -1 << hex("c01500") << -1;
        QTest::newRow("reference LONG") << int(SP_Variable) << 2 << 2 << 30.0 << -1 << hex("a11e00") << -1;
        // A storage class other than global, local or reference yields a single zero byte and no
        // address.
        QTest::newRow("other class") << int(SP_Variable) << 2 << 7 << 30.0 << -1 << hex("00") << -1;
        QTest::newRow("global BYTE array") << int(SP_ARRAYVar) << 0 << 0 << 0.0 << -1 << hex("5800018000") << 1;
        QTest::newRow("local WORD array") << int(SP_ARRAYVar) << 1 << 1 << 40.0 << -1 << hex("d92800") << -1;
        QTest::newRow("local string array") << int(SP_ARRAYStrVar) << 4 << 1 << 40.0 << -1 << hex("cc2800") << -1;
        // The 2-byte size 10 stands between tag and address, which moves the relocation from 1 to
        // 3.
        QTest::newRow("global string") << int(SP_STRINGVar) << 4 << 0 << double(0x800100) << -1 << hex("480a0000018000") << 3;
        QTest::newRow("string constant") << int(SP_STRING_Text) << 4 << 0 << double(0x400200) << -1 << hex("680a0000024000") << 3;
    }

    void variableOperands()
    {
        QFETCH(int, kind);
        QFETCH(int, typeCode);
        QFETCH(int, storageClass);
        QFETCH(double, value);
        QFETCH(int, requestedType);
        QFETCH(int, relocatedAt);
        // Must come before the emission, since globals with address 0 are placed from here on; the
        // first one lands exactly on 0x800100.
        startRamLayout(0x800100, 0x900000);
        const bool array = kind == SP_ARRAYVar || kind == SP_ARRAYStrVar;
        SymbolEntry *entry = symbol(kind, array ? TypeArray : typeCode, typeCode == 4 ? 10 : -1, storageClass, 0, "V");
        if (array) {
            entry->type->elementType = frontendMake<TypeDescriptor>();
            entry->type->elementType->code = typeCode;
            // The element size follows from the type code, 1 byte for code 0 and 2 for code 1,
            // while string elements get 8.
            entry->type->elementType->size = typeCode == 4 ? 8 : 1 << typeCode;
            auto *range = frontendMake<TypeDescriptor>();
            range->upper = 4;
            entry->type->indexType = range;
        }
        if (kind == SP_Num)
            entry->value.number = value;
        else
            entry->value.words[0] = int32_t(value);
        // The requested type serves twice, as the flag that there is one and as the type itself.
        emitVariableOperand(entry, requestedType >= 0, requestedType);
        QTEST(emitted(), "expected");
        const std::vector<uint32_t> expectedRelocations = relocatedAt < 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{uint32_t(relocatedAt)};
        QCOMPARE(backend().operandRelocations.values(), expectedRelocations);
    }

    // A ROM constant is emitted as its value, which a library never relocates.
    void romConstantsAreImmediates()
    {
        // What makes this a ROM constant is the marker 253 together with the initial value in
        // extra. Its address 0x400300 must not appear in the output.
        SymbolEntry *rom = symbol(SP_Variable, 1, 2, 0, 0x400300);
        rom->marker = 253;
        auto *initial = frontendMake<InitialValue>();
        // The fraction shows that the value is truncated: 4660.7 gives 4660 = 0x1234, bytes 34 12,
        // where rounding would give 35 12.
        initial->number = 4660.7;
        rom->extra = initial;
        emitVariableOperand(rom, false, -1);
        // Also one declared in a subroutine, which has no frame slot.
        rom->storageClass = 1;
        emitVariableOperand(rom, false, -1);
        QVERIFY(emitConstantValue(rom, 4, 0));
        SymbolEntry *three = symbol(SP_Num, 2, 4, 0, 0);
        three->value.number = 3;
        // The second argument is the width in bytes and the third a factor: 3 times 8 is 24,
        // written as 18 00. The call before passes 0 and gets the value unscaled.
        QVERIFY(emitConstantValue(three, 2, 8));
        // A plain variable has no value at compile time, so the call returns false. The comparison
        // below also shows that it leaves no bytes behind.
        QVERIFY(!emitConstantValue(symbol(SP_Variable, 2, 4, 0, 0x800000), 4, 0));
        QCOMPARE(emitted(), QByteArray::fromHex("213412"
                                                "213412"
                                                "34120000"
                                                "1800"));
        QCOMPARE(backend().operandRelocations.count(), 0);
    }

    // The block that clears a task's variables names them by RAM address, which a library
    // relocates; a subroutine's block names frame offsets, which stay.
    void initialisationBlockAddressesAreRelocated()
    {
        SymbolEntry *g = insertSymbol(globalTable(), SP_Variable, "G", 1);
        g->type = frontendState().types.longType;
        // Chosen so that its little-endian bytes 40 00 80 00 can be searched for in the block.
        g->value.words[0] = 0x800040;
        generateVarInit(globalTable(), false);
        const int at = emitted().indexOf(QByteArray::fromHex("40008000"));
        QVERIFY(at > 0);
        QCOMPARE(backend().operandRelocations.values(), std::vector<uint32_t>{uint32_t(at)});
        // The second block is appended to the same area, so the search for its offset starts here
        // and cannot hit bytes of the first block.
        const int taskBlockEnd = emitted().size();
        // The same field now serves as a frame offset, expected as the two bytes 17 40. The
        // relocation count must stay at the 1 left by the first block.
        g->value.words[0] = 0x4017;
        generateVarInit(globalTable(), true);
        QVERIFY(emitted().indexOf(QByteArray::fromHex("1740"), taskBlockEnd) > 0);
        QCOMPARE(backend().operandRelocations.count(), 1);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestOperandAccess)
#include "tst_operandaccess.moc"
