#include "common/SourceFileNames.h"

#include "platform/ExactCaseFileInfo.h"

#include <QTextCodec>

namespace SourceFileNames {

namespace {

int extensionDot(const QByteArray &name)
{
    const int dot = name.lastIndexOf('.');
    return dot > lastSeparator(name) ? dot : -1;
}

} // namespace

int lastSeparator(const QByteArray &name)
{
    return qMax(name.lastIndexOf('/'), name.lastIndexOf('\\'));
}

QByteArray intermediateNameOf(const QByteArray &sourceName)
{
    return stemOf(sourceName) + ".oip";
}

QByteArray absoluteDirectoryOf(const QByteArray &sourceName)
{
    return absoluteFolderOf(toFileSystemPath(sourceName)).toUtf8();
}

QByteArray stemOf(const QByteArray &name)
{
    const int dot = extensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

QByteArray baseNameOf(const QByteArray &name)
{
    const QByteArray fileName = name.mid(lastSeparator(name) + 1);
    const int dot = fileName.indexOf('.');
    return dot < 0 ? fileName : fileName.left(dot);
}

QByteArray directoryOf(const QByteArray &name)
{
    const int separator = lastSeparator(name);
    return separator <= 0 ? QByteArray() : name.left(separator);
}

QString decodedName(const QByteArray &name)
{
    // Valid UTF-8 comes back whole from decoding and encoding again; an invalid or cut sequence
    // comes back as a replacement character. Looking up the UTF-8 codec by name instead would
    // load the Unicode library's alias tables into every compile. A leading byte order mark
    // is dropped, as by the codec.
    const QString utf8 = QString::fromUtf8(name.constData(), name.size());
    const QByteArray withoutMark = name.startsWith("\xEF\xBB\xBF") ? name.mid(3) : name;
    if (utf8.toUtf8() == withoutMark)
        return utf8;
    return QTextCodec::codecForName("Windows-1252")->toUnicode(name);
}

QString toFileSystemPath(const QByteArray &name)
{
    return fileSystemPath(decodedName(name));
}

} // namespace SourceFileNames
