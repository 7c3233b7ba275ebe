/*
 * Feeds arbitrary bytes to MakefileReader through a buffer, as the entry point libFuzzer calls,
 * and traps when the error count, a text size or a limit leaves its range.
 */
#include "common/CommonState.h"
#include "common/CompilerState.h"
#include "driver/MakefileReader.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One process runs many inputs, so the shared state is reset before each.
    resetCommonState();
    QStringList includePaths;
    int messages = 0;
    MakefileReader reader(compilerState().options, includePaths, MakefileReaderTexts::forLanguage(31),
                          [&messages](const QString &, int, int) { ++messages; });
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), int(size));
    buffer.open(QIODevice::ReadOnly);
    const int errors = reader.read(buffer);
    const MakefileOptions &options = compilerState().options;
    // Each error must come with at least one message, and each checked text must stay shorter than
    // its capacity.
    if (errors < 0 || errors > MakefileReader::errorLimit || messages < errors || options.systemPaths.size() >= MakefileOptions::systemPathsCapacity || options.driverDirectory.size() >= MakefileOptions::textCapacity || options.sourceName.size() >= MakefileOptions::textCapacity || options.intermediateName.size() >= MakefileOptions::textCapacity || options.absoluteSourceDirectory.size() >= MakefileOptions::textCapacity || compilerState().warningLimit < 1 || compilerState().errorLimit < 1)
        __builtin_trap();
    return 0;
}
