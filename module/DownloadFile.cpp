#include "module/DownloadFile.h"

#include "compiler/runfile/ByteView.h"
#include "compiler/runfile/KeyStream.h"
#include "compiler/runfile/KeyTables.h"

#include <algorithm>

namespace DownloadFile {

namespace {

const char serviceSection[] = ".OVSERV";

bool isDigits(const QByteArray &text)
{
    return text.size() == 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QByteArray nameOf(const QByteArray &field)
{
    const int zero = field.indexOf('\0');
    return zero < 0 ? field : field.left(zero);
}

} // namespace

QByteArray unmaskedMagic(const QByteArray &file)
{
    QByteArray magic = file.left(2);
    for (int i = 0; i < magic.size(); ++i)
        magic[i] = char(quint8(magic.at(i)) ^ KeyTables::downloadHeaderMask[i]);
    return magic;
}

bool read(const QByteArray &file, RunFile::Contents &contents, quint16 &formatVersion)
{
    contents = RunFile::Contents();
    const qint64 dataEnd = qint64(file.size()) - RunFile::tailSize;
    if (dataEnd < RunFile::headerSize + RunFile::programInfoSize)
        return false;
    // Everything before the checksum in plain; the checksum was taken over the stored bytes.
    QByteArray plain = file.left(int(dataEnd));
    for (int i = 0; i < RunFile::headerSize; ++i)
        plain[i] = char(quint8(plain.at(i)) ^ KeyTables::downloadHeaderMask[i]);
    // Header 2, the section table and the section bytes pass through one running key stream,
    // which begins where header 1's mask ends.
    KeyStream stream(KeyTables::downloadBodyKeyIndex, KeyTables::downloadBodyKeyStep);
    stream.scrambleBuffer(reinterpret_cast<uint8_t *>(plain.data()) + RunFile::headerSize,
                          size_t(plain.size() - RunFile::headerSize));

    const ByteView view(plain);
    ByteCursor in(view, 0);
    contents.magic = in.bytes(2);
    const quint32 sectionCount = in.bigEndian(2);
    in.bigEndian(4); // stamp
    contents.programId = in.bigEndian(4);
    contents.dateDigits = in.bytes(6);
    contents.timeDigits = in.bytes(6);
    in.bytes(6 + 16 + 2); // compiler version, table offsets (0 here: no tables), kind word
    if (!isDigits(contents.dateDigits) || !isDigits(contents.timeDigits))
        return false;

    RunFile::ProgramInfo &info = contents.info;
    info.securityFieldPosition = quint16(in.bigEndian(2));
    formatVersion = quint16(in.bigEndian(2));
    info.codeTotal = in.bigEndian(4);
    info.ramSize = in.bigEndian(4);
    info.dataTotal = in.bigEndian(4);
    info.ramUsed = in.bigEndian(4);
    info.sectorSize = in.bigEndian(4);
    info.driverTotal = in.bigEndian(4);
    in.bigEndian(2); // two fixed words
    in.bigEndian(2);
    info.driverCount = quint16(in.bigEndian(2));
    info.includeCount = quint16(in.bigEndian(2));
    info.lineCount = quint16(in.bigEndian(2));
    info.symbolSlotCount = quint16(in.bigEndian(2));
    in.bigEndian(2);
    info.stringTableExtra = quint16(in.bigEndian(2));

    // The payloads follow the table one after the other, each at the offset the table gives;
    // the service section's offset is its RAM base.
    qint64 position = qint64(RunFile::headerSize) + RunFile::programInfoSize + qint64(RunFile::sectionRecordSize) * sectionCount;
    if (position > dataEnd)
        return false;
    ByteCursor payloads(view, uint64_t(position));
    for (quint32 i = 0; i < sectionCount; ++i) {
        SectionRecord section;
        section.name = nameOf(in.bytes(12));
        section.size = in.bigEndian(4);
        section.address = in.bigEndian(4);
        section.extra = in.bigEndian(4);
        if (section.name != serviceSection && section.extra != payloads.position())
            return false;
        contents.sectionBytes.push_back(payloads.bytes(section.size));
        contents.sections.push_back(section);
        if (!payloads.ok())
            return false;
    }
    return in.ok() && payloads.position() == uint64_t(dataEnd);
}

} // namespace DownloadFile
