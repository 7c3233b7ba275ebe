#include "../frontend/FrontendFixture.h"

#include "backend/BackendState.h"
#include "backend/OperandAccess.h"
#include "frontend/IntermediateCode.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/SystemImage.h"

#include <QtEndian>
#include <QtTest>

// Loads and stores through the records of the generated generation-1 system image, whose
// record code names its table and entry: C5, table, entry, 0, then the 4-byte operand.
class TestOperandAccess : public QObject
{
    Q_OBJECT

    std::unique_ptr<FrontendFixture> m_fixture;

    static SymbolEntry *symbol(int kind, int typeCode, int size, int storageClass, uint32_t address)
    {
        auto *entry = frontendMake<SymbolEntry>();
        entry->kind = kind;
        entry->type = frontendMake<TypeDescriptor>();
        entry->type->code = typeCode;
        entry->type->size = size;
        entry->storageClass = storageClass;
        entry->value.words[0] = int32_t(address);
        return entry;
    }

    static QByteArray emitted()
    {
        return QByteArray(reinterpret_cast<const char *>(currentArea().data()), int(currentArea().length()));
    }

    static QByteArray record(int table, int entry, uint32_t operand)
    {
        QByteArray bytes = QByteArray::fromHex("c5") + char(table) + char(entry) + '\0';
        char value[4];
        qToLittleEndian<uint32_t>(operand, value);
        return bytes + QByteArray(value, 4);
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<FrontendFixture>();
        compilerState().options.systemPaths = ORVAN_PROGRAM_DIR "/Bin";
        QVERIFY(loadModuleSystemImage());
        resetBackend();
        backend().target.library = true;
        selectMemoryArea(MemoryArea::Standard);
    }

    void cleanup()
    {
        releaseSystemImage();
        m_fixture.reset();
    }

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
        QTest::newRow("global REAL read") << int(SP_Variable) << 3 << 0 << 3 << 1 << record(0x40, 40 + 3, 0x20000010) << 1;
        QTest::newRow("string through its type") << int(SP_STRINGVar) << 4 << 0 << 4 << 1 << record(0x40, 72, 64) << 0;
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
        SymbolEntry *variable = symbol(kind, typeCode, typeCode == 4 ? 64 : 4, storageClass, 0x20000010);
        QVERIFY(emitLoad(newSymbolOperand(kind, variable), loadType, uint8_t(direction)));
        QCOMPARE(emitted(), expected);
        QCOMPARE(backend().operandRelocations.count(), relocations);
    }

    void constantsUseClassThree()
    {
        SymbolEntry *seven = symbol(SP_Num, 0, 1, 0, 0);
        seven->value.number = 7;
        QVERIFY(emitLoad(newSymbolOperand(SP_Num, seven), 2, 1));
        QCOMPARE(emitted(), record(0x40, 16 + 2, 7));
        QCOMPARE(backend().operandRelocations.count(), 0);
    }

    void addressOperandCarriesTheTypeByte()
    {
        SymbolEntry *variable = symbol(SP_Variable, 1, 2, 1, 0x30);
        QVERIFY(emitAddressOperand(newSymbolOperand(SP_Variable, variable), 2, 1, 1));
        QCOMPARE(emitted(), record(0x40, 76, 0x41));
    }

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
        QCOMPARE(emitArrayDescriptor(array), currentArea().base() + 8);
        QCOMPARE(emitted().mid(8, 4), QByteArray::fromHex("ad5a0102"));
        QCOMPARE(qFromLittleEndian<uint32_t>(emitted().constData() + 8 + 6), 10u);
    }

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
    }
};

QTEST_GUILESS_MAIN(TestOperandAccess)
#include "tst_operandaccess.moc"
