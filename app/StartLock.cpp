#include "app/StartLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The open file is still the one at the path: a holder that released the lock before has
// removed its file, and a lock on that removed file would exclude nobody.
bool isFileAtPath(int descriptor, const QByteArray &path)
{
    struct stat held
    { };
    struct stat named
    { };
    return ::fstat(descriptor, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

} // namespace

StartLock::StartLock(const QString &path, int msecs)
    : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(msecs);
    for (;;) {
        const int descriptor = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0)
            return;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && isFileAtPath(descriptor, name)) {
            m_descriptor = descriptor;
            return;
        }
        ::close(descriptor);
        if (deadline.hasExpired())
            return;
        // The holder only starts a server, which takes milliseconds.
        QThread::msleep(5);
    }
}

StartLock::~StartLock()
{
    if (m_descriptor < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_descriptor);
}

bool StartLock::isLocked() const
{
    return m_descriptor >= 0;
}
