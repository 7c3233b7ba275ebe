/*
 * Loads a compiled program file, checks it against a module and prepares its sections for the
 * module's memory. load() verifies checksum, generation and format, then fills the section list
 * and the joined payload and gives the data table's items their RAM addresses. check() runs load()
 * first, then places the flash data and compares sizes, so the section addresses it leaves behind
 * are final. readDebugTables() reads the file again and relies on the name, size limit and
 * scrambled flag that load() stored. Error codes are nonzero; 0 means success.
 */
#include "module/Loader.h"

#include "module/DownloadFile.h"

#include "compiler/runfile/ByteView.h"
#include "compiler/runfile/RunFile.h"
#include "platform/NativeFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

const char serviceSection[] = ".OVSERV";
const char flashSection[] = ".OVFLASH";
const char dataTableSection[] = ".OVDTABLE";

constexpr int tableEntryStart = 92;
constexpr int tableEntrySize = 208;
// Each table entry begins with three of these records, made of four 32-bit fields: size at 0,
// alignment at 4, assigned address at 8 and patch position at 12.
constexpr int placementRecordSize = 16;

// Beside its flash image a program file holds its headers, a section table, the debug tables, the
// string table's length and the checksum: each table counted in 16 bits at its most records, and
// a long name of at most 255 characters and its zero for every symbol.
constexpr quint64 largestCount = 0xFFFF;
constexpr quint64 largestTables = RunFile::headerSize + RunFile::programInfoSize + 4 + RunFile::tailSize
                                  + largestCount
                                        * (RunFile::sectionRecordSize + RunFile::includeRecordSize + RunFile::lineRecordSize
                                           + RunFile::symbolSlotSize + RunFile::includeNameSize);

// Gives 0 for a magic that is too short or names no generation; load() takes that as the sign of a
// masked file.
int generationOfMagic(const QByteArray &magic)
{
    if (magic.size() < 2 || magic.at(0) != 'G')
        return 0;
    switch (magic.at(1)) {
    case 'I': return 1;
    case '2': return 2;
    case '3': return 3;
    case '4': return 4;
    case 'P': return 5;
    default: return 0;
    }
}

// Opens a program file for reading and gives its size, or the loader's refusal: a named pipe is
// never waited for, and a device or a file too large for the module is never read.
int openProgramFile(NativeFile &file, const QString &fileName, quint64 largest, qint64 &size)
{
    switch (file.openForReading(fileName)) {
    case NativeFile::NotRegular:
        return Loader::ErrorNotRegularFile;
    case NativeFile::NotOpened:
        return NativeFile::isFolder(fileName) ? Loader::ErrorNotRegularFile : Loader::ErrorOpen;
    case NativeFile::Opened:
        break;
    }
    size = file.size();
    if (size < 0)
        return Loader::ErrorOpen;
    // A file over the limit gets the same code as a program too large for the flash. An empty file
    // passes here and is refused by load() for its length.
    return quint64(size) > std::min(largest, Loader::largestReadable) ? Loader::ErrorFlashTooSmall : 0;
}

// The bytes the file had when it was opened, and no more should it grow meanwhile.
int readProgramFile(const QString &fileName, quint64 largest, QByteArray &bytes)
{
    NativeFile file;
    qint64 size = 0;
    if (const int error = openProgramFile(file, fileName, largest, size))
        return error;
    bytes.resize(int(size));
    const qint64 got = file.read(bytes.data(), size);
    if (got < 0)
        return Loader::ErrorOpen;
    // The file may have shrunk since its size was taken, so only the bytes really read are kept.
    bytes.truncate(int(got));
    return 0;
}

// Both texts hold pairs of digits: day, month, year and hour, minute, second. Years count from
// 2000, so 99 means 2099.
QDateTime stampOf(const QByteArray &date, const QByteArray &time)
{
    const auto two = [](const QByteArray &text, int at) { return text.mid(at, 2).toInt(); };
    return QDateTime(QDate(2000 + two(date, 4), two(date, 2), two(date, 0)),
                     QTime(two(time, 0), two(time, 2), two(time, 4)), Qt::LocalTime);
}

