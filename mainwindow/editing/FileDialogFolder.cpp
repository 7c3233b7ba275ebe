#include "mainwindow/editing/FileDialogFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString fileDialogFolder(const QString &lastUsed, const QString &currentFile)
{
    const QFileInfo last(lastUsed);
    if (!lastUsed.isEmpty() && last.isDir()
        && last.canonicalFilePath() != QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath())
        return lastUsed;
    const QFileInfo current(currentFile);
    if (!currentFile.isEmpty() && current.isAbsolute() && current.isFile())
        return current.absolutePath();
    return QDir::homePath();
}
