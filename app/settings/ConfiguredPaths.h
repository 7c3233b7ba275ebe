#pragma once

#include <QString>
#include <QStringList>

// Configured folders are stored with "@RootDir" in place of the program folder, so that the
// settings stay valid when the installation moves; it is expanded only where paths are used.
namespace ConfiguredPaths {

extern const QString defaultIncludePaths;
extern const QString defaultSystemFilePaths;
extern const QString defaultDeviceDriverPaths;
extern const QString defaultFlashFilePaths;

// A stored list: entries joined by ";"; reading keeps empty entries.
QStringList split(const QString &joined);
QString join(const QStringList &paths);

// Every "@RootDir" (any letter case) replaced by the program folder in native form.
QString expandRootDir(const QString &path);
QStringList resolvePathList(const QStringList &paths);

} // namespace ConfiguredPaths
