/*
 * Emits the instruction blocks that clear a scope's variables. generateVarInit walks the symbols
 * in order, and classOf sorts them into one list per class, noting address, element count and
 * length. InitBlock then writes the lists in class order, keeping a running size so that it can
 * close a full block and open another. Its size sums must match what emitEntries writes, or a
 * block could outgrow its length field.
 */
#include "backend/VariableInit.h"

#include "backend/BackendState.h"
#include "backend/InstructionEmitter.h"
#include "backend/OperandEncoding.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/ModuleGeneration.h"

#include <array>
#include <vector>

namespace {

constexpr uint8_t initialisationOpcode = 5;
constexpr uint8_t blockEndOpcode = 254;
constexpr uint8_t romConstantMarker = 253;

// The entries a block may hold. A one-byte length field counts the start address, the entries
// and the end opcode of up to two bytes.
uint32_t largestBlock()
{
    return lengthFieldWidth() == 1 ? 255 - 4 - 2 : 32766;
}

uint32_t largestEntryBytes()
{
    return lengthFieldWidth() == 1 ? largestBlock() : 32767;
}

// The classes in the order of the block, with their entry codes in a task and in a
// subroutine and the zero bytes that stand for their value.
struct VariableClass
{
    bool array;
    bool fifo;
    uint8_t taskCode;
    uint8_t subroutineCode;
    uint32_t zeroBytes; // string arrays: the width of the element length instead
};
constexpr int classCount = 11;
// Rows are found by position: classOf returns the type code itself for rows 0 to 3 and the code
// plus 4 for rows 4 to 7. Reordering them would give variables the wrong entry code.
constexpr std::array<VariableClass, classCount> classes = {{
    {false, false, 0, 12, 1},
    {false, false, 1, 13, 2},
    {false, false, 2, 14, 4},
    {false, false, 3, 15, 8},
    {true, false, 4, 16, 1},
    {true, false, 5, 17, 2},
    {true, false, 6, 18, 4},
    {true, false, 7, 19, 8},
    {false, false, 8, 20, 0},
    {true, false, 10, 22, 0},
    {false, true, 0, 0, 0},
}};
constexpr int stringVariables = 8;
constexpr int stringArrays = 9;
constexpr int fifos = 10;

struct Item
{
    uint32_t address;
    uint32_t elementCount;
    uint32_t elementLength;
};

int lengthWidth()
{
    return ModuleGenerations::stringLengthWidth(backend().target.generation);
}

// Goes down through nested arrays to the innermost element type; null if the chain ends without
// one.
const TypeDescriptor *elementOf(const TypeDescriptor *type)
{
    while (type && type->code == TypeArray)
        type = type->elementType;
    return type;
}

uint32_t sizeOf(const TypeDescriptor *type)
{
    return type && type->size > 0 ? uint32_t(type->size) : 0;
}

// Which list a variable goes to, -1 for none.
int classOf(const SymbolEntry *entry, Item &item)
{
    item.address = uint32_t(entry->value.words[0]);
    const TypeDescriptor *type = entry->type;
    if (entry->kind == SP_FIFOVar)
        return fifos;
    if (entry->kind == SP_STRINGVar || (entry->kind == SP_Variable && type && type->code == TypeString))
        return stringVariables;
    if (entry->kind == SP_Variable)
        return type && type->code >= TypeByte && type->code <= TypeReal ? type->code : -1;
    if (entry->kind != SP_ARRAYVar && entry->kind != SP_ARRAYStrVar)
        return -1;
    const TypeDescriptor *element = elementOf(type);
    if (entry->kind == SP_ARRAYStrVar || (element && element->code == TypeString)) {
        // The count is the upper bound of the array's own index, or 0 without an index type. The
        // length covers the string and its length field.
        const auto *index = type && type->code == TypeArray ? static_cast<const TypeDescriptor *>(type->indexType) : nullptr;
        item.elementCount = index ? uint32_t(index->upper) : 0;
        item.elementLength = sizeOf(element) + uint32_t(lengthWidth());
        return stringArrays;
    }
    if (!element || element->code < TypeByte || element->code > TypeReal)
        return -1;
    // Dividing the whole size by the innermost element's covers all dimensions: a 3 by 4 array of
    // 2-byte elements gives 24 / 2 = 12. An element size of 0 gives 0 instead of a division by
    // zero.
    item.elementCount = sizeOf(element) ? sizeOf(type) / sizeOf(element) : 0;
    return 4 + element->code;
}

class InitBlock
{
public:
    explicit InitBlock(bool subroutine)
        : m_subroutine(subroutine)
        , m_addressWidth(subroutine ? 2 : 4)
    {
        open();
    }