DebugVariableRecord variableRecord(const ByteView &slot)
{
    ByteCursor in(slot, 0);
    DebugVariableRecord record;
    uint8_t recordClass = 0;
    slot.u8(0, recordClass);
    record.recordClass = recordClass;
    in.bytes(1);
    record.selector = in.u32();
    // A nonzero selector marks a slot that holds array dimensions in place of a name and type. The
    // other fields then keep their defaults.
    if (record.selector != 0) {
        for (quint32 &dimension : record.dimensions)
            dimension = in.u32();
        return record;
    }
    record.name = in.bytes(10);
    record.itemKind = in.u16();
    record.dataType = in.u16();
    uint8_t storageClass = 0, dimensionCount = 0;
    slot.u8(in.position(), storageClass);
    slot.u8(in.position() + 1, dimensionCount);
    // The two single bytes were read through the slot, which does not move the cursor, so it has
    // to step over them before size is read.
    in.bytes(2);
    record.storageClass = storageClass;
    record.dimensionCount = dimensionCount;
    record.size = in.u32();
    record.address = in.u32();
    record.scopeFlag = in.u32();
    return record;
}

} // namespace

// The window is an address range: sections inside it shift the patch positions in
// relocateDataTable(), and its size raises the limit on the file size.
Loader::Loader(quint32 windowBase, quint32 windowSize, QObject *parent)
    : QObject(parent)
    , m_windowBase(windowBase)
    , m_windowSize(windowSize)
{
}

// Results of an earlier load are cleared first. After an error the members may be partly filled,
// so sections and payload count only when 0 is returned.
int Loader::load(const QString &fileName, const ModuleInfo &module)
{
    m_fileName = fileName;
    m_sections.clear();
    m_payload.clear();
    m_fileGeneration = 0;
    m_scrambled = false;
    m_largestFile = largestFileFor(module);
    QByteArray file;
    if (const int error = readProgramFile(fileName, m_largestFile, file))
        return error;
    m_fileSize = file.size();

    const RunFile::Checksums checksums = RunFile::checksumsOf(file);
    // A computed sum of 0 is refused even when the stored one is 0 too.
    if (file.size() <= RunFile::tailSize || checksums.computed == 0 || checksums.computed != checksums.stored)
        return ErrorChecksum;

    // A magic that names no generation is a download file's masked one.
    m_fileGeneration = generationOfMagic(file.left(2));
    m_scrambled = m_fileGeneration == 0;
    if (m_scrambled)
        m_fileGeneration = generationOfMagic(DownloadFile::unmaskedMagic(file));
    if (m_fileGeneration != deviceGenerationOf(module.typeChar))
        return ErrorGeneration;

    RunFile::Contents contents;
    uint16_t formatVersion = 0;
    if (m_scrambled) {
        if (!DownloadFile::read(file, contents, formatVersion))
            return ErrorReadFailed;
    } else if (!ByteView(file).u16(RunFile::headerSize + 2, formatVersion)) {
        return ErrorReadFailed;
    }
    // The high byte is a letter and the low byte a character after it. 0x4132 ("A2") is refused,
    // 0x4133 ("A3") is the lowest accepted, and from "B" on the low byte no longer matters.
    const int letter = formatVersion >> 8;
    if (letter < 'A' || (letter == 'A' && (formatVersion & 0xFF) <= '2'))
        return ErrorReadFailed;
    // A plain file is parsed only after its version has passed; a scrambled one had to be read
    // whole to learn the version.
    if (!m_scrambled && !RunFile::read(file, contents, nullptr))
        return ErrorReadFailed;
    m_compileDateTime = stampOf(contents.dateDigits, contents.timeDigits);
    m_flashPart1 = contents.info.codeTotal;
    m_targetRam = contents.info.ramSize;
    m_flashPart2 = contents.info.dataTotal;
    m_ramNeeded = contents.info.ramUsed;
    m_sectorSize = contents.info.sectorSize;
    m_flashPart3 = contents.info.driverTotal;

    // Stored offsets count from the start of the file, but m_payload begins with the first
    // section's bytes. Subtracting the length of header, program info and section records turns
    // one into the other; the service section keeps its stored value.
    const quint32 payloadStart = quint32(RunFile::headerSize + RunFile::programInfoSize
                                         + RunFile::sectionRecordSize * contents.sections.size());
    for (size_t i = 0; i < contents.sections.size(); ++i) {
        const SectionRecord &record = contents.sections[i];
        Section section{record.name, record.size, record.address, record.extra};
        if (record.name != serviceSection)
            section.offset -= payloadStart;
        m_sections.push_back(section);
        m_payload.append(contents.sectionBytes[i]);
    }

    // Only the first section of this name is relocated. A program without one is complete at this
    // point.
    const auto table = std::find_if(m_sections.begin(), m_sections.end(),
                                    [](const Section &s) { return s.name == dataTableSection; });
    if (table != m_sections.end())
        return relocateDataTable(*table, module);
    return 0;
}

