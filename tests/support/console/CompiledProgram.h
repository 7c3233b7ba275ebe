#pragma once

#include "compiler/runfile/RunFile.h"

#include <QString>

// The run file that a test compile through the console compiler left in its folder.
namespace CompiledProgram {

// Reads and decodes prog's generation-1 run file of the folder; false when it is missing or damaged.
bool read(const QString &folder, RunFile::Contents &contents);

// The index of the first section of the name, -1 when there is none.
int sectionIndex(const RunFile::Contents &contents, const char *name);

// The bytes of the code section of prog's run file in the folder; empty when there are none.
QByteArray code(const QString &folder);

} // namespace CompiledProgram
