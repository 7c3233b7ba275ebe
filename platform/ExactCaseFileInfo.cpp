#include "platform/ExactCaseFileInfo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString fileSystemPath(const QString &externalPath)
{
    QString path = externalPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

namespace {

bool isCleanAbsolute(const QString &path)
{
    if (path.size() < 2 || path.at(0) != QLatin1Char('/'))
        return false;
    int start = 1;
    for (;;) {
        int end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        const QStringRef part = path.midRef(start, end - start);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

// The folder part of a clean absolute path.
QString folderOfCleanAbsolute(const QString &path)
{
    const int separator = path.lastIndexOf(QLatin1Char('/'));
    return separator == 0 ? QStringLiteral("/") : path.left(separator);
}

} // namespace

QString fileNameInPath(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

ExactCaseFileInfo::ExactCaseFileInfo(const QString &path)
{
    setFile(path);
}

ExactCaseFileInfo::ExactCaseFileInfo(const QFile &file)
{
    setFile(file.fileName());
}

ExactCaseFileInfo::ExactCaseFileInfo(const QDir &dir, const QString &name)
{
    setFile(dir, name);
}

ExactCaseFileInfo::ExactCaseFileInfo(const QFileInfo &info)
{
    setFile(info.filePath());
}

void ExactCaseFileInfo::setFile(const QString &path)
{
    QFileInfo::setFile(fileSystemPath(path));
    correctCase();
}

void ExactCaseFileInfo::setFile(const QDir &dir, const QString &name)
{
    QFileInfo::setFile(dir, fileSystemPath(name));
    correctCase();
}

void ExactCaseFileInfo::correctCase()
{
    if (!isAbsolute() || fileName().isEmpty() || exists())
        return;
    const QString folder = absolutePath();
    const QString match = uniqueCaseMatch(folder, fileName());
    if (!match.isEmpty())
        QFileInfo::setFile(QDir(folder).absoluteFilePath(match));
}

QString ExactCaseFileInfo::uniqueCaseMatch(const QString &folder, const QString &wanted)
{
    // The entries are read straight into a buffer on the stack: a directory stream would
    // take a fresh 32 KB block for a folder of a few names.
    const int listing = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return QString();
    alignas(8) char buffer[4096];
    QString match;
    bool unique = true;
    long filled;
    while (unique && (filled = ::getdents64(listing, buffer, sizeof buffer)) > 0) {
        for (long at = 0; at < filled;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            const QString name = QFile::decodeName(entry->d_name);
            // Hidden files stay out, as they would on the system the tools come from. Only an
            // entry whose name matches is asked for its kind, unless the listing tells it.
            if (name.startsWith(QLatin1Char('.')) || name.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            const bool regular = entry->d_type == DT_REG
                                 || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                                     && QFileInfo(folder + QLatin1Char('/') + name).isFile());
            if (!regular)
                continue;
            if (!match.isEmpty()) {
                unique = false; // several files differ only in case: no unique answer
                break;
            }
            match = name;
        }
    }
    ::close(listing);
    return unique ? match : QString();
}

QString ExactCaseFileInfo::existingFile(const QString &path)
{
    // One status call decides as the file information would: a name that exists is taken or
    // refused as it is, only a missing one is looked for without regard to case.
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return S_ISREG(status.st_mode) ? path : QString();
    // An absolute path without empty, "." or ".." parts is its own absolute form: its folder and
    // name are the parts before and after its last "/", found without a file information.
    if (isCleanAbsolute(path)) {
        const QString folder = folderOfCleanAbsolute(path);
        const QString match = uniqueCaseMatch(folder, fileNameInPath(path));
        if (match.isEmpty())
            return QString();
        return folder.size() == 1 ? folder + match : folder + QLatin1Char('/') + match;
    }
    const QFileInfo direct(path);
    const QFileInfo absolute(direct.absoluteFilePath());
    if (absolute.fileName().isEmpty())
        return QString();
    const QString folder = absolute.absolutePath();
    const QString match = uniqueCaseMatch(folder, absolute.fileName());
    if (match.isEmpty())
        return QString();
    return direct.isAbsolute() ? QDir(folder).absoluteFilePath(match) : direct.path() + QLatin1Char('/') + match;
}

QString ExactCaseFileInfo::correctedPath(const QString &path)
{
    const QString given = fileSystemPath(path);
    if (!given.startsWith(QLatin1Char('/')) || fileNameInPath(given).isEmpty())
        return given;
    if (!isCleanAbsolute(given))
        return ExactCaseFileInfo(path).filePath();
    // A name that exists, a link to nothing not counted, is taken as it is.
    struct stat status;
    if (::stat(QFile::encodeName(given).constData(), &status) == 0)
        return given;
    const QString folder = folderOfCleanAbsolute(given);
    const QString match = uniqueCaseMatch(folder, fileNameInPath(given));
    if (match.isEmpty())
        return given;
    return folder.size() == 1 ? folder + match : folder + QLatin1Char('/') + match;
}

QString nativeFilePathOf(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || isCleanAbsolute(path))
        return path;
    return nativeFilePath(QFileInfo(path));
}

QString nativePathOf(const QString &path)
{
    if (path.isEmpty())
        return nativePath(QFileInfo(path));
    if (isCleanAbsolute(path))
        return folderOfCleanAbsolute(path);
    if (path.startsWith(QLatin1Char('/')))
        return nativePath(QFileInfo(path));
    const int separator = path.lastIndexOf(QLatin1Char('/'));
    return separator < 0 ? QStringLiteral(".") : path.left(separator);
}

QString absoluteFolderOf(const QString &path)
{
    QString full = path;
    if (!path.isEmpty() && !path.startsWith(QLatin1Char('/'))) {
        char folder[4096];
        full = ::getcwd(folder, sizeof folder) ? QFile::decodeName(folder) + QLatin1Char('/') + path : QString();
    }
    if (isCleanAbsolute(full))
        return folderOfCleanAbsolute(full);
    return QFileInfo(QDir::current(), path).absolutePath();
}

QString nativeFilePath(const QFileInfo &info)
{
    if (info.isRelative())
        return info.filePath();
    return QDir::toNativeSeparators(info.absoluteFilePath());
}

QString nativePath(const QFileInfo &info)
{
    if (info.isRelative())
        return info.path();
    return QDir::toNativeSeparators(info.absolutePath());
}
