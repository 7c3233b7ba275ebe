/*
 * Gives a test its own copy of the installed system files and lets it alter one in unsealed form.
 * make() copies first and then reseals the image in the copy, so the installation is not written
 * to.
 */
#include "InstalledSystemCopy.h"

#include "ConsoleCompilerProcess.h"
#include "compiler/sysfiles/InstalledFile.h"
#include "compiler/sysfiles/ModuleGeneration.h"

#include <QDir>
#include <QFile>

namespace InstalledSystemCopy {

bool copyFiles(const QString &folder)
{
    const QDir installed(ConsoleCompilerProcess::installedSystemFolder());
    const QDir target(folder);
    for (const QString &name : installed.entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so a file already present is skipped rather than taken
        // for a failure.
        if (!QFile::exists(target.filePath(name)) && !QFile::copy(installed.filePath(name), target.filePath(name)))
            return false;
    }
    return true;
}

bool reseal(const QString &path, const std::function<bool(QByteArray &plain)> &change)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray plain = InstalledFile::unseal(file.readAll());
    file.close();
    // Runs before the file is reopened with Truncate, so a refused change leaves it as it was.
    if (!change(plain))
        return false;
    const QByteArray sealed = InstalledFile::seal(plain);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(sealed) == sealed.size();
}

bool make(const QString &folder, int generation, const std::function<bool(QByteArray &image)> &change)
{
    const QString image = QString::fromLatin1(ModuleGenerations::systemFileNames(generation).systemImage);
    return copyFiles(folder) && reseal(QDir(folder).filePath(image), change);
}

} // namespace InstalledSystemCopy
