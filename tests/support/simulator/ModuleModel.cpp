/*
 * Keeps the state of one simulated module and writes its status answers from it. A profile gives
 * the memory layout, and the sector map, the program record and the download regions change as
 * programs are loaded, flash is erased and downloads arrive. Addresses reach the sector map
 * through sectorIndex, which puts program flash before data flash. A download has to run in order:
 * beginDownload, startRegion, appendBlock with rising block numbers, then endDownload with the
 * sum.
 */
#include "ModuleModel.h"

#include "compiler/runfile/RunFile.h"
#include "module/ModuleInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// There is no padding, so 0 gives "0"; a field of fixed width has to be padded by the caller.
QByteArray hex(quint32 value)
{
    return QByteArray::number(value, 16).toUpper();
}

// Modules of generations 4 and 5 report their windows where the environment's makefiles put
// them, so a compile after reading the status links against the installed system files.
void useLaterGenerationLayout(ModuleModel::Profile &profile)
{
    profile.programFlashBase = 0x90000000;
    profile.dataFlashBase = 0xA0000000;
    profile.ramBase = 0xC0000000;
    profile.relocationBase = 0xC0000400;
    profile.auxAreaBase = 0x08080000;
}

} // namespace

// Starts from the defaults of Profile, so a case sets only what differs from them. For an unknown
// type the result is false, and the profile holds the defaults with that type's letter.
bool ModuleModel::profileOf(char type, Profile &profile)
{
    profile = Profile();
    profile.type = type;
    switch (type) {
    case 'T': // the layout the examples' makefiles are written for
        // The RAM starts where the installed system image puts it and ends where the
        // examples' makefiles end it, so that a compiled program's variables lie inside.
        profile.ramBase = 0x7E0000;
        profile.relocationBase = 0x800400;
        profile.ramSize = 0x40000;
        profile.programFlashBase = 0x400000;
        profile.flashSize = 0x500000;
        profile.programFlashSize = 0x500000;
        profile.sectorSize = 0x10000;
        // A data flash size of 0 makes sectorIndex skip that area, and an auxiliary size of 0
        // makes erase do the same.
        profile.dataFlashBase = profile.dataFlashSize = profile.auxAreaBase = profile.auxAreaSize = 0;
        break;
    case 'S':
        profile.systemVersion = "V1.10a";
        profile.ramBase = 0x800000;
        profile.relocationBase = 0x800400;
        profile.ramSize = 0x80000;
        profile.programFlashBase = 0x400000;
        profile.flashSize = 0x200000;
        profile.programFlashSize = 0x200000;
        profile.dataFlashBase = profile.dataFlashSize = profile.auxAreaBase = profile.auxAreaSize = 0;
        break;
    case 'Q':
        profile.programFlashBase = 0x08000000;
        profile.flashSize = 0x100000;
        profile.programFlashSize = 0xC0000;
        profile.sectorSize = 0x4000;
        profile.virtualSectorSize = 0x1000;
        profile.dataFlashBase = profile.dataFlashSize = profile.auxAreaBase = profile.auxAreaSize = 0;
        break;
    case 'G':
        useLaterGenerationLayout(profile);
        profile.ramSize = 0x80000;
        profile.sectorSize = 0x20000;
        profile.auxAreaSize = 0x2000;
        break;
    case 'P':
        useLaterGenerationLayout(profile);
        profile.ramSize = 0x100000;
        profile.flashSize = 0x400000;
        profile.programFlashSize = 0x400000;
        profile.dataFlashSize = 0x80000;
        break;
    default:
        return false;
    }
    // Program and data flash share one sector numbering. For 'G' that is (0x200000 + 0x100000) /
    // 0x20000 = 24 sectors. No case sets a sector size of 0, so the division is defined.
    profile.sectorCount = (profile.flashSize + profile.dataFlashSize) / profile.sectorSize;
    return true;
}

