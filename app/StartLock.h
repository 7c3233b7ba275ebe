#pragma once

#include <QString>

// An exclusive lock on a file that is held while one instance starts its server, so that two
// starting instances do not both take the other's socket file for stale. The kernel drops the
// lock with the process; the file is removed when the lock is released. Unlike a lock file
// that records its owner, nothing is synced to the disk, which takes from a millisecond to a
// tenth of a second on a busy disk at every start.
class StartLock
{
public:
    // Waits at most msecs for the lock; a symbolic link at the path is never followed.
    StartLock(const QString &path, int msecs);
    ~StartLock();
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

    bool isLocked() const;

private:
    QString m_path;
    int m_descriptor = -1;
};
