#pragma once

#include <QString>

#include <sys/un.h>

// The address of a Unix domain socket at a path of the file system.
class LocalSocketAddress
{
public:
    // False when the path is empty or does not fit into the address.
    static bool fill(const QString &path, sockaddr_un &address);
};