bool ModuleModel::setProfile(char type)
{
    // The layout is filled in a local first, so an unknown type leaves the model as it was.
    Profile profile;
    if (!profileOf(type, profile))
        return false;
    m_profileGiven = true;
    m_profile = profile;
    m_sectorMap = QByteArray(int(profile.sectorCount), 's');
    m_program = Program();
    m_program.state = "-";
    m_program.size = 0;
    m_program.date = m_program.time = "000000";
    m_program.compilerVersion = m_program.fileName = "-";
    return true;
}

// The type letter changes in either case, and with it the answers and token addresses that depend
// on the letter; a given profile keeps only the layout.
void ModuleModel::setType(char type)
{
    m_profile.type = type;
    if (!m_profileGiven)
        followGeneration();
}

// The numbers are taken as they come: the count is not worked out from the sizes, and the sector
// map keeps its length. loadProgram and sectorIndex therefore have to cope with a sector size of
// 0.
void ModuleModel::setFlashGeometry(quint32 flashSize, quint32 sectorSize, quint32 sectorCount)
{
    m_profile.flashSize = m_profile.programFlashSize = flashSize;
    m_profile.dataFlashSize = 0;
    m_profile.sectorSize = sectorSize;
    m_profile.sectorCount = sectorCount;
}

void ModuleModel::followGeneration()
{
    // The profile that stands for each generation, from the first to the fifth.
    static const char generationProfiles[] = "TSQGP";
    // The generation counts from 1, so it is lowered by one to index the letters: 3 picks 'Q'.
    // Below 1 the present layout stays.
    const int generation = deviceGenerationOf(QLatin1Char(m_profile.type));
    Profile layout;
    if (generation < 1 || !profileOf(generationProfiles[generation - 1], layout))
        return;
    // profileOf wrote the letter of the generation's profile; the module's own letter has to come
    // back before the layout is taken over.
    layout.type = m_profile.type;
    m_profile = layout;
    // The sectors the stored program fills stay filled; the flash gets as many as the layout has.
    m_sectorMap = m_sectorMap.left(int(layout.sectorCount)).leftJustified(int(layout.sectorCount), 's');
}

// Everything that can fail is done before the first member changes, so a refused file leaves the
// map, the program and the code addresses as they were.
bool ModuleModel::loadProgram(const QString &runFile, QString *reason)
{
    QFile file(runFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("cannot open");
        return false;
    }
    RunFile::Contents contents;
    if (!RunFile::read(file.readAll(), contents, reason))
        return false;
    // Summed in 64 bits, so that several large 32-bit section sizes cannot wrap and pass the size
    // check.
    quint64 size = 0;
    for (const SectionRecord &section : contents.sections)
        size += section.size;
    // Rounds up to whole sectors: 0x10001 bytes in sectors of 0x10000 take 2.
    const quint32 sectors = m_profile.sectorSize == 0 ? 0 : quint32((size + m_profile.sectorSize - 1) / m_profile.sectorSize);
    if (size > m_profile.programFlashSize || sectors > quint32(m_sectorMap.size())) {
        *reason = QStringLiteral("program larger than the flash");
        return false;
    }
    // The program is laid down as one run from the first sector, whatever addresses its sections
    // have; the rest counts as erased.
    m_sectorMap.fill('s');
    m_sectorMap.replace(0, int(sectors), QByteArray(int(sectors), 'n'));
    m_program.state = "S";
    m_program.size = quint32(size);
    m_program.date = contents.dateDigits;
    m_program.time = contents.timeDigits;
    m_program.compilerVersion = RunFile::compilerVersion;
    m_program.fileName = QFileInfo(runFile).fileName().toLatin1();
    m_codeAddresses.clear();
    // Only entries of kind 0 give a code address, and an address met twice is kept once, at its
    // first place in the table.
    for (const RunFile::LineEntry &line : contents.lines) {
        const quint32 address = line.value; // a packed record: no reference to its field
        if (line.kind == 0 && !m_codeAddresses.contains(address))
            m_codeAddresses.append(address);
    }
    return true;
}

QByteArray ModuleModel::versionAnswer() const
{
    return "!AJ,BASIC-Orvan " + m_profile.systemVersion + " simulator;";
}

