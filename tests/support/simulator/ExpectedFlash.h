#pragma once

#include "module/ModuleInfo.h"

#include <QString>
#include <QStringList>

// What the simulator should report about its flash after a good download of a program
// file: "flash <address> <length> <sum>" per section sent, sorted. Code sections carry the
// simulator's token addresses in place of their token indexes.
namespace ExpectedFlash {

// Empty when the loader refuses the file for the module.
QStringList linesFor(const QString &programFile, const ModuleInfo &module);

} // namespace ExpectedFlash
