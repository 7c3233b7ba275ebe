/*
 * Appends one element of a FLASH data block to the current memory area, choosing by the symbol's
 * kind between a number, a string and a stretch of a file. The caller adds up the returned counts
 * to get the size of the block, so each path has to return just what it appended.
 */
#include "backend/FlashDataItem.h"

#include "backend/BackendState.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "common/SourceFileNames.h"
#include "datafilters/DataFilters.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/BinaryFile.h"
#include "sysfiles/ModuleGeneration.h"

#include <cstring>
#include <vector>

namespace {

uint32_t emitNumber(double value, int kind)
{
    static const int widths[] = {1, 2, 4, 8};
    // The kind is also the index into the widths, so a number marked FlashCountedString stops here
    // and yields no bytes.
    if (kind < FlashByte || kind > FlashReal)
        return 0;
    const int width = widths[kind];
    if (kind == FlashReal) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        appendValue(bits, width);
    } else {
        // The signed step drops the fraction and keeps negative numbers in two's complement: 2.9
        // becomes 2, and -1 as a FlashByte becomes 0xFF.
        appendValue(uint64_t(int64_t(value)), width);
    }
    return uint32_t(width);
}

uint32_t emitString(const SymbolEntry *element, int kind)
{
    // The length comes from the type, not from a terminator, so zero bytes inside the text are
    // kept. Without a type it is 0, and a counted string still gets its length field.
    const uint32_t length = element->type && element->type->size > 0 ? uint32_t(element->type->size) : 0;
    uint32_t emitted = 0;
    if (kind == FlashCountedString) {
        const int width = ModuleGenerations::stringLengthWidth(backend().target.generation);
        appendValue(length, width);
        emitted += uint32_t(width);
    }
    if (length > 0)
        currentArea().appendBytes(MemoryArea::Append, reinterpret_cast<const uint8_t *>(element->name()), length);
    return emitted + length;
}

uint32_t emitFile(const SymbolEntry *element, uint32_t offset, uint32_t length, int line)
{
    const QByteArray written(element->name());
    QByteArray name = written;
    BinaryFile file;
    if (!findDataFile(name) || !file.open(SourceFileNames::toFileSystemPath(name), BinaryFile::Read)) {
        reportMessageId(MessageId::FlashDataFileCannotBeOpened, written, line);
        return 0;
    }
    const uint32_t size = file.size();
    // An empty file (the output of a filter that produces nothing) contributes no bytes.
    if (size == 0 && offset == 0 && length == 0)
        return 0;
    // An empty file asked for with an offset or a length ends here too, since no offset lies below
    // a size of 0.
    if (offset >= size) {
        reportMessageId(MessageId::OffsetBeyondFile, written, line);
        return 0;
    }
    // For a file of 100 bytes and offset 90, length 0 takes the last 10 bytes; length 20 gives
    // those 10, then 10 zeros, and a warning.
    const uint32_t count = length ? length : size - offset;
    if (length && uint64_t(offset) + length > size)
        reportMessageId(MessageId::FlashDataCutAtEndOfFile, written, line, SeverityWarning);
    // Bytes behind the end of the file are zero.
    std::vector<uint8_t> bytes(count, 0);
    file.seek(offset, BinaryFile::FromStart);
    file.read(bytes.data(), count);
    if (count > 0)
        currentArea().appendBytes(MemoryArea::Append, bytes.data(), count);
    return count;
}

} // namespace

uint32_t emitFlashDataItem(const SymbolEntry *element, int kind, uint32_t offset, uint32_t length, int line)
{
    if (!element)
        return 0;
    switch (element->kind) {
    case SP_Num:
    case SP_DataLabel:
        return emitNumber(element->value.number, kind);
    case SP_STRING_Text:
    case SP_STRING_Code:
        return emitString(element, kind);
    case SP_FileName_Const:
        return emitFile(element, offset, length, line);
    default:
        return 0;
    }
}
