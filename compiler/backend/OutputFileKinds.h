#pragma once

#include <QString>

// File-kind codes of the file extensions the compiler knows; 0 for any other.
int fileKindOfExtension(const QString &path);
