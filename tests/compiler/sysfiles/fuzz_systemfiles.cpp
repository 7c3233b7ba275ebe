// Feeds arbitrary bytes as a system image, a second system code file and a header-info file to
// the readers, the loader and the record lookups, under the generation whose magic the bytes
// carry.
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "runfile/KeyStream.h"
#include "sysfiles/HeaderInfoFile.h"
#include "sysfiles/InstructionRecords.h"
#include "sysfiles/ModuleFile.h"
#include "sysfiles/ModuleGeneration.h"
#include "sysfiles/SystemImage.h"
#include "sysfiles/SystemImageFormat.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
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

// Every reader passes each byte through checksum and key stream, so one generation per input
// keeps the run fast; bytes without a known magic pick the generation by their first byte and
// still reach every generation's rejection paths.
int generationOf(const uint8_t *data, size_t size)
{
    if (size >= SystemImageFormat::magicOffset + 4) {
        KeyStream stream;
        stream.scrambleSeedRead();
        const uint32_t magic = stream.descrambleValue(qFromLittleEndian<uint32_t>(data + SystemImageFormat::magicOffset), 4);
        for (int g = ModuleGenerations::first; g <= ModuleGenerations::last; ++g) {
            if (magic == SystemImageFormat::magic(g))
                return g;
        }
    }
    return ModuleGenerations::first + (size > 0 ? data[0] % ModuleGenerations::count : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const int g = generationOf(data, size);
    const ModuleGenerations::SystemFileNames names = ModuleGenerations::systemFileNames(g);
    ModuleFile(writeInput(dir, names.systemImage, data, size)).functionNames();
    HeaderInfoFile(writeInput(dir, names.headerInfo, data, size));
    writeInput(dir, names.secondSystemCode, data, size);

    resetCommonState();
    compilerState().options.generation = quint8(g);
    compilerState().options.systemPaths = dir.path().toLatin1();
    try {
        const bool loaded = loadModuleSystemImage();
        if (loaded)
            exerciseLookups();
        // Without an image the size word is unknown: the whole input is expected.
        QByteArray second;
        readSecondSystemFile(loaded ? systemImageState().secondHeader.secondFileSize : uint32_t(size), second);
    } catch (int) {
    }
    releaseSystemFunctionTable();
    releaseSystemImage();
    QFile::remove(dir.filePath(QString::fromLatin1(names.systemImage)));
    QFile::remove(dir.filePath(QString::fromLatin1(names.secondSystemCode)));
    return 0;
}
