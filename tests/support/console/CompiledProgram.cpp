/*
 * Locates prog's run file in a test's folder, decodes it and hands out its sections, code()
 * building on the other two functions.
 */
#include "CompiledProgram.h"

#include "compiler/sysfiles/ModuleGeneration.h"

#include <QDir>
#include <QFile>

namespace CompiledProgram {

bool read(const QString &folder, RunFile::Contents &contents)
{
    QFile file(QDir(folder).filePath(QStringLiteral("prog") + QLatin1String(ModuleGenerations::extensions(1).run)));
    QString reason;
    // The reason for a failed decode is dropped; callers learn only that it failed.
    return file.open(QIODevice::ReadOnly) && RunFile::read(file.readAll(), contents, &reason);
}

int sectionIndex(const RunFile::Contents &contents, const char *name)
{
    for (size_t i = 0; i < contents.sections.size(); ++i) {
        if (contents.sections[i].name == name)
            return int(i);
    }
    return -1;
}

QByteArray code(const QString &folder)
{
    RunFile::Contents contents;
    if (!read(folder, contents))
        return QByteArray();
    const int index = sectionIndex(contents, ".OVCODE");
    // The index found in sections also selects from sectionBytes, so both must keep the same
    // order.
    return index < 0 ? QByteArray() : contents.sectionBytes[size_t(index)];
}

} // namespace CompiledProgram
