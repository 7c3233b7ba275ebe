#pragma once

#include <QString>

#include <sys/types.h>

// The permission bits and the owner of a file that a save replaces by a new one (written beside
// it, then renamed over it). The new file takes them before the rename, so that a private file
// stays private, a script stays executable and a read-only file stays read-only, also when root
// saves it. Where the path holds no file yet, nothing is taken: a new file keeps the usual mode.
class ReplacedFileAttributes
{
public:
    // Reads the attributes of the file at path now, before anything replaces it.
    explicit ReplacedFileAttributes(const QString &path);

    // Gives the open file descriptor the original's owner and group and then its mode, as far as
    // the process may set them and the file system holds them (a FAT stick holds no mode: the
    // save goes on without).
    void applyTo(int fd) const;

private:
    bool m_found = false;
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
};
