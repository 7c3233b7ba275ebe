#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// XOR key stream over KeyTables::keyStream. Each reader or writer owns its own stream,
// so a file can be read while a compile scrambles another one. Scrambling and
// descrambling are the same operation.
class KeyStream
{
public:
    static constexpr uint8_t readSeedIndex = 92;
    static constexpr uint8_t readSeedStep = 11;
    static constexpr uint8_t writeSeedIndex = 39;
    static constexpr uint8_t writeSeedStep = 61;
    // From any state the stream repeats after this many bytes.
    static constexpr size_t period = 512;

    KeyStream() = default;
    KeyStream(uint8_t index, uint8_t step);

    void scrambleSeedRead();
    void scrambleSeedWrite();

    uint8_t scrambleByte(uint8_t byte);
    // n bytes of value, least significant first as they stood in the file; at most 4, the rest 0.
    uint32_t descrambleValue(uint32_t value, int count);
    // The count low bytes of value, most significant first, each through the stream.
    void scrambleValue(uint8_t *destination, uint32_t value, int count);
    void scrambleBuffer(uint8_t *data, size_t count);
    void scrambleBuffer(QByteArray &data);

    uint8_t index() const { return m_index; }
    uint8_t step() const { return m_step; }

    // The key of the byte at position p counted from a seed, without running the stream.
    static uint8_t keyAt(uint8_t seedIndex, uint8_t seedStep, uint64_t position);

private:
    uint8_t m_index = readSeedIndex;
    uint8_t m_step = readSeedStep;
};
