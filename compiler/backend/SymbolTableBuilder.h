#pragma once

#include <cstdint>
#include <functional>

struct SymbolEntry;
struct SymbolTable;

// Fills the run file's symbol slots from the global table and the tables of the tasks and
// subroutines, and gives the line table's procedure starts their slot indices.
void buildSymbolTable(const SymbolTable *globals);

// The same table, handed to the run file's writer as the file is laid out instead of being
// kept beside the symbols it is made from: counted when made, for the file's header, when the
// line table's procedure starts get their slot indices. The symbols must stay until the
// table is written.
class SymbolTableStream
{
public:
    explicit SymbolTableStream(const SymbolTable *globals);
    uint32_t slotCount() const { return m_slotCount; }
    // With its length word.
    uint32_t stringTableLength() const { return m_stringTableLength; }
    void writeSlots(const std::function<void(const char *, uint32_t)> &sink) const;
    // The string table without its length word: the long names, each ending in 0.
    void writeLongNames(const std::function<void(const char *, uint32_t)> &sink) const;

private:
    const SymbolTable *m_globals;
    uint32_t m_slotCount = 0;
    uint32_t m_stringTableLength = 4;
};

// Where the table's slots pass `limit`, in the table's order: the global data first, then each
// task or subroutine with its locals. `routine` is the one in whose part the limit is passed,
// null when the global data alone pass it.
struct SymbolSlotLimitPass
{
    bool passed = false;
    const SymbolEntry *routine = nullptr;
};
SymbolSlotLimitPass findSymbolSlotLimitPass(const SymbolTable *globals, int limit);
