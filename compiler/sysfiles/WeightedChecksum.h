#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The trailing checksum of installed files: the sum of byte × weight over every byte but
// the last four (weights 1, 3, 5, ..., 65535, then 1 again), modulo 2^32, stored
// little-endian in the last four bytes. It is taken over the file as stored (scrambled).
class WeightedChecksum
{
public:
    void add(const uint8_t *data, size_t count);
    void add(const QByteArray &data);
    uint32_t sum() const { return m_sum; }
    uint32_t weight() const { return m_weight; }

    static uint32_t of(const QByteArray &data);
    // The value stored at the end of file; a file of four bytes or fewer gives its first
    // bytes with the missing ones as 0.
    static uint32_t storedIn(const QByteArray &file);
    static bool matches(const QByteArray &file);
    // Appends the checksum of every byte of file so far.
    static void append(QByteArray &file);

private:
    uint32_t m_sum = 0;
    uint32_t m_weight = 1;
};

// Adds weight·byte to sum for each of the n bytes, the weight growing by step after each
// byte and wrapping modulo 65536; returns the weight of the byte after the last.
uint32_t addWeighted(uint32_t &sum, uint32_t weight, uint32_t step, const uint8_t *bytes, size_t n);
