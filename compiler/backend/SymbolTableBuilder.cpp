#include "backend/SymbolTableBuilder.h"

#include "backend/BackendState.h"
#include "backend/CodegenSymbols.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

bool isListed(const SymbolEntry *entry)
{
    return entry->name()[0] != '$';
}

bool isGlobalData(int kind)
{
    return kind == SP_Variable || kind == SP_ARRAYVar || kind == SP_STRINGVar || kind == SP_ARRAYStrVar || kind == SP_FIFOVar || kind == SP_DataLabel;
}

// The length that a debugger reads for the entry. For a variable it is its type's size, which
// the layout has made the declared length of a string (its length field not counted) and the
// bytes of all elements of an array; a FIFO has its own size, and a DATA label holds no storage.
uint32_t recordedSize(const SymbolEntry *entry)
{
    if (entry->kind == SP_FIFOVar)
        return uint32_t(entry->size);
    if (entry->kind == SP_DataLabel)
        return 0;
    return entry->type && entry->type->size > 0 ? uint32_t(entry->type->size) : 0;
}

int addEntry(SymbolSlots &slots, const SymbolEntry *entry, int32_t parent)
{
    SymbolSlots::Symbol symbol;
    // The name stays in the compile arena while the slots are built: no copy of it is needed.
    symbol.name = std::string_view(entry->name(), size_t(entry->nameLength));
    symbol.kind = uint16_t(entry->kind);
    symbol.parent = parent;
    if (entry->kind == SP_Process || entry->kind == SP_Subroutine)
        return slots.addSymbol(symbol);

    symbol.storageClass = uint8_t(entry->storageClass);
    symbol.size = recordedSize(entry);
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
    const bool twoSlots = dimensions.size() > 1 || entry->kind == SP_ARRAYStrVar || (element && element->code == TypeString);
    return twoSlots ? slots.addSymbol(symbol, dimensions) : slots.addSymbol(symbol);
}

// The most slots and long-name bytes that addEntry takes for the entry.
void countEntry(const SymbolEntry *entry, int &slots, int &stringBytes)
{
    slots += entry->kind == SP_ARRAYVar || entry->kind == SP_ARRAYStrVar ? 2 : 1;
    if (SymbolSlots::isLongName(size_t(entry->nameLength)))
        stringBytes += entry->nameLength + 1;
}

// Visits what the table lists, in its order: the global data, then every task and subroutine,
// each followed by its listed locals.
template <class Global, class Routine, class Local>
void forEachListedEntry(const SymbolTable *globals, Global global, Routine routine, Local local)
{
    for (const SymbolEntry *entry = globals->first; entry; entry = entry->orderLink) {
        if (isListed(entry) && isGlobalData(entry->kind))
            global(entry);
    }
    for (const SymbolEntry *entry = globals->first; entry; entry = entry->orderLink) {
        if (entry->kind != SP_Process && entry->kind != SP_Subroutine)
            continue;
        routine(entry);
        for (const SymbolEntry *item = entry->routineTable ? entry->routineTable->first : nullptr; item; item = item->orderLink) {
            if (isListed(item))
                local(item);
        }
    }
}

using ProcedureSlots = std::vector<std::pair<const void *, uint32_t>>;

// Adds the slots of every listed entry; each task's and subroutine's slot also goes to the
// procedure list where one is given.
void addListedEntries(const SymbolTable *globals, SymbolSlots &slots, ProcedureSlots *procedureSlots)
{
    int routineSlot = 0;
    forEachListedEntry(
        globals, [&](const SymbolEntry *entry) { addEntry(slots, entry, -1); },
        [&](const SymbolEntry *entry) {
            routineSlot = addEntry(slots, entry, 0);
            if (procedureSlots)
                procedureSlots->emplace_back(entry, uint32_t(routineSlot));
        },
        [&](const SymbolEntry *entry) { addEntry(slots, entry, routineSlot); });
}

// The same, giving the line table's procedure starts the slots of their procedures: the list
// of them is taken at its size, as it is made beside the whole code image, and sorted by
// procedure once all are in, for a search per procedure start.
void addListedEntriesForProcedures(const SymbolTable *globals, SymbolSlots &slots)
{
    size_t routines = 0;
    for (const SymbolEntry *entry = globals->first; entry; entry = entry->orderLink)
        routines += entry->kind == SP_Process || entry->kind == SP_Subroutine;
    ProcedureSlots procedureSlots;
    procedureSlots.reserve(routines);
    addListedEntries(globals, slots, &procedureSlots);
    const auto byProcedure = [](const std::pair<const void *, uint32_t> &a, const std::pair<const void *, uint32_t> &b) {
        return std::less<const void *>()(a.first, b.first);
    };
    std::sort(procedureSlots.begin(), procedureSlots.end(), byProcedure);
    lineTable().resolveProcedureSlots([&procedureSlots, &byProcedure](const void *procedure) {
        const auto found = std::lower_bound(procedureSlots.begin(), procedureSlots.end(), std::make_pair(procedure, 0u), byProcedure);
        return found != procedureSlots.end() && found->first == procedure ? found->second : 0u;
    });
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
    const auto count = [&](const SymbolEntry *entry) { countEntry(entry, slotCount, stringBytes); };
    forEachListedEntry(globals, count, count, count);
    slots.reserve(slotCount, stringBytes);
    addListedEntriesForProcedures(globals, slots);
}

SymbolTableStream::SymbolTableStream(const SymbolTable *globals)
    : m_globals(globals)
{
    if (!globals)
        return;
    SymbolSlots counter;
    counter.streamTo([](const char *) {});
    addListedEntriesForProcedures(globals, counter);
    m_slotCount = uint32_t(counter.count());
    m_stringTableLength = counter.stringTableLength();
}

void SymbolTableStream::writeSlots(const std::function<void(const char *, uint32_t)> &sink) const
{
    if (!m_globals)
        return;
    SymbolSlots slots;
    slots.streamTo([&sink](const char *slot) { sink(slot, SymbolSlots::slotSize); });
    addListedEntries(m_globals, slots, nullptr);
}

void SymbolTableStream::writeLongNames(const std::function<void(const char *, uint32_t)> &sink) const
{
    if (!m_globals)
        return;
    const auto name = [&sink](const SymbolEntry *entry) {
        if (SymbolSlots::isLongName(size_t(entry->nameLength))) {
            sink(entry->name(), uint32_t(entry->nameLength));
            sink("", 1);
        }
    };
    forEachListedEntry(m_globals, name, name, name);
}

SymbolSlotLimitPass findSymbolSlotLimitPass(const SymbolTable *globals, int limit)
{
    SymbolSlotLimitPass pass;
    if (!globals)
        return pass;
    SymbolSlots counter;
    counter.streamTo([](const char *) {});
    const SymbolEntry *currentRoutine = nullptr;
    const auto add = [&](const SymbolEntry *entry, int32_t parent) {
        addEntry(counter, entry, parent);
        if (!pass.passed && counter.count() > limit) {
            pass.passed = true;
            pass.routine = currentRoutine;
        }
    };
    forEachListedEntry(
        globals, [&](const SymbolEntry *entry) { add(entry, -1); },
        [&](const SymbolEntry *entry) {
            currentRoutine = entry;
            add(entry, 0);
        },
        [&](const SymbolEntry *entry) { add(entry, 0); });
    return pass;
}
