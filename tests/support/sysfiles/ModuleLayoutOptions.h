#pragma once

#include "installation/generator/InstallationLayout.h"

#include <QByteArray>
#include <QString>

// Makefile lines that put the flash and RAM windows where the installed system files of a
// module letter expect them. Letters of generations 4 and 5 need them: a makefile without
// them keeps the first generation's windows, which their system files do not fit.
namespace ModuleLayoutOptions {

inline QByteArray forGeneration(int generation)
{
    if (!InstallationLayout::plusLayout(generation))
        return QByteArray();
    const quint64 flash = InstallationLayout::imageBaseOf(generation);
    const quint64 ram = InstallationLayout::ramBaseOf(generation);
    return "-eb" + QByteArray::number(flash) + "\n-es" + QByteArray::number(flash + 0x100000) + "\n-rb"
           + QByteArray::number(ram) + "\n-rs" + QByteArray::number(ram + 0x20000) + "\n";
}

// "P" names generation 4 and "4" generation 5.
inline QByteArray forLetter(const QString &letter)
{
    return letter == QLatin1String("P") ? forGeneration(4) : letter == QLatin1String("4") ? forGeneration(5)
                                                                                          : QByteArray();
}

} // namespace ModuleLayoutOptions
