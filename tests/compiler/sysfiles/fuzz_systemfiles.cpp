// Feeds arbitrary bytes as every generation's system image and as a header-info file to the
// readers, the loader and the record lookups.
#include "CompilerState.h"
#include "HeaderInfoFile.h"
#include "InstructionRecords.h"
#include "ModuleFile.h"
#include "ModuleGeneration.h"
#include "SystemImage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QString writeInput(const QTemporaryDir &dir, const QByteArray &name, const uint8_t *data, size_t size)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}

void exerciseLookups()
{
    buildSystemFunctionTable();
    for (int n = 0; n < 4; ++n)
        lookupFunctionRecord(n, false);
    lookupOperatorInstruction(311, 2, 4);
    probeOperatorInstruction(312, 1, 1);
    lookupAccessInstruction(2, 7, 3, 1, 0);
    lookupElementInstruction(3, 4, 5, 4, 0);
    instructionByIndex(7);
    translateOpcode(0x10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    for (int g = ModuleGenerations::first; g <= ModuleGenerations::last; ++g) {
        const ModuleGenerations::SystemFileNames names = ModuleGenerations::systemFileNames(g);
        ModuleFile(writeInput(dir, names.systemImage, data, size)).functionNames();
        HeaderInfoFile(writeInput(dir, names.headerInfo, data, size));

        resetCompilerState();
        compilerState().options.generation = quint8(g);
        compilerState().options.systemPaths = dir.path().toLatin1();
        try {
            if (loadModuleSystemImage())
                exerciseLookups();
        } catch (int) {
        }
        releaseSystemFunctionTable();
        releaseSystemImage();
        QFile::remove(dir.filePath(QString::fromLatin1(names.systemImage)));
    }
    return 0;
}
