#include "sysfiles/ChecksummedFile.h"

#include "sysfiles/KeyStream.h"
#include "sysfiles/WeightedChecksum.h"

#include <QIODevice>

void ChecksummedFile::computeChecksum(QIODevice &device)
{
    sum = 0;
    weight = 1;
    stored = 0;
    m_complete = false;
    const qint64 size = device.size();
    if (size > maximumSize || !device.seek(0))
        return;
    const QByteArray bytes = device.read(size);
    if (bytes.size() != size)
        return;
    sumFile(bytes);
}

void ChecksummedFile::sumFile(const QByteArray &bytes)
{
    WeightedChecksum checksum;
    if (bytes.size() > 4)
        checksum.add(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size() - 4));
    sum = checksum.sum();
    weight = checksum.weight();
    stored = WeightedChecksum::storedIn(bytes);
    m_complete = true;
}

bool ChecksummedFile::readAll(QIODevice &device)
{
    if (!readStored(device))
        return false;
    descrambleData();
    return true;
}

bool ChecksummedFile::readAllWithChecksum(QIODevice &device)
{
    sum = 0;
    weight = 1;
    stored = 0;
    m_complete = false;
    if (!readStored(device))
        return false;
    sumFile(data);
    descrambleData();
    return true;
}

bool ChecksummedFile::readStored(QIODevice &device)
{
    release();
    if (!device.seek(0))
        return false;
    const qint64 size = device.size();
    if (size > maximumSize)
        return false;
    data = device.read(size);
    if (data.size() != size) {
        release();
        return false;
    }
    return true;
}

void ChecksummedFile::descrambleData()
{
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
