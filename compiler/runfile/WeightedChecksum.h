#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// One running weighted sum: the weight of the next byte and the step it grows by.
struct WeightedLane
{
    uint32_t sum = 0;
    uint32_t weight = 1;
    uint32_t step = 2;
};

// The trailing checksum of installed files: the sum of byte × weight over every byte but
// the last four (weights 1, 3, 5, ..., 65535, then 1 again), modulo 2^32, stored
// little-endian in the last four bytes. It is taken over the file as stored (scrambled).
class WeightedChecksum
{
public:
    void add(const uint8_t *data, size_t count);
    void add(const QByteArray &data);
    uint32_t sum() const { return m_lane.sum; }
    uint32_t weight() const { return m_lane.weight; }

    static uint32_t of(const QByteArray &data);
    // The value stored at the end of file; a file of four bytes or fewer gives its first
    // bytes with the missing ones as 0.
    static uint32_t storedIn(const QByteArray &file);
    static bool matches(const QByteArray &file);
    // Appends the checksum of every byte of file so far.
    static void append(QByteArray &file);

private:
    WeightedLane m_lane;
};

// Adds weight·byte to each lane's sum for each of the n bytes, each lane's weight growing by its
// step after each byte and wrapping modulo 65536 (weights up to 65535, steps from 1). The bytes
// are read once for all the lanes.
void addWeighted(WeightedLane *lanes, int laneCount, const uint8_t *bytes, size_t n);
