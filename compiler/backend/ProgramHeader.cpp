/*
 * Resets the program header for a compile and reads little-endian service fields, where bytes past
 * the end count as 0.
 */
#include "backend/ProgramHeader.h"

#include "backend/BackendState.h"

namespace {

constexpr int programNameCapacity = 127;

} // namespace

uint32_t ServiceRecord::value(int offset, int width) const
{
    uint32_t out = 0;
    for (int i = 0; i < width && offset + i < size; ++i)
        out |= uint32_t(bytes[size_t(offset + i)]) << (8 * i);
    return out;
}

void initProgramHeader(const QByteArray &outputBase, const QByteArray &runFileExtension)
{
    ProgramHeader &header = backend().header;
    header = ProgramHeader();
    // A 4-byte extension leaves 123 bytes for the base, so a long name never loses its extension.
    const int room = qMax(0, programNameCapacity - runFileExtension.size());
    header.programName = outputBase.toUpper().left(room) + runFileExtension;
}
