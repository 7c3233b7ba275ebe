/*
 * Looks up output extensions by the generation in the compiler options; setting a valid generation
 * also switches the system file names.
 */
#include "OutputExtensions.h"

#include "CompilerState.h"
#include "SystemImage.h"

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
