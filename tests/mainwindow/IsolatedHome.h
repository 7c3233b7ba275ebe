#pragma once

#include "app/AppConstants.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// Points the home, data and runtime folders of the test process at the temporary folder, so
// that the window's settings and files never touch the user's; the folder is made private
// because Qt refuses a runtime folder others can read. The application is named as the
// program names itself, since its settings paths derive from that name.
inline void useIsolatedHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCoreApplication::setApplicationName(AppConstants::applicationName);
    QCoreApplication::setApplicationVersion(AppConstants::applicationVersion);
}
