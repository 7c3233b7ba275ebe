/*
 * Builds a small symbol table by hand and checks the fixed-size slots and the long-name string
 * table made from it, byte by byte. Both tests start from program(), whose procedure starts also
 * go into the line table, so that the slot numbers written back there can be checked. The first
 * test reads the slots that buildSymbolTable() leaves in the shared store. The second uses those
 * bytes as the reference for SymbolTableStream, which must deliver the same content piece by
 * piece. The shared back-end state has to be reset before each test.
 */
#include "../frontend/FrontendFixture.h"

#include "backend/BackendState.h"
#include "backend/SymbolTableBuilder.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtEndian>
#include <QtTest>

class TestSymbolTableBuilder : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;

    // Only code and size are set here; the other fields stay as frontendMake() leaves them.
    static TypeDescriptor *type(int code, int size)
    {
        auto *descriptor = frontendMake<TypeDescriptor>();
        descriptor->code = code;
        descriptor->size = size;
        return descriptor;
    }

    // The bound lies in the upper field of a separate index type, and the array itself has no size
    // of its own (-1). Further dimensions come from nesting: array(3, array(4, e)) is 3 by 4
    // elements of e.
    static TypeDescriptor *array(int count, TypeDescriptor *element)
    {
        TypeDescriptor *descriptor = type(15, -1);
        TypeDescriptor *range = type(1, 2);
        range->upper = count;
        descriptor->indexType = range;
        descriptor->elementType = element;
        return descriptor;
    }

    // Returns the new entry so that the caller can add a value, a size or a routine table.
    static SymbolEntry *symbol(SymbolTable *table, int kind, const char *name, TypeDescriptor *descriptor = nullptr)
    {
        SymbolEntry *entry = insertSymbol(table, kind, name, int(qstrlen(name)));
        entry->type = descriptor;
        return entry;
    }

    // The fields of one slot that the tests compare, decoded from its bytes.
    struct Slot
    {
        int kind;
        QByteArray name;
        int typeCode;
        int shape;
        // Index of the owning procedure's slot for a local; the test expects -1 for a global
        // variable and 0 for a procedure.
        int32_t parent;
    };

    // Decodes a slot from fixed little-endian offsets: name at 5, kind at 15, type code at 17,
    // shape at 20 and parent at 29. The value at offset 25 is not decoded here, so the tests read
    // it from the raw bytes.
    static Slot slotAt(int index)
    {
        const QByteArray bytes = symbolSlots().slotBytes().mid(index * SymbolSlots::slotSize, SymbolSlots::slotSize);
        const char *data = bytes.constData();
        QByteArray name = bytes.mid(5, 10);
        // The name field is 10 bytes wide and filled up with zeros. If it begins with a zero byte
        // the name comes out empty, as it does for a long name kept in the string table.
        name.truncate(name.indexOf('\0'));
        return {qFromLittleEndian<uint16_t>(data + 15), name, qFromLittleEndian<uint16_t>(data + 17), int(uint8_t(data[20])),
                qFromLittleEndian<int32_t>(data + 29)};
    }

    // Globals of every listed kind and a temporary, a task with a local of a long name and a
    // subroutine, with the procedure starts of both in the line table.
    static SymbolTable *program()
    {
        SymbolTable *globals = globalTable();
        SymbolEntry *counter = symbol(globals, SP_Variable, "COUNTER", type(2, 4));
        counter->value.words[0] = 0x20000010;
        counter->size = 4;
        // This temporary gets no slot: the expected list goes straight from COUNTER to GRID.
        symbol(globals, SP_Variable, "$MTEMP_$", type(2, 4));
        symbol(globals, SP_ARRAYVar, "GRID", array(3, array(4, type(1, 2))));
        symbol(globals, SP_ARRAYVar, "ROW", array(5, type(0, 1)));
        symbol(globals, SP_ARRAYStrVar, "NAMES", array(2, type(4, 20)));
        SymbolEntry *data = symbol(globals, SP_DataLabel, "TABLE");
        data->value.number = 0x400100;
        SymbolEntry *task = symbol(globals, SP_Process, "MAIN");
        task->routineTable = newSymbolTable(3);
        // At 13 characters the name does not fit into the 10 bytes of a slot, so it has to go to
        // the string table.
        symbol(task->routineTable, SP_Variable, "LOCALVARIABLE", type(0, 1))->storageClass = 0;
        SymbolEntry *subroutine = symbol(globals, SP_Subroutine, "SUB");
        backend().lines.allocate(3);
        backend().lines.addProcedureStart(7, task);
        backend().lines.addProcedureStart(3, subroutine);
        return globals;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        // The slots and line records are shared state and would otherwise carry over from the
        // previous test.
        resetBackend();
    }
    void cleanup() { m_fixture.reset(); }

    void globalsThenProceduresWithTheirLocals()
    {
        buildSymbolTable(program());

        // COUNTER, GRID (two slots), ROW, NAMES (two slots), TABLE, MAIN, its local, SUB.
        QCOMPARE(symbolSlots().count(), 10);
        QCOMPARE(slotAt(0).name, QByteArray("COUNTER"));
        QCOMPARE(slotAt(0).parent, -1);
        // The value field starts at byte 25 of a slot, and COUNTER holds slot 0.
        QCOMPARE(qFromLittleEndian<uint32_t>(symbolSlots().slotBytes().constData() + 25), 0x20000010u);
        QCOMPARE(slotAt(1).name, QByteArray("GRID"));
        // The type code is that of the innermost element, not the array's own 15. The shape is 2
        // for GRID with its two dimensions and 1 for ROW.
        QCOMPARE(slotAt(1).typeCode, 1);
        QCOMPARE(slotAt(1).shape, 2);
        // The second slot of GRID holds its dimensions: the number of them in byte 0, then 4 bytes
        // each, 3 at offset 1 and 4 at offset 5.
        const char *dimensions = symbolSlots().slotBytes().constData() + 2 * SymbolSlots::slotSize;
        QCOMPARE(int(dimensions[0]), 2);
        QCOMPARE(qFromLittleEndian<uint32_t>(dimensions + 1), 3u);
        QCOMPARE(qFromLittleEndian<uint32_t>(dimensions + 5), 4u);
        QCOMPARE(slotAt(3).name, QByteArray("ROW"));
        QCOMPARE(slotAt(3).shape, 1);
        QCOMPARE(slotAt(4).name, QByteArray("NAMES"));
        QCOMPARE(slotAt(4).typeCode, 4);
        QCOMPARE(slotAt(6).name, QByteArray("TABLE"));
        QCOMPARE(qFromLittleEndian<uint32_t>(symbolSlots().slotBytes().constData() + 6 * SymbolSlots::slotSize + 25), 0x400100u);
        QCOMPARE(slotAt(7).name, QByteArray("MAIN"));
        QCOMPARE(slotAt(7).parent, 0);
        // The local points to slot 7, which belongs to MAIN.
        QCOMPARE(slotAt(8).parent, 7);
        QCOMPARE(slotAt(8).name, QByteArray());
        // The first 4 bytes of the string table are skipped. The name follows with its closing
        // zero, 13 + 1 = 14 bytes.
        QCOMPARE(symbolSlots().stringTable().mid(4), QByteArray("LOCALVARIABLE\0", 14));
        QCOMPARE(slotAt(9).name, QByteArray("SUB"));
        // Each procedure start, in line order, carries its own procedure's slot.
        QCOMPARE(backend().lines.records()[0].value, 9u);
        QCOMPARE(backend().lines.records()[1].value, 7u);
    }

    // The table handed over as the run file is laid out is the built one, counted exactly
    // beforehand (ROW takes one slot, where the built table reserves two), and the procedure
    // starts get their slots when it is counted.
    void streamedTableIsTheBuiltOne()
    {
        SymbolTable *globals = program();
        buildSymbolTable(globals);
        const QByteArray slotBytes = symbolSlots().slotBytes();
        const QByteArray strings = symbolSlots().stringTable();
        // Sets the slot numbers in the line records back to 0, so that the 9 and 7 checked below
        // can only come from constructing the stream.
        backend().lines.resolveProcedureSlots([](const void *) { return 0u; });

        const SymbolTableStream stream(globals);
        QCOMPARE(stream.slotCount(), 10u);
        QCOMPARE(stream.stringTableLength(), uint32_t(strings.size()));
        QCOMPARE(backend().lines.records()[0].value, 9u);
        QCOMPARE(backend().lines.records()[1].value, 7u);
        QByteArray streamed;
        int pieces = 0;
        const auto append = [&streamed, &pieces](const char *bytes, uint32_t n) {
            streamed.append(bytes, int(n));
            ++pieces;
        };
        stream.writeSlots(append);
        QCOMPARE(streamed, slotBytes);
        // The callback is called once per slot, not once for the whole table.
        QCOMPARE(pieces, 10);
        // writeLongNames() delivers only the names, so the 4 bytes in front of them are supplied
        // here before the comparison with the whole table.
        streamed = strings.left(4);
        stream.writeLongNames(append);
        QCOMPARE(streamed, strings);

        // Without a symbol table there are no slots, and the string table shrinks to its leading 4
        // bytes. Writing the slots must then leave the collected bytes unchanged.
        const SymbolTableStream none(nullptr);
        QCOMPARE(none.slotCount(), 0u);
        QCOMPARE(none.stringTableLength(), 4u);
        none.writeSlots(append);
        QCOMPARE(streamed, strings);
    }
};

QTEST_GUILESS_MAIN(TestSymbolTableBuilder)
#include "tst_symboltablebuilder.moc"
