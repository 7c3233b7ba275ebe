#include "mainwindow/compile/LineLengthCheck.h"

#include "app/settings/ConfiguredPaths.h"
#include "platform/ExactCaseFileInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

namespace {

constexpr int maxIncludeDepth = 16;

// A regular file's absolute path in the letter case found on disk; empty for anything else,
// so that a device or a pipe named in an include line is never read.
QString regularFile(const QString &path)
{
    const ExactCaseFileInfo info(QFileInfo(fileSystemPath(path)).absoluteFilePath());
    return info.isFile() ? info.absoluteFilePath() : QString();
}

} // namespace

LineLengthCheck::LineLengthCheck(QTextCodec *codec, const QStringList &includePaths)
    : m_codec(codec)
    , m_includePaths(includePaths)
{ }

QList<QByteArray> LineLengthCheck::readLines(const QString &path, bool &readable)
{
    QList<QByteArray> lines;
    QFile file(path);
    readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    if (!readable)
        return lines;
    const QByteArray bytes = file.readAll();
    int start = 0;
    const int size = bytes.size();
    for (int i = 0; i < size; ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines << bytes.mid(start, i - start);
        if (c == '\r' && i + 1 < size && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines << bytes.mid(start);
    return lines;
}

QString LineLengthCheck::resolveIncludeFile(const QString &name, const QString &includingFile) const
{
    const QString fileName = fileSystemPath(name);
    if (QFileInfo(fileName).isAbsolute())
        return regularFile(fileName);
    const QString beside = regularFile(QFileInfo(includingFile).absolutePath() + QLatin1Char('/') + fileName);
    if (!beside.isEmpty())
        return beside;
    for (const QString &folder : m_includePaths) {
        if (folder.isEmpty())
            continue;
        const QString found =
            regularFile(fileSystemPath(ConfiguredPaths::expandRootDir(folder)) + QLatin1Char('/') + fileName);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

void LineLengthCheck::collectIncludes(const QString &path, QStringList &files, int depth) const
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([^\">]+)[\">]"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (depth > maxIncludeDepth || path.isEmpty())
        return;
    const QString absolute = QFileInfo(fileSystemPath(path)).absoluteFilePath();
    // Two names that differ in letter case are two files here.
    if (files.contains(absolute))
        return;
    files << absolute;
    bool readable = false;
    const QList<QByteArray> lines = readLines(absolute, readable);
    for (const QByteArray &bytes : lines) {
        if (!bytes.contains('#'))
            continue;
        const QString line = m_codec ? m_codec->toUnicode(bytes) : QString::fromLatin1(bytes);
        const QRegularExpressionMatch match = include.match(line);
        if (!match.hasMatch())
            continue;
        const QString included = resolveIncludeFile(match.captured(1).trimmed(), absolute);
        if (!included.isEmpty())
            collectIncludes(included, files, depth + 1);
    }
}

QList<LineLengthCheck::LongLine> LineLengthCheck::checkLineLengths(const QString &sourcePath) const
{
    QStringList files;
    collectIncludes(sourcePath, files, 0);
    QList<LongLine> longLines;
    for (const QString &path : files) {
        bool readable = false;
        const QList<QByteArray> lines = readLines(path, readable);
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray &bytes = lines.at(i);
            // A line's bytes are never fewer than its characters, so only a line of more bytes
            // than the limit needs decoding.
            if (bytes.size() <= maxLineLength)
                continue;
            int length = bytes.size();
            if (m_codec) {
                length = m_codec->fromUnicode(m_codec->toUnicode(bytes)).size();
            } else {
                length = QString::fromLatin1(bytes).size();
            }
            if (length > maxLineLength)
                longLines << LongLine{path, i + 1, length, bytes.contains('"')};
        }
    }
    return longLines;
}
