#include "sysfiles/ModuleFile.h"

#include "ExactCaseFileInfo.h"
#include "sysfiles/ByteView.h"
#include "sysfiles/FunctionRecordFormat.h"
#include "sysfiles/KeyStream.h"
#include "sysfiles/SystemImageFormat.h"

#include <QFile>

ModuleFile::ModuleFile(const QString &path)
{
    load(path);
}

int ModuleFile::load(const QString &path)
{
    status = Valid;
    QFile file(ExactCaseFileInfo(path).filePath());
    if (!file.open(QIODevice::ReadOnly))
        return status = CannotOpen;

    computeChecksum(file);
    if (!checksumMatches())
        return status = ChecksumMismatch;

    // The header is only read when the whole first header is there.
    uint8_t first[SystemImageFormat::extendedHeaderOffset];
    if (!file.seek(0) || file.read(reinterpret_cast<char *>(first), sizeof first) != qint64(sizeof first))
        return status = Corrupt;
    KeyStream stream;
    stream.scrambleSeedRead();
    const ByteView view(first, sizeof first);
    uint32_t rawMagic = 0;
    view.u32(SystemImageFormat::magicOffset, rawMagic);
    magic = stream.descrambleValue(rawMagic, 4);

    const int generation = SystemImageFormat::generationOfImageName(path);
    if (generation == 0 || magic != SystemImageFormat::magic(generation))
        return status = Corrupt;

    for (int i = 0; i < SystemImageFormat::headerWordCount; ++i) {
        uint32_t raw = 0;
        view.u32(SystemImageFormat::headerOffset + 4 * i, raw);
        header[i] = stream.descrambleValue(raw, 4);
    }

    if (!readAll(file))
        return status = CannotOpen;
    if (!collectFunctionNames() || !copyVersionInfo())
        return status = Corrupt;
    return status;
}

bool ModuleFile::collectFunctionNames()
{
    m_functionNames.clear();
    const uint32_t table = header[SystemImageFormat::H3FunctionTable];
    if (table == 0)
        return true;
    const ByteView view(data);
    int16_t count = 0;
    if (!view.i16(table, count))
        return false;
    for (int i = 0; i < count; ++i) {
        uint32_t record = 0;
        if (!view.u32(uint64_t(table) + 2 + 4ull * uint64_t(i), record))
            return false;
        if (record == FunctionRecordFormat::noRecord)
            continue;
        uint8_t availability = 0;
        if (!view.u8(record, availability))
            return false;
        if (availability != 0)
            continue;
        QByteArray name;
        if (!FunctionRecordFormat::readName(view, record, name))
            return false;
        if (name.isEmpty() || uint8_t(name[0]) < 'B' || uint8_t(name[0]) > 'Y')
            continue;
        const QString upper = QString::fromLatin1(name).toUpper();
        if (!m_functionNames.contains(upper))
            m_functionNames.append(upper);
    }
    return true;
}

bool ModuleFile::copyVersionInfo()
{
    SystemSecondHeader info;
    if (!readBasicSecondHeader(ByteView(data), header[SystemImageFormat::H1SecondHeader], info))
        return false;
    m_versionInfo = info;
    return true;
}