// The values are told apart by their place alone, so the order and number of line breaks and
// commas must stay.
QByteArray ModuleModel::identifyAnswer() const
{
    const Profile &p = m_profile;
    return "!AI\r\nOrvan simulator\r\nModule link\r\n" + p.systemVersion + "\r\n" + hex(p.ramBase) + "\r\n"
           + hex(p.relocationBase) + "\r\n1234.A1,1," + hex(p.ramSize) + ",0," + hex(p.flashSize) + ",T5,T6,"
           + QByteArray(1, p.type) + "-Series," + hex(p.dataFlashBase) + "," + hex(p.dataFlashSize) + ","
           + hex(p.auxAreaBase) + "," + hex(p.auxAreaSize) + ";";
}

QList<QByteArray> ModuleModel::memoryAnswers() const
{
    const Profile &p = m_profile;
    // The program flash base is padded to eight digits, 0x400000 becoming "00400000". This first
    // answer ends without ";", which comes only at the end of the last one.
    QList<QByteArray> answers{"!AY," + hex(p.programFlashBase).rightJustified(8, '0') + ",10," + hex(p.sectorCount) + ","
                              + hex(p.sectorSize) + ",0," + m_sectorMap + "," + hex(p.programFlashSize) + ",0\r\n"};
    if (p.type == 'Q') {
        answers << "!AY2,0,0,0," + hex(p.virtualSectorSize) + "\r\n"
                << "!AY3,0;";
    } else {
        answers << "!AY2,0,0,0,1000;";
    }
    return answers;
}

QByteArray ModuleModel::programAnswer() const
{
    const Program &p = m_program;
    return p.state + "\r\n" + hex(p.size) + "\r\n0\r\n" + p.date + "\r\n" + p.time + "\r\n" + p.compilerVersion
           + "\r\n-\r\n-\r\n-\r\n-\r\n " + p.fileName + " \r\n-\r\n-\r\n-\r\n-\r\n-\r\n-\r\n-;";
}

// A wrong code also locks a module that an earlier right code had unlocked.
bool ModuleModel::acceptsSecurityCode(const QByteArray &code)
{
    m_unlocked = code == m_securityCode;
    return m_unlocked;
}

// Gives the address's place in the sector map, or -1 outside both flash areas and when the sector
// size is 0. With the 'G' layout the program flash has 0x200000 / 0x20000 = 16 sectors, so data
// flash address 0xA0020000 is sector 16 + 1 = 17.
int ModuleModel::sectorIndex(quint32 address) const
{
    const Profile &p = m_profile;
    if (p.sectorSize == 0)
        return -1;
    const quint32 programSectors = p.flashSize / p.sectorSize;
    // The end is worked out in 64 bits, because base plus size may pass the 32-bit range.
    if (address >= p.programFlashBase && quint64(address) < quint64(p.programFlashBase) + p.flashSize)
        return int((address - p.programFlashBase) / p.sectorSize);
    if (p.dataFlashSize != 0 && address >= p.dataFlashBase && quint64(address) < quint64(p.dataFlashBase) + p.dataFlashSize)
        return int(programSectors + (address - p.dataFlashBase) / p.sectorSize);
    return -1;
}

bool ModuleModel::erase(quint32 address, quint32 size)
{
    const Profile &p = m_profile;
    // The auxiliary area and the fixed window are accepted only as exact whole ranges. They have
    // no sectors in the map, so nothing is marked.
    const bool auxArea = p.auxAreaSize != 0 && address == p.auxAreaBase && size == p.auxAreaSize;
    const bool window = address == 0xFA0000 && size == 0x50000;
    if (auxArea || window)
        return true;
    const int first = sectorIndex(address);
    // The last byte decides the last sector: 0x20000 bytes from 0x400000 in sectors of 0x10000 end
    // at 0x41FFFF, so sectors 0 and 1 are erased and 2 is not. A size of 0 erases the one sector
    // the address lies in.
    const int last = size == 0 ? first : sectorIndex(address + size - 1);
    if (first < 0 || last < 0)
        return false;
    for (int i = first; i <= last && i < m_sectorMap.size(); ++i)
        m_sectorMap[i] = 's';
    const quint64 end = quint64(address) + size;
    // Runs backwards, so that removing an entry does not shift those still to be looked at. A
    // region goes when its start address lies in the range.
    for (int i = m_regions.size() - 1; i >= 0; --i) {
        if (m_regions.at(i).address >= address && m_regions.at(i).address < end)
            m_regions.removeAt(i);
    }
    // With the last filled sector gone, the module reports no stored program.
    if (!m_sectorMap.contains('n')) {
        m_program.state = "-";
        m_program.size = 0;
        m_program.date = m_program.time = "000000";
    }
    return true;
}

