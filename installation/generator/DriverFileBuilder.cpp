/*
 * Assembles a device-driver file front to back from a DriverFileSpec. One build pass writes the
 * bytes and notes in a Layout where fields fall; plainFile keeps the bytes and layoutOf the
 * offsets, so both agree for the same spec. Header words that depend on later positions are
 * written as zero and patched at the end.
 */
#include "installation/generator/DriverFileBuilder.h"

#include "compiler/runfile/ByteWriter.h"
#include "compiler/sysfiles/DriverFileFormat.h"
#include "compiler/sysfiles/InstalledFile.h"

using namespace DriverFileFormat;

DriverFileSpec::DriverFileSpec(int generation_)
    : generation(generation_)
{
    // Words the linking relocates, with the two it keeps: 0 and 0xFFFF.
    for (int i = 0; i < int(addressWords.size()); ++i)
        addressWords[size_t(i)] = 0x100 + 4 * uint32_t(i);
    // These two replace values of the loop above, where word 5, for example, gets 0x100 + 20 =
    // 0x114.
    addressWords[3] = unrelocatedWord;
    addressWords[7] = 0;
    ramRequests[0] = {64, 0};
    ramRequests[1] = {100, 4};
    for (int i = 0; i < int(entries.size()); ++i)
        entries[size_t(i)] = {uint8_t(i + 1), 0x200 + 8 * uint32_t(i)};
    entries[9] = {0, 0};
    for (int i = 0; i < 32; ++i)
        code.append(char(0xD0 + i));
}

namespace DriverFileBuilder {

namespace {

// Writes the file, recording where its fields land.
QByteArray build(const DriverFileSpec &spec, Layout &layout)
{
    const Kind &kind = kindOfGeneration(spec.generation);
    // The padding depends on kind.code, so field offsets can differ between generations and are
    // read from out.position() instead of being constants.
    const auto padTo4 = [&kind](ByteWriter &out) { out.padTo(uint32_t(align(out.position(), kind.code))); };
    ByteWriter out;
    out.u32(kind.magic);
    for (int i = 0; i < headerWordCount; ++i)
        out.u32(0);
    // Taken before the padding, so the length in header word 7 includes it.
    const uint32_t start = out.position();
    padTo4(out);
    layout.versionBlock = out.position();
    out.u32(kind.versionMagic);
    out.u8(0xA1);
    padTo4(out);
    out.u32(0x11111111);
    out.u32(0x22222222);
    out.u32(0x33333333);
    for (uint8_t byte : spec.versionBytes)
        out.u8(byte);
    out.u8(0xB2);
    for (int i = 0; i < skippedAfterVersion; ++i)
        out.u8(uint8_t(0x40 + i));
    padTo4(out);
    layout.addressTable = out.position();
    for (uint32_t word : spec.addressWords)
        out.u32(word);
    for (int i = 0; i < ramRequestCount; ++i) {
        padTo4(out);
        out.u32(spec.ramRequests[size_t(i)].size);
        out.u8(spec.ramRequests[size_t(i)].exponent);
        padTo4(out);
        layout.ramRequests[i] = out.position();
        out.u32(0xEEEEEEEE);
    }
    for (int i = 0; i < entryCount; ++i) {
        out.u8(spec.entries[size_t(i)].kind);
        padTo4(out);
        layout.entryAddresses[i] = out.position();
        out.u32(spec.entries[size_t(i)].address);
    }
    // Rounding an odd end up, say 301 to 302, puts the 16-bit value behind the tail on an even
    // offset.
    uint32_t tailEnd = out.position() + tailSize;
    if (isAligned(kind.code))
        tailEnd += tailEnd % 2;
    for (uint32_t i = 0; out.position() < tailEnd; ++i)
        out.u8(uint8_t(0x70 + i));
    const uint32_t fixedEnd = out.position() + 2;
    out.u16(spec.value);
    layout.code = out.position();
    out.raw(spec.code);

    // The four extra bytes stand for the checksum, which is not in these bytes yet; the length in
    // word 7 leaves it out.
    const uint32_t fileSize = out.position() + 4;
    out.patchU32(headerOffset, fileSize);
    out.patchU32(headerOffset + 4 * 5, start);
    if (isAligned(kind.code))
        out.patchU32(headerOffset + 4 * 6, fixedEnd);
    out.patchU32(headerOffset + 4 * 7, out.position() - start);
    return out.bytes();
}

} // namespace

QByteArray plainFile(const DriverFileSpec &spec)
{
    Layout layout;
    return build(spec, layout);
}

Layout layoutOf(const DriverFileSpec &spec)
{
    Layout layout;
    build(spec, layout);
    return layout;
}

QByteArray driverFile(const DriverFileSpec &spec)
{
    return InstalledFile::seal(plainFile(spec));
}

} // namespace DriverFileBuilder