    void emitClass(int index, const std::vector<Item> &items)
    {
        const VariableClass &c = classes[size_t(index)];
        if (c.fifo || items.empty())
            return;
        const uint32_t entryBytes = arrayEntryBytes(c);
        // Entry code, 2-byte count and the zero value are written once per run of plain variables,
        // followed by the addresses. Three 2-byte variables in a task take 5 + 3 * 4 = 17 bytes.
        const uint32_t fixed = 3 + c.zeroBytes;
        const auto bytesFor = [&](size_t n) { return c.array ? uint32_t(n) * entryBytes : fixed + uint32_t(n) * m_addressWidth; };
        // A class that does not fit behind the earlier ones moves to a new block as a whole: with
        // 32000 bytes used and 1000 needed, the limit of 32766 is passed. An empty block is kept,
        // since a new one would have no more room.
        if (m_size > 0 && m_size + bytesFor(items.size()) > largestBlock())
            reopen();
        size_t next = 0;
        while (next < items.size()) {
            const size_t remaining = items.size() - next;
            if (bytesFor(remaining) > largestBlock()) {
                // Splits a class too large even for an empty block. With a one-byte length field,
                // 1-byte variables in a task give (249 - 4) / 4 = 61 per block. The fit cannot
                // exceed what remains, because the remainder has just been found too large.
                const size_t fit = c.array ? largestEntryBytes() / entryBytes : (largestEntryBytes() - fixed) / m_addressWidth;
                emitEntries(c, items, next, fit);
                next += fit;
                reopen();
            } else {
                emitEntries(c, items, next, remaining);
                m_size += bytesFor(remaining);
                next = items.size();
            }
        }
    }

    void close()
    {
        // The end opcode must come before closeInstruction so that the length includes it.
        appendValue(translateOpcode(blockEndOpcode), ModuleGenerations::opcodeWidth(backend().target.generation));
        closeInstruction(m_lengthField);
    }

private:
    void open()
    {
        m_lengthField = emitInstructionHead(initialisationOpcode);
        // The start address names the byte right behind its own four bytes, where the entries
        // begin: written at 100, it holds 104.
        emitCodeAddress(currentCodeAddress() + 4);
        m_size = 0;
    }

    void reopen()
    {
        close();
        open();
    }

    uint32_t arrayEntryBytes(const VariableClass &c) const
    {
        // String arrays have no zero value and carry their element length instead. An array of
        // 4-byte elements in a subroutine takes 1 + 4 + 4 + 2 = 11 bytes.
        const uint32_t lengthBytes = c.zeroBytes ? c.zeroBytes : uint32_t(lengthWidth());
        return 1 + 4 + lengthBytes + m_addressWidth;
    }

    void emitEntries(const VariableClass &c, const std::vector<Item> &items, size_t first, size_t n)
    {
        const uint8_t code = m_subroutine ? c.subroutineCode : c.taskCode;
        if (!c.array) {
            appendValue(code, 1);
            appendValue(n, 2);
            appendValue(0, int(c.zeroBytes));
            for (size_t i = first; i < first + n; ++i)
                emitAddress(items[i].address);
            return;
        }
        // Arrays differ in element count, so the code is repeated for each one instead of shared
        // by a run.
        for (size_t i = first; i < first + n; ++i) {
            appendValue(code, 1);
            appendValue(items[i].elementCount, 4);
            if (c.zeroBytes)
                appendValue(0, int(c.zeroBytes));
            else
                appendValue(items[i].elementLength, lengthWidth());
            emitAddress(items[i].address);
        }
    }

    // Task scopes list RAM addresses, subroutines frame offsets.
    void emitAddress(uint32_t address) const
    {
        if (m_subroutine)
            appendValue(address, int(m_addressWidth));
        else
            emitRamAddress(address);
    }

    bool m_subroutine;
    uint32_t m_addressWidth;
    uint32_t m_lengthField = 0;
    uint32_t m_size = 0;
};

} // namespace

void generateVarInit(const SymbolTable *scope, bool subroutine)
{
    std::array<std::vector<Item>, classCount> lists;
    bool any = false;
    for (const SymbolEntry *entry = scope ? scope->first : nullptr; entry; entry = entry->orderLink) {
        // Skipped entries do not set `any`, so a scope holding nothing else emits no block.
        if (entry->name()[0] == '$' || entry->storageClass == 2 || entry->marker == romConstantMarker)
            continue;
        Item item{};
        const int index = classOf(entry, item);
        if (index < 0)
            continue;
        lists[size_t(index)].push_back(item);
        any = true;
    }
    if (!any)
        return;
    // The constructor already emits the instruction head, so the test for an empty scope has to
    // come first.
    InitBlock block(subroutine);
    for (int i = 0; i < classCount; ++i)
        block.emitClass(i, lists[size_t(i)]);
    // No destructor does this; without the call the last block would lack its end opcode and
    // length.
    block.close();
}
