/*
 * Packs debugger symbols into 33-byte little-endian slots that are either kept in memory or handed
 * one by one to a sink. Both modes advance the same slot count and long-name byte count, so slot
 * indices and string-table offsets come out alike. Choosing a mode resets both counts.
 */
#include "backend/SymbolSlots.h"

#include "backend/BackendState.h"
#include "platform/PagePopulation.h"

#include <QtEndian>

void SymbolSlots::clear()
{
    m_slots.clear();
    m_strings.clear();
    m_sink = nullptr;
    m_count = 0;
    m_stringBytes = 0;
}

void SymbolSlots::streamTo(SlotSink sink)
{
    clear();
    m_sink = std::move(sink);
}

void SymbolSlots::add(const char *slot)
{
    // The sink gets a pointer to the caller's local buffer, so it must use or copy the bytes
    // before it returns.
    if (m_sink)
        m_sink(slot);
    else
        m_slots.append(slot, slotSize);
    ++m_count;
}

void SymbolSlots::reserve(int slotCount, int stringBytes)
{
    m_slots.reserve(slotCount * slotSize);
    m_strings.reserve(stringBytes);
    populateBlock(m_slots.data(), size_t(slotCount) * slotSize);
    populateBlock(m_strings.data(), size_t(stringBytes));
}

QByteArray SymbolSlots::stringTable() const
{
    QByteArray table(4, '\0');
    qToLittleEndian<uint32_t>(stringTableLength(), table.data());
    return table + m_strings;
}

int SymbolSlots::addSymbol(const Symbol &symbol)
{
    const int index = count();
    uchar bytes[slotSize] = {};
    bytes[0] = 1;
    if (!isLongName(symbol.name.size())) {
        std::copy(symbol.name.begin(), symbol.name.end(), bytes + 5);
    } else {
        // Offsets include the length word: the first long name gets 4, and after one of 10
        // characters the next gets 4 + 11 = 15.
        qToLittleEndian<uint32_t>(stringTableLength(), bytes + 9);
        if (!m_sink) {
            m_strings.append(symbol.name.data(), int(symbol.name.size()));
            m_strings += '\0';
        }
        // Counted even when streaming, because the next long name's offset depends on it.
        m_stringBytes += uint32_t(symbol.name.size()) + 1;
    }
    qToLittleEndian<uint16_t>(symbol.kind, bytes + 15);
    qToLittleEndian<uint16_t>(symbol.typeCode, bytes + 17);
    bytes[19] = symbol.storageClass;
    bytes[20] = symbol.shapeByte;
    qToLittleEndian<uint32_t>(symbol.size, bytes + 21);
    qToLittleEndian<uint32_t>(symbol.address, bytes + 25);
    qToLittleEndian<int32_t>(symbol.parent, bytes + 29);
    add(reinterpret_cast<const char *>(bytes));
    return index;
}

int SymbolSlots::addSymbol(const Symbol &symbol, const std::vector<uint32_t> &dimensions)
{
    const int index = addSymbol(symbol);
    uchar bytes[slotSize] = {};
    bytes[0] = 2;
    // Length i lies at byte 1 + 4i, so the eighth fills bytes 29 to 32, the slot's last; further
    // ones are dropped.
    for (size_t i = 0; i < dimensions.size() && i < size_t(maxDimensions); ++i)
        qToLittleEndian<uint32_t>(dimensions[i], bytes + 1 + 4 * i);
    add(reinterpret_cast<const char *>(bytes));
    return index;
}

SymbolSlots &symbolSlots()
{
    return backend().symbols;
}
