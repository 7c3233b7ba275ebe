#pragma once

#include <QByteArray>
#include <QString>

// File-kind codes of the file extensions the compiler knows; 0 for any other.
int fileKindOfExtension(const QString &path);

// The output extensions of the generation compiled for.
struct OutputExtensions
{
    int generation = 1;
    QByteArray runFile = ".ovr";
    QByteArray downloadFile = ".ovu";
    QByteArray remoteLoadingFile = ".ovc";
};

OutputExtensions &outputExtensions();
// Generations 1 to 5 select their extensions; any other value changes nothing.
bool setOutputExtensions(int generation);

constexpr const char libraryFileExtension[] = ".ovl";
