#pragma once

#include "sysfiles/ModuleGeneration.h"

// File extensions of the outputs of each module generation: run, download, remoteLoading.
using OutputExtensions = ModuleGenerations::Extensions;

constexpr const char *libraryFileExtension = ".ovl";

inline const OutputExtensions &outputExtensions(int generation)
{
    return ModuleGenerations::extensions(generation);
}
