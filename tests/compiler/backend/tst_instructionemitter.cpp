/*
 * Compares, byte by byte, what the emitter functions append to the current memory area:
 * instruction heads and lengths, jumps, operands, array descriptors and records with filled slots.
 * Most tests call target() for an empty image with a chosen generation, length width and library
 * flag, then emit and compare emitted() with literal bytes. For a library they also check the
 * positions noted for relocation. Program addresses are positions in the area plus 0x400000.
 * Backend, memory areas and loaded system image are shared between tests, so a test that loads an
 * image releases it at its end.
 */
#include "SystemImageInstall.h"
#include "backend/BackendState.h"
#include "backend/InstructionEmitter.h"
#include "backend/OperandEncoding.h"
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "driver/OrvanCompiler.h"
#include "installation/generator/InstallationLayout.h"
#include "installation/generator/SystemFileBuilder.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SystemImage.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class TestInstructionEmitter : public QObject
{
    Q_OBJECT

    static QByteArray emitted()
    {
        const MemoryArea &area = currentArea();
        return QByteArray(reinterpret_cast<const char *>(area.data()), int(area.length()));
    }

    // Each call discards the image and the relocations noted so far, so a loop can call it again
    // and count positions from 0. The fields are set after resetBackend(), where the reset can't
    // overwrite them.
    static void target(int generation, int lengthFieldWidth = 2, bool library = false)
    {
        resetBackend();
        initMemoryAreas();
        backend().target.generation = generation;
        backend().target.lengthFieldWidth = lengthFieldWidth;
        backend().target.library = library;
    }

    // A record whose code is eight 0xEE bytes; slot 1 is 4 bytes at 0 plus 1, slot 2 4 bytes
    // at 4 plus 0.
    static InstructionRecord record()
    {
        InstructionRecord code;
        code.width1 = 4;
        code.position1 = 0;
        code.value1 = 1;
        code.width2 = 4;
        code.position2 = 4;
        code.value2 = 0;
        code.codeLength = 8;
        // The filler 0xEE shows at once which bytes a slot has written and which were left alone.
        std::fill(code.code.begin(), code.code.begin() + 8, 0xEE);
        return code;
    }

    // Installs the image, sealed, in dir as generation 3's system image and loads it.
    static bool installImage(const QTemporaryDir &dir, const QByteArray &image)
    {
        selectSystemFolder(dir.path(), 3);
        return installSystemImage(dir.path(), image);
    }

private slots:
    void framedInstructions_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("expected");
        // The length field counts only the operand behind it, here the two bytes 20 07. From
        // generation 2 on the opcode takes two more bytes, which moves the field from position 2
        // to 4.
        QTest::newRow("generation 1") << 1 << 2 << QByteArray::fromHex("801d"
                                                                       "0200"
                                                                       "2007");
        QTest::newRow("generation 2") << 2 << 2 << QByteArray::fromHex("801d0000"
                                                                       "0200"
                                                                       "2007");
        QTest::newRow("one-byte length") << 5 << 1 << QByteArray::fromHex("801d0000"
                                                                          "02"
                                                                          "2007");
    }

    void framedInstructions()
    {
        QFETCH(int, generation);
        QFETCH(int, width);
        QFETCH(QByteArray, expected);
        target(generation, width);
        emitTaskEnd(7, false);
        QCOMPARE(emitted(), expected);
    }

    // Heads are kept by opcode: a change of target within a compile, and the next compile's
    // image, give heads of their own.
    void headsFollowTheTargetAndTheImage()
    {
        target(1);
        emitInstructionHead(Opcode::call);
        // Only the field changes, without a reset, so the head kept for generation 1 is still
        // there and must not be used again.
        backend().target.generation = 2;
        emitInstructionHead(Opcode::call);
        backend().target.lengthFieldWidth = 1;
        emitInstructionHead(Opcode::call);
        // The three heads are 4, 6 and 5 bytes long: 2 + 2 for generation 1, then 4 + 2, then 4 +
        // 1 with the one-byte length.
        QCOMPARE(emitted(), QByteArray::fromHex("80370000"
                                                "803700000000"
                                                "8037000000"));

        QTemporaryDir dir;
        SystemFileSpec spec(3);
        // The pair makes the image replace opcode 0x37 with 0x47, so the expected head shows
        // whether the image was consulted.
        spec.opcodePairs = QByteArray("\x37\x47", 2);
        QVERIFY(installImage(dir, SystemFileBuilder::systemImage(spec)));
        // The loaded image outlasts this reset; only releaseSystemImage() below brings the opcode
        // 0x37 back.
        target(3);
        emitInstructionHead(Opcode::call);
        QCOMPARE(emitted(), QByteArray::fromHex("804700000000"));
        releaseSystemImage();
        target(3);
        emitInstructionHead(Opcode::call);
        QCOMPARE(emitted(), QByteArray::fromHex("803700000000"));
    }

    void instructionLengthCountsTheBytesBehindTheField_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("width");
        QTest::newRow("generation 1, two-byte length") << 1 << 2;
        QTest::newRow("generation 3, one-byte length") << 3 << 1;
    }

    void instructionLengthCountsTheBytesBehindTheField()
    {
        QFETCH(int, generation);
        QFETCH(int, width);
        target(generation, width);
        const uint32_t field = emitInstructionHead(Opcode::call);
        // The field follows the byte 0x80 and the opcode: position 2 on generation 1 and 4 on
        // generation 3.
        QCOMPARE(field, uint32_t(1 + ModuleGenerations::opcodeWidth(generation)));
        emitNumericImmediate(300);
        emitNumericImmediate(1);
        QVERIFY(closeInstruction(field));
        // 300 needs the three bytes 21 2c 01 and 1 the two bytes 20 01, which makes 5 whatever the
        // width of the field.
        QCOMPARE(currentArea().readValue(field, width), 5u);
        for (int i = 0; i < 300; ++i)
            emitNumericImmediate(1);
        // Closing again measures up to the new end: 5 + 300 * 2 = 605 bytes. That fits a two-byte
        // field but not a one-byte field, whose limit is 255, and the call reports this by
        // returning false.
        QCOMPARE(closeInstruction(field), width == 2);
    }

    void taskAndProgramEnds()
    {
        target(1);
        // The three bytes in front move every instruction, so the jump target shows that addresses
        // count from the start of the image. Without them the loop would jump to 0x40000A.
        currentArea().appendFill(3, 0);
        emitProgramStart();
        // With true the task end uses opcode 0x22, while framedInstructions passes false and gets
        // 0x1d.
        emitTaskEnd(2, true);
        emitMainEnd();
        emitPlainReturn();
        // MAIN's release loop jumps back to its own release instruction at 0x40000D.
        QCOMPARE(emitted(), QByteArray::fromHex("000000"
                                                "80040000"
                                                "802202002002"
                                                "80200000"
                                                "8034050000"
                                                "0d004000"
                                                "80380000"));
    }

    void forwardJumpsArePatchedWithTheirRelocation()
    {
        target(2, 2, true);
        // On generation 2 the head takes 4 + 2 bytes and one operand byte follows, so the address
        // stands at 7 and the jump is 11 bytes long. The next jump's address is therefore at 11 +
        // 7 = 18.
        emitJump(0x400010);
        const uint32_t field = emitForwardJump();
        QCOMPARE(field, 18u);
        // The forward jump has no target yet, so only the first jump is noted for relocation;
        // patching adds the second.
        QCOMPARE(backend().fixupRelocations.values(), std::vector<uint32_t>{7});
        currentArea().appendFill(4, 0);
        QVERIFY(patchCodeAddress(field, currentCodeAddress()));
        // The second jump ends at 22 and the fill adds 4 bytes, so the patched target is position
        // 26.
        QCOMPARE(currentArea().readValue(field, 4), 0x400000u + 26u);
        QCOMPARE(backend().fixupRelocations.values(), (std::vector<uint32_t>{7, 18}));
        // The current position is the end of the image, where there are no four bytes to patch, so
        // the call has to refuse.
        QVERIFY(!patchCodeAddress(currentCodePosition(), 0));
    }

    void immediates_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QByteArray>("expected");
        // A requested type of -1 leaves the choice to the value: the smallest of one, two or four
        // bytes that holds it as an unsigned number.
        QTest::newRow("255") << qint64(255) << -1 << QByteArray::fromHex("20ff");
        QTest::newRow("256") << qint64(256) << -1 << QByteArray::fromHex("210001");
        QTest::newRow("65536") << qint64(65536) << -1 << QByteArray::fromHex("2200000100");
        // A negative value does not fit the unsigned short forms, so -1 takes all four bytes.
        QTest::newRow("-1") << qint64(-1) << -1 << QByteArray::fromHex("22ffffffff");
        QTest::newRow("1 as WORD") << qint64(1) << int(TypeWord) << QByteArray::fromHex("210100");
        // A requested type wins over the value: 300 is 0x12C and keeps only its low byte 2c.
        QTest::newRow("300 as BYTE") << qint64(300) << int(TypeByte) << QByteArray::fromHex("202c");
        QTest::newRow("2 as REAL") << qint64(2) << int(TypeReal) << QByteArray::fromHex("230000000000000040");
    }

    void immediates()
    {
        QFETCH(qint64, value);
        QFETCH(int, requested);
        QFETCH(QByteArray, expected);
        target(3);
        emitNumericImmediate(value, requested);
        QCOMPARE(emitted(), expected);
    }

    void stringAndFifoOperands_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("storageClass");
        QTest::addColumn<bool>("constant");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("relocations");
        // The kind byte is followed by the length 200 (c8) in four bytes and by the address;
        // generation 1 writes the length in two. Only operands with a 32-bit address are
        // relocated.
        QTest::newRow("constant of 200 on generation 2") << 2 << 0 << true << QByteArray::fromHex("68c800000078563412") << 1;
        QTest::newRow("constant on generation 1") << 1 << 0 << true << QByteArray::fromHex("68c80078563412") << 1;
        QTest::newRow("global variable") << 1 << 0 << false << QByteArray::fromHex("48c80078563412") << 1;
        // Local, reference and static operands keep only the low 16 bits of the value, 5678, and
        // need no relocation.
        QTest::newRow("local variable") << 3 << 1 << false << QByteArray::fromHex("c8c80000007856") << 0;
        // A reference parameter carries no length at all, just its kind byte and the 16-bit value.
        QTest::newRow("reference parameter") << 3 << 2 << false << QByteArray::fromHex("a17856") << 0;
        QTest::newRow("static variable") << 1 << 3 << false << QByteArray::fromHex("00c8007856") << 0;
    }

    void stringAndFifoOperands()
    {
        QFETCH(int, generation);
        QFETCH(int, storageClass);
        QFETCH(bool, constant);
        QFETCH(QByteArray, expected);
        QFETCH(int, relocations);
        target(generation, 2, true);
        if (constant)
            emitStringConstantOperand(200, 0x12345678);
        else
            emitStringVariableOperand(storageClass, 200, 0x12345678);
        QCOMPARE(emitted(), expected);
        // Checked before the FIFO operand is added, so the count belongs to the string operand
        // alone.
        QCOMPARE(backend().operandRelocations.count(), relocations);
        if (relocations)
            QCOMPARE(backend().operandRelocations.values().front(), uint32_t(expected.size() - 4));
        emitFifoOperand(TypeWord, 0x20000);
        QCOMPARE(emitted().mid(expected.size()), QByteArray::fromHex("5500000200"));
    }

    void arrayDescriptor()
    {
        target(3);
        // The two bytes in front prove that the returned address is that of the descriptor and not
        // the start of the image.
        currentArea().appendFill(2, 0);
        ArrayShape shape;
        shape.dimensions = {3, 4};
        QCOMPARE(emitArrayDescriptor(shape), 0x400002u);
        const QByteArray bytes = emitted().mid(2);
        QCOMPARE(bytes.size(), arrayDescriptorSize);
        QCOMPARE(bytes.left(4), QByteArray::fromHex("ad5a0202"));
        const auto word = [&bytes](int at) { return qFromLittleEndian<uint32_t>(bytes.constData() + at); };
        QCOMPARE(qFromLittleEndian<uint16_t>(bytes.constData() + 4), uint16_t(4));
        // 3 * 4 = 12 elements of 4 bytes make the 48 bytes checked next.
        QCOMPARE(word(6), 12u);
        QCOMPARE(word(10), 48u);
        QCOMPARE(word(14), 4u);
        QCOMPARE(word(18), 4u);
        QCOMPARE(word(22), 4u);
        // The byte spans build up from the last dimension: 4 entries of 4 bytes span 16, and 3 of
        // those span the 48 at position 34.
        QCOMPARE(word(26), 16u);
        QCOMPARE(word(30), 3u);
        QCOMPARE(word(34), 48u);
        // The descriptor keeps its full size whatever the number of dimensions; with two of them
        // the last 40 bytes stay zero.
        QCOMPARE(bytes.mid(38), QByteArray(40, '\0'));
    }

    void arrayDescriptorKinds_data()
    {
        QTest::addColumn<int>("storageClass");
        QTest::addColumn<int>("elementType");
        QTest::addColumn<bool>("strings");
        QTest::addColumn<int>("typeByte");
        QTest::addColumn<int>("elementSize");
        // For numeric arrays the type byte is 0x58 plus the element type, so REAL gives 0x5B. A
        // local array also has the bit 0x80 set, as in 0xD8 for BYTE.
        QTest::newRow("global REAL") << 0 << 3 << false << 0x5B << 8;
        QTest::newRow("local BYTE") << 1 << 0 << false << 0xD8 << 1;
        // Without an element type the type byte is that of type 2, but the element size is 0.
        QTest::newRow("local without type") << 1 << -1 << false << 0xDA << 0;
        // 50 bytes over 5 elements give 10 each; a global string array adds 2 more per element, a
        // local one does not.
        QTest::newRow("global strings") << 0 << 4 << true << 0x4C << 10 + 2;
        QTest::newRow("local strings") << 1 << 4 << true << 0xCC << 10;
        // A reference has the type byte 0 although its element type still sets the size of 4.
        QTest::newRow("reference") << 2 << 2 << false << 0x00 << 4;
    }

    void arrayDescriptorKinds()
    {
        QFETCH(int, storageClass);
        QFETCH(int, elementType);
        QFETCH(bool, strings);
        QFETCH(int, typeByte);
        QFETCH(int, elementSize);
        target(1);
        ArrayShape shape;
        shape.storageClass = storageClass;
        shape.elementType = elementType;
        shape.isStringArray = strings;
        shape.stringArrayByteSize = 50;
        shape.dimensions = {5};
        emitArrayDescriptor(shape);
        QCOMPARE(uint8_t(emitted()[1]), uint8_t(typeByte));
        QCOMPARE(qFromLittleEndian<uint16_t>(emitted().constData() + 4), uint16_t(elementSize));
    }

    void emptyStringArrayHasNoElementSize()
    {
        target(1);
        ArrayShape shape;
        shape.isStringArray = true;
        shape.stringArrayByteSize = 50;
        // With no elements there is nothing to divide the 50 bytes by, so only the 2 extra bytes
        // of a global string remain as the element size, and the total is 0.
        shape.dimensions = {0};
        emitArrayDescriptor(shape);
        QCOMPARE(qFromLittleEndian<uint16_t>(emitted().constData() + 4), uint16_t(2));
        QCOMPARE(qFromLittleEndian<uint32_t>(emitted().constData() + 10), 0u);
    }

    // A REAL constant has its low half in slot 1 and its high half in slot 2, each with the slot's
    // own addend. 1.5 is 0x3FF8000000000000, so slot 1 holds 0 + 1 and slot 2 holds 3FF80000, low
    // byte first.
    void recordSlots_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("typeCode");
        QTest::addColumn<bool>("constant");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("storageClass");
        QTest::addColumn<bool>("withY");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QList<int>>("relocations");

        // Slot 1: 4 bytes at 0 plus 1; slot 2: 4 bytes at 4 plus 0. X's value field is 0x1000,
        // its type size 4; Y's value field is 0x2000.
        QTest::newRow("REAL constant split over both slots") << 0 << 3 << true << 1.5 << 0 << false
                                                             << QByteArray::fromHex("01000000"
                                                                                    "0000f83f")
                                                             << QList<int>{};
        // The bits of -0.0 would put 0x80000000 into the high half, but the expected slot is zero,
        // the same as for +0.0.
        QTest::newRow("minus zero loses its sign in the high half") << 0 << 3 << true << -0.0 << 0 << false
                                                                    << QByteArray::fromHex("01000000"
                                                                                           "00000000")
                                                                    << QList<int>{};
        // The value is cut to 0x7FFFFFFF before the slot's addend goes on, and the sum is
        // 0x80000000. Slot 2 keeps its filler, as a constant of this type needs one slot only.
        QTest::newRow("constant above 32 bits saturates") << 0 << 2 << true << 5e9 << 0 << false
                                                          << QByteArray::fromHex("00000080"
                                                                                 "eeeeeeee")
                                                          << QList<int>{};
        // Cut to 0x80000000 at the lower end, plus 1.
        QTest::newRow("constant below -2^31 saturates") << 0 << 2 << true << -3e9 << 0 << false
                                                        << QByteArray::fromHex("01000080"
                                                                               "eeeeeeee")
                                                        << QList<int>{};
        // Slot 1 gets X's value field, 0x1000 + 1, and slot 2 gets Y's. Both belong to globals, so
        // both positions are relocated.
        QTest::newRow("global variable relocates slot 1") << 0 << 2 << false << 0.0 << 0 << true
                                                          << QByteArray::fromHex("01100000"
                                                                                 "00200000")
                                                          << QList<int>{0, 4};
        // With type code 8 slot 1 ends as the number 0xFFFE and X's value field moves to slot 2,
        // so position 4 is the only one to relocate.
        QTest::newRow("small vector marker has no relocation") << 0 << 8 << false << 0.0 << 0 << false
                                                               << QByteArray::fromHex("feff0000"
                                                                                      "00100000")
                                                               << QList<int>{4};
        // Storage class 1 writes the same value as a global would but is never relocated, and
        // without Y slot 2 is left alone.
        QTest::newRow("local variable") << 0 << 2 << false << 0.0 << 1 << false
                                        << QByteArray::fromHex("01100000"
                                                               "eeeeeeee")
                                        << QList<int>{};
        // Slot 1 holds the type size 4 plus 1 and slot 2 X's value field, which is relocated.
        QTest::newRow("sizes") << 2 << 2 << false << 0.0 << 0 << false
                               << QByteArray::fromHex("05000000"
                                                      "00100000")
                               << QList<int>{4};
        // For a reference the value field goes into slot 1 instead of a size, and slot 2 stays as
        // it was.
        QTest::newRow("sizes of a reference without Y") << 2 << 2 << false << 0.0 << 2 << false
                                                        << QByteArray::fromHex("01100000"
                                                                               "eeeeeeee")
                                                        << QList<int>{};
        // The bytes match the "sizes" row; the difference between the two modes is that nothing is
        // relocated here.
        QTest::newRow("type sizes") << 3 << 2 << false << 0.0 << 0 << false
                                    << QByteArray::fromHex("05000000"
                                                           "00100000")
                                    << QList<int>{};
    }

    void recordSlots()
    {
        QFETCH(int, mode);
        QFETCH(int, typeCode);
        QFETCH(bool, constant);
        QFETCH(double, value);
        QFETCH(int, storageClass);
        QFETCH(bool, withY);
        QFETCH(QByteArray, expected);
        QFETCH(QList<int>, relocations);
        SlotOperand x;
        x.isConstant = constant;
        x.constant = value;
        x.valueField = 0x1000;
        x.typeByteSize = 4;
        x.storageClass = storageClass;
        SlotOperand y;
        y.valueField = 0x2000;
        std::vector<uint32_t> positions;
        for (int position : relocations)
            positions.push_back(uint32_t(position));
        // Only a library relocates; the bytes are the same either way.
        for (bool library : {false, true}) {
            target(3, 2, library);
            emitInstructionRecord(record(), &x, withY ? &y : nullptr, RecordMode(mode), typeCode);
            QCOMPARE(emitted(), expected);
            QCOMPARE(backend().operandRelocations.values(), library ? positions : std::vector<uint32_t>());
        }
    }

    void slotShapes_data()
    {
        QTest::addColumn<int>("width1");
        QTest::addColumn<int>("position1");
        QTest::addColumn<int>("width2");
        QTest::addColumn<int>("position2");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QList<int>>("relocated");

        // X's value field is 0x1000 (slot 1 adds 1), Y's 0x2000; the code is 0xEE bytes.
        QTest::newRow("one byte, then three") << 1 << 0 << 3 << 3 << QByteArray::fromHex("01eeee002000") << QList<int>{0, 3};
        // A width of 255 stands for a slot that is not there. The two-byte slot takes the low half
        // of 0x1001 and may end exactly where the code ends.
        QTest::newRow("two bytes ending the code") << 2 << 3 << 255 << 0 << QByteArray::fromHex("eeeeee0110") << QList<int>{3};
        QTest::newRow("second slot alone") << 255 << 0 << 4 << 1 << QByteArray::fromHex("ee00200000") << QList<int>{1};
        // Slot 1 writes 01 10 00 00 first, then slot 2 puts 00 20 over its last two bytes. Both
        // positions are still relocated, so the order of the two writes is fixed.
        QTest::newRow("second slot overwrites the first") << 4 << 0 << 2 << 2 << QByteArray::fromHex("01100020") << QList<int>{0, 2};
        // Four bytes from position 2 would end at 6 in a code of 4 bytes, so slot 1 is neither
        // written nor relocated, while slot 2 still is.
        QTest::newRow("first slot past the code") << 4 << 2 << 1 << 3 << QByteArray::fromHex("eeeeee00") << QList<int>{3};
        // Widths 0 and 5 are outside the widths a slot can have and leave the code alone.
        QTest::newRow("no width, five bytes") << 0 << 0 << 5 << 0 << QByteArray::fromHex("eeee") << QList<int>{};
        // A negative position must be refused as well, or the slot would write into the bytes
        // before the record.
        QTest::newRow("before the code") << 2 << -1 << 255 << 0 << QByteArray::fromHex("eeeeee") << QList<int>{};
    }

    // Records emitted in place and where the image grows, with and without relocations, get
    // the same bytes.
    void slotShapes()
    {
        QFETCH(int, width1);
        QFETCH(int, position1);
        QFETCH(int, width2);
        QFETCH(int, position2);
        QFETCH(QByteArray, expected);
        QFETCH(QList<int>, relocated);
        InstructionRecord shaped;
        shaped.width1 = uint8_t(width1);
        shaped.position1 = int16_t(position1);
        shaped.value1 = 1;
        shaped.width2 = uint8_t(width2);
        shaped.position2 = int16_t(position2);
        shaped.codeLength = int16_t(expected.size());
        std::fill(shaped.code.begin(), shaped.code.begin() + expected.size(), 0xEE);
        SlotOperand x;
        x.valueField = 0x1000;
        SlotOperand y;
        y.valueField = 0x2000;
        constexpr int copies = 24;
        // 40 bytes are left in the first block. The shortest code here has 2 bytes, and 24 copies
        // of it need 48, so every row both fits records in place and makes the image grow.
        const uint32_t start = MemoryArea::blockSize - 40;
        for (bool library : {false, true}) {
            target(3, 2, library);
            currentArea().appendFill(start, 0);
            for (int i = 0; i < copies; ++i)
                emitInstructionRecord(shaped, &x, &y, RecordMode::Values, 2);
            QVERIFY(currentArea().length() > MemoryArea::blockSize);
            std::vector<uint32_t> positions;
            for (int i = 0; i < copies; ++i) {
                const uint32_t at = start + uint32_t(i * expected.size());
                QCOMPARE(emitted().mid(int(at), expected.size()), expected);
                for (int offset : relocated)
                    positions.push_back(at + uint32_t(offset));
            }
            QCOMPARE(currentArea().length(), start + uint32_t(copies * expected.size()));
            QCOMPARE(backend().operandRelocations.values(), library ? positions : std::vector<uint32_t>());
        }
    }

    void slotsOutsideTheCodeStayUnwritten()
    {
        target(1);
        InstructionRecord bad = record();
        // Four bytes from position 6 would end at 10, past the 8 bytes of code; slot 2 fails by
        // its width of 9.
        bad.position1 = 6;
        bad.width2 = 9;
        SlotOperand x;
        x.valueField = 0x1000;
        emitInstructionRecord(bad, &x, &x, RecordMode::Values, 2);
        QCOMPARE(emitted(), QByteArray(8, '\xEE'));
        InstructionRecord empty;
        empty.width1 = 255;
        empty.width2 = 255;
        emitInstructionRecord(empty, &x, nullptr, RecordMode::Values, 2);
        // The length is still 8 from the first record, so a record without code adds nothing even
        // when it is given an operand.
        QCOMPARE(currentArea().length(), 8u);
    }

    void recordsWithoutOperandsKeepTheirCode()
    {
        target(3, 2, true);
        // The addend 1 of slot 1 must not be applied either: with no operand the first byte stays
        // 0xEE in all three modes, which makes 3 * 8 = 24 filler bytes.
        for (RecordMode mode : {RecordMode::Values, RecordMode::Sizes, RecordMode::TypeSizes})
            emitInstructionRecord(record(), nullptr, nullptr, mode, 8);
        QCOMPARE(emitted(), QByteArray(24, '\xEE'));
        QVERIFY(backend().operandRelocations.values().empty());
        // A record without code adds nothing, whatever its code array holds.
        InstructionRecord empty = record();
        empty.codeLength = 0;
        emitInstructionRecord(empty, nullptr, nullptr, RecordMode::Values, 2);
        QCOMPARE(currentArea().length(), 24u);
    }

    // A code length beyond the record's code array takes the whole array; a negative one nothing.
    void recordCodeLengthIsBounded()
    {
        target(3);
        InstructionRecord odd = record();
        odd.codeLength = -3;
        emitRecordCode(odd);
        QCOMPARE(currentArea().length(), 0u);
        // The area is still empty after the negative length, so the next length read is that of
        // this record alone.
        odd.codeLength = maximumRecordCode + 100;
        emitRecordCode(odd);
        QCOMPARE(currentArea().length(), uint32_t(maximumRecordCode));
        QCOMPARE(emitted().left(8), QByteArray(8, '\xEE'));
    }

    // A record's code alone goes in byte for byte, in place and where the image grows, its
    // slots untouched and, in a library, nothing relocated.
    void recordCodeAloneKeepsItsSlots()
    {
        // One chunk and beyond it.
        for (int16_t length : {20, 40}) {
            InstructionRecord plain = record();
            plain.codeLength = length;
            for (int i = 0; i < plain.codeLength; ++i)
                plain.code[size_t(i)] = uint8_t(i + 1);
            // Bytes past the code that a whole chunk would carry along must not count.
            plain.code[size_t(length)] = 0xAA;
            // Done only after the length and the code have been filled in, so that the shape is
            // settled from the final record.
            settleRecordShape(plain);
            const QByteArray code(reinterpret_cast<const char *>(plain.code.data()), plain.codeLength);
            InstructionRecord empty = plain;
            empty.codeLength = 0;
            // The copy brought the shape of the full record along, which no longer suits a length
            // of 0, so it is settled again.
            settleRecordShape(empty);
            constexpr int copies = 8;
            // With 100 bytes left, five codes of 20 bytes or two of 40 fit in the first block; the
            // rest of the eight run past its end.
            const uint32_t start = MemoryArea::blockSize - 100;
            for (bool library : {false, true}) {
                target(3, 2, library);
                currentArea().appendFill(start, 0);
                for (int i = 0; i < copies; ++i) {
                    emitRecordCode(plain);
                    // An empty record between the copies must add nothing, otherwise the copies
                    // would not stand back to back as expected below.
                    emitRecordCode(empty);
                }
                QVERIFY(currentArea().length() > MemoryArea::blockSize);
                QCOMPARE(currentArea().length(), start + uint32_t(copies * code.size()));
                QCOMPARE(emitted().mid(int(start)), code.repeated(copies));
                QVERIFY(backend().operandRelocations.values().empty());
            }
        }
    }

    void indexedRecordsCarryTheirValueInTheirFirstSlot()
    {
        OrvanCompiler job(QString(), nullptr, OrvanCompiler::englishLanguage);
        QList<int> numbers;
        // Collects the numbers of compile messages; the list must still be empty at the end, which
        // shows that the entry was found without complaint.
        connect(&job, &OrvanCompiler::signalCompileMessage, this, [&numbers](QString, int number, QString, int, int) { numbers << number; });
        // Entry 57's first slot, four bytes at code position 4, gets the addend 3.
        QTemporaryDir dir;
        QByteArray image = SystemFileBuilder::systemImage(SystemFileSpec(3));
        // Position 36 of the image holds the offset of the table. The entry offsets begin 2 bytes
        // into it with 4 bytes each, so the one for entry 57 is at 2 + 4 * 57 = 230.
        const uint32_t table = qFromLittleEndian<uint32_t>(image.constData() + 36);
        const uint32_t entry = qFromLittleEndian<uint32_t>(image.constData() + table + 2 + 4 * 57);
        // The image is changed before it is installed, as installing is what seals and loads it.
        qToLittleEndian<uint32_t>(3, image.data() + entry + 7);
        QVERIFY(installImage(dir, image));
        resetBackend();
        initMemoryAreas();
        const QByteArray code = SystemFileBuilder::instructionCode(InstallationLayout::IndexedTable, 57, 0);
        // The four bytes before the slot stay as they are, and so does everything from position 8
        // on; only bytes 4 to 7 vary.
        const QByteArray head = code.left(4);
        QByteArray wanted;
        // The sum takes all 32 bits and wraps, without saturating at either sign.
        for (uint32_t value : {0u, 0x7FFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
            QVERIFY(emitIndexed(57, value));
            char field[4];
            // With the addend 3 the four values give 3, 0x80000002, 1 and 2; the last two have
            // wrapped past 32 bits.
            qToLittleEndian<uint32_t>(value + 3, field);
            wanted += head + QByteArray(field, 4) + code.mid(8);
        }
        // Without a value the slot keeps the record's own bytes.
        QVERIFY(emitIndexed(57));
        // The addend is left out too: the bytes are those of the plain code, not the code with 3
        // added.
        wanted += code;
        QCOMPARE(emitted(), wanted);
        QCOMPARE(numbers, QList<int>());
        releaseSystemImage();
    }

    // A kept indexed record whose shape was never settled, as a hand-made one is, takes the
    // out-of-line way and still gets its value in its first slot.
    void unsettledIndexedRecordsKeepTheirValue()
    {
        target(3);
        const InstructionRecord unsettled = record();
        // Makes sure the record really is unsettled; otherwise the test would take the ordinary
        // way and prove nothing.
        QCOMPARE(unsettled.shape, uint8_t(0));
        const InstructionRecord *kept = backend().lookups.indexedRecords[5];
        backend().lookups.indexedRecords[5] = &unsettled;
        const bool emittedWithValue = emitIndexed(5, 0x10);
        // Put back before the first check, because a failing QVERIFY leaves the function at once
        // and the table would keep a pointer to a local record.
        backend().lookups.indexedRecords[5] = kept;
        QVERIFY(emittedWithValue);
        // Slot 1 holds 0x10 plus its addend 1; slot 2 gets nothing and keeps its filler.
        QCOMPARE(emitted(), QByteArray::fromHex("11000000eeeeeeee"));
    }

    // An indexed record found for the first time, found again, appended in place and where the
    // image grows: the same bytes each time.
    void indexedRecordsAcrossTheImageGrowth()
    {
        OrvanCompiler job(QString(), nullptr, OrvanCompiler::englishLanguage);
        QList<int> numbers;
        connect(&job, &OrvanCompiler::signalCompileMessage, this, [&numbers](QString, int number, QString, int, int) { numbers << number; });
        QTemporaryDir dir;
        QVERIFY(installImage(dir, SystemFileBuilder::systemImage(SystemFileSpec(3))));
        // Entry 57's first slot is four bytes at code position 4.
        const QByteArray code = SystemFileBuilder::instructionCode(InstallationLayout::IndexedTable, 57, 0);
        // Only 40 bytes are left in the block, so the 16 records of the loop begin in place and go
        // on where the image has grown.
        const uint32_t start = MemoryArea::blockSize - 40;
        target(3);
        currentArea().appendFill(start, 0);
        QByteArray wanted;
        for (uint32_t value = 0; value < 8; ++value) {
            QVERIFY(emitIndexed(57, value));
            // Emitting with and without a value in turn shows that a value written for one record
            // does not stay behind in the kept one.
            QVERIFY(emitIndexed(57));
            char field[4];
            qToLittleEndian<uint32_t>(value, field);
            // This image has no addend changed for entry 57, so the value appears as it was
            // passed.
            wanted += code.left(4) + QByteArray(field, 4) + code.mid(8) + code;
        }
        QVERIFY(currentArea().length() > MemoryArea::blockSize);
        QCOMPARE(emitted().mid(int(start)), wanted);
        QCOMPARE(numbers, QList<int>());
        // A loaded image survives target(), so without this the next test would still emit through
        // it.
        releaseSystemImage();
    }
};

QTEST_GUILESS_MAIN(TestInstructionEmitter)
#include "tst_instructionemitter.moc"
