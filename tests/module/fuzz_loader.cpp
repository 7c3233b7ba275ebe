// Program files are untrusted: the first input byte picks the module, the rest is the file,
// its checksum made right so that the headers, tables and relocation are reached.
#include "RunFileFixture.h"
#include "module/Loader.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char types[] = "TSQGP";
    ModuleInfo module;
    module.typeChar = QLatin1Char(types[data[0] % 5]);
    module.ramBase = 0x800000;
    module.ramSize = 0x10000 << (data[0] >> 5);
    module.relocationBase = 0x800400;
    module.programFlashBase = 0x400000;
    module.flashSize = 0x100000;
    module.flashSectorSize = (data[0] & 0x10) ? 0 : 0x10000;
    module.dataFlashBase = 0x90000000;
    module.dataFlashSize = 0x8000;
    QByteArray file(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (file.size() > 6)
        file = RunFileFixture::resealed(file);
    // The folder and the file in it go when the process ends.
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("input.ovr"));
    RunFileFixture::writeFile(path, file);
    Loader loader(0xFA0000, 0x50000);
    if (loader.check(path, module) == 0) {
        DebugTables tables;
        loader.readDebugTables(tables);
    }
    return 0;
}
