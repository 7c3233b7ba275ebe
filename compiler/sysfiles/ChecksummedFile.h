#pragma once

#include <QByteArray>
#include <cstdint>

class NativeFile;
class QIODevice;

// A size rounded up to whole 1024-byte blocks: the system image pads itself to that, and its
// reading leaves that much room so that the image grows in place.
constexpr int64_t paddedToBlocks(int64_t size)
{
    return (size + 1023) / 1024 * 1024;
}

// Whole-file reader of installed files with their trailing weighted checksum.
class ChecksummedFile
{
public:
    // Installed files are small; anything larger is refused instead of being read into memory.
    static constexpr int64_t maximumSize = 64 * 1024 * 1024;

    // Sums the device's bytes from its start; a device that cannot be read whole, or is
    // larger than maximumSize, never matches.
    void computeChecksum(QIODevice &device);
    void computeChecksum(NativeFile &file);
    bool checksumMatches() const { return m_complete && sum == stored; }
    // Sums the device's bytes as computeChecksum does and descrambles them from the read seed
    // into data, from one reading of the device: false when it cannot be read whole.
    bool readAllWithChecksum(QIODevice &device);
    bool readAllWithChecksum(NativeFile &file);
    void release();

    uint32_t sum = 0;
    uint32_t weight = 1;
    uint32_t stored = 0;
    QByteArray data;
    int32_t length = 0;

private:
    void resetSum();
    // The device's bytes as stored, whole or not at all.
    template <typename Device>
    bool readStored(Device &device, QByteArray &bytes);
    template <typename Device>
    void sumStored(Device &device);
    template <typename Device>
    bool readAllStored(Device &device);
    void sumFile(const QByteArray &bytes);
    void descrambleData();

    bool m_complete = false;
};
