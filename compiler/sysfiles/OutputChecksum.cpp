/*
 * Keeps running checksums of output data and stores them, together with an encoded length word and
 * security-code copies, in their byte layout. Lane 0 serves the single-lane modes, lanes 1 to 3
 * run together in three-lane mode. A pass starts with reset(), goes through add() piece by piece
 * and ends in writeChecksum(), while verifyData() does the same for a complete block already in
 * memory. The encoding is an exclusive-or with bytes of one key table.
 */
#include "sysfiles/OutputChecksum.h"

#include "runfile/KeyTables.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/SysfilesState.h"

namespace {

const uint32_t startWeight[4] = {1, 5, 77, 23};
const uint32_t weightStep[4] = {2, 2, 4, 6};

// First key byte of each lane's encoding (lanes 1..3) and of the remote-loading length word.
const int laneKey[4] = {0, 50, 104, 83};
const int lengthWordKey = 23;

const int maxSecurityCodeLength = 32;

// Bytes beyond `available` count as 0, so the two bytes 34 12 (hexadecimal) give 0x1234 and no
// bytes give 0.
uint32_t readLittleEndian32(const uint8_t *bytes, uint32_t available)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < 4 && i < available; ++i)
        value |= uint32_t(bytes[i]) << (8 * i);
    return value;
}

void putLittleEndian32(uint8_t *out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

} // namespace

OutputChecksum &OutputChecksum::shared()
{
    return sysfilesState().checksum;
}

// This also sets the mode back, so another mode has to be chosen after the reset, not before.
void OutputChecksum::reset()
{
    for (int lane = 0; lane < 4; ++lane) {
        m_lanes[lane].sum = 0;
        m_lanes[lane].weight = startWeight[lane];
        m_lanes[lane].step = weightStep[lane];
    }
    m_stored = 0;
    m_byteCount = 0;
    m_mode = SingleLaneWithTrailer;
}

void OutputChecksum::add(const uint8_t *bytes, uint32_t n)
{
    if (m_mode == ThreeLanes)
        addWeighted(m_lanes + 1, 3, bytes, n);
    else
        addWeighted(m_lanes, 1, bytes, n);
    m_byteCount += n;
}

void OutputChecksum::verifyData(const uint8_t *bytes, uint32_t n)
{
    // The reset overwrites the mode, and the old one is needed to tell how many bytes at the end
    // are not summed. With 100 bytes and a trailer, 94 are summed and the stored value comes from
    // offsets 94 to 97; without one, 96 are summed.
    const Mode remembered = m_mode;
    reset();
    const uint32_t tail = remembered == SingleLaneWithTrailer ? 6 : 4;
    if (n > tail) {
        add(bytes, n - tail);
        m_stored = readLittleEndian32(bytes + (n - tail), 4);
    } else {
        // Too short to hold a checksum: read what there is, never beyond the data.
        m_stored = readLittleEndian32(bytes, n);
    }
}

// Applying it twice with the same index gives the value back. All four key bytes from
// firstKeyIndex on must lie within the table.
uint32_t OutputChecksum::encode(uint32_t value, int firstKeyIndex)
{
    Q_ASSERT(firstKeyIndex >= 0 && firstKeyIndex + 4 <= int(sizeof KeyTables::linkKey));
    uint32_t key = 0;
    for (int i = 0; i < 4; ++i)
        key |= uint32_t(KeyTables::linkKey[firstKeyIndex + i]) << (8 * i);
    return value ^ key;
}

// Writes 12 bytes in three-lane mode and 4 otherwise. Lane 0 is stored as it is, so its entry in
// laneKey is not used.
uint32_t OutputChecksum::writeChecksum(BinaryFile &file) const
{
    uint8_t bytes[12];
    uint32_t n = 0;
    if (m_mode == ThreeLanes) {
        for (int lane = 1; lane <= 3; ++lane, n += 4)
            putLittleEndian32(bytes + n, encode(m_lanes[lane].sum, laneKey[lane]));
    } else {
        putLittleEndian32(bytes, m_lanes[0].sum);
        n = 4;
    }
    return file.write(bytes, n);
}

// Takes up the first four bytes of the file, which writeEncodedByteCount() later overwrites in
// place.
bool OutputChecksum::writeLengthPlaceholder(BinaryFile &file)
{
    const uint8_t zero[4] = {};
    return file.seek(0, BinaryFile::FromStart) && file.write(zero, 4) == 4;
}

bool OutputChecksum::writeEncodedByteCount(BinaryFile &file, uint32_t count)
{
    uint8_t bytes[4];
    putLittleEndian32(bytes, encode(count, lengthWordKey));
    return file.seek(0, BinaryFile::FromStart) && file.write(bytes, 4) == 4;
}

// The record holds a 16-bit length and up to 32 bytes of code, 34 in all, so the copies start at
// 34 and 68 and the record must have room for 102 bytes. A length of 5 fills bytes 34 to 40 and 68
// to 74. Zero, negative and larger lengths leave the record unchanged.
void encodeSecurityCode(uint8_t *record)
{
    const int length = int16_t(uint16_t(record[0] | (record[1] << 8)));
    if (length <= 0 || length > maxSecurityCodeLength)
        return;
    const struct
    {
        // At full length the first copy uses key bytes 1 to 34 and the second 35 to 68, so they
        // share none.
        int offset;
        int key;
    } copies[2] = {{34, 1}, {68, 35}};
    for (const auto &copy : copies) {
        record[copy.offset] = record[0] ^ KeyTables::linkKey[copy.key];
        record[copy.offset + 1] = record[1] ^ KeyTables::linkKey[copy.key + 1];
        for (int i = 0; i < length; ++i)
            record[copy.offset + 2 + i] = record[2 + i] ^ KeyTables::linkKey[copy.key + 2 + i];
    }
}
