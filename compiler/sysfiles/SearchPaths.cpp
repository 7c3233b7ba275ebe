/*
 * Turns file names into paths of existing files, and makes names absolute or unique. A lookup
 * takes the directory list of its kind and the source directory, tries them in the order the
 * caller chose and stops at the first hit. A candidate changes the caller's name only when its
 * file exists, so a miss leaves the original for the next attempt. Lists and directories come from
 * the compile options and the sysfiles state, which must be filled before a lookup.
 */
#include "sysfiles/SearchPaths.h"

#include "common/CompilerState.h"
#include "common/SourceFileNames.h"
#include "platform/ExactCaseFileInfo.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SysfilesState.h"

#include <QFileInfo>

namespace {

// Bytes of a directory list beyond this count are ignored; an entry that crosses the limit is
// tried in its cut form.
constexpr int listLimit = 4096;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool isAbsolute(const QByteArray &name)
{
    return !name.isEmpty() && isSeparator(name[0]);
}

QByteArray joined(const QByteArray &directory, const QByteArray &name)
{
    // Adding a separator to an empty directory would turn a relative name into one at the root.
    if (directory.isEmpty())
        return name;
    return isSeparator(directory.back()) ? directory + name : directory + '/' + name;
}

// The path of an existing regular file with "/" separators, in the letter case found on disk;
// empty when there is none.
QByteArray existingFile(const QByteArray &name)
{
    return ExactCaseFileInfo::existingFile(SourceFileNames::toFileSystemPath(name)).toUtf8();
}

bool exists(const QByteArray &name)
{
    return QFileInfo::exists(SourceFileNames::toFileSystemPath(name));
}

} // namespace

using SourceFileNames::lastSeparator;

QByteArray searchSourceDirectory()
{
    // A source named without its folder lies in the current directory, which the makefile
    // reader recorded; relative list entries must not resolve against an empty base.
    const MakefileOptions &options = compilerState().options;
    const QByteArray directory = SourceFileNames::directoryOf(options.intermediateName);
    if (!isAbsolute(directory) && !options.absoluteSourceDirectory.isEmpty())
        return options.absoluteSourceDirectory;
    return directory;
}

void setIncludeDirectoryList(const QStringList &directories)
{
    QByteArray &list = sysfilesState().includeDirectories;
    list.clear();
    for (const QString &directory : directories)
        list += directory.toUtf8() + ';';
}

QByteArray includeDirectoryList()
{
    return sysfilesState().includeDirectories;
}

QByteArray searchListOfKind(int kind)
{
    const MakefileOptions &options = compilerState().options;
    switch (kind) {
    case SystemPathsKind: return options.systemPaths;
    case DriverDirectoryKind: return options.driverDirectory;
    // With no flash file directory the list begins with ";", and searchDirectoryList takes that
    // empty first entry as the source directory.
    case DataFilesKind: return options.flashFileDirectory + ';' + includeDirectoryList();
    default: return QByteArray();
    }
}

int tryDirectory(QByteArray &name, const QByteArray &directory)
{
    const QByteArray found = existingFile(joined(directory, name));
    if (found.isEmpty())
        return 0;
    name = found;
    return 1;
}

bool resolveRelativeDirectory(QByteArray &directory, const QByteArray &base)
{
    if (isAbsolute(directory))
        return false;
    // Each ".." removes one component from the end of base, and what follows the last ".." is
    // appended. With base "/a/b/c" and directory "../../x/", two climbs cut base to "/a" and the
    // rest "/x/" gives "/a/x/". Climbing stops once base is used up.
    int climbs = 0;
    int restStart = 0;
    for (int at = directory.indexOf(".."); at >= 0; at = directory.indexOf("..", at + 2)) {
        ++climbs;
        restStart = at + 2;
    }
    if (climbs == 0) {
        directory = joined(base, directory);
        return true;
    }
    int cut = base.size();
    for (int i = 0; i < climbs && cut > 0; ++i) {
        const int separator = lastSeparator(base.left(cut));
        cut = separator < 0 ? 0 : separator;
    }
    directory = base.left(cut) + directory.mid(restStart);
    return true;
}

