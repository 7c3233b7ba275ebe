/*
 * Hands out RAM for the compiled program: upwards from the base through next, and downwards from
 * the end through allocateDown, with both adding to one count of used bytes. startRamLayout must
 * come first, since it resets this shared state. A symbol stores its address together with a
 * placed mark, so later requests get the same answer. Lack of space does not stop an allocation;
 * it sets a flag that reportRamOverflow turns into a message.
 */
#include "backend/RamAllocator.h"

#include "backend/BackendState.h"
#include "backend/OperandEncoding.h"
#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/ModuleGeneration.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t romConstantMarker = 253;
constexpr uint8_t placedInRam = 1;
constexpr uint32_t temporaryNumericSize = 8;

// The sum is formed in 64 bits so that it cannot wrap past the 32-bit end. Once set, the overflow
// flag stays until the next startRamLayout.
void account(uint64_t n)
{
    RamState &ram = ramState();
    ram.used += n;
    if (uint64_t(ram.base) + ram.used > ram.end)
        ram.overflow = true;
}

uint32_t typeSize(const SymbolEntry *symbol)
{
    return symbol->type && symbol->type->size > 0 ? uint32_t(symbol->type->size) : 0;
}

int lengthWidth()
{
    return ModuleGenerations::stringLengthWidth(backend().target.generation);
}

// The RAM a variable takes, by its kind; temporaries are recognised by their names.
uint64_t ramSizeOf(const SymbolEntry *symbol, bool &isTemporary)
{
    // The longer prefix is tested first, because a string temporary's name also matches the
    // shorter one.
    const bool stringTemporary = std::strncmp(symbol->name(), "$MTEMP_$$", 9) == 0;
    isTemporary = !stringTemporary && std::strncmp(symbol->name(), "$MTEMP_$", 8) == 0;
    if (symbol->kind == SP_ARRAYStrVar) {
        const TypeDescriptor *element = symbol->type;
        while (element && element->code == TypeArray)
            element = element->elementType;
        // Each element needs its own length field: 100 bytes of 10-byte strings with 2-byte
        // lengths take 100 + 10 * 2 = 120.
        const uint64_t bytes = typeSize(symbol);
        const uint64_t length = element && element->size > 0 ? uint64_t(element->size) : 1;
        return bytes + bytes / length * uint64_t(lengthWidth());
    }
    if (symbol->kind == SP_STRINGVar || (symbol->type && symbol->type->code == TypeString && symbol->kind == SP_Variable))
        return stringTemporary ? 0 : uint64_t(lengthWidth()) + typeSize(symbol);
    if (isTemporary)
        return temporaryNumericSize;
    return symbol->size > 0 && symbol->kind == SP_Variable ? uint64_t(symbol->size) : typeSize(symbol);
}

} // namespace

RamState &ramState()
{
    return backend().ram;
}

void startRamLayout(uint32_t base, uint32_t end)
{
    RamState &ram = ramState();
    ram = RamState();
    ram.base = base;
    ram.end = end;
    ram.next = base;
}

bool isPlacedInRam(const SymbolEntry *symbol)
{
    return symbol->layoutByte == placedInRam;
}

// Without a symbol this reserves a plain block, with size 0 taken as 4, or just returns the next
// free address if reserveOnly is set. With a symbol, size is ignored and reserveOnly leaves the
// bytes out of the used count.
uint32_t symbolAddress(SymbolEntry *symbol, uint32_t size, bool reserveOnly)
{
    RamState &ram = ramState();
    if (!symbol) {
        const uint32_t address = ram.next;
        if (!reserveOnly) {
            const uint32_t n = size ? size : 4;
            ram.next += n;
            account(n);
        }
        return address;
    }
    if (symbol->marker == romConstantMarker || isPlacedInRam(symbol))
        return uint32_t(symbol->value.words[0]);
    bool isTemporary = false;
    const uint64_t n = ramSizeOf(symbol, isTemporary);
    const uint32_t address = ram.next;
    symbol->value.words[0] = int32_t(address);
    symbol->layoutByte = placedInRam;
    // next does not move here, so whatever is placed afterwards starts at the same address as this
    // temporary.
    if (isTemporary && reserveOnly)
        return address;
    ram.next = uint32_t(ram.next + n);
    if (uint64_t(address) + n > 0xFFFFFFFFu)
        ram.overflow = true;
    if (!reserveOnly)
        account(n);
    return address;
}

