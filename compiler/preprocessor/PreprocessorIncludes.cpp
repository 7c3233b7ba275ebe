// "#INCLUDE" and the project path directives of the preprocessor.
#include "common/SourceFileNames.h"
#include "platform/ExactCaseFileInfo.h"
#include "preprocessor/Preprocessor.h"
#include "preprocessor/PreprocessorCodePage.h"
#include "preprocessor/PreprocessorTexts.h"
#include "preprocessor/PreprocessorWords.h"

#include <QDir>

namespace {

// An include nested deeper than this is taken for an endless chain.
constexpr int MaxOpenFiles = 40;

// The path as it exists on disk: first the exact name, then a unique match that differs only
// in letter case. Empty when neither exists.
QString existingPath(const QString &candidate)
{
    if (QFileInfo::exists(candidate))
        return candidate;
    const ExactCaseFileInfo info(QFileInfo(candidate).absoluteFilePath());
    return info.exists() ? info.filePath() : QString();
}

} // namespace

// Names of files and folders follow the rule of the file system's names: in a source without
// byte-order mark, which came as Windows-1252, bytes that are valid UTF-8 are UTF-8.
QString Preprocessor::fileNameInText(const QString &text) const
{
    if (!m_files.back().reader->givesBytes())
        return text;
    QByteArray bytes;
    PreprocessorCodePage::appendEncoded(text, bytes);
    return SourceFileNames::decodedName(bytes);
}

bool Preprocessor::findIncludeFile(const QString &name, QString &path) const
{
    const QString fileName = fileSystemPath(name);
    if (QFileInfo(fileName).isAbsolute()) {
        path = existingPath(fileName);
        return !path.isEmpty();
    }
    QStringList folders{m_mainDirectory, QFileInfo(m_files.back().path).path()};
    folders += m_dynamicProjectPaths;
    folders += m_projectPaths;
    for (const QString &folder : m_includePaths)
        folders.append(fileSystemPath(folder));
    for (const QString &folder : folders) {
        path = existingPath(folder + QLatin1Char('/') + fileName);
        if (!path.isEmpty())
            return true;
    }
    return false;
}

QString Preprocessor::handleInclude(const QString &line)
{
    emitEmptyLine();
    const QString trimmed = line.trimmed();
    const QStringList words = splitWords(trimmed);
    if (words.size() < 2)
        return errorStatus(m_texts[PpFilenameMissing]);
    const QString argument = trimmed.mid(words.at(0).size()).trimmed();
    QString name;
    if (argument.size() >= 2 && argument.startsWith(QLatin1Char('"')) && argument.endsWith(QLatin1Char('"')))
        name = QString(argument).remove(QLatin1Char('"'));
    else if (words.size() > 2)
        return errorStatus(m_texts[PpTooManyArguments] + QLatin1String("#include"));
    else
        name = words.at(1);
    name = fileNameInText(name);

    QString path;
    if (!findIncludeFile(name, path))
        return errorStatus(m_texts[PpNoSuchFile] + name);

    // A named pipe or a device is refused before it enters the include tree: the environment
    // reads and searches the files of that tree.
    std::unique_ptr<PreprocessorLineReader> reader(new PreprocessorLineReader);
    const NativeFile::ReadOpen opened = reader->open(path);
    if (opened == NativeFile::NotRegular)
        return errorStatus(m_texts[PpNotRegularFile] + name);

    const IncludeFileTree::Warnings warnings = m_tree.insert(path, m_files.back().path);
    const QString shownName = ExactCaseFileInfo(path).fileName();
    for (const auto &warning : {std::make_pair(IncludeFileTree::NameNotUnique, PpFilenameNotUnique),
                                std::make_pair(IncludeFileTree::AlreadyIncluded, PpAlreadyIncluded)}) {
        if (!warnings.testFlag(warning.first))
            continue;
        m_tree.markWarning(m_tree.currentNode(), m_texts[PpWarning], m_texts[PpWarningPrefix] + m_texts[warning.second]);
        reportWarning(shownName + QLatin1String(": ") + m_texts[warning.second]);
    }
    if (opened != NativeFile::Opened)
        return errorStatus(m_texts[PpCantOpenInclude] + name);
    m_records.close(m_lineCounter);
    m_records.start(path, m_lineCounter, 0);
    reportProgress(path);
    if (m_files.size() >= MaxOpenFiles)
        return errorStatus(m_texts[PpMaxIncludeNesting]);
    pushFile(path, std::move(reader));
    return m_texts[PpOk];
}

// Resolves one entry of a project path directive; empty when it is left out (and warned of).
QString Preprocessor::resolveProjectPath(const QString &entry, bool dynamic)
{
    if (QFileInfo(entry).isAbsolute()) {
        if (!dynamic && QFileInfo(entry).isDir())
            return entry;
        reportWarning(m_texts[PpPath] + entry + m_texts[PpPathNotValid]);
        return QString();
    }
    QString base = dynamic ? QFileInfo(m_files.back().path).absolutePath() : m_mainDirectory;
    QString rest = entry;
    bool climbedTooFar = false;
    while (rest.startsWith(QLatin1String("../"))) {
        const int separator = base.lastIndexOf(QLatin1Char('/'));
        if (separator < 0) {
            climbedTooFar = true;
            break;
        }
        base.truncate(separator);
        rest.remove(0, 3);
    }
    if (climbedTooFar && !dynamic) {
        reportWarning(m_texts[PpCannotGoUpFromOrv] + entry);
        return QString();
    }
    const QString combined = base + QLatin1Char('/') + rest;
    if (climbedTooFar) {
        reportWarning(m_texts[PpCannotGoUpFromFile] + entry);
        return QString();
    }
    if (!QFileInfo(combined).isDir()) {
        reportWarning(m_texts[PpPath] + combined + m_texts[PpPathNotValid]);
        return QString();
    }
    return combined;
}

QString Preprocessor::handlePath(const QString &line)
{
    QString status = m_texts[PpOk];
    const QStringList words = splitWords(line);
    const bool dynamic = words.value(0).compare(QLatin1String("#PROJECT_PATH_DYN"), Qt::CaseInsensitive) == 0;
    if (words.size() < 2) {
        status = errorStatus(m_texts[PpMissingArgument] + words.value(0));
    } else {
        const QString argument = line.mid(line.indexOf(words.at(1))).trimmed();
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('"')) || !argument.endsWith(QLatin1Char('"'))) {
            status = errorStatus(words.at(0) + m_texts[PpPathNeedsQuotes]);
        } else {
            QStringList &list = dynamic ? m_dynamicProjectPaths : m_projectPaths;
            const QStringList parts = fileNameInText(QString(argument).remove(QLatin1Char('"'))).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            for (const QString &part : parts) {
                QString entry = part.trimmed();
                // A leading "\" names the source's own folder tree; a leading "/" is a full path.
                if (entry.startsWith(QLatin1Char('\\')))
                    entry.remove(0, 1);
                const QString resolved = resolveProjectPath(fileSystemPath(entry), dynamic);
                if (!resolved.isEmpty())
                    list.append(resolved);
            }
            list.removeDuplicates();
        }
    }
    emitEmptyLine();
    return status;
}