int searchDirectoryList(QByteArray &name, const QByteArray &list, const QByteArray &base)
{
    const QByteArray text = list.left(listLimit);
    int at = 0;
    while (at <= text.size()) {
        QByteArray entry;
        while (at < text.size() && text[at] != ';') {
            // Tabs are dropped wherever they stand, while blanks inside an entry are kept.
            if (text[at] != '\t')
                entry += text[at];
            ++at;
        }
        const bool endOfList = at >= text.size();
        // An empty entry between separators stands for the source directory; one at the end is no entry.
        if (!endOfList || !entry.isEmpty()) {
            QByteArray directory = entry.isEmpty() ? entry : entry + '/';
            resolveRelativeDirectory(directory, base);
            if (tryDirectory(name, directory))
                return 1;
        }
        if (endOfList)
            return 0;
        // Blanks and further separators are skipped here, so "a;;b" yields just a and b. An empty
        // entry can therefore come only from the start of the list or from a field holding nothing
        // but tabs.
        ++at;
        while (at < text.size() && (text[at] == ' ' || text[at] == ';'))
            ++at;
    }
    return 0;
}

int findFileInSearchPaths(QByteArray &name, int kind, bool listFirst)
{
    // An absolute name is checked as it stands; neither the list nor the source directory is
    // consulted.
    if (isAbsolute(name)) {
        const QByteArray found = existingFile(name);
        if (found.isEmpty())
            return 0;
        name = found;
        return 1;
    }
    const QByteArray list = searchListOfKind(kind);
    const QByteArray source = searchSourceDirectory();
    if (listFirst)
        return searchDirectoryList(name, list, source) || tryDirectory(name, source) ? 1 : 0;
    return tryDirectory(name, source) || searchDirectoryList(name, list, source) ? 1 : 0;
}

int makeAbsolutePath(QByteArray &name)
{
    if (isAbsolute(name))
        return 1;
    if (name.contains("..")) {
        resolveRelativeDirectory(name, searchSourceDirectory());
        return 1;
    }
    // A bare name gets the source directory, but a name that already has a directory, such as
    // "sub/x.h", stays relative.
    if (lastSeparator(name) < 0)
        name = joined(searchSourceDirectory(), name);
    return 1;
}

int makeUniqueFileName(QByteArray &name, quint64 *nextCounter)
{
    if (!exists(name))
        return 0;
    const QByteArray original = name;
    const int separator = lastSeparator(original);
    const int lastDot = original.lastIndexOf('.');
    const QByteArray extension = lastDot > separator ? original.mid(lastDot) : QByteArray();
    // Without a directory the first character of the name stays.
    const int baseStart = separator >= 0 ? separator + 1 : 1;
    // The base ends at the first dot while the extension starts at the last one, so "a.b.c" keeps
    // "a" and ".c" and loses the middle part.
    int baseEnd = original.indexOf('.', separator + 1);
    if (baseEnd < 0)
        baseEnd = original.size();
    const int baseLength = qMax(0, baseEnd - baseStart);
    // The counter overwrites the end of the base: "/d/prog.obj" becomes "/d/pro0.obj" at 0 and
    // "/d/pr12.obj" at 12. Once it has as many digits as the base, it replaces the base entirely.
    // The loop ends only at a free name.
    for (quint64 counter = nextCounter ? *nextCounter : 0;; ++counter) {
        const QByteArray digits = QByteArray::number(counter);
        QByteArray base = original.mid(baseStart, baseLength);
        if (digits.size() < base.size())
            base.replace(base.size() - digits.size(), digits.size(), digits);
        else
            base = digits;
        name = original.left(baseStart) + base + extension;
        if (!exists(name)) {
            if (nextCounter)
                *nextCounter = counter + 1;
            return 1;
        }
    }
}

int setDriverExtension(QByteArray &name)
{
    const int dot = name.lastIndexOf('.');
    // A dot ahead of the last separator belongs to a directory, as in "dir.x/name", and is no
    // extension.
    if (dot < 0 || dot < lastSeparator(name))
        return 0;
    name = name.left(dot) + ModuleGenerations::extensions(compilerState().options.generation).driver;
    return 1;
}
