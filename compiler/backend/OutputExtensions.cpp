/*
 * Ties the output extensions to the generation in the compiler options; setting an invalid
 * generation changes neither options nor system file names.
 */
#include "backend/OutputExtensions.h"

#include "common/CompilerState.h"
#include "sysfiles/SystemImage.h"

const OutputExtensions &outputExtensions()
{
    return ModuleGenerations::extensions(compilerState().options.generation);
}

void setOutputExtensions(int generation)
{
    if (!ModuleGenerations::isValid(generation))
        return;
    compilerState().options.generation = quint8(generation);
    setSystemFileNames(generation);
}
