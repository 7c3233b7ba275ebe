#include "module/DownloadFile.h"

#include "compiler/runfile/ByteView.h"
#include "compiler/runfile/KeyTables.h"

#include <algorithm>

namespace DownloadFile {

namespace {

const char serviceSection[] = ".OVSERV";

// Header 2, the section table and the section bytes pass through one running key stream,
// which begins where header 1's mask ends.
class KeyStreamReader
{
public:
    void descramble(char *bytes, qint64 count)
    {
        for (qint64 i = 0; i < count; ++i) {
            bytes[i] = char(quint8(bytes[i]) ^ KeyTables::keyStream[m_index]);
            m_index = quint8(m_index + m_step);
            m_step = quint8(m_step + 1);
        }
    }

private:
    quint8 m_index = KeyTables::downloadBodyKeyIndex;
    quint8 m_step = KeyTables::downloadBodyKeyStep;
};

// Most significant byte first; a read past the end fails the reader and gives 0.
class BigEndianReader
{
public:
    BigEndianReader(const QByteArray &bytes, qint64 position)
        : m_bytes(bytes)
        , m_position(position)
    {
    }
    bool ok() const { return m_ok; }
    qint64 position() const { return m_position; }

    quint32 value(int width)
    {
        if (!has(width))
            return 0;
        quint32 result = 0;
        for (int i = 0; i < width; ++i)
            result = (result << 8) | quint8(m_bytes.at(int(m_position + i)));
        m_position += width;
        return result;
    }
    QByteArray bytes(qint64 count)
    {
        if (!has(count))
            return QByteArray();
        const QByteArray taken = m_bytes.mid(int(m_position), int(count));
        m_position += count;
        return taken;
    }

private:
    bool has(qint64 count)
    {
        m_ok = m_ok && count >= 0 && count <= m_bytes.size() - m_position;
        return m_ok;
    }

    const QByteArray &m_bytes;
    qint64 m_position;
    bool m_ok = true;
};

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
    KeyStreamReader stream;
    stream.descramble(plain.data() + RunFile::headerSize, plain.size() - RunFile::headerSize);

    BigEndianReader in(plain, 0);
    contents.magic = in.bytes(2);
    const quint32 sectionCount = in.value(2);
    in.value(4); // stamp
    contents.programId = in.value(4);
    contents.dateDigits = in.bytes(6);
    contents.timeDigits = in.bytes(6);
    in.bytes(6 + 16 + 2); // compiler version, table offsets (0 here: no tables), kind word
    if (!isDigits(contents.dateDigits) || !isDigits(contents.timeDigits))
        return false;

    RunFile::ProgramInfo &info = contents.info;
    info.securityFieldPosition = quint16(in.value(2));
    formatVersion = quint16(in.value(2));
    info.codeTotal = in.value(4);
    info.ramSize = in.value(4);
    info.dataTotal = in.value(4);
    info.ramUsed = in.value(4);
    info.sectorSize = in.value(4);
    info.driverTotal = in.value(4);
    in.value(2); // two fixed words
    in.value(2);
    info.driverCount = quint16(in.value(2));
    info.includeCount = quint16(in.value(2));
    info.lineCount = quint16(in.value(2));
    info.symbolSlotCount = quint16(in.value(2));
    in.value(2);
    info.stringTableExtra = quint16(in.value(2));

    // The payloads follow the table one after the other, each at the offset the table gives;
    // the service section's offset is its RAM base.
    qint64 position = qint64(RunFile::headerSize) + RunFile::programInfoSize + qint64(RunFile::sectionRecordSize) * sectionCount;
    if (position > dataEnd)
        return false;
    BigEndianReader payloads(plain, position);
    for (quint32 i = 0; i < sectionCount; ++i) {
        SectionRecord section;
        section.name = nameOf(in.bytes(12));
        section.size = in.value(4);
        section.address = in.value(4);
        section.extra = in.value(4);
        if (section.name != serviceSection && section.extra != payloads.position())
            return false;
        contents.sectionBytes.push_back(payloads.bytes(section.size));
        contents.sections.push_back(section);
        if (!payloads.ok())
            return false;
    }
    return in.ok() && payloads.position() == dataEnd;
}

} // namespace DownloadFile
