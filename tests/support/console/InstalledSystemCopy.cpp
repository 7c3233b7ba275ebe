#include "InstalledSystemCopy.h"

#include "ConsoleCompilerProcess.h"
#include "sysfiles/InstalledFile.h"
#include "sysfiles/ModuleGeneration.h"

#include <QDir>
#include <QFile>

namespace InstalledSystemCopy {

bool make(const QString &folder, int generation, const std::function<bool(QByteArray &image)> &change)
{
    const QDir installed(ConsoleCompilerProcess::installedSystemFolder());
    const QDir target(folder);
    for (const QString &name : installed.entryList(QDir::Files)) {
        if (!QFile::copy(installed.filePath(name), target.filePath(name)))
            return false;
    }
    const QString imagePath = target.filePath(QString::fromLatin1(ModuleGenerations::systemFileNames(generation).systemImage));
    QFile image(imagePath);
    if (!image.open(QIODevice::ReadOnly))
        return false;
    QByteArray plain = InstalledFile::unseal(image.readAll());
    image.close();
    if (!change(plain))
        return false;
    const QByteArray sealed = InstalledFile::seal(plain);
    return image.open(QIODevice::WriteOnly | QIODevice::Truncate) && image.write(sealed) == sealed.size();
}

} // namespace InstalledSystemCopy