// Token 3 gives 0x4018 for 'T' and 0x200030 for the other types. The highest for 'T', 0x47F8 for
// token 255, still fits in 16 bits.
quint32 ModuleModel::tokenAddress(int token) const
{
    // First-generation modules keep 16-bit token addresses.
    return m_profile.type == 'T' ? quint32(0x4000 + 8 * token) : quint32(0x00200000 + 16 * token);
}

// The table is sent as raw little-endian bytes, 512 for 'T' and 1024 otherwise. It uses the same
// tokenAddress as ExpectedFlash, so the expected sums follow any change made there.
QByteArray ModuleModel::tokenListAnswer() const
{
    const int width = m_profile.type == 'T' ? 2 : 4;
    QByteArray table(256 * width, '\0');
    for (int t = 0; t < 256; ++t) {
        if (width == 2)
            qToLittleEndian<quint16>(quint16(tokenAddress(t)), table.data() + 2 * t);
        else
            qToLittleEndian<quint32>(tokenAddress(t), table.data() + 4 * t);
    }
    return "!M," + table + ";";
}

void ModuleModel::beginDownload()
{
    m_regions.clear();
    m_sum = 0;
    m_weight = 1;
    m_nextBlock = 0;
    m_downloading = true;
}

void ModuleModel::startRegion(quint32 address)
{
    m_regions.append({address, QByteArray()});
}

// Blocks are numbered from 0 through the whole download, not afresh for each region, and go to the
// region started last. A refused block changes nothing, so the same number can be sent again.
bool ModuleModel::appendBlock(quint32 blockNumber, const QByteArray &block)
{
    if (!m_downloading || m_regions.isEmpty() || blockNumber != m_nextBlock)
        return false;
    ++m_nextBlock;
    m_regions.last().bytes.append(block);
    for (const char byte : block) {
        // The weights run 1, 3, 5 up to 65535 and then start at 1 again, and the sum wraps at 32
        // bits. Bytes 01 02 03 give 1 + 6 + 15 = 22. Both values carry on across blocks and
        // regions.
        m_sum += m_weight * quint8(byte);
        m_weight = m_weight < 65534 ? m_weight + 2 : 1;
    }
    return true;
}

bool ModuleModel::endDownload(quint32 sum, QString *reason)
{
    const bool wasDownloading = m_downloading;
    // The download is over whatever the sum says; another try has to start with beginDownload.
    m_downloading = false;
    if (!wasDownloading || sum != m_sum) {
        *reason = QStringLiteral("sum %1 expected %2").arg(sum, 0, 16).arg(m_sum, 0, 16);
        return false;
    }
    for (const Region &region : m_regions) {
        const int first = sectorIndex(region.address);
        const int last = region.bytes.isEmpty() ? first : sectorIndex(region.address + quint32(region.bytes.size()) - 1);
        // A region that starts outside the flash, such as one in the fixed window that erase
        // accepts, marks no sector.
        for (int i = first; first >= 0 && i <= last && i < m_sectorMap.size(); ++i)
            m_sectorMap[i] = 'n';
    }
    if (!m_runFile.isEmpty()) {
        // loadProgram would mark one run from the first sector, so the map made from the real
        // regions is kept aside and put back afterwards.
        const QByteArray map = m_sectorMap;
        if (!loadProgram(m_runFile, reason))
            return false;
        m_sectorMap = map;
    }
    return true;
}
