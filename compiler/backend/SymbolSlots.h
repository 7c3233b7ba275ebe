#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The debugger's symbol table as written into the run file: 33-byte slots, with names
// longer than 9 characters kept in the string table behind it.
class SymbolSlots
{
public:
    static constexpr int slotSize = 33;
    static constexpr int maxInlineName = 9;
    static constexpr int maxDimensions = 8;
    // A long name goes into the string table behind the slots.
    static bool isLongName(size_t length) { return length > size_t(maxInlineName); }

    struct Symbol
    {
        std::string_view name; // not owned: it must outlive the call that adds the symbol
        uint16_t kind = 0;     // token code
        uint16_t typeCode = 0; // element type for arrays
        uint8_t storageClass = 0;
        uint8_t shapeByte = 0; // dimensions of an array, a type byte of a FIFO
        uint32_t size = 0;
        uint32_t address = 0;
        int32_t parent = -1;
    };

    // Receives each slot's bytes as it is made.
    using SlotSink = std::function<void(const char *slot)>;

    // Keeps the slots and long names that follow.
    void clear();
    // Hands the slots that follow to the sink and counts the long names' bytes, keeping neither.
    void streamTo(SlotSink sink);
    // Room for at most `slotCount` slots and `stringBytes` bytes of long names, taken at once and
    // given its pages in one call: the tables are then written without a copy or a fault per page.
    void reserve(int slotCount, int stringBytes);
    int count() const { return m_count; }
    const QByteArray &slotBytes() const { return m_slots; }
    // The string table: its 32-bit total length, then the long names, each ending in 0.
    QByteArray stringTable() const;
    uint32_t stringTableLength() const { return 4 + m_stringBytes; }

    // Returns the index of the symbol's slot. A second slot carries the dimension lengths
    // of a multi-dimensional or string array (at most 8 of them).
    int addSymbol(const Symbol &symbol);
    int addSymbol(const Symbol &symbol, const std::vector<uint32_t> &dimensions);

private:
    void add(const char *slot);

    QByteArray m_slots;
    QByteArray m_strings;
    SlotSink m_sink;
    int m_count = 0;
    uint32_t m_stringBytes = 0;
};

SymbolSlots &symbolSlots();
