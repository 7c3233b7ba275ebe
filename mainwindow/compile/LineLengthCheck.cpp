#include "mainwindow/compile/LineLengthCheck.h"

#include "app/settings/ConfiguredPaths.h"
#include "compiler/common/BreakFlag.h"
#include "mainwindow/compile/BoundedLineReader.h"
#include "platform/ExactCaseFileInfo.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

namespace {

constexpr int maxIncludeDepth = 16;
// The compiler refuses a longer line, so an include is looked for in this much of a line and no
// more is kept of it.
constexpr int longestIncludeLine = 65536;

// A regular file's absolute path in the letter case found on disk; empty for anything else,
// so that a device or a pipe named in an include line is never read.
QString regularFile(const QString &path)
{
    const ExactCaseFileInfo info(QFileInfo(fileSystemPath(path)).absoluteFilePath());
    return info.isFile() ? info.absoluteFilePath() : QString();
}

} // namespace

LineLengthCheck::LineLengthCheck(QTextCodec *codec, const QStringList &includePaths, int mostLongLines,
                                 const char *breakFlag)
    : m_codec(codec)
    , m_includePaths(includePaths)
    , m_mostLongLines(qMax(1, mostLongLines))
    , m_breakFlag(breakFlag)
{ }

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
    visitFile(path, files, depth, nullptr);
}

QList<LineLengthCheck::LongLine> LineLengthCheck::checkLineLengths(const QString &sourcePath) const
{
    QStringList files;
    QList<LongLine> longLines;
    visitFile(sourcePath, files, 0, &longLines);
    return longLines;
}

void LineLengthCheck::visitFile(const QString &path, QStringList &files, int depth, QList<LongLine> *longLines) const
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]([^\">]+)[\">]"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (depth > maxIncludeDepth || path.isEmpty() || (m_breakFlag && isBreakFlagSet(m_breakFlag))
        || (longLines && longLines->size() >= m_mostLongLines))
        return;
    const QString absolute = QFileInfo(fileSystemPath(path)).absoluteFilePath();
    // Two names that differ in letter case are two files here.
    if (files.contains(absolute))
        return;
    files << absolute;
    // Each name once: a file may name the same include on millions of lines.
    QStringList included;
    QSet<QString> named;
    BoundedLineReader reader(m_codec, longestIncludeLine, longLines ? maxLineLength : -1, m_breakFlag);
    const auto visitLine = [&](const BoundedLineReader::Line &line) {
        // A line's bytes are never fewer than its characters, so only a line of more bytes than
        // the limit is measured.
        if (longLines && line.length > maxLineLength) {
            *longLines << LongLine{absolute, line.number, int(qMin<qint64>(line.length, INT_MAX)), line.hasQuote};
            if (longLines->size() >= m_mostLongLines)
                return false;
        }
        if (!line.head.contains('#'))
            return true;
        const QString text = m_codec ? m_codec->toUnicode(line.head) : QString::fromLatin1(line.head);
        const QRegularExpressionMatch match = include.match(text);
        const QString name = match.captured(1).trimmed();
        if (match.hasMatch() && !named.contains(name)) {
            named.insert(name);
            included << name;
        }
        return true;
    };
    if (reader.read(absolute, visitLine) == BoundedLineReader::Stopped)
        return;
    for (const QString &name : qAsConst(included))
        visitFile(resolveIncludeFile(name, absolute), files, depth + 1, longLines);
}
