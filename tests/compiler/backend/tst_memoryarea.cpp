/*
 * Checks how memory areas collect an image of bytes: where appended, overwritten and patched bytes
 * land, how capacity, length, write position and address move with them, and what happens at
 * limits, failed mappings and very large sizes. The state under test is global: the set from
 * memoryAreas() and one selected area, reached through currentArea() or the free functions
 * appendValue() and patchValue(). init() therefore puts that state back before each test, while
 * initTestCase() looks at it earlier still. Several tests drive the standard and the internal area
 * side by side, one through the path under test and one through a plainer path, and compare the
 * images.
 */
#include "PageAccess.h"
#include "ReportedMessages.h"
#include "backend/BackendState.h"
#include "backend/MemoryArea.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <random>
#include <sys/mman.h>
#include <utility>
#include <vector>

// Qt Test runs the private slots in the order they are declared. A slot with a partner of the same
// name ending in _data runs once per row, with init() before each row, so no row sees the bytes of
// another.
class TestMemoryArea : public QObject
{
    Q_OBJECT

    static QByteArray image(const MemoryArea &area)
    {
        // This is a deep copy, so it stays valid when the area later grows or moves. It covers
        // length() bytes, which leaves out bytes overwritten beyond the end until an append
        // commits them.
        return QByteArray(reinterpret_cast<const char *>(area.data()), int(area.length()));
    }

private slots:
    // Runs before anything sets the areas up: they start at their defaults.
    void initTestCase()
    {
        const MemoryAreas &areas = memoryAreas();
        // The addresses are compared, so the selected area has to be the standard object itself
        // and not an equal one.
        QCOMPARE(&currentArea(), &areas.standard);
        QCOMPARE(areas.internal.currentAddress(), 0xFA0000u);
        QCOMPARE(areas.spi.base(), 0xA0000000u);
        QCOMPARE(areas.spi.end(), 0xA0200000u);
        // No storage is held until the first byte arrives.
        QCOMPARE(areas.standard.capacity(), 0u);
    }

    // Qt Test calls this before every test function and every data row, but after initTestCase().
    // Later tests count on it for an address of 0x400000, default limits and a capacity of 0, even
    // when an earlier test filled the area.
    void init()
    {
        initMemoryAreas();
        rewindMemoryAreas();
        selectMemoryArea(MemoryArea::Standard);
    }

    void defaultsAndSelection()
    {
        MemoryAreas &areas = memoryAreas();
        // A base and a limit are moved off their defaults first; otherwise the comparisons below
        // would pass even if initMemoryAreas() did nothing.
        areas.standard.setBase(0x1000);
        areas.spi.setLimit(0x10);
        initMemoryAreas();
        QCOMPARE(areas.standard.base(), 0x400000u);
        QCOMPARE(areas.standard.end(), 0x800000u);
        QCOMPARE(areas.internal.base(), 0xFA0000u);
        QCOMPARE(areas.internal.end(), 0xFF0000u);
        QCOMPARE(areas.spi.base(), 0xA0000000u);
        QCOMPARE(areas.spi.end(), 0xA0200000u);
        // The number passed in is not simply the type that comes back: 1 selects the area of type
        // 1, but 2 selects the standard area, whose type is 0.
        QCOMPARE(selectMemoryArea(1).type(), MemoryArea::Internal);
        QCOMPARE(currentAreaType(), 1);
        QCOMPARE(selectMemoryArea(3).type(), MemoryArea::Spi);
        QCOMPARE(selectMemoryArea(2).type(), MemoryArea::Standard);
        QCOMPARE(currentAreaType(), 0);
    }

    void imageGrowsInBlocksButNotWhilePatching()
    {
        MemoryArea &area = currentArea();
        QCOMPARE(area.capacity(), 0u);
        area.emitByte(MemoryArea::Append, 1);
        QCOMPARE(area.capacity(), MemoryArea::blockSize);
        const uint32_t block = MemoryArea::blockSize;
        // With the first byte this makes 1 + (block - 2) = block - 1 bytes, the longest image that
        // still fits one block.
        area.appendFill(block - 2, 0xAA);
        QCOMPARE(area.length(), block - 1);
        QCOMPARE(area.capacity(), MemoryArea::blockSize);
        // The byte that completes a block already brings in the next one, so capacity stays above
        // length instead of meeting it.
        area.emitByte(MemoryArea::Append, 2);
        QCOMPARE(area.capacity(), 2 * MemoryArea::blockSize);
        // The patch covers the last four bytes of the first block, ending exactly at the length.
        // It rewrites committed bytes, so neither length nor capacity may change.
        QVERIFY(area.patchValue(block - 4, 0x01020304, 4));
        QCOMPARE(area.capacity(), 2 * MemoryArea::blockSize);
        QCOMPARE(area.readValue(0, 1), 1u);
        QCOMPARE(area.readValue(block - 4, 4), 0x01020304u);
        QCOMPARE(area.currentAddress(), 0x400000u + block);
    }

