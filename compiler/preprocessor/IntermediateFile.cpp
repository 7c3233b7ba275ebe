#include "preprocessor/IntermediateFile.h"

#include "preprocessor/PreprocessorCodePage.h"

#include "NativeFile.h"

namespace {

constexpr int FlushSize = 512 * 1024;
constexpr int PendingHeadroom = 4096; // a usual line that crosses the flush size still fits

} // namespace

bool IntermediateFile::open(const QString &path)
{
    if (m_file.isOpen())
        discard();
    m_path = path;
    m_file.setFileName(path + QStringLiteral(".part"));
    m_pending.clear();
    m_writeFailed = false;
    if (!m_file.open(QIODevice::WriteOnly))
        return false;
    // The buffer keeps its room between flushes: a large block given back and taken again
    // costs fresh pages every time.
    m_pending.reserve(FlushSize + PendingHeadroom);
    append("?\r\n", 3);
    return true;
}

void IntermediateFile::append(const char *bytes, size_t size)
{
    m_pending.insert(m_pending.end(), bytes, bytes + size);
}

void IntermediateFile::appendLine(QStringView line)
{
    const size_t start = m_pending.size();
    const int size = int(line.size());
    m_pending.resize(start + size_t(size) + 2);
    char *out = m_pending.data() + start;
    PreprocessorCodePage::encode(line, out);
    out[size] = '\r';
    out[size + 1] = '\n';
    flushWhenFull();
}

void IntermediateFile::appendLine(std::string_view line)
{
    append(line.data(), line.size());
    m_pending.push_back('\r');
    m_pending.push_back('\n');
    flushWhenFull();
}

void IntermediateFile::appendEmptyLine()
{
    append("\r\n", 2);
    flushWhenFull();
}

void IntermediateFile::flushWhenFull()
{
    if (m_pending.size() >= size_t(FlushSize))
        flush();
}

void IntermediateFile::flush()
{
    if (!m_file.isOpen() || m_pending.empty())
        return;
    // The file's own buffer accepts what a full disk would refuse: only its flush tells.
    if (m_file.write(m_pending.data(), qint64(m_pending.size())) != qint64(m_pending.size()) || !m_file.flush())
        m_writeFailed = true;
    m_pending.clear();
}

bool IntermediateFile::commit()
{
    if (!m_file.isOpen())
        return false;
    append("!\r\n", 3);
    flush();
    if (m_writeFailed) {
        discard();
        return false;
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError || !NativeFile::replace(m_file.fileName(), m_path)) {
        m_file.remove();
        return false;
    }
    return true;
}

void IntermediateFile::discard()
{
    if (!m_file.isOpen())
        return;
    m_pending.clear();
    m_file.close();
    m_file.remove();
}
