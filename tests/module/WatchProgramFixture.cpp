/*
 * Writes a small source file and a program file whose symbol table describes the watched items,
 * and supplies the matching module data. Both paths are set before anything is written, so the
 * caller has them even on failure.
 */
#include "WatchProgramFixture.h"

#include "RunFileFixture.h"

#include <QDir>
#include <QFile>

using namespace RunFileFixture;

namespace WatchProgramFixture {

ModuleInfo plusModule()
{
    ModuleInfo info;
    info.typeChar = QLatin1Char('P');
    info.ramBase = 0xC0000000;
    info.ramSize = 0x100000;
    info.flashSize = 0x400000;
    info.flashSectorSize = 0x10000;
    return info;
}

bool write(const QString &folder, QString *programFile, QString *sourceFile)
{
    *sourceFile = QDir(folder).filePath(QStringLiteral("watch.orv"));
    *programFile = QDir(folder).filePath(QStringLiteral("watch.ovr"));
    writeFile(*sourceFile, "watch\n");
    RunFile::Contents c = contents(4, {{".OVCODE", 0, QByteArray(64, '\0')}});
    c.includes = {{QFile::encodeName(*sourceFile), 1, 20, 0}};
    c.lines = {{0, 2, 0x100}, {0, 3, 0x110}, {0, 4, 0x120}};
    const std::array<quint32, 7> none{};
    // Order matters: the sizes of an array follow directly after its record and take a slot of
    // their own, so A is slot 3 and V slot 5. Byte sizes agree with the dimensions: A has 10 * 10
    // * 4 = 400, DEEP 2^8 * 4 = 1024.
    c.symbolSlots = variable("COUNT", 400, 2, 0, 0, 4, 0xC0001000) + variable("B", 400, 2, 0, 0, 4, 0xC0001004)
                    + variable("I", 400, 2, 0, 0, 4, 0xC0001008) + variable("A", 435, 2, 0, 2, 400, 0xC0002000)
                    + dimensions(10, {10, 0, 0, 0, 0, 0, 0}) + variable("V", 437, 1, 0, 1, 20, 0xC0003000)
                    + dimensions(10, none) + variable("NAMES$", 436, 9, 0, 1, 60, 0xC0004000) + dimensions(3, none)
                    + variable("S$", 400, 9, 0, 0, 20, 0xC0005000) + variable("BLK", 393, 0, 0, 1, 16, 0xC0006000)
                    + variable("T", 400, 2, 1, 0, 4, 0x10) + variable("DEEP", 435, 2, 0, 8, 1024, 0xC0007000)
                    + dimensions(2, {2, 2, 2, 2, 2, 2, 2}) + variable("BIG", 393, 0, 0, 0, 600, 0xC0010000);
    // Unqualified, the name would find this namespace's own write().
    return RunFileFixture::write(*programFile, c);
}

} // namespace WatchProgramFixture
