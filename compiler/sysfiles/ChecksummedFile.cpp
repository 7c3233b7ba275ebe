/*
 * Loads a whole stored file from a Qt device or a native handle and takes its weighted checksum.
 * Both kinds of source share the templates, with the rewind overloads hiding their different seek
 * calls. computeChecksum only sums, while readAllWithChecksum also keeps the bytes and descrambles
 * them. The sum is taken before descrambling, because it covers the bytes as stored.
 */
#include "sysfiles/ChecksummedFile.h"

#include "runfile/KeyStream.h"
#include "runfile/WeightedChecksum.h"

#include "platform/NativeFile.h"
#include "platform/PagePopulation.h"

#include <QIODevice>

namespace {

bool rewind(QIODevice &device)
{
    return device.seek(0);
}

bool rewind(NativeFile &file)
{
    return file.seek(0, NativeFile::FromStart);
}

} // namespace

void ChecksummedFile::computeChecksum(QIODevice &device)
{
    sumStored(device);
}

void ChecksummedFile::computeChecksum(NativeFile &file)
{
    sumStored(file);
}

template <typename Device>
void ChecksummedFile::sumStored(Device &device)
{
    resetSum();
    QByteArray bytes;
    if (readStored(device, bytes))
        sumFile(bytes);
}

void ChecksummedFile::resetSum()
{
    sum = 0;
    weight = 1;
    stored = 0;
    m_complete = false;
}

void ChecksummedFile::sumFile(const QByteArray &bytes)
{
    WeightedChecksum checksum;
    // The last four bytes hold the stored checksum and stay out of the sum. A file of 7 bytes sums
    // three, with weights 1, 3 and 5, and leaves weight at 7; one of four or fewer leaves sum 0
    // and weight 1.
    if (bytes.size() > 4)
        checksum.add(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size() - 4));
    sum = checksum.sum();
    weight = checksum.weight();
    stored = WeightedChecksum::storedIn(bytes);
    m_complete = true;
}

bool ChecksummedFile::readAllWithChecksum(QIODevice &device)
{
    return readAllStored(device);
}

bool ChecksummedFile::readAllWithChecksum(NativeFile &file)
{
    return readAllStored(file);
}

template <typename Device>
bool ChecksummedFile::readAllStored(Device &device)
{
    resetSum();
    release();
    if (!readStored(device, data))
        return false;
    sumFile(data);
    descrambleData();
    return true;
}

template <typename Device>
bool ChecksummedFile::readStored(Device &device, QByteArray &bytes)
{
    if (!rewind(device))
        return false;
    const qint64 size = device.size();
    if (size < 0 || size > maximumSize)
        return false;
    bytes.clear();
    // Reserved before the resize, so that the buffer is allocated once with room for the padded
    // size.
    bytes.reserve(int(paddedToBlocks(size)));
    bytes.resize(int(size));
    // The read fills it whole: its pages come in one call instead of a fault each.
    populateBlock(bytes.data(), size_t(size));
    if (device.read(bytes.data(), size) != size) {
        bytes.clear();
        return false;
    }
    return true;
}

void ChecksummedFile::descrambleData()
{
    // The length counts the whole file, its four checksum bytes included, and these are
    // descrambled along with the rest.
    length = static_cast<int32_t>(data.size());
    KeyStream stream;
    stream.scrambleSeedRead();
    stream.scrambleBuffer(data);
}

void ChecksummedFile::release()
{
    data.clear();
    length = 0;
}
