#pragma once

#include <QByteArray>
#include <QStringList>

// Lookup of the core's input files along the makefile's directory lists, with the source
// directory as fallback and as the base of relative entries. Names are byte strings whose
// bytes are Latin-1; "\" and "/" both separate directories; a name found is replaced by
// the path under which it was found, in the letter case of the disk.
enum SearchPathKind {
    SystemPathsKind = 1,     // -B: system image, second system code file, header-info file
    DriverDirectoryKind = 4, // -D: device drivers
    DataFilesKind = 16,      // -H, then the preprocessor's search directories
};

// 1 when found (name then holds the path), 0 otherwise (name unchanged).
int findFileInSearchPaths(QByteArray &name, int kind, bool listFirst);
int searchDirectoryList(QByteArray &name, const QByteArray &list, const QByteArray &base);
int tryDirectory(QByteArray &name, const QByteArray &directory);
// False, leaving the directory, when it is absolute.
bool resolveRelativeDirectory(QByteArray &directory, const QByteArray &base);

// The include-file table's names as the run file records them. Always 1.
int makeAbsolutePath(QByteArray &name);
// 0 when no file of the name exists; 1 after the name was changed into one that does not.
// With `nextCounter` the numbered names are tried from that counter on, and it is left at
// the one after the counter taken: a caller that names many files after one name tries each
// numbered name once.
int makeUniqueFileName(QByteArray &name, quint64 *nextCounter = nullptr);
// The file name's extension becomes the driver extension of the generation; 0 without one.
int setDriverExtension(QByteArray &name);

// The list of a kind: entries separated by ";". Any other kind gives an empty list.
QByteArray searchListOfKind(int kind);
// The source directory: the directory part of the intermediate name, or the absolute
// directory of the source when that part is relative.
QByteArray searchSourceDirectory();

// The preprocessor's search directories of the running compile, for kind 16.
void setIncludeDirectoryList(const QStringList &directories);
QByteArray includeDirectoryList();
