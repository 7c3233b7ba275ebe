// Device statements built as intermediate code and generated on their own: the forms that no
// source reaches (driver-defined instructions) and the placing of aligned RAM blocks.
#include "../frontend/FrontendFixture.h"

#include "backend/AlignedList.h"
#include "backend/BackendState.h"
#include "backend/StatementCodegen.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TaskTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QtTest>

namespace {

// Copies the bytes out of the current memory area, so a result already taken doesn't change when
// later code or a flush writes to that area.
QByteArray code()
{
    const MemoryArea &area = currentArea();
    return QByteArray(reinterpret_cast<const char *>(area.data()), int(area.length()));
}

// Builds a FIFO symbol by hand, with no declaration parsed. The size is the buffer's length in
// bytes, not a number of elements: 256 with WORD elements comes out as the exponent 8 in the
// control block.
SymbolEntry *fifo(int elementCode, int32_t size)
{
    SymbolEntry *entry = newSymbolEntry("", 0);
    entry->kind = SP_FIFOVar;
    entry->size = size;
    entry->type = frontendMake<TypeDescriptor>();
    entry->type->code = TypeFifo;
    entry->type->elementType = frontendMake<TypeDescriptor>();
    entry->type->elementType->code = elementCode;
    return entry;
}

} // namespace

// The tests build nodes by hand, pass them to generate() and compare the bytes from code(). Memory
// area, backend and aligned list are reached through free functions and not held here, so init()
// has to set them up anew for each test.
class TestDeviceCodegen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;

    // A failing QVERIFY leaves only this helper; the calling test still runs on to its own
    // comparison.
    void generate(IrNode *statements)
    {
        QVERIFY(!FrontendFixture::stops([statements] { vGenStat(statements); }));
    }

