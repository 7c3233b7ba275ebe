/*
 * Builds run files and single debug records in memory for the module tests and writes them to
 * disk. contents() fills the structure that write() and writeDownload() pass to the compiler's
 * writers, while the record functions return raw bytes that a test joins into its symbol table. A
 * test that alters a finished file passes it through resealed() so that the checksum matches
 * again.
 */
#include "RunFileFixture.h"

#include "compiler/backend/RunFileWriter.h"
#include "compiler/backend/TransportFiles.h"
#include "compiler/runfile/ByteWriter.h"
#include "compiler/sysfiles/OutputChecksum.h"

#include <QFile>
#include <QtEndian>

namespace RunFileFixture {

RunFile::Contents contents(int generation, const QList<Section> &sections, quint32 sectorSize)
{
    RunFile::Contents c;
    c.magic = RunFile::magicOf(generation, false);
    // A fixed time keeps this field the same in every run.
    c.compileTime = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9), Qt::LocalTime);
    c.programId = 0x1234;
    c.info.ramSize = 0x8000;
    c.info.ramUsed = 0x1000;
    c.info.sectorSize = sectorSize;
    for (const Section &section : sections) {
        SectionRecord record;
        record.name = section.name;
        record.size = quint32(section.bytes.size());
        record.address = section.address;
        c.sections.push_back(record);
        // Records and bytes are parallel lists: the same index must mean the same section in both.
        c.sectionBytes.push_back(section.bytes);
        c.info.codeTotal += record.size;
    }
    return c;
}

bool write(const QString &path, RunFile::Contents &contents)
{
    QString reason;
    return writeRunFile(path, contents, &reason);
}

bool writeDownload(const QString &path, RunFile::Contents &contents, int generation)
{
    QString reason;
    return TransportFiles::writeDownloadFile(path, contents, generation, &reason);
}

// Works on its own copy. The sum covers everything before the tail and goes into the tail's first
// four bytes, so the file must be at least as long as the tail.
QByteArray resealed(QByteArray file)
{
    OutputChecksum sum;
    sum.reset();
    sum.add(reinterpret_cast<const uint8_t *>(file.constData()), uint32_t(file.size() - RunFile::tailSize));
    qToLittleEndian<quint32>(sum.sum(0), file.data() + file.size() - RunFile::tailSize);
    return file;
}

// An unreadable file gives the same empty result as an empty one.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray variable(const QByteArray &name, quint16 itemKind, quint16 dataType, quint8 storageClass,
                    quint8 dimensionCount, quint32 size, quint32 address, quint32 scopeFlag)
{
    ByteWriter out;
    out.u8(1);
    out.u32(0);
    // Names are padded with zeros or cut to exactly 10 bytes, which keeps the record at 33.
    out.raw(name.leftJustified(10, '\0', true));
    out.u16(itemKind);
    out.u16(dataType);
    out.u8(storageClass);
    out.u8(dimensionCount);
    out.u32(size);
    out.u32(address);
    out.u32(scopeFlag);
    return out.bytes();
}

QByteArray longNameVariable(quint32 offset, quint32 size, quint32 address)
{
    QByteArray name(10, '\0');
    // The first four name bytes stay zero and the offset fills bytes 4 to 7.
    qToLittleEndian<quint32>(offset, name.data() + 4);
    return variable(name, 400, 3, 0, 0, size, address);
}

// 1 + 4 + 7 * 4 = 33 bytes, the size of a variable record, so both kinds fit the same table.
QByteArray dimensions(quint32 first, const std::array<quint32, 7> &rest)
{
    ByteWriter out;
    out.u8(0);
    out.u32(first);
    for (quint32 value : rest)
        out.u32(value);
    return out.bytes();
}

QByteArray dataTable(const QList<std::array<Placement, 3>> &entries)
{
    QByteArray table(92 + 208 * entries.size(), '\0');
    qToLittleEndian<quint32>(quint32(entries.size()), table.data() + 8);
    for (int e = 0; e < entries.size(); ++e) {
        for (int p = 0; p < 3; ++p) {
            // Entry 1, placement 2 starts at 92 + 208 + 32 = 332. Bytes not written here stay
            // zero.
            char *record = table.data() + 92 + 208 * e + 16 * p;
            qToLittleEndian<quint32>(entries[e][size_t(p)].size, record);
            qToLittleEndian<quint32>(entries[e][size_t(p)].alignment, record + 4);
            qToLittleEndian<quint32>(entries[e][size_t(p)].patch, record + 12);
        }
    }
    return table;
}

} // namespace RunFileFixture
