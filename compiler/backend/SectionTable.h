/*
 * Declares the ordered list of section records, with a capacity counted apart from the vector's
 * own and size sums over records that share a name.
 */
#pragma once

#include "runfile/SectionRecord.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

class MemoryArea;

class SectionTable
{
public:
    // Names are cut to this length when stored but not when searched, so sumSizes finds nothing
    // for a longer name.
    static constexpr int nameLength = 12;
    static constexpr int growth = 32;

    void clear();
    // Drops the existing records as well.
    void reserve(int capacity);
    int count() const { return int(m_records.size()); }
    int capacity() const { return m_capacity; }
    const std::vector<SectionRecord> &records() const { return m_records; }
    SectionRecord &operator[](int index) { return m_records[size_t(index)]; }
    const SectionRecord &operator[](int index) const { return m_records[size_t(index)]; }

    // Data and driver sections are padded with 255 to a multiple of 4 in the current area.
    void addSectionRecord(const QByteArray &name, uint32_t size, uint32_t address, uint32_t extra);
    void fillSection(const QByteArray &name, uint32_t n, uint32_t address, uint8_t byte);
    // Does nothing while the table is empty.
    void growLastSection(uint32_t n);

    uint32_t sumSizes(const QByteArray &name) const;
    uint32_t sumFlashSectionSizes() const { return sumSizes(".OVFLASH"); }

private:
    std::vector<SectionRecord> m_records;
    int m_capacity = 0;
};

SectionTable &sectionTable();
