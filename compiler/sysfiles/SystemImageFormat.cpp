/*
 * Ties the magic word, the accepted format numbers and the file extensions to the generations, so
 * that a loader can check a file against the generation being compiled.
 */
#include "sysfiles/SystemImageFormat.h"

#include "platform/ExactCaseFileInfo.h"
#include "sysfiles/ModuleGeneration.h"

namespace SystemImageFormat {

namespace {

int generationWithExtension(const QString &path, const char *ModuleGenerations::Extensions::*field)
{
    const QString name = fileNameInPath(fileSystemPath(path));
    const int dot = name.lastIndexOf('.');
    if (dot < 0)
        return 0;
    // The extension keeps its dot and is lower-cased, so an entry of the extensions table matches
    // only if it is written that way.
    const QString extension = name.mid(dot).toLower();
    for (int g = ModuleGenerations::first; g <= ModuleGenerations::last; ++g) {
        if (extension == QLatin1String(ModuleGenerations::extensions(g).*field))
            return g;
    }
    return 0;
}

} // namespace

uint32_t magic(int generation)
{
    static const uint32_t magics[ModuleGenerations::count] = {0xC079AA12, 0xAE1B74FD, 0x2B76D54A, 0x7F3DA08A, 0x5C2E9F67};
    // Generation 1 uses index 0, so a new generation needs its magic at its own place in the
    // array.
    return magics[ModuleGenerations::normalized(generation) - 1];
}

bool formatAccepted(int generation, uint16_t formatNumber)
{
    switch (ModuleGenerations::normalized(generation)) {
    case 1: return formatNumber <= 3;
    case 2: return formatNumber == 259;
    default: return formatNumber == 3;
    }
}

int generationOfImageName(const QString &path)
{
    return generationWithExtension(path, &ModuleGenerations::Extensions::systemImage);
}

int generationOfHeaderInfoName(const QString &path)
{
    return generationWithExtension(path, &ModuleGenerations::Extensions::headerInfo);
}

} // namespace SystemImageFormat
