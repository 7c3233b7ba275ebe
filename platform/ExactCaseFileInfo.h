#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// A file information whose file name takes the letter case found on disk. The Orvan tools
// treat names case-insensitively, the file system here does not: when the exact name of an
// absolute path does not exist, the one regular file of its folder that matches it without
// regard to case is taken. Paths from outside (makefiles, include directives) may use "\",
// which is read as a separator.
class ExactCaseFileInfo : public QFileInfo
{
public:
    ExactCaseFileInfo() = default;
    explicit ExactCaseFileInfo(const QString &path);
    explicit ExactCaseFileInfo(const QFile &file);
    ExactCaseFileInfo(const QDir &dir, const QString &name);
    explicit ExactCaseFileInfo(const QFileInfo &info);

    void setFile(const QString &path);
    void setFile(const QDir &dir, const QString &name);

    // The path of the regular file it names, else of its case match, with "/" separators: a
    // relative path stays relative. Empty when neither is a regular file.
    static QString existingFile(const QString &path);
    // ExactCaseFileInfo(path).filePath(), without a file information where the path is
    // relative or an absolute one without empty, "." or ".." parts.
    static QString correctedPath(const QString &path);

private:
    void correctCase();
    // The name of the one regular file of the folder that matches the name without regard to
    // case; empty when there is none or more than one.
    static QString uniqueCaseMatch(const QString &folder, const QString &name);
};

// A path written by a Windows user or tool, with "\" turned into the separator of this system.
QString fileSystemPath(const QString &externalPath);
// The last part of the path, after its last "/": QFileInfo's file name, found without a file
// information, whose code a compile need not load for it.
QString fileNameInPath(const QString &path);

// The file's path: unchanged when relative, else absolute in native form.
QString nativeFilePath(const QFileInfo &info);
// The path of the file's folder: unchanged when relative, else absolute in native form.
QString nativePath(const QFileInfo &info);
// The same of a path, found without a file information where the path is relative or an
// absolute one without empty, "." or ".." parts: a compile need not load its code for them.
QString nativeFilePathOf(const QString &path);
QString nativePathOf(const QString &path);
// The absolute path of the folder of path, a relative path taken from the current directory:
// QFileInfo(QDir::current(), path).absolutePath(), found the same way.
QString absoluteFolderOf(const QString &path);