    // A fill appends exactly its bytes, across the pieces it is written in; a fill of none
    // leaves the area as it was.
    void fillsAppendExactlyTheirBytes_data()
    {
        QTest::addColumn<uint>("n");
        QTest::newRow("none") << 0u;
        QTest::newRow("one") << 1u;
        QTest::newRow("one piece") << 256u;
        QTest::newRow("a piece and a byte") << 257u;
        // With pieces of 256 bytes, 1000 is three full pieces and a rest of 232.
        QTest::newRow("several pieces and a part") << 1000u;
    }
    void fillsAppendExactlyTheirBytes()
    {
        QFETCH(uint, n);
        MemoryArea &area = currentArea();
        // One byte in front makes the fill start at offset 1, so its pieces do not line up with
        // the start of the image.
        area.emitByte(MemoryArea::Append, 1);
        const uint32_t address = area.currentAddress();
        area.appendFill(n, 0xC3);
        QCOMPARE(area.length(), 1u + n);
        QCOMPARE(area.writePosition(), 1u + n);
        QCOMPARE(area.currentAddress(), address + n);
        for (uint32_t i = 1; i <= n; ++i)
            QCOMPARE(area.readValue(i, 1), 0xC3u);
        // A further byte must land directly behind the fill, which shows that the write position
        // was left at its end and not at the end of a piece.
        area.emitByte(MemoryArea::Append, 2);
        QCOMPARE(area.readValue(1 + n, 1), 2u);
    }

