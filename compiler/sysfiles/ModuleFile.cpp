/*
 * Checks a system image step by step, then takes names and version data from it. Opening,
 * checksum, first header and the match of magic number and file name come in this order, so
 * offsets from the header are followed only in data that passed them. The first step to fail sets
 * the status and ends the load.
 */
#include "sysfiles/ModuleFile.h"

#include "platform/ExactCaseFileInfo.h"
#include "platform/NativeFile.h"
#include "runfile/ByteView.h"
#include "sysfiles/FunctionRecordFormat.h"
#include "sysfiles/SystemImageFormat.h"

ModuleFile::ModuleFile(const QString &path)
{
    load(path);
}

int ModuleFile::load(const QString &path)
{
    status = Valid;
    NativeFile file;
    if (file.openForReading(ExactCaseFileInfo(path).filePath()) != NativeFile::Opened)
        return status = CannotOpen;

    // A file that cannot be read whole has no matching checksum.
    if (!readAllWithChecksum(file) || !checksumMatches())
        return status = ChecksumMismatch;

    // The header is only read when the whole first header is there.
    if (length < SystemImageFormat::extendedHeaderOffset)
        return status = Corrupt;
    const ByteView view(data);
    view.u32(SystemImageFormat::magicOffset, magic);

    // The generation comes from the file's name, so an image whose name gives 0, or a generation
    // with another magic number, counts as corrupt even when its checksum matches.
    const int generation = SystemImageFormat::generationOfImageName(path);
    if (generation == 0 || magic != SystemImageFormat::magic(generation))
        return status = Corrupt;

    for (int i = 0; i < SystemImageFormat::headerWordCount; ++i)
        view.u32(SystemImageFormat::headerOffset + 4 * i, header[i]);

    if (!collectFunctionNames() || !copyVersionInfo())
        return status = Corrupt;
    return status;
}

// The table is a signed 16-bit count followed by 32-bit record offsets, so entry 3 lies at table +
// 14. A table offset of 0 means no functions and succeeds; a read outside the data fails.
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
        // Tested before upper-casing, so a name that starts with a lower-case letter is left out,
        // as are those starting with 'A' or 'Z'.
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
    // Read into a local first, so that a failed read leaves the kept version information as it
    // was.
    if (!readBasicSecondHeader(ByteView(data), header[SystemImageFormat::H1SecondHeader], info))
        return false;
    m_versionInfo = info;
    return true;
}
