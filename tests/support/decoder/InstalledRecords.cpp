/*
 * Loads the native code records of one generation from its installed image and recognises them in
 * program code. load() descrambles the file, reads the opcode pairs and then the record tables;
 * all records end up in m_records, and other members refer to them by index. match() finds the
 * record standing at a position, first through a hash on the leading four bytes, then through a
 * list of records that can't be hashed. Record pointers refer into m_records, so they are handed
 * out for keeping only after loading.
 */
#include "InstalledRecords.h"

#include "LittleEndian.h"
#include "runfile/KeyTables.h"

#include <QFile>

using LittleEndian::fits;
using LittleEndian::u16;
using LittleEndian::u32;

namespace {

// Number of leading code bytes used as hash key; addRecord(), readTables() and match() must agree
// on it.
constexpr int leadLength = 4;
constexpr int recordHeaderSize = 20;
constexpr uint32_t noFunction = 255;
constexpr uint32_t pairTableMagic = 0x1F518ED1;
constexpr int blockEndIndex = 7;

const char *const imageNames[] = {"oac0100.oac", "oac0100.oa2", "oac0100.oa3", "oac0100.oap", "oac0100.oa4"};

// The installed files are XORed with the key stream that starts at index 92, step 11.
QByteArray descrambled(QByteArray bytes)
{
    // Both counters are eight bits wide and wrap, and the step grows by one per byte. The indices
    // run 92, 103, 115, 128 and so on, so a byte can't be decoded without knowing its position.
    uint8_t index = 92;
    uint8_t step = 11;
    for (char &c : bytes) {
        c = char(uint8_t(c) ^ KeyTables::keyStream[index]);
        index = uint8_t(index + step);
        ++step;
    }
    return bytes;
}

bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

// A table: a signed 16-bit count and that many 32-bit entries.
std::vector<uint32_t> tableEntries(const QByteArray &image, uint32_t offset)
{
    std::vector<uint32_t> entries;
    // Offset 0 stands for an absent table. A negative count gives no entries, and a table cut off
    // by the end of the image gives those that still fit.
    if (offset == 0 || !fits(image, offset, 2))
        return entries;
    const int count = int16_t(u16(image, offset));
    for (int k = 0; k < count && fits(image, offset + 2 + 4 * uint64_t(k), 4); ++k)
        entries.push_back(u32(image, offset + 2 + 4 * uint64_t(k)));
    return entries;
}

} // namespace

bool InstalledRecords::load(const QString &folder, int generation, QString *reason)
{
    *this = InstalledRecords();
    if (generation < 1 || generation > 5)
        return fail(reason, QStringLiteral("no generation %1").arg(generation));
    m_generation = generation;
    QFile file(folder + QLatin1Char('/') + QLatin1String(imageNames[generation - 1]));
    if (!file.open(QIODevice::ReadOnly))
        return fail(reason, QStringLiteral("%1 cannot be read").arg(file.fileName()));
    const QByteArray image = descrambled(file.readAll());
    const uint32_t second = u32(image, 8);
    if (!fits(image, second, 30))
        return fail(reason, QStringLiteral("the second header lies outside the image"));
    m_formatNumber = u16(image, second + 12);
    // Without a pair table m_pairs stays empty, and translated() returns opcodes unchanged.
    if (m_formatNumber > 2 && u32(image, second + 39) == pairTableMagic) {
        const int length = int16_t(u16(image, second + 43));
        if (length > 0 && fits(image, second + 45, uint64_t(length)))
            m_pairs = image.mid(int(second + 45), length);
    }
    if (!readTables(image, reason))
        return false;
    const Record *end = indexed(blockEndIndex);
    if (!end)
        return fail(reason, QStringLiteral("the image has no indexed record %1").arg(blockEndIndex));
    // Set last, because adding records can move the storage the pointer refers to.
    m_blockEnd = end;
    return true;
}

const InstalledRecords::Record *InstalledRecords::addRecord(const QByteArray &image, uint32_t position, Table table, int index)
{
    // Several tables may name the same record. It is stored once and keeps the table and index
    // under which it was first met.
    if (const auto known = m_byPosition.constFind(position); known != m_byPosition.constEnd())
        return &m_records[size_t(*known)];
    if (!fits(image, position, recordHeaderSize) || uint8_t(image[int(position)]) != 0)
        return nullptr; // not offered: the code generator never emits it
    Record record;
    record.table = table;
    record.index = index;
    for (int f = 0; f < 2; ++f) {
        // A field description takes 7 bytes, so the two start at offsets 4 and 11 and end at 18,
        // where the code length stands.
        const uint32_t at = position + 4 + 7 * uint32_t(f);
        record.fields[f] = {uint8_t(image[int(at)]), int16_t(u16(image, at + 1)), u32(image, at + 3)};
    }
    const int length = int16_t(u16(image, position + 18));
    if (length <= 0 || !fits(image, position + recordHeaderSize, uint64_t(length)))
        return nullptr;
    record.code = image.mid(int(position + recordHeaderSize), length);
    const int id = int(m_records.size());
    m_records.push_back(record);
    m_byPosition.insert(position, id);
    // A record may be hashed only if its first four bytes are constant. An operand field at
    // position 2, say, changes them from use to use, so the record goes to the list that match()
    // tries one by one.
    bool keyed = record.code.size() >= leadLength;
    for (const Field &field : record.fields) {
        if (field.present() && field.position < leadLength)
            keyed = false;
    }
    if (keyed)
        m_byLead.insert(record.code.left(leadLength), id);
    else
        m_unkeyed.push_back(id);
    return &m_records.back();
}