// The first call decides: once the symbol is placed, a different size has no effect.
uint32_t blockAddress(SymbolEntry *symbol, uint32_t size)
{
    if (isPlacedInRam(symbol))
        return uint32_t(symbol->value.words[0]);
    const uint32_t address = symbolAddress(nullptr, size, false);
    symbol->value.words[0] = int32_t(address);
    symbol->layoutByte = placedInRam;
    return address;
}

uint32_t allocateWorkArea(uint32_t n)
{
    RamState &ram = ramState();
    ram.next += n;
    account(n);
    // This is the address of the area's last byte: 16 bytes from 0x100 return 0x10F.
    return ram.next - 1;
}

// Counts bytes without moving next, so the result follows from the used total and not from the
// last placement.
uint32_t accountRam(uint32_t n)
{
    account(n);
    return uint32_t(ramState().base + ramState().used);
}

// The unit is 2 to the exponent: 20 with exponent 4 gives 32, and a size of 0 still takes a whole
// unit. Exponents up to 0 or from 255 on leave the size alone.
uint64_t alignUp(uint64_t size, int exponent)
{
    if (exponent <= 0 || exponent >= 255)
        return size;
    const uint64_t unit = uint64_t(1) << (exponent > 62 ? 62 : exponent);
    return size < unit ? unit : (size + unit - 1) / unit * unit;
}

uint32_t allocateDown(uint32_t n, int alignment)
{
    RamState &ram = ramState();
    const uint64_t rounded = alignUp(n, alignment);
    const uint32_t top = ram.downStarted ? ram.downTop : ram.end;
    ram.downStarted = true;
    // A block larger than what lies below the top wraps to nothing: it is taken as the
    // whole space below the top and reported as an overflow.
    uint64_t address = rounded > top ? 0 : top - rounded;
    // Alignment 0 means a multiple of the block's own size: 300 bytes below 1000 start at 600, not
    // 700. A positive alignment rounds down to its power of two.
    if (alignment == 0 && n != 0)
        address -= address % n;
    else if (alignment > 0 && alignment < 255)
        address -= address % (uint64_t(1) << (alignment > 31 ? 31 : alignment));
    if (rounded > top)
        ram.overflow = true;
    // Counts the gap left by rounding as well, 400 bytes in that example.
    account(top - address);
    ram.downTop = uint32_t(address);
    return ram.downTop;
}

void beginLocalAllocation(uint32_t size)
{
    RamState &ram = ramState();
    ram.localBase = symbolAddress(nullptr, size ? size : 4, false);
    ram.localEnd = ram.localBase + (size ? size : 4);
    ram.localNext = ram.localBase;
    ram.localPlacements = 0;
}

// Frees the whole local region for reuse, so later placements overlay the earlier ones.
void resetLocalAllocation()
{
    RamState &ram = ramState();
    ram.localNext = ram.localBase;
    ram.localPlacements = 0;
}

uint32_t allocateLocal(SymbolEntry *symbol, int32_t needed)
{
    RamState &ram = ramState();
    const uint32_t width = uint32_t(lengthWidth());
    const uint32_t room = ram.localEnd > ram.localNext ? ram.localEnd - ram.localNext : 0;
    // The length field comes out of the room first: with 8 bytes left and a 2-byte length, a
    // string that needs 10 gets 6. The shortened capacity is stored as the size of the symbol and
    // of its type.
    const uint32_t capacity = std::min(uint32_t(std::max(needed, 0)), room > width ? room - width : 0);
    const uint32_t address = ram.localNext;
    symbol->value.words[0] = int32_t(address);
    symbol->storageClass = StorageClass::global;
    symbol->size = int32_t(capacity);
    if (symbol->type)
        symbol->type->size = int32_t(capacity);
    ram.localNext = address + std::min(room, capacity + width);
    ++ram.localPlacements;
    return address;
}

void reportRamOverflow(int line)
{
    const RamState &ram = ramState();
    if (!ram.overflow)
        return;
    const QByteArray extra = QByteArray::number(qulonglong(ram.used)) + "( Modul RAM: " + QByteArray::number(qulonglong(compilerState().ramSize)) + " )";
    reportMessageId(MessageId::NotEnoughRam, extra, line);
}
