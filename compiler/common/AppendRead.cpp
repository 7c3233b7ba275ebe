/*
 * Grows the array first and reads into the new space, which spares a temporary buffer; one
 * template serves both device types.
 */
#include "common/AppendRead.h"

#include "platform/NativeFile.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>

namespace {

template <typename Device>
qint64 appendReadFrom(Device &device, QByteArray &bytes, int n)
{
    const int had = bytes.size();
    bytes.resize(had + n);
    const qint64 got = device.read(bytes.data() + had, n);
    // A result of -1 counts as 0, restoring the old size.
    bytes.resize(had + int(std::max<qint64>(got, 0)));
    return got;
}

} // namespace

qint64 appendRead(QIODevice &device, QByteArray &bytes, int n)
{
    return appendReadFrom(device, bytes, n);
}

qint64 appendRead(NativeFile &file, QByteArray &bytes, int n)
{
    return appendReadFrom(file, bytes, n);
}