bool InstalledRecords::readTables(const QByteArray &image, QString *reason)
{
    // Covers the header up to byte 40: the last table offset read below stands at 36 and takes
    // four bytes.
    if (!fits(image, 4, 36))
        return fail(reason, QStringLiteral("the image is shorter than its header"));
    const uint32_t operatorTable = u32(image, 12);
    const std::vector<uint32_t> operators = tableEntries(image, operatorTable);
    for (size_t i = 0; i < operators.size(); ++i) {
        const std::vector<uint32_t> records = tableEntries(image, operators[i]);
        // Combines both positions with 64 numbers per operator: record 5 of operator 3 gets 3 * 64
        // + 5 = 197.
        for (size_t k = 0; k < records.size(); ++k)
            addRecord(image, records[k], Table::Operator, int(i * 64 + k));
    }
    const std::pair<int, Table> tables[] = {{20, Table::Load}, {24, Table::ElementA}, {28, Table::Store}, {32, Table::ElementB}, {36, Table::Indexed}};
    for (const auto &[headerAt, table] : tables) {
        const std::vector<uint32_t> records = tableEntries(image, u32(image, uint64_t(headerAt)));
        for (size_t k = 0; k < records.size(); ++k) {
            const Record *record = addRecord(image, records[k], table, int(k));
            if (table == Table::Indexed) {
                // A refused record still takes a slot, as -1, so that positions in m_indexed equal
                // those in the table and indexed() finds the right one. An index is stored because
                // the pointer may not outlast the next addition.
                m_indexed.push_back(record ? int(record - m_records.data()) : -1);
            }
        }
    }
    // Function records: the code follows the name, the types and the options.
    const std::vector<uint32_t> functions = tableEntries(image, u32(image, 16));
    for (size_t n = 0; n < functions.size(); ++n) {
        const uint32_t at = functions[n];
        if (at == noFunction || !fits(image, at, 27) || uint8_t(image[int(at)]) != 0)
            continue;
        // The code's place depends on format and generation. For a record at 0x100 with format 3,
        // generation 3, a 5 at byte 26 and a zero option byte, next goes from 0x11A to 0x120 and
        // 0x121; the length is read there, and 0x123 rounds up to the code at 0x124.
        uint32_t next = at + 26;
        if (m_formatNumber >= 2)
            next += 1 + uint8_t(image[int(at) + 26]);
        else
            next += 8;
        if (m_formatNumber > 2) {
            const bool option = fits(image, next, 1) && image[int(next)] != 0;
            next += option ? 2 : 1;
        }
        const int length = u16(image, next);
        next += 2;
        if (m_generation >= 3)
            next = (next + 3) & ~3u;
        if (length <= 0 || !fits(image, next, uint64_t(length)))
            continue;
        Record record;
        record.table = Table::Function;
        record.index = int(n);
        record.code = image.mid(int(next), length);
        const int id = int(m_records.size());
        m_records.push_back(record);
        if (record.code.size() >= leadLength)
            m_byLead.insert(record.code.left(leadLength), id);
        else
            m_unkeyed.push_back(id);
    }
    return true;
}

uint8_t InstalledRecords::translated(uint8_t opcode) const
{
    if (m_formatNumber <= 2)
        return opcode;
    // Pairs are the opcode and its replacement. The first match wins, and an odd byte at the end
    // is ignored.
    for (int i = 0; i + 1 < m_pairs.size(); i += 2) {
        if (uint8_t(m_pairs[i]) == opcode)
            return uint8_t(m_pairs[i + 1]);
    }
    return opcode;
}

namespace {

// Whether the code stands at `at`, any bytes allowed inside the record's operand fields.
bool codeMatches(const InstalledRecords::Record &record, const QByteArray &bytes, int at)
{
    if (!fits(bytes, uint64_t(at), uint64_t(record.code.size())))
        return false;
    // A field at position 5 of width 4 lets bytes 5 to 8 differ; the rest must be equal.
    for (int i = 0; i < record.code.size(); ++i) {
        bool inField = false;
        for (const InstalledRecords::Field &field : record.fields) {
            if (field.present() && i >= field.position && i < field.position + field.width)
                inField = true;
        }
        if (!inField && bytes[at + i] != record.code[i])
            return false;
    }
    return true;
}

} // namespace

const InstalledRecords::Record *InstalledRecords::match(const QByteArray &bytes, int at) const
{
    if (fits(bytes, uint64_t(at), leadLength)) {
        // Several records can share a lead, so all entries under the key are tried. The key is
        // compared again because the iterator would run on into other leads.
        for (auto it = m_byLead.constFind(bytes.mid(at, leadLength)); it != m_byLead.constEnd() && it.key() == bytes.mid(at, leadLength); ++it) {
            if (codeMatches(m_records[size_t(*it)], bytes, at))
                return &m_records[size_t(*it)];
        }
    }
    // Also reached when fewer than four bytes are left, where only short records can still fit.
    for (int id : m_unkeyed) {
        if (codeMatches(m_records[size_t(id)], bytes, at))
            return &m_records[size_t(id)];
    }
    return nullptr;
}

// Null for an index outside the table and for a slot whose record was refused.
const InstalledRecords::Record *InstalledRecords::indexed(int index) const
{
    if (index < 0 || size_t(index) >= m_indexed.size() || m_indexed[size_t(index)] < 0)
        return nullptr;
    return &m_records[size_t(m_indexed[size_t(index)])];
}
