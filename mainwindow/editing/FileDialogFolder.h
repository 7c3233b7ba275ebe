#pragma once

#include <QString>

// The folder a file dialog starts in: the one last used for that kind of file, as long as the
// user has chosen one (the program folder, where the window starts them, does not count), else
// the folder of the current source when it is on disk, else the user's home.
QString fileDialogFolder(const QString &lastUsed, const QString &currentFile);
