/*
 * Serialises the list into one buffer and hands it over in a single write: the count, the constant
 * 4, then the values, as little-endian 32-bit words.
 */
#include "IntList.h"

#include "BinaryFile.h"

#include <QtEndian>

bool IntList::write(BinaryFile &file) const
{
    std::vector<uint8_t> bytes(byteSize());
    qToLittleEndian<uint32_t>(uint32_t(m_values.size()), bytes.data());
    qToLittleEndian<uint32_t>(4, bytes.data() + 4);
    for (size_t i = 0; i < m_values.size(); ++i)
        qToLittleEndian<uint32_t>(m_values[i], bytes.data() + 8 + 4 * i);
    return file.write(bytes.data(), uint32_t(bytes.size())) == bytes.size();
}
