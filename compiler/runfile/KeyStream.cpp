#include "runfile/KeyStream.h"

#include "runfile/KeyTables.h"

KeyStream::KeyStream(uint8_t index, uint8_t step)
    : m_index(index)
    , m_step(step)
{
}

void KeyStream::scrambleSeedRead()
{
    m_index = readSeedIndex;
    m_step = readSeedStep;
}

void KeyStream::scrambleSeedWrite()
{
    m_index = writeSeedIndex;
    m_step = writeSeedStep;
}

uint8_t KeyStream::scrambleByte(uint8_t byte)
{
    const uint8_t key = KeyTables::keyStream[m_index];
    m_index = static_cast<uint8_t>(m_index + m_step);
    m_step = static_cast<uint8_t>(m_step + 1);
    return byte ^ key;
}

uint32_t KeyStream::descrambleValue(uint32_t value, int count)
{
    uint32_t result = 0;
    for (int i = 0; i < count && i < 4; ++i) {
        const uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
        result |= static_cast<uint32_t>(scrambleByte(byte)) << (8 * i);
    }
    return result;
}

void KeyStream::scrambleValue(uint8_t *destination, uint32_t value, int count)
{
    for (int i = count - 1, out = 0; i >= 0; --i, ++out) {
        const uint8_t byte = i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0;
        destination[out] = scrambleByte(byte);
    }
}

void KeyStream::scrambleBuffer(uint8_t *data, size_t count)
{
    // After `period` bytes the index has moved by period * step + period * (period - 1) / 2
    // and the step by period, both multiples of 256: the stream is back where it began. A long
    // buffer is therefore XORed with one period of keys, and only the tail moves the stream.
    size_t done = 0;
    if (count >= 2 * period) {
        uint8_t keys[period];
        for (uint8_t &key : keys)
            key = scrambleByte(0);
        for (; done + period <= count; done += period) {
            for (size_t i = 0; i < period; ++i)
                data[done + i] ^= keys[i];
        }
    }
    for (; done < count; ++done)
        data[done] = scrambleByte(data[done]);
}

void KeyStream::scrambleBuffer(QByteArray &data)
{
    scrambleBuffer(reinterpret_cast<uint8_t *>(data.data()), static_cast<size_t>(data.size()));
}

uint8_t KeyStream::keyAt(uint8_t seedIndex, uint8_t seedStep, uint64_t position)
{
    const uint64_t triangle = position % 2 == 0 ? (position / 2) * (position - 1) : position * ((position - 1) / 2);
    const uint64_t index = seedIndex + position * seedStep + triangle;
    return KeyTables::keyStream[index % 256];
}
