#include "common/AppendRead.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>

qint64 appendRead(QIODevice &device, QByteArray &bytes, int n)
{
    const int had = bytes.size();
    bytes.resize(had + n);
    const qint64 got = device.read(bytes.data() + had, n);
    bytes.resize(had + int(std::max<qint64>(got, 0)));
    return got;
}
