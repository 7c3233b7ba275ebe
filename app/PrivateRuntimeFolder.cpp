#include "app/PrivateRuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

bool PrivateRuntimeFolder::isPrivate(const QString &folder)
{
    struct stat status
    { };
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString PrivateRuntimeFolder::path()
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivate(runtime))
        return runtime;
    // Another user may have made this name first; then it fails the check and no folder is had.
    const QString own = QDir::tempPath() + QStringLiteral("/orvanide-runtime-") + QString::number(::getuid());
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
    return isPrivate(own) ? own : QString();
}
