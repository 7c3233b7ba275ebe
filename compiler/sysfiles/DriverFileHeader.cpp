/*
 * Reads a driver file into its kind, version bytes and memory needs, and stops at the first
 * failure with a status. load gets the descrambled bytes into data once their checksum matches,
 * identify picks the kind from suffix and magic, and readFixedPart walks the layout. That walk
 * aligns positions by m_kind, which must therefore be set before it.
 */
#include "sysfiles/DriverFileHeader.h"

#include "platform/ExactCaseFileInfo.h"
#include "platform/NativeFile.h"
#include "runfile/ByteView.h"
#include "sysfiles/DriverFileFormat.h"

#include <algorithm>

int DriverFileHeader::load(const QString &path)
{
    status = Valid;
    m_kind = 0;
    m_ramSize = 0;
    m_flashSize = 0;
    const ExactCaseFileInfo info(path);
    NativeFile file;
    if (file.openForReading(info.filePath()) != NativeFile::Opened)
        return status = CannotRead;
    // A file that cannot be read whole has no matching checksum.
    if (!readAllWithChecksum(file) || !checksumMatches())
        return status = ChecksumMismatch;
    return identify(info.suffix());
}

int DriverFileHeader::identify(const QString &suffix)
{
    // Reset here as well, because identify can be called on data without load.
    status = Valid;
    m_kind = 0;
    m_ramSize = 0;
    m_flashSize = 0;
    length = int32_t(data.size());
    uint32_t magic = 0;
    const DriverFileFormat::Kind *kind = length > 3 && ByteView(data).u32(0, magic)
                                             ? DriverFileFormat::kindOf(suffix, magic)
                                             : nullptr;
    if (!kind)
        return status = UnknownKind;
    m_kind = kind->code;
    if (!readFixedPart() || m_versionMagic != kind->versionMagic)
        return status = Damaged;
    return status;
}

uint32_t DriverFileHeader::roundedRamSize(uint32_t size, uint8_t exponent)
{
    // Exponents 0 and 255 leave the size alone. Others raise it to a multiple of a power of two:
    // with exponent 3, 10 becomes 16 and 5 becomes 8.
    if (exponent == 0 || exponent == 255)
        return size;
    const uint64_t m = uint64_t(1) << (exponent % 32);
    const uint64_t rounded = size < m ? m : (uint64_t(size) + m - 1) / m * m;
    return uint32_t(rounded);
}

bool DriverFileHeader::readFixedPart()
{
    using namespace DriverFileFormat;
    const ByteView view(data);
    ByteCursor words(view, headerOffset);
    for (uint32_t &word : header)
        word = words.u32();
    if (!words.ok())
        return false;

    const auto aligned = [this](uint64_t p) { return align(p, m_kind); };
    ByteCursor block(view, aligned(header[5]));
    m_versionMagic = block.u32();
    block.u8();
    // The three words begin 5 bytes into the block for the unaligned kinds, 8 bytes for the
    // aligned ones.
    ByteCursor blockWords(view, aligned(block.position()));
    for (int i = 0; i < 3; ++i)
        blockWords.u32();
    for (uint8_t &byte : m_versionBytes)
        byte = blockWords.u8();
    blockWords.u8();
    if (!block.ok() || !blockWords.ok())
        return false;

    uint64_t p = aligned(blockWords.position() + skippedAfterVersion) + 4 * addressWordCount;
    uint64_t ram = 0;
    for (int i = 0; i < ramRequestCount; ++i) {
        p = aligned(p);
        uint32_t size = 0;
        uint8_t exponent = 0;
        if (!view.u32(p, size) || !view.u8(p + 4, exponent))
            return false;
        p = aligned(p + 5) + 4;
        // An empty request must skip the rounding, which would turn 0 into a whole unit, 8 for
        // exponent 3.
        if (size != 0)
            ram += roundedRamSize(size, exponent);
    }
    // The entries are not read; the loop only finds q, where the tenth one starts.
    uint64_t q = p;
    for (int i = 0; i < entryCount; ++i) {
        q = aligned(p + 1);
        p = q + 4;
    }
    uint64_t end = q + 4 + tailSize;
    if (isAligned(m_kind))
        end += end % 2;
    const uint64_t headerPart = end + 2 - header[5];
    // The checksum in the last four bytes is no part of the driver.
    if (end + 2 > uint64_t(length) - std::min<uint64_t>(uint64_t(length), 4))
        return false;
    m_ramSize = uint32_t(ram);
    // header[7] counts when it is set, header[0] otherwise; the part from the version block to the
    // end is taken off.
    m_flashSize = int32_t((header[7] != 0 ? header[7] : header[0]) - uint32_t(headerPart));
    return true;
}
