/*
 * Works out what a good download should leave in flash: it loads the file for the module, swaps
 * tokens for addresses in the code sections and sums each remaining section. The lines are sorted,
 * so the order of the sections does not matter to a comparison.
 */
#include "ExpectedFlash.h"

#include "ModuleModel.h"
#include "module/DownloadBlocks.h"
#include "module/Loader.h"

namespace ExpectedFlash {

QStringList linesFor(const QString &programFile, const ModuleInfo &module)
{
    Loader loader(0xFA0000, 0x50000);
    if (loader.check(programFile, module) != 0)
        return {};
    ModuleModel model;
    model.setType(module.typeChar.toLatin1());
    DownloadBlocks::TokenTable table{};
    for (int t = 0; t < 256; ++t)
        table[size_t(t)] = model.tokenAddress(t);
    QByteArray payload = loader.payload();
    static const QByteArrayList dataSections{".OVDATA", ".OVDDRV", ".OVFLASH", ".OVSECAR", ".OVUPDATE", ".OVSTRINIT", ".OVDTABLE"};
    QStringList lines;
    for (const Loader::Section &section : loader.sections()) {
        if (section.name == ".OVSERV" || section.name == ".OVOVUINFO")
            continue;
        if (!dataSections.contains(section.name))
            DownloadBlocks::convertCodeSection(payload, int(section.offset), int(section.size), table, module.typeChar);
        // Each section starts again from sum 0 and weight 1, as the simulator does for each region
        // it reports when a download ends.
        quint32 sum = 0, weight = 1;
        DownloadBlocks::addToChecksum(payload.constData() + section.offset, int(section.size), sum, weight);
        lines << QStringLiteral("flash %1 %2 %3").arg(section.address, 0, 16).arg(section.size).arg(sum, 0, 16);
    }
    lines.sort();
    return lines;
}

} // namespace ExpectedFlash
