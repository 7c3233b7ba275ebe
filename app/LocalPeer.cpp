/*
 * Compares the user id the kernel reports for the peer with this process's own; a failed query
 * counts as another user.
 */
#include "app/LocalPeer.h"

#include <sys/socket.h>
#include <unistd.h>

bool LocalPeer::isSameUser(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0
        || ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof credentials)
        return false;
    return credentials.uid == ::getuid();
}
