#include "sysfiles/WeightedChecksum.h"

#include <QtEndian>

void WeightedChecksum::add(const uint8_t *data, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        m_sum += static_cast<uint32_t>(data[i]) * m_weight;
        m_weight = m_weight >= 65534 ? 1 : m_weight + 2;
    }
}

void WeightedChecksum::add(const QByteArray &data)
{
    add(reinterpret_cast<const uint8_t *>(data.constData()), static_cast<size_t>(data.size()));
}

uint32_t WeightedChecksum::of(const QByteArray &data)
{
    WeightedChecksum checksum;
    checksum.add(data);
    return checksum.sum();
}

uint32_t WeightedChecksum::storedIn(const QByteArray &file)
{
    uint8_t tail[4] = {0, 0, 0, 0};
    const int start = file.size() > 4 ? file.size() - 4 : 0;
    for (int i = start; i < file.size(); ++i)
        tail[i - start] = static_cast<uint8_t>(file[i]);
    return qFromLittleEndian<uint32_t>(tail);
}

bool WeightedChecksum::matches(const QByteArray &file)
{
    const uint32_t computed = file.size() > 4 ? of(file.left(file.size() - 4)) : 0;
    return computed == storedIn(file);
}

void WeightedChecksum::append(QByteArray &file)
{
    uint8_t bytes[4];
    qToLittleEndian<uint32_t>(of(file), bytes);
    file.append(reinterpret_cast<const char *>(bytes), 4);
}
