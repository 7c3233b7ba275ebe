// The debug tables of a program file are untrusted: the input is a run file, its checksum made
// right, and every question of a debug session is asked of it.
#include "RunFileFixture.h"
#include "module/DebugIntelligence.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray file(reinterpret_cast<const char *>(data), int(size));
    if (file.size() > 6)
        file = RunFileFixture::resealed(file);
    // The folder and the file in it go when the process ends.
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input.ovr"));
    RunFileFixture::writeFile(path, file);
    ModuleInfo module;
    module.ramSize = 0x1000000;
    DebugIntelligence debug;
    for (const char type : {'T', 'S', 'Q', 'G', 'P'}) {
        module.typeChar = QLatin1Char(type);
        if (debug.load(path, module) == 0)
            break;
    }
    if (!debug.isValid())
        return 0;
    for (const DebugLineRecord &line : std::vector<DebugLineRecord>{{0, 0, 0}, {0, 1, 0x100}}) {
        debug.sourceLocation(line.value);
        debug.codeAddressOfLine(line.globalLine);
    }
    const QString source = debug.sourceLocation(0).fileName;
    for (int line = 0; line < 8; ++line) {
        Breakpoint breakpoint{QFileInfo(source), line};
        debug.resolveLocation(breakpoint);
        debug.variableAddress(QStringLiteral("COUNT"), line, source, false);
        debug.variableIndex(QStringLiteral("A"), line, source, true);
    }
    for (int index = -1; index < 64; ++index) {
        debug.variableName(index);
        debug.elementCount(index);
        debug.elementSize(index);
        debug.dimensionSize(index, index & 7);
    }
    return 0;
}