// Reads just the two magic bytes. Gives -1 when the file cannot be opened or read, and 0 when
// neither the plain nor the unmasked magic names a generation.
int Loader::fileGenerationOf(const QString &fileName)
{
    NativeFile file;
    char bytes[2];
    const qint64 got = file.openForReading(fileName) == NativeFile::Opened ? file.read(bytes, sizeof bytes) : -1;
    if (got < 0)
        return -1;
    const QByteArray magic(bytes, int(got));
    const int generation = generationOfMagic(magic);
    return generation != 0 ? generation : generationOfMagic(DownloadFile::unmaskedMagic(magic));
}

quint64 Loader::largestFileFor(const ModuleInfo &module) const
{
    const quint64 image = quint64(module.flashSize) + module.dataFlashSize + module.auxAreaSize + m_windowSize;
    return std::min(image + largestTables, largestReadable);
}

// Applies the same tests as load() does on opening, without reading the contents; 0 means no
// refusal.
int Loader::refusalOf(const QString &fileName, quint64 largest)
{
    NativeFile file;
    qint64 size = 0;
    return openProgramFile(file, fileName, largest, size);
}

int Loader::relocateDataTable(const Section &table, const ModuleInfo &module)
{
    if (quint64(table.offset) + table.size > quint64(m_payload.size()))
        return ErrorReadFailed;
    // view keeps a raw pointer into the payload. Detaching now means that the writes further down
    // do not move the data to a new buffer while view still points to the old one.
    m_payload.detach();
    const ByteView view(reinterpret_cast<const uint8_t *>(m_payload.constData()) + table.offset, table.size);
    uint32_t entryCount = 0;
    // This covers every entry in full, which is why the reads in the loops below need no check of
    // their own.
    if (!view.u32(8, entryCount) || !view.contains(tableEntryStart, quint64(entryCount) * tableEntrySize))
        return ErrorReadFailed;

    struct Item
    {
        quint64 record; // offset of the placement record in the table
        quint64 size;
        quint32 alignment;
        quint64 address = 0;
    };
    std::vector<Item> items;
    for (quint64 entry = 0; entry < entryCount; ++entry) {
        for (int part = 0; part < 3; ++part) {
            const quint64 record = tableEntryStart + entry * tableEntrySize + part * placementRecordSize;
            uint32_t size = 0, alignment = 0;
            view.u32(record, size);
            view.u32(record + 4, alignment);
            // A part of size 0 takes no RAM, and its record and patch position stay untouched.
            if (size != 0)
                items.push_back({record, size, alignment});
        }
    }
    // The alignment is an exponent of two; 0 and 255 both mean none.
    const auto aligned = [](const Item &item) { return item.alignment != 0 && item.alignment != 255; };
    // Sorts by rising size within the aligned and the unaligned items separately, while each place
    // in the list keeps its class: aligned 8, unaligned 4, aligned 2 becomes aligned 2, unaligned
    // 4, aligned 8. Items of different classes do not compare, so this is no valid ordering for
    // std::sort.
    for (size_t j = 0; j < items.size(); ++j) {
        for (size_t k = j; k < items.size(); ++k) {
            if (aligned(items[j]) == aligned(items[k]) && items[k].size < items[j].size)
                std::swap(items[j], items[k]);
        }
    }

    const quint64 ramTop = quint64(module.ramBase) + module.ramSize;
    quint64 top = ramTop;
    // RAM is handed out from its top downwards. The test only stops the address from going below
    // 0; whether the total fits into the module's RAM is decided after both passes.
    const auto allocate = [&top](Item &item, quint64 size) {
        if (size > top)
            return false;
        top -= size;
        item.address = top;
        return true;
    };
    // Walking backwards takes the largest aligned items first, so they end up highest in RAM.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!aligned(*it))
            continue;
        // No module has 4 GB of RAM: wider alignments never fit.
        if (it->alignment >= 32)
            return ErrorDataTable;
        // Sizes are rounded up to a multiple of the unit: with alignment 3 the unit is 8, so 5
        // becomes 8 and 20 becomes 24.
        const quint64 unit = quint64(1) << it->alignment;
        const quint64 size = it->size < unit ? unit : (it->size + unit - 1) / unit * unit;
        if (!allocate(*it, size))
            return ErrorDataTable;
    }
    // The unaligned items follow below the aligned ones, again largest first, with their exact
    // sizes.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!aligned(*it) && !allocate(*it, it->size))
            return ErrorDataTable;
    }
    // The items share the RAM with what the program itself needs. With 1000 bytes of RAM and 24
    // handed out, a need of 976 still fits and 977 does not.
    if (ramTop - top + m_ramNeeded > module.ramSize)
        return ErrorDataTable;

    quint64 windowSizes = 0;
    for (const Section &section : m_sections) {
        if (section.address >= m_windowBase && quint64(section.address) < quint64(m_windowBase) + m_windowSize)
            windowSizes += section.size;
    }
    char *const tableBytes = m_payload.data() + table.offset;
    for (const Item &item : items) {
        qToLittleEndian<quint32>(quint32(item.address), tableBytes + item.record + 8);
        uint32_t patch = 0;
        view.u32(item.record + 12, patch);
        // Signed arithmetic, so that a patch below the relocation base turns negative and is
        // refused, not wrapped. A patch of 5000, a base of 4000 and 64 bytes of window sections
        // give payload position 1064.
        const qint64 position = qint64(patch) - qint64(module.relocationBase) + qint64(windowSizes);
        if (position < 0 || position + 3 > m_payload.size())
            return ErrorReadFailed;
        // Stores the low 24 bits of the address, lowest byte first: 0x123456 becomes 56 34 12. The
        // bounds test above therefore asks for three bytes.
        for (int i = 0; i < 3; ++i)
            m_payload[int(position + i)] = char(item.address >> (8 * i));
    }
    return 0;
}