    void appendedStringsKeepOneSpareBlock()
    {
        MemoryArea &area = currentArea();
        // One and a half blocks appended in a single call need two blocks, so growth has to cover
        // the whole request and not just one step.
        const uint32_t size = MemoryArea::blockSize + MemoryArea::blockSize / 2;
        const QByteArray big(int(size), 'b');
        QCOMPARE(area.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>(big.constData()), size), size);
        QCOMPARE(area.capacity(), 2 * MemoryArea::blockSize);
        // A count of 0 makes appendBytes() take the text up to its terminating zero, hence 3
        // bytes. appendBytesAt() treats 0 differently and appends nothing.
        QCOMPARE(area.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>("xyz"), 0), 3u);
        QCOMPARE(area.length(), size + 3);
        QCOMPARE(image(area).right(3), QByteArray("xyz"));
    }

    void bytesAppendedInPlaceGrowAsBefore_data()
    {
        QTest::addColumn<uint>("leading");
        QTest::addColumn<uint>("n");
        QTest::addColumn<uint>("blocks");
        QTest::newRow("into an empty image") << 0u << 20u << 1u;
        QTest::newRow("inside the block") << 10u << 20u << 1u;
        const uint block = MemoryArea::blockSize;
        // The sums decide the block count: block - 36 + 35 is block - 1 and stays in one block,
        // while 36 bytes reach the block size exactly and already need the second.
        QTest::newRow("up to the block's last byte") << block - 36 << 35u << 1u;
        QTest::newRow("completing the block") << block - 36 << 36u << 2u;
        QTest::newRow("past the block") << block - 36 << 100u << 2u;
    }
    void bytesAppendedInPlaceGrowAsBefore()
    {
        QFETCH(uint, leading);
        QFETCH(uint, n);
        QFETCH(uint, blocks);
        MemoryArea &area = currentArea();
        area.appendFill(leading, 0xEE);
        QByteArray bytes(int(n), 0);
        // Neighbouring bytes differ, so a copy that is shifted or cut short shows up in the
        // comparison.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i + 1);
        QCOMPARE(area.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>(bytes.constData()), n), n);
        QCOMPARE(area.capacity(), blocks * MemoryArea::blockSize);
        QCOMPARE(area.length(), leading + n);
        QCOMPARE(area.currentAddress(), area.base() + leading + n);
        // One byte more than n is compared, to catch damage to the last leading byte. Without
        // leading bytes the image is just n long, and right() then returns all of it.
        QCOMPARE(image(area).right(int(n) + 1), QByteArray(leading ? "\xEE" : "") + bytes);
    }

    // Bytes appended to be completed in place: the pointer leads to them in the image, across
    // growth steps too; no bytes append nothing.
    void bytesAppendedAtAreCompletedInPlace_data()
    {
        // The same rows are used, so both ways of appending are held to the same growth.
        bytesAppendedInPlaceGrowAsBefore_data();
    }
    void bytesAppendedAtAreCompletedInPlace()
    {
        QFETCH(uint, leading);
        QFETCH(uint, n);
        QFETCH(uint, blocks);
        MemoryArea &area = currentArea();
        area.appendFill(leading, 0xEE);
        const QByteArray bytes(int(n), 'a');
        uint8_t *placed = area.appendBytesAt(reinterpret_cast<const uint8_t *>(bytes.constData()), n);
        QVERIFY(placed);
        // Writing the first and last byte through the pointer shows that it leads into the image
        // as it stands after growth, not to the source or to storage that was given up.
        placed[0] = 'X';
        placed[n - 1] = 'Y';
        QCOMPARE(area.capacity(), blocks * MemoryArea::blockSize);
        QCOMPARE(area.length(), leading + n);
        QCOMPARE(area.currentAddress(), area.base() + leading + n);
        QByteArray expected = bytes;
        expected[0] = 'X';
        expected[int(n) - 1] = 'Y';
        QCOMPARE(image(area).right(int(n) + 1), QByteArray(leading ? "\xEE" : "") + expected);
        // A count of 0 yields a null pointer and leaves the length alone, so a caller must not
        // write through the result without knowing that n is above zero.
        QVERIFY(!area.appendBytesAt(reinterpret_cast<const uint8_t *>(bytes.constData()), 0));
        QCOMPARE(area.length(), leading + n);
    }

    // Bytes copied in whole chunks from a padded source leave the area as appending exactly
    // those bytes does: same image, length, address and growth, and the padding copied past
    // them is neither committed nor left behind the next append.
    void paddedBytesGoInAsAppendedBytes_data()
    {
        QTest::addColumn<uint>("leading");
        QTest::addColumn<uint>("n");
        QTest::newRow("one byte") << 0u << 1u;
        QTest::newRow("just short of a chunk") << 3u << 31u;
        QTest::newRow("a whole chunk") << 0u << 32u;
        QTest::newRow("just past a chunk") << 5u << 33u;
        QTest::newRow("the largest record") << 1u << 512u;
        // The literal lengths fit a block of 65536 bytes. Here 65500 + 35 ends at 65535, inside
        // the block, but two whole chunks of 32 would run to 65564.
        QTest::newRow("chunks would cross the block's end") << 65500u << 35u;
        QTest::newRow("completing the block") << 65500u << 36u;
        QTest::newRow("past the block") << 65400u << 200u;
        // 65503 + 32 is 65535, so the single chunk just fits and the block count must stay at one.
        QTest::newRow("chunks end on the block's last byte") << 65503u << 32u;
    }
    void paddedBytesGoInAsAppendedBytes()
    {
        QFETCH(uint, leading);
        QFETCH(uint, n);
        // The largest row has 512 bytes; another 32 leave a full chunk of readable padding behind
        // them, as the copy may read past n.
        std::array<uint8_t, 544> source;
        // Everything from n on is 0xEE, so padding that reached the image would be visible. The
        // wanted bytes count up from 1 and wrap after 255.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i < n ? i + 1 : 0xEE);
        MemoryArea &padded = memoryAreas().standard;
        MemoryArea &plain = memoryAreas().internal;
        for (MemoryArea *area : {&padded, &plain})
            area->appendFill(leading, 0x55);
        uint8_t *placed = padded.appendPaddedBytesAt(source.data(), n);
        // The second area takes the same bytes without the padded copy and serves as the reference
        // for image, capacity and address.
        uint8_t *expected = plain.appendBytesAt(source.data(), n);
        QVERIFY(placed && expected);
        QCOMPARE(placed, padded.data() + leading);
        QCOMPARE(padded.length(), leading + n);
        QCOMPARE(padded.capacity(), plain.capacity());
        // The two areas have different bases, so their addresses can be compared as distances from
        // the base only.
        QCOMPARE(padded.currentAddress() - padded.base(), plain.currentAddress() - plain.base());
        QVERIFY(!padded.contains(leading + n, 1));
        QCOMPARE(image(padded), image(plain));
        for (MemoryArea *area : {&padded, &plain})
            area->emitByte(MemoryArea::Append, 0x77);
        QCOMPARE(image(padded), image(plain));
        // Four bytes are read where one is committed. The three past the end must count as zero;
        // had the padding shown through, the result would be 0xEEEEEE77.
        QCOMPARE(padded.readValue(leading + n, 4), 0x77u);
        QVERIFY(!padded.appendPaddedBytesAt(source.data(), 0));
        QCOMPARE(padded.length(), leading + n + 1);
    }

    // Behind a byte overwritten past the end, the bytes go where writing stands.
    void bytesAppendedAtFollowTheWritePosition()
    {
        MemoryArea &area = currentArea();
        area.emitByte(MemoryArea::Append, 0x11);
        // Overwriting moves the write position to 2 but leaves the length at 1. The append that
        // follows starts at offset 2 and commits the overwritten byte too, giving a length of 4.
        area.emitByte(MemoryArea::Overwrite, 0x22);
        uint8_t *placed = area.appendBytesAt(reinterpret_cast<const uint8_t *>("\x33\x44"), 2);
        QVERIFY(placed);
        QCOMPARE(placed, area.data() + 2);
        placed[1] = 0x55;
        QCOMPARE(image(area), QByteArray::fromHex("11223355"));
    }

    // A short value stores eight bytes at once; those past its width are never committed.
    void bytesPastAShortValueStayHidden()
    {
        MemoryArea &area = currentArea();
        // Width 2 commits 11 22. The remaining bytes of the value, from 33 on, must not be seen by
        // contains() or readValue().
        appendValue(0x8877665544332211u, 2);
        QCOMPARE(area.length(), 2u);
        QVERIFY(!area.contains(2, 1));
        QCOMPARE(area.readValue(2, 4), 0u);
        // The overwritten byte goes to offset 2 and stays uncommitted; the append at offset 3 then
        // commits both, so the image gains CC as well as 42.
        area.emitByte(MemoryArea::Overwrite, 0xCC);
        area.emitByte(MemoryArea::Append, 0x42);
        QCOMPARE(image(area), QByteArray::fromHex("1122cc42"));
        // Width 0 commits nothing, and the next append has to replace whatever the value may have
        // left behind the end.
        appendValue(0xFFFFFFFFFFFFFFFFu, 0);
        area.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>("z"), 1);
        QCOMPARE(image(area), QByteArray::fromHex("1122cc427a"));
    }

    void resetSelectsTheEmptyStandardAreaAgain()
    {
        // Another area is selected and filled first, so the reset has both a selection and
        // contents to undo.
        MemoryArea &spi = selectMemoryArea(MemoryArea::Spi);
        appendValue(0x01020304, 4);
        resetBackend();
        QCOMPARE(&currentArea(), &memoryAreas().standard);
        QCOMPARE(spi.length(), 0u);
        QCOMPARE(spi.currentAddress(), spi.base());
        // The byte must arrive in the standard area, which shows that the free functions follow
        // the new selection.
        appendValue(0x05, 1);
        QCOMPARE(memoryAreas().standard.length(), 1u);
        QCOMPARE(spi.length(), 0u);
    }

    void valuesAppendAndPatch()
    {
        MemoryArea &area = currentArea();
        appendValue(0x11223344, 4);
        appendValue(0xBEEF, 2);
        // A width of 0 is accepted and adds nothing, so the image below holds six bytes. Values go
        // in low byte first: 0x11223344 becomes 44 33 22 11.
        appendValue(7, 0);
        QCOMPARE(image(area), QByteArray::fromHex("44332211efbe"));
        appendValue(0x99, 1);
        QVERIFY(patchValue(0, 0x55, 1));
        // 0xABCD is stored as CD AB at offsets 2 and 3. Reading three bytes from offset 1 then
        // finds 33 CD AB, which is 0xABCD33.
        QVERIFY(patchValue(2, 0xABCD, 2));
        QCOMPARE(image(area), QByteArray::fromHex("5533cdabefbe99"));
        QCOMPARE(area.readValue(1, 3), 0xABCD33u);
        // Reads are limited to four bytes; a width of 5 gives 0 although the image holds seven
        // bytes.
        QCOMPARE(area.readValue(0, 5), 0u);
        // After a patch the next byte goes behind the committed ones again.
        area.emitByte(MemoryArea::Append, 0x42);
        QCOMPARE(area.length(), 8u);
        QCOMPARE(area.readValue(7, 1), 0x42u);
        QCOMPARE(area.currentAddress(), 0x400008u);
        // Eight bytes carry a double's bits.
        appendValue(0x0102030405060708u, 8);
        QCOMPARE(image(area).mid(8), QByteArray::fromHex("0807060504030201"));
    }

    void valuesGrowTheImageAsSingleBytesDo_data()
    {
        QTest::addColumn<uint>("leading");
        QTest::addColumn<uint>("overwritten");
        QTest::addColumn<int>("width");
        const uint block = MemoryArea::blockSize;
        QTest::newRow("empty image") << 0u << 0u << 4;
        QTest::newRow("ends just before a block") << block - 4 << 0u << 4;
        QTest::newRow("last byte completes a block") << block - 5 << 0u << 5;
        QTest::newRow("first byte completes a block") << block - 1 << 0u << 2;
        QTest::newRow("straddles a block") << block - 2 << 0u << 8;
        // The leading bytes already take up the second block except for two, so four more pass its
        // end and call for a third.
        QTest::newRow("spare block ends inside the bytes") << 2 * block - 2 << 0u << 4;
        // The three overwritten bytes lie past the length of 10 until the value is appended; then
        // all count, 10 + 3 + 4 = 17.
        QTest::newRow("after bytes overwritten beyond the end") << 10u << 3u << 4;
        QTest::newRow("overwritten up to a block") << block - 6 << 5u << 4;
        // From block - 9, eight bytes stored at once end at block - 1, leaving the block's last
        // byte free. One byte further on, in the next row, they would fill the block although just
        // three are wanted, and capacity must follow the three.
        QTest::newRow("eight bytes fit before the block's last byte") << block - 9 << 0u << 4;
        QTest::newRow("eight bytes would complete the block") << block - 8 << 0u << 3;
        QTest::newRow("no bytes") << block - 1 << 0u << 0;
    }
    void valuesGrowTheImageAsSingleBytesDo()
    {
        QFETCH(uint, leading);
        QFETCH(uint, overwritten);
        QFETCH(int, width);
        const uint64_t value = 0x8877665544332211u;
        MemoryArea &values = memoryAreas().standard;
        MemoryArea &bytes = memoryAreas().internal;
        for (MemoryArea *area : {&values, &bytes}) {
            area->appendFill(leading, 0xEE);
            for (uint i = 0; i < overwritten; ++i)
                area->emitByte(MemoryArea::Overwrite, 0xCC);
        }
        values.appendValue(value, width);
        // The reference area gets the same value one byte at a time, low byte first, so each
        // growth step happens where single bytes would cause it.
        for (int i = 0; i < width; ++i)
            bytes.emitByte(MemoryArea::Append, uint8_t(value >> (8 * i)));
        QCOMPARE(values.capacity(), bytes.capacity());
        QCOMPARE(values.length(), bytes.length());
        QCOMPARE(values.length(), leading + overwritten + uint(width));
        QCOMPARE(values.writePosition(), bytes.writePosition());
        QCOMPARE(values.currentAddress() - values.base(), bytes.currentAddress() - bytes.base());
        QCOMPARE(image(values), image(bytes));
        // The value was chosen so that its bytes read 11, 22, 33 and so on from the lowest up; the
        // first width of them must end the image.
        QCOMPARE(image(values).right(width), QByteArray::fromHex("1122334455667788").left(width));
    }

    void patchesOutsideTheImageAreRefused()
    {
        MemoryArea &area = currentArea();
        QVERIFY(!patchValue(0, 1, 1));
        area.appendFill(8, 0);
        // Offset 6 plus 4 bytes is 10, past the 8 committed ones. The patch is refused as a whole
        // and not cut to the two bytes that would fit.
        QVERIFY(!patchValue(6, 1, 4));
        // In 32 bits 0xFFFFFFFE + 4 wraps round to 2, which would look like a position inside the
        // image if the range check added the two.
        QVERIFY(!patchValue(0xFFFFFFFE, 1, 4));
        QVERIFY(!patchValue(0, 1, 0));
        QVERIFY(patchValue(4, 0xFFFFFFFF, 4));
        QCOMPARE(image(area), QByteArray::fromHex("00000000ffffffff"));
        // A read that runs past the end still succeeds: offsets 6 and 7 give FF FF and the two
        // missing bytes count as zero.
        QCOMPARE(area.readValue(6, 4), 0xFFFFu);
    }

    // A patch writes its width little-endian and leaves the bytes around it alone.
    void patchesWriteTheirWidthOnly_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("one byte") << 1 << QByteArray::fromHex("ee44eeeeeeee");
        QTest::newRow("two bytes") << 2 << QByteArray::fromHex("ee4433eeeeee");
        QTest::newRow("three bytes") << 3 << QByteArray::fromHex("ee443322eeee");
        QTest::newRow("four bytes") << 4 << QByteArray::fromHex("ee44332211ee");
        QTest::newRow("five bytes are refused") << 5 << QByteArray::fromHex("eeeeeeeeeeee");
    }
    void patchesWriteTheirWidthOnly()
    {
        QFETCH(int, width);
        QFETCH(QByteArray, expected);
        MemoryArea &area = currentArea();
        area.appendFill(6, 0xEE);
        // Five bytes from offset 1 would fit the six in the image exactly, so the last row is
        // refused for its width and not for its position.
        QCOMPARE(area.patchValue(1, 0x11223344, width), width <= 4);
        QCOMPARE(image(area), expected);
    }

    void overwritingBeyondTheEndStaysInsideTheImage()
    {
        MemoryArea &area = currentArea();
        // Overwriting moves neither the length nor the address, but the bytes still need storage.
        // Growth must therefore follow the write position, or the loop would write past the
        // mapping.
        for (int i = 0; i < 200000; ++i)
            area.emitByte(MemoryArea::Overwrite, 0x5A);
        QCOMPARE(area.length(), 0u);
        QVERIFY(area.capacity() >= 200000u);
        QCOMPARE(area.currentAddress(), 0x400000u);
    }

    void alignedEmission_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<int>("leadingBytes");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("generation 2 never pads") << 2 << 1 << QByteArray::fromHex("00a8");
        // The padding comes behind the byte, not before it: A8 goes to offset 1 and two zeros
        // bring the address from 0x400002 up to 0x400004.
        QTest::newRow("generation 3 after an address ending in 1") << 3 << 1 << QByteArray::fromHex("00a80000");
        // Here the byte itself lands on the last place before a multiple of four, so nothing is
        // added.
        QTest::newRow("generation 5 already aligned") << 5 << 3 << QByteArray::fromHex("000000a8");
    }

    void alignedEmission()
    {
        QFETCH(int, generation);
        QFETCH(int, leadingBytes);
        QFETCH(QByteArray, expected);
        MemoryArea &area = currentArea();
        area.appendFill(uint32_t(leadingBytes), 0);
        area.emitByteAligned(MemoryArea::Append, 0xA8, generation);
        QCOMPARE(image(area), expected);
    }

    void alignmentHelpers_data()
    {
        QTest::addColumn<int>("generation");
        QTest::addColumn<uint>("value");
        QTest::addColumn<uint>("n");
        QTest::addColumn<uint>("to4");
        QTest::addColumn<uint>("toN");
        // Rounding starts with generation 3; below that both helpers return the value unchanged.
        QTest::newRow("generation 1") << 1 << 5u << 8u << 5u << 5u;
        QTest::newRow("generation 2") << 2 << 7u << 16u << 7u << 7u;
        QTest::newRow("generation 3") << 3 << 5u << 8u << 8u << 8u;
        QTest::newRow("generation 4 multiple") << 4 << 16u << 16u << 16u << 16u;
        // A divisor of 0 leaves the value as it is, while rounding to 4 does not use the divisor
        // and still turns 9 into 12.
        QTest::newRow("generation 5 zero divisor") << 5 << 9u << 0u << 12u << 9u;
        QTest::newRow("zero") << 3 << 0u << 4u << 0u << 0u;
    }

    void alignmentHelpers()
    {
        QFETCH(int, generation);
        QFETCH(uint, value);
        QFETCH(uint, n);
        QFETCH(uint, to4);
        QFETCH(uint, toN);
        QCOMPARE(alignTo4(value, generation), to4);
        QCOMPARE(alignUpForGeneration(value, n, generation), toN);
    }

    void alignedAddressMovesOnlyTheAddress()
    {
        MemoryArea &area = currentArea();
        area.appendFill(4, 1);
        area.alignCurrentAddress(4);
        QCOMPARE(area.currentAddress(), 0x400004u);
        area.emitByte(MemoryArea::Append, 2);
        // Five bytes put the address at 0x400005, and it moves up to 0x400010 without any filler
        // in the image. From here on address minus base is no longer the offset in the image.
        area.alignCurrentAddress(16);
        QCOMPARE(area.currentAddress(), 0x400010u);
        QCOMPARE(area.writePosition(), 5u);
        area.emitByte(MemoryArea::Append, 3);
        QCOMPARE(area.currentAddress(), 0x400011u);
        QCOMPARE(image(area), QByteArray::fromHex("010101010203"));
    }

    void limitsAndOverflowMessages()
    {
        MemoryAreas &areas = memoryAreas();
        // The limit is the address just behind the last allowed byte: two bytes end at 0x400002
        // and pass, the third does not. init() sets the lowered limits back for the next test.
        areas.standard.setLimit(0x400002);
        areas.standard.appendFill(2, 0);
        QVERIFY(areas.standard.checkLimit());
        areas.standard.appendFill(1, 0);
        QVERIFY(!areas.standard.checkLimit());
        QCOMPARE(areas.standard.overflowMessageId(), 6098);
        // The text gives the bytes used, 3, and the bytes allowed, 2, which is the limit less the
        // base.
        QCOMPARE(areas.standard.overflowText(), QStringLiteral("3( Modul ROM: 2 )"));

        areas.internal.setLimit(areas.internal.base());
        areas.internal.appendFill(1, 0);
        // An alignment of 0 must get through without a division by zero, and the message number
        // must still be available afterwards.
        areas.internal.alignCurrentAddress(0);
        QCOMPARE(areas.internal.overflowMessageId(), 6158);

        areas.spi.setLimit(areas.spi.base());
        areas.spi.appendFill(1, 0);
        QVERIFY(!areas.spi.checkLimit());
        QVERIFY(areas.spi.overflow());
        // This area reports its overflow like the others but has no message number, so 0 must not
        // be taken to mean that everything fitted.
        QCOMPARE(areas.spi.overflowMessageId(), 0);

        // Rewinding clears the overflow as well as the address.
        areas.standard.rewind();
        QVERIFY(!areas.standard.overflow());
        QCOMPARE(areas.standard.currentAddress(), areas.standard.base());
    }

    // An image whose mapping cannot be made ends the compile with the fatal message, as a full
    // compile arena does, and the area stays as it was.
    void anImageThatCannotGrowIsAFatalMessage()
    {
        const ReportedMessages reported;
        MemoryArea &area = currentArea();
        // The limit is set relative to what the process has mapped at this moment, so the room
        // left does not depend on how much the test program itself takes.
        const size_t mapped = mappedBytes();
        QVERIFY(mapped > 0);
        // Results are collected here and compared after the inner scope, when the address space
        // limit is gone again.
        std::vector<int> thrown;
        {
            // Room for the report, far too little for the image's first mapping.
            const AddressSpaceLimit limit(mapped + (size_t(16) << 20));
            if (limit.alreadyLower())
                QSKIP("the address space is limited below what the test sets already");
            QVERIFY(limit.applied());
            try {
                area.emitByte(MemoryArea::Append, 0x42);
            } catch (int value) {
                thrown.push_back(value);
            }
            // A second attempt by another route must fail in the same way, which shows that the
            // first left nothing half set up.
            try {
                area.appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>("xyz"), 3);
            } catch (int value) {
                thrown.push_back(value);
            }
        }
        QCOMPARE(thrown, std::vector<int>({1, 1}));
        const std::vector<std::pair<int, int>> expected{{6134, 2}, {6134, 2}};
        QCOMPARE(reported.numbersAndTypes(), expected);
        QCOMPARE(area.capacity(), 0u);
        QCOMPARE(area.length(), 0u);
        QCOMPARE(area.writePosition(), 0u);
        QCOMPARE(area.currentAddress(), area.base());
        QVERIFY(!area.data());
        // With the limit lifted the same area must take a byte normally, so a failed growth is not
        // remembered.
        area.emitByte(MemoryArea::Append, 0x42);
        QCOMPARE(image(area), QByteArray("\x42"));
    }

    // Past its first eight megabytes the image takes huge pages where its mapping starts on one,
    // and it still grows past its first mapping with its
    // bytes kept: the whole mapping is offered, as the system moves only a mapping in one piece.
    void aLargeImageTakesHugePagesAndStillGrows()
    {
        constexpr uint32_t megabyte = 1 << 20;
        MemoryArea &area = currentArea();
        area.appendFill(7 * megabyte, 0x11);
        // At 7 MB the image is still below the size from which huge pages are asked for; the next
        // fill takes it to 9 MB.
        QVERIFY(!hugePagesOffered(reinterpret_cast<const char *>(area.data())));
        area.appendFill(2 * megabyte, 0x22);
        const auto *start = reinterpret_cast<const char *>(area.data());
        // A system without huge pages has none to offer.
        QCOMPARE(hugePagesOffered(start), transparentHugePagesExist() && reinterpret_cast<uintptr_t>(start) % GrowableRegion::hugePageSize == 0);
        // A page beyond the 8 MB mark must answer like the first one. If just a part of the
        // mapping had been offered, the two would differ.
        QVERIFY(hugePagesOffered(start + 8 * megabyte) == hugePagesOffered(start));
        // A failed growth is thrown as an int; catching it here turns it into an ordinary test
        // failure.
        try {
            area.appendFill(60 * megabyte, 0x33);
        } catch (int) {
            QFAIL("the image could not grow past its first mapping");
        }
        QCOMPARE(area.length(), 69 * megabyte);
        // The pointer is fetched again because growing may have moved the image, which leaves the
        // earlier one invalid.
        const uint8_t *bytes = area.data();
        // The first and last byte of each fill are checked, at the borders of 0, 7, 9 and 69 MB,
        // where a wrong copy or a lost tail would show.
        QCOMPARE(bytes[0], uint8_t(0x11));
        QCOMPARE(bytes[7 * megabyte - 1], uint8_t(0x11));
        QCOMPARE(bytes[7 * megabyte], uint8_t(0x22));
        QCOMPARE(bytes[9 * megabyte - 1], uint8_t(0x22));
        QCOMPARE(bytes[9 * megabyte], uint8_t(0x33));
        QCOMPARE(bytes[69 * megabyte - 1], uint8_t(0x33));
    }

    void positionsFollowTheImageWhereItMoves()
    {
        // Appends go through a pointer into the image: a mapping that moves as it grows past its
        // first 64 MB carries the write position, the length and a moved address along. A page
        // mapped right behind the first mapping makes it move.
        constexpr uint32_t span = 70u << 20;
        MemoryArea &area = currentArea();
        area.appendFill(3, 1);
        // The address is moved away from base + 3, so a growth step that worked the address out
        // from the length would be noticed.
        area.setCurrentAddress(0x400100);
        const uint8_t *first = area.data();
        // The flag keeps the call from replacing a mapping that is already there. If it fails for
        // that reason, the existing mapping is in the way of growing in place just as well.
        void *blocker = mmap(const_cast<uint8_t *>(first) + (64u << 20), 4096, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // The check macros return from the function on failure, so the page is released by a guard
        // and not by a call at the end.
        const auto unblock = qScopeGuard([blocker] {
            if (blocker != MAP_FAILED)
                munmap(blocker, 4096);
        });
        try {
            area.appendFill(span, 2);
        } catch (int) {
            QFAIL("the image could not grow past its first mapping");
        }
        // The old pointer is compared but not read, since its mapping is gone by now. Without this
        // check the rest could pass on an image that never moved.
        QVERIFY(area.data() != first);
        QCOMPARE(area.writePosition(), 3 + span);
        QCOMPARE(area.length(), 3 + span);
        QCOMPARE(area.currentAddress(), 0x400100 + span);
        area.emitByte(MemoryArea::Append, 9);
        area.appendValue(0x0807, 2);
        // The fill ends at offset 2 + span. Its last byte 02 is followed by 09 and by the value's
        // 07 and 08, which read as 0x08070902.
        QCOMPARE(area.readValue(2 + span, 4), 0x08070902u);
        QCOMPARE(area.length(), 6 + span);
        QCOMPARE(area.currentAddress(), 0x400103 + span);
        QVERIFY(area.patchValue(0, 0xAB, 1));
        // A patch sets the address back to base + length, so the distance added by
        // setCurrentAddress() is lost. Code that moves the address on purpose has to allow for
        // that.
        QCOMPARE(area.currentAddress(), area.base() + 6 + span);
        QCOMPARE(area.data()[0], uint8_t(0xAB));
    }

    // A spilling area and one that holds its image whole take the same appends, patches near
    // and far and reads; the spilling one keeps its first bytes and a window in memory, the rest
    // in a file without a name, and hands over, patches and reads every byte as the other does.
    void aSpillingAreaKeepsEveryByteReachable_data()
    {
        QTest::addColumn<uint32_t>("window");
        QTest::addColumn<uint32_t>("keep");
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("narrow window, nothing kept") << 4096u << 0u << true;
        QTest::newRow("window of blocks, one kept") << 3 * MemoryArea::blockSize << MemoryArea::blockSize << true;
        QTest::newRow("production window") << MemoryArea::spillWindow << MemoryArea::spillKeep << true;
        // No file can be made: the image stays whole in memory.
        QTest::newRow("folder missing") << 4096u << 0u << false;
    }

    void aSpillingAreaKeepsEveryByteReachable()
    {
        QFETCH(uint32_t, window);
        QFETCH(uint32_t, keep);
        QFETCH(bool, folderExists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString target = folderExists ? dir.filePath("prog.ovr") : dir.filePath("missing/prog.ovr");
        MemoryArea &spilling = memoryArea(MemoryArea::Standard);
        MemoryArea &whole = memoryArea(MemoryArea::Internal);
        // The system files stay in memory before the code.
        constexpr uint32_t pinned = 5000;
        // These bytes are in place before spilling starts and must stay reachable in one piece to
        // the end, even in the rows that keep nothing else.
        for (MemoryArea *area : {&spilling, &whole})
            area->appendFill(pinned, 0x5A);
        spilling.startSpilling(target, window, keep);

        // The fixed seed gives the same sequence in each run, so a failure can be repeated.
        std::mt19937 random(67);
        // Records are up to 300 bytes, and the padded append may read on to the end of a chunk, so
        // the source is longer than any record.
        std::vector<uint8_t> source(4 * MemoryArea::chunk + 300);
        for (uint8_t &byte : source)
            byte = uint8_t(random());
        // The length must not be 0, as it is the divisor; the pinned bytes see to that.
        const auto anywhere = [&random](uint32_t length) { return uint32_t(random() % length); };
        while (whole.length() < 3 * 1024 * 1024) {
            // Of the sixteen kinds, 0 to 4 append a byte, 5 to 7 a value, 8 and 9 a padded record,
            // 10 a fill, and 11 to 15 patch and read.
            const uint32_t kind = random() % 16;
            const uint32_t n = 1 + random() % 300;
            const uint32_t value = random();
            if (kind < 5) {
                for (MemoryArea *area : {&spilling, &whole})
                    area->emitByte(MemoryArea::Append, uint8_t(value));
            } else if (kind < 8) {
                const uint64_t wide = uint64_t(value) << 32 | random();
                for (MemoryArea *area : {&spilling, &whole})
                    area->appendValue(wide, int(1 + value % 8));
            } else if (kind < 10) {
                uint8_t *a = spilling.appendPaddedBytesAt(source.data(), n);
                uint8_t *b = whole.appendPaddedBytesAt(source.data(), n);
                QVERIFY(a && b);
                // The record is completed through the pointers before anything else is appended,
                // as a later append may move or spill the bytes they lead to.
                a[n - 1] = b[n - 1] = uint8_t(value);
            } else if (kind == 10) {
                // Now and then a fill is far longer than the narrow window, so one call has to
                // push many windows' worth of bytes through.
                const uint32_t fill = value % 97 == 0 ? 200000 : n;
                for (MemoryArea *area : {&spilling, &whole})
                    area->appendFill(fill, uint8_t(value));
            } else {
                // Mostly near the end, where jumps are completed; else anywhere, the system
                // bytes and spilled code among them.
                const uint32_t length = whole.length();
                // Kinds 11 to 13 pick one of the last 2000 bytes, 14 and 15 any byte of the image.
                const uint32_t position = kind < 14 ? length - 1 - anywhere(qMin<uint32_t>(length, 2000)) : anywhere(length);
                const int width = int(1 + value % 4);
                // Close to the end a patch may reach past the last byte. Both areas must then
                // refuse it alike, so the results are compared and not required to be true.
                QCOMPARE(spilling.patchValue(position, value, width), whole.patchValue(position, value, width));
                const uint32_t probe = anywhere(length);
                QCOMPARE(spilling.readValue(probe, 4), whole.readValue(probe, 4));
            }
            // Checking after each step, and not just at the end, stops the test at the operation
            // where the two areas part.
            QCOMPARE(spilling.writePosition(), whole.writePosition());
            QCOMPARE(spilling.currentAddress() - spilling.base(), whole.currentAddress() - whole.base());
        }
        QCOMPARE(spilling.length(), whole.length());
        QCOMPARE(spilling.spilledBytes() > 0, folderExists);
        QVERIFY(spilling.bytesAt(0, pinned));
        // One pointer to the whole image exists only while nothing has been spilled, so callers
        // that need all bytes have to go through readBytes().
        QCOMPARE(spilling.bytesAt(0, spilling.length()) != nullptr, !folderExists);
        QByteArray handedOver;
        // The bytes arrive in pieces through the callback and are joined in the order they come,
        // so a swapped or repeated piece would spoil the comparison.
        QVERIFY(spilling.readBytes(0, spilling.length(), [&handedOver](const uint8_t *bytes, uint32_t n) {
            handedOver.append(reinterpret_cast<const char *>(bytes), int(n));
        }));
        QVERIFY(handedOver == image(whole));
        // Three bytes from length - 2 reach one past the end, and the request is refused as a
        // whole.
        QVERIFY(!spilling.readBytes(spilling.length() - 2, 3, [](const uint8_t *, uint32_t) {}));
        // The spill file never had a name, or has none any more.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void trackRangeKeepsTheExtremes()
    {
        MemoryArea &area = currentArea();
        area.trackRange();
        area.appendFill(0x20, 0);
        // The range follows the current address at each call: 0x400000 the first time, 0x400020
        // after the fill. The higher second address must not replace the lowest one.
        area.trackRange();
        QCOMPARE(area.lowestAddress(), 0x400000u);
        QCOMPARE(area.highestAddress(), 0x400020u);
        area.reset();
        QCOMPARE(area.lowestAddress(), 0u);
        QCOMPARE(area.highestAddress(), 0u);
    }
};

// The generated main() sets up an application without a GUI. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMemoryArea)
#include "tst_memoryarea.moc"
