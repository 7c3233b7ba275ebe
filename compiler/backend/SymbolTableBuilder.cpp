#include "backend/SymbolTableBuilder.h"

#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <QHash>
#include <vector>

namespace {

constexpr int stringTypeCode = 4;

bool isListed(const SymbolEntry *entry)
{
    return entry->name && entry->name[0] != '$';
}

bool isGlobalData(int kind)
{
    return kind == SP_Variable || kind == SP_ARRAYVar || kind == SP_STRINGVar || kind == SP_ARRAYStrVar || kind == SP_FIFOVar || kind == SP_DataLabel;
}

int addEntry(SymbolSlots &slots, const SymbolEntry *entry, int32_t parent)
{
    SymbolSlots::Symbol symbol;
    // The name stays in the compile arena while the slots are built: no copy of it is needed.
    symbol.name = QByteArray::fromRawData(entry->name, entry->nameLength);
    symbol.kind = uint16_t(entry->kind);
    symbol.parent = parent;
    if (entry->kind == SP_Process || entry->kind == SP_Subroutine)
        return slots.addSymbol(symbol);

    symbol.storageClass = uint8_t(entry->storageClass);
    symbol.size = uint32_t(entry->size);
    symbol.address = entry->kind == SP_DataLabel ? uint32_t(int64_t(entry->value.number)) : uint32_t(entry->value.words[0]);
    symbol.typeCode = entry->type ? uint16_t(entry->type->code) : 0;
    if (entry->kind == SP_FIFOVar && entry->type && entry->type->indexType)
        symbol.shapeByte = *static_cast<const uint8_t *>(entry->type->indexType);
    if (entry->kind != SP_ARRAYVar && entry->kind != SP_ARRAYStrVar)
        return slots.addSymbol(symbol);

    const TypeDescriptor *element = nullptr;
    const std::vector<uint32_t> dimensions = CodegenSymbols::arrayDimensions(entry->type, element);
    symbol.shapeByte = uint8_t(dimensions.size());
    if (element)
        symbol.typeCode = uint16_t(element->code);
    const bool twoSlots = dimensions.size() > 1 || entry->kind == SP_ARRAYStrVar || (element && element->code == stringTypeCode);
    return twoSlots ? slots.addSymbol(symbol, dimensions) : slots.addSymbol(symbol);
}

// The most slots and long-name bytes that addEntry takes for the entry.
void countEntry(const SymbolEntry *entry, int &slots, int &stringBytes)
{
    slots += entry->kind == SP_ARRAYVar || entry->kind == SP_ARRAYStrVar ? 2 : 1;
    if (entry->nameLength > SymbolSlots::maxInlineName)
        stringBytes += entry->nameLength + 1;
}

} // namespace

void buildSymbolTable(const SymbolTable *globals)
{
    SymbolSlots &slots = symbolSlots();
    slots.clear();
    if (!globals)
        return;
    int slotCount = 0;
    int stringBytes = 0;
    for (const SymbolEntry *entry = globals->first; entry; entry = entry->orderLink) {
        if (isListed(entry) && isGlobalData(entry->kind))
            countEntry(entry, slotCount, stringBytes);
        if (entry->kind != SP_Process && entry->kind != SP_Subroutine)
            continue;
        countEntry(entry, slotCount, stringBytes);
        for (const SymbolEntry *local = entry->routineTable ? entry->routineTable->first : nullptr; local; local = local->orderLink) {
            if (isListed(local))
                countEntry(local, slotCount, stringBytes);
        }
    }
    slots.reserve(slotCount, stringBytes);
    for (const SymbolEntry *entry = globals->first; entry; entry = entry->orderLink) {
        if (isListed(entry) && isGlobalData(entry->kind))
            addEntry(slots, entry, -1);
    }
    QHash<const void *, uint32_t> procedureSlots;
    for (const SymbolEntry *entry = globals->first; entry; entry = entry->orderLink) {
        if (entry->kind != SP_Process && entry->kind != SP_Subroutine)
            continue;
        const int slot = addEntry(slots, entry, 0);
        procedureSlots.insert(entry, uint32_t(slot));
        if (!entry->routineTable)
            continue;
        for (const SymbolEntry *local = entry->routineTable->first; local; local = local->orderLink) {
            if (isListed(local))
                addEntry(slots, local, slot);
        }
    }
    lineTable().resolveProcedureSlots([&procedureSlots](const void *procedure) { return procedureSlots.value(procedure); });
}