// The first failing test decides the code, so the order of the steps sets which error is reported
// when several apply.
int Loader::check(const QString &fileName, const ModuleInfo &module)
{
    if (const int error = load(fileName, module))
        return error;
    if (const int error = placeFlashData(module))
        return error;
    // The parts are added in 64 bits, since three 32-bit totals could wrap and seem to fit.
    if (quint64(module.flashSize) < quint64(m_flashPart1) + m_flashPart2 + m_flashPart3)
        return ErrorFlashTooSmall;
    if (module.ramSize < m_ramNeeded)
        return ErrorRamNeeded;
    if (module.ramSize < m_targetRam)
        return ErrorTargetRam;
    if (m_sectorSize != module.flashSectorSize)
        return ErrorSectorSize;
    return 0;
}

// Finds where flash data may begin behind the program in program flash. It adds up section sizes
// and does not look for the highest end address; flash data itself is left out because it is still
// to be placed.
quint64 Loader::flashDataBase(const ModuleInfo &module) const
{
    const quint64 flashStart = module.programFlashBase;
    const quint64 sectorSize = module.flashSectorSize;
    quint64 used = 0;
    for (const Section &section : m_sections) {
        if (section.name != flashSection && section.name != serviceSection && section.address >= flashStart
            && section.address < flashStart + module.flashSize)
            used += section.size;
    }
    // A sector size of 0 must not reach the remainder below, which would divide by zero.
    if (sectorSize == 0)
        return flashStart + used;
    // A program that ends on a sector boundary still leaves the next sector free.
    return flashStart + used + sectorSize - used % sectorSize;
}

