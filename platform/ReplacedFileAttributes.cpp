#include "platform/ReplacedFileAttributes.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

ReplacedFileAttributes::ReplacedFileAttributes(const QString &path)
{
    struct stat original
    {
    };
    // Through a symbolic link: the save replaces the file it points to.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &original) != 0 || !S_ISREG(original.st_mode))
        return;
    m_found = true;
    m_mode = original.st_mode & 07777;
    m_owner = original.st_uid;
    m_group = original.st_gid;
}

void ReplacedFileAttributes::applyTo(int fd) const
{
    if (!m_found)
        return;
    // Only root may give a file away; a user may still give it a group of their own. The owner
    // goes first, since a change of owner clears the set-id bits that the mode then restores.
    if (::fchown(fd, m_owner, m_group) != 0)
        (void)::fchown(fd, uid_t(-1), m_group);
    (void)::fchmod(fd, m_mode);
}