private slots:
    // Qt Test runs this before each test function and each data row; the shift test also calls it
    // itself.
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        resetBackend();
        initMemoryAreas();
        selectMemoryArea(MemoryArea::Standard);
        backend().target.generation = 1;
        backend().lines.allocate(64);
        // The expected bytes depend on both bounds: a FIFO's control block gets the low address
        // 0x7E0000, while aligned blocks are placed downwards from 0x820000.
        startRamLayout(0x7E0000, 0x820000);
        clearAlignedList();
        addTask("MAIN", TaskNormal);
    }

    void cleanup() { m_fixture.reset(); }

    void driverInstructionCarriesItsItems()
    {
        IrNode *withItems = newNode(SP_SOMEINSTR);
        IrNode *fifoItem = newFifoDeviceNode(fifo(TypeLong, 64));
        // The operands take 2 + 5 + 3 = 10 bytes, the 0a00 in the length field; 300 doesn't fit
        // one byte and is written as 2c01, low byte first.
        withItems->payload = FrontendFixture::chain({FrontendFixture::immediate(5), fifoItem, FrontendFixture::immediate(300)});
        generate(FrontendFixture::chain({withItems, newNode(SP_SOMEINSTR)}));
        // Opcode 253: the byte 5, the FIFO as a device (0x54 | LONG, its control block), the
        // word 300; then the instruction without items.
        QCOMPARE(code(), QByteArray::fromHex("80fd0a00"
                                             "2005"
                                             "5600007e00"
                                             "212c01"
                                             "80fd0000"));
    }

    void shiftPinsOutsideTheByteGiveTheTopMask()
    {
        for (double pin : {-1.0, 7.0, 9.0}) {
            // Each pin needs an empty area, as code() returns all that was generated since the
            // last setup.
            init();
            auto *record = frontendMake<FivePointers>();
            record->field[0] = FrontendFixture::immediate(pin);
            record->field[1] = FrontendFixture::immediate(0);
            record->field[2] = FrontendFixture::immediate(1);
            record->field[3] = FrontendFixture::immediate(8);
            IrNode *shift = newNode(SP_SHIFT_OUT);
            // The new node already has its payload record: 2 is the port, and the inner record
            // holds data pin, clock pin, value and bit count. Clock pin 0 gives the mask 01, and
            // each of the three data pins gives 80.
            static_cast<FivePointers *>(shift->payload)->field[0] = FrontendFixture::immediate(2);
            static_cast<FivePointers *>(shift->payload)->field[3] = record;
            generate(FrontendFixture::chain({shift}));
            QCOMPARE(code(), QByteArray::fromHex("80c00a00"
                                                 "2008"
                                                 "2001"
                                                 "02000000"
                                                 "01"
                                                 "80"));
        }
    }

    void alignedBlocksArePlacedLargestFirstFromTheTop()
    {
        // Room for three 4-byte addresses, at offsets 0, 4 and 8, which the flush fills in.
        currentArea().appendFill(12, 0);
        addAlignedItem(16, 4, 0, nullptr);
        addAlignedItem(64, 6, 4, nullptr);
        uint32_t stored = 0;
        // The second argument is the alignment as a power of two. This block would start at
        // 0x81FFC0 - 20 = 0x81FFAC and moves down to the 32-byte boundary 0x81FFA0, so it takes up
        // 32 bytes.
        addAlignedItem(20, 5, 8, &stored);
        flushAlignedList();
        const MemoryArea &area = currentArea();
        QCOMPARE(area.readValue(4, 4), 0x820000u - 64);
        QCOMPARE(area.readValue(8, 4), 0x820000u - 64 - 32);
        QCOMPARE(stored, 0x820000u - 64 - 32);
        QCOMPARE(area.readValue(0, 4), 0x820000u - 64 - 32 - 16);
        // The list is empty afterwards: a second flush places nothing more.
        flushAlignedList();
        QCOMPARE(area.readValue(0, 4), 0x820000u - 64 - 32 - 16);
    }

    // Blocks of one size keep the order the list has always given them: a block goes before
    // the ones it equals, unless it equals the largest of a list that holds smaller ones too.
    void equalBlocksKeepTheirPlacingOrder_data()
    {
        // The second column is each block's distance from the top of RAM, in the order of adding.
        // Going before an equal in the list means being placed after it, lower down: of three 16s
        // the first lies at 16 and the last at 48. In 16, 64, 64 the last one gets the top place
        // instead.
        QTest::addColumn<QVector<uint32_t>>("sizes");
        QTest::addColumn<QVector<uint32_t>>("belowTop");
        QTest::newRow("all equal") << QVector<uint32_t>{16, 16, 16} << QVector<uint32_t>{16, 32, 48};
        QTest::newRow("equal to the largest") << QVector<uint32_t>{16, 64, 64} << QVector<uint32_t>{144, 128, 64};
        QTest::newRow("equal to the smallest") << QVector<uint32_t>{64, 16, 16} << QVector<uint32_t>{64, 80, 96};
        QTest::newRow("equal in the middle")
            << QVector<uint32_t>{16, 64, 32, 32} << QVector<uint32_t>{144, 64, 96, 128};
    }

    void equalBlocksKeepTheirPlacingOrder()
    {
        QFETCH(QVector<uint32_t>, sizes);
        QFETCH(QVector<uint32_t>, belowTop);
        QVector<uint32_t> placed(sizes.size());
        // The sizes are powers of two, so the count of trailing zero bits is the exponent (16
        // gives 4) and no gaps arise. The list keeps pointers into the vector, which must not be
        // resized before the flush.
        for (int i = 0; i < sizes.size(); ++i)
            addAlignedItem(sizes[i], qCountTrailingZeroBits(sizes[i]), 0, &placed[i]);
        // All items name offset 0, so this one slot must exist by the time of the flush. They
        // overwrite each other there, which is why the test compares the stored addresses.
        appendValue(0, 4);
        flushAlignedList();
        for (int i = 0; i < sizes.size(); ++i)
            QCOMPARE(placed[i], 0x820000u - belowTop[i]);
    }

    void fifoDeclarationLeavesItsBufferToTheList()
    {
        SymbolEntry *declared = fifo(TypeWord, 256);
        generate(FrontendFixture::chain({newFifoNode(SP_FIFO, declared, nullptr, nullptr, nullptr)}));
        QCOMPARE(code().left(10), QByteArray::fromHex("8050"
                                                      "0a00"
                                                      "00007e00"
                                                      "01"
                                                      "08"));
        QCOMPARE(currentArea().readValue(10, 4), 0u);
        flushAlignedList();
        QCOMPARE(currentArea().readValue(10, 4), 0x820000u - 256);
    }
};

QTEST_GUILESS_MAIN(TestDeviceCodegen)
#include "tst_devicecodegen.moc"
