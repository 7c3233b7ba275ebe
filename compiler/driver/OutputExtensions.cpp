#include "OutputExtensions.h"

#include "CompilerState.h"

namespace {
const OutputExtensions byGeneration[] = {
    {".ovr", ".ovu", ".ovc"},
    {".o2r", ".o2u", ".o2c"},
    {".o3r", ".o3u", ".o3c"},
    {".opr", ".opu", ".opc"},
    {".o4r", ".o4u", ".o4c"},
};
}

const OutputExtensions &outputExtensions()
{
    const int generation = compilerState().options.generation;
    return byGeneration[generation >= 1 && generation <= 5 ? generation - 1 : 0];
}

void setOutputExtensions(int generation)
{
    if (generation >= 1 && generation <= 5)
        compilerState().options.generation = quint8(generation);
}
