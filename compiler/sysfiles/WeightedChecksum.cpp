#include "sysfiles/WeightedChecksum.h"

#include <QtEndian>
#include <QtGlobal>

// Between two wraps the weight grows linearly, so a run of bytes up to the next wrap is summed
// without a multiplication per byte: with the byte at i = width·b + k of the run,
// Σ (w + s·i)·byte is Σ_k (w + s·k)·p[k] + width·s·(blocks·p[k] − r[k]), where p[k] sums the
// bytes at k of each block and r[k] adds up p[k] after each block (Σ_b (blocks − b)·byte).
// The fixed-width inner loop is vectorized; all sums are modulo 2^32 like the checksums
// themselves. Locals, since stores through the byte pointer could otherwise alias the caller's sum.
uint32_t addWeighted(uint32_t &sumOut, uint32_t weight, uint32_t step, const uint8_t *bytes, size_t n)
{
    constexpr uint32_t width = 16;
    uint32_t sum = sumOut;
    while (n > 0) {
        const uint32_t run = uint32_t(qMin<size_t>(n, (65535 - weight) / step + 1));
        const uint32_t blocks = run / width;
        uint32_t p[width] = {};
        uint32_t r[width] = {};
        for (uint32_t b = 0; b < blocks; ++b) {
            const uint8_t *block = bytes + width * b;
            for (uint32_t k = 0; k < width; ++k) {
                p[k] += block[k];
                r[k] += p[k];
            }
        }
        for (uint32_t k = 0; k < width; ++k)
            sum += (weight + step * k) * p[k] + width * step * (blocks * p[k] - r[k]);
        for (uint32_t i = width * blocks; i < run; ++i)
            sum += (weight + step * i) * bytes[i];
        weight = (weight + step * run) & 0xFFFF;
        bytes += run;
        n -= run;
    }
    sumOut = sum;
    return weight;
}

// The weights are odd, so the step of 2 from 65535 wraps to 1.
void WeightedChecksum::add(const uint8_t *data, size_t count)
{
    m_weight = addWeighted(m_sum, m_weight, 2, data, count);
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
