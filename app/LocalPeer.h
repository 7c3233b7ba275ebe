#pragma once

#include <QtGlobal>

// The process at the other end of a local socket.
class LocalPeer
{
public:
    // True when the peer of the connected socket runs as this process's user.
    static bool isSameUser(qintptr socketDescriptor);
};
