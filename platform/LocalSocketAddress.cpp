#include "platform/LocalSocketAddress.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>

bool LocalSocketAddress::fill(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // A name cut short would be another socket's; a zero byte would cut it short too.
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path || name.contains('\0'))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}
