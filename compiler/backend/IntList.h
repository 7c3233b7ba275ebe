#pragma once

#include <cstdint>
#include <vector>

class BinaryFile;

// A list of image positions, written as count, element size 4 and the positions.
class IntList
{
public:
    void append(uint32_t value) { m_values.push_back(value); }
    void clear() { m_values.clear(); }
    int count() const { return int(m_values.size()); }
    const std::vector<uint32_t> &values() const { return m_values; }
    uint32_t byteSize() const { return 8 + 4 * uint32_t(m_values.size()); }
    bool write(BinaryFile &file) const;

private:
    std::vector<uint32_t> m_values;
};
