#pragma once

#include "compiler/common/CommonState.h"
#include "compiler/common/CompilerState.h"
#include "compiler/sysfiles/InstalledFile.h"
#include "compiler/sysfiles/SystemImage.h"

#include <QDir>
#include <QFile>

// A fresh compile state that looks for the system files of a generation in folder.
inline void selectSystemFolder(const QString &folder, int generation)
{
    resetCommonState();
    compilerState().options.generation = quint8(generation);
    compilerState().options.systemPaths = QFile::encodeName(folder);
    setSystemFileNames(generation);
}

// Loads the selected generation's system image; false when it does not load.
inline bool loadSelectedSystemImage()
{
    try {
        return loadSystemImage(systemImageState().names.systemImage);
    } catch (int) {
        return false;
    }
}

// Writes the plain image, sealed, under the selected generation's name in folder and loads it.
// False when it cannot be written or does not load.
inline bool installSystemImage(const QString &folder, const QByteArray &plain)
{
    QFile file(QDir(folder).filePath(QString::fromLatin1(systemImageState().names.systemImage)));
    const QByteArray sealed = InstalledFile::seal(plain);
    if (!file.open(QIODevice::WriteOnly) || file.write(sealed) != sealed.size())
        return false;
    file.close();
    return loadSelectedSystemImage();
}
