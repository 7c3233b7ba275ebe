#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The generated installation's system files copied into a folder of a test, and a system
// file resealed after a change that the installation cannot show.
namespace InstalledSystemCopy {

// Copies the system files into the existing folder, keeping those already there; false when
// one cannot be copied.
bool copyFiles(const QString &folder);

// Unseals the installed file at path, lets change work on its bytes and seals it again; false
// when the file cannot be read or written, or change returns false.
bool reseal(const QString &path, const std::function<bool(QByteArray &plain)> &change);

// Copies the system files into the existing folder and changes the generation's system image:
// change works on its unsealed bytes and returns false when they do not have what it changes.
// False when a file cannot be copied, read or written, or the change fails.
bool make(const QString &folder, int generation, const std::function<bool(QByteArray &image)> &change);

} // namespace InstalledSystemCopy
