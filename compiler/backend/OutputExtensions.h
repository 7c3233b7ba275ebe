#pragma once

#include "sysfiles/ModuleGeneration.h"

// File extensions of the outputs of each module generation: run, download, remoteLoading.
using OutputExtensions = ModuleGenerations::Extensions;

constexpr const char *libraryFileExtension = ".ovl";

// The extensions of the current generation.
const OutputExtensions &outputExtensions();

// Stores a generation of 1 to 5 for this and later compiles and forms its system file names;
// other values change nothing.
void setOutputExtensions(int generation);
