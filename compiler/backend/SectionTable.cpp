/*
 * Keeps the section records in the order they are added, and pads some sections in the current
 * memory area so that their recorded sizes and the area's contents stay in step.
 */
#include "backend/SectionTable.h"

#include "backend/BackendState.h"

void SectionTable::clear()
{
    m_records.clear();
    m_capacity = 0;
}

void SectionTable::reserve(int capacity)
{
    m_records.clear();
    m_capacity = capacity;
    m_records.reserve(size_t(capacity));
}

void SectionTable::addSectionRecord(const QByteArray &name, uint32_t size, uint32_t address, uint32_t extra)
{
    if (count() >= m_capacity) {
        m_capacity += growth;
        m_records.reserve(size_t(m_capacity));
    }
    SectionRecord record;
    record.name = name.left(nameLength);
    if ((record.name == ".OVDATA" || record.name == ".OVDDRV") && size % 4 != 0) {
        // A size of 10 gives 10 % 4 = 2, so 2 fill bytes follow and the record states 12; the
        // section's own bytes must already be in the area.
        const uint32_t padding = 4 - size % 4;
        currentArea().appendFill(padding, 255);
        size += padding;
    }
    record.size = size;
    record.address = address;
    record.extra = extra;
    record.areaType = uint8_t(currentAreaType());
    m_records.push_back(record);
}

void SectionTable::fillSection(const QByteArray &name, uint32_t n, uint32_t address, uint8_t byte)
{
    // The fill must come first, as addSectionRecord may append padding behind it.
    currentArea().appendFill(n, byte);
    addSectionRecord(name, n, address, 0);
}

void SectionTable::growLastSection(uint32_t n)
{
    if (!m_records.empty())
        m_records.back().size += n;
}

uint32_t SectionTable::sumSizes(const QByteArray &name) const
{
    uint32_t sum = 0;
    for (const SectionRecord &record : m_records) {
        if (record.name == name)
            sum += record.size;
    }
    return sum;
}

SectionTable &sectionTable()
{
    return backend().sections;
}