int Loader::placeFlashData(const ModuleInfo &module)
{
    const int generation = deviceGenerationOf(module.typeChar);
    if (generation == 0)
        return ErrorFlashTooSmall;
    quint64 flashEnd = 0;
    bool hasFlashData = false;
    for (const Section &section : m_sections) {
        if (section.name == flashSection) {
            hasFlashData = true;
            // Until they are placed, these addresses count from the base of the flash data, so the
            // highest end is the space needed.
            flashEnd = std::max(flashEnd, quint64(section.address) + section.size);
        }
    }
    // Comes before the sector size test, so a program without flash data is not refused for a
    // module that gives no sector size.
    if (!hasFlashData)
        return 0;
    const quint64 sectorSize = module.flashSectorSize;
    if (sectorSize == 0)
        return ErrorNoSectorSize;
    quint64 base = 0;
    quint64 limit = 0;
    // From generation 4 on flash data has an area of its own; below that it shares the program
    // flash and starts behind the program.
    if (generation >= 4) {
        base = module.dataFlashBase;
        limit = quint64(module.dataFlashBase) + module.dataFlashSize;
    } else {
        base = flashDataBase(module);
        limit = quint64(module.programFlashBase) + module.flashSize;
    }
    // An exact fit is allowed: base 8192 and an end of 1000 need a limit of at least 9192.
    if (limit < base + flashEnd)
        return ErrorFlashTooSmall;
    // Adds the base to the stored address, so a second run on the same sections would shift them
    // twice. check() calls load() before it, which builds the sections anew.
    for (Section &section : m_sections) {
        if (section.name == flashSection)
            section.address = quint32(section.address + base);
    }
    return 0;
}

bool Loader::readDebugTables(DebugTables &tables) const
{
    tables = DebugTables();
    // For a scrambled file the tables stay empty, and the result only tells whether the file is
    // still there.
    if (m_scrambled)
        return QFile::exists(m_fileName);
    QByteArray file;
    RunFile::Contents contents;
    if (readProgramFile(m_fileName, m_largestFile, file) != 0 || !RunFile::read(file, contents, nullptr))
        return false;
    for (const RunFile::IncludeFile &include : contents.includes)
        tables.includeFiles.push_back({QString::fromLatin1(include.name), quint32(include.firstLine),
                                       quint32(include.lastLine), quint32(include.lineOffset)});
    for (const RunFile::LineEntry &line : contents.lines)
        tables.lines.push_back({line.kind, quint32(line.line), line.value});
    const ByteView records(contents.symbolSlots);
    // Steps in whole slots; leftover bytes at the end that do not fill one are ignored.
    for (quint64 at = 0; at + RunFile::symbolSlotSize <= records.size(); at += RunFile::symbolSlotSize)
        tables.variables.push_back(variableRecord(ByteView(records.at(at, RunFile::symbolSlotSize), RunFile::symbolSlotSize)));
    // A shorter string table is not passed on, and extraBlock stays as the reset at the top left
    // it.
    if (contents.stringTable.size() >= 5)
        tables.extraBlock = contents.stringTable;
    return true;
}
