#pragma once

#include <QString>

// A folder for the user's sockets that no other user can write to or look into: the runtime
// folder the session names, else one of our own below the temporary folder.
class PrivateRuntimeFolder
{
public:
    // Empty when neither is a folder of this user that only this user can reach.
    static QString path();
    // A real folder (no link), owned by this user, without any rights for others.
    static bool isPrivate(const QString &folder);
};
