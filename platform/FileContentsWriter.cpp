#include "platform/FileContentsWriter.h"

#include "platform/NativeFile.h"
#include "platform/ReplacedFileAttributes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

// The file that path names through any symbolic links, also the missing target of a dangling one.
QString linkTarget(const QString &path)
{
    QString target = path;
    // The system itself follows no more links in a row.
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        target = info.symLinkTarget();
    }
    return target;
}

// The whole contents over what the open file held, on the disk when it returns true.
bool overwrite(NativeFile &file, const QByteArray &contents)
{
    return file.writeAt(contents.constData(), contents.size(), 0) == contents.size()
           && ::ftruncate(file.handle(), off_t(contents.size())) == 0 && ::fsync(file.handle()) == 0;
}

QString text(const char *source)
{
    return QCoreApplication::translate("FileContentsWriter", source);
}

} // namespace

bool FileContentsWriter::fail(int cause)
{
    m_error = qt_error_string(cause);
    return false;
}

bool FileContentsWriter::write(const QString &path, const QByteArray &contents)
{
    m_error.clear();
    const QString target = linkTarget(path);
    // Replacing a file that the user may not write would get round its protection.
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        return fail(EACCES);
    const ReplacedFileAttributes original(target);
    NativeFile file;
    QString temporary;
    if (!file.openTemporaryFor(target, temporary)) {
        const int cause = errno;
        if ((cause == EACCES || cause == EPERM) && existing.isFile())
            return writeInPlace(target, contents);
        return fail(cause);
    }
    original.applyTo(file.handle());
    if (file.write(contents.constData(), contents.size()) != contents.size() || ::fsync(file.handle()) != 0) {
        const int cause = errno;
        file.close();
        NativeFile::remove(temporary);
        return fail(cause);
    }
    if (!file.close() || !NativeFile::replace(temporary, target)) {
        const int cause = errno;
        NativeFile::remove(temporary);
        return fail(cause);
    }
    return true;
}

bool FileContentsWriter::writeInPlace(const QString &path, const QByteArray &contents)
{
    NativeFile file;
    if (!file.open(path, NativeFile::ReadAccess | NativeFile::WriteAccess, NativeFile::OpenExisting))
        return fail(errno);
    const qint64 size = file.size();
    if (size < 0 || size > INT_MAX)
        return fail(size < 0 ? errno : EFBIG);
    QByteArray old(int(size), Qt::Uninitialized);
    if (file.readAt(old.data(), size, 0) != size)
        return fail(errno);
    // Kept where only the user reads it (the mode of a temporary file), until the write is done.
    QTemporaryFile copy(QDir::tempPath() + QLatin1Char('/') + QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"));
    if (!copy.open() || copy.write(old) != old.size() || !copy.flush() || ::fsync(copy.handle()) != 0) {
        const int system = errno;
        const QString cause = copy.error() != QFileDevice::NoError ? copy.errorString() : qt_error_string(system);
        m_error = text(QT_TRANSLATE_NOOP("FileContentsWriter", "The folder takes no new file, and no copy of the old "
                                                               "contents could be made in \"%1\" before writing in place: %2"))
                      .arg(QDir::toNativeSeparators(QDir::tempPath()), cause);
        return false;
    }
    if (overwrite(file, contents))
        return true;
    const int cause = errno;
    if (overwrite(file, old))
        return fail(cause);
    copy.setAutoRemove(false);
    m_error = text(QT_TRANSLATE_NOOP("FileContentsWriter", "%1; the old contents of the file are kept in \"%2\""))
                  .arg(qt_error_string(cause), QDir::toNativeSeparators(copy.fileName()));
    return false;
}
