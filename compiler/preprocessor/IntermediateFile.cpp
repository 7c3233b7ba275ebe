#include "preprocessor/IntermediateFile.h"

#include "preprocessor/PreprocessorCodePage.h"

#include "platform/PagePopulation.h"

namespace {

constexpr size_t PendingHeadroom = 4096; // a usual line that crosses the flush size still fits

} // namespace

bool IntermediateFile::open(const QString &path, qint64 expectedBytes)
{
    if (m_file.isOpen())
        discard();
    m_path = path;
    m_partPath.clear();
    m_used = 0;
    m_writeFailed = false;
    // The buffer keeps its room between flushes: a large block given back and taken again
    // costs fresh pages every time. Commit and discard give it back.
    if (m_capacity < FlushSize + PendingHeadroom) {
        m_capacity = FlushSize + PendingHeadroom;
        m_pending.reset(new char[m_capacity]);
    }
    populateBlock(m_pending.get(), size_t(qBound<qint64>(0, expectedBytes, qint64(m_capacity))));
    if (!m_file.openTemporaryFor(path, m_partPath))
        return false;
    append("?\r\n", 3);
    return true;
}

// Flushes the lines before, so that the whole buffer is free.
char *IntermediateFile::makeRoom(size_t size)
{
    flush();
    if (m_capacity < size) {
        m_capacity = size;
        m_pending.reset(new char[m_capacity]);
    }
    return m_pending.get();
}

void IntermediateFile::append(const char *bytes, size_t size)
{
    std::memcpy(roomFor(size), bytes, size);
    m_used += size;
}

void IntermediateFile::appendLine(QStringView line)
{
    const size_t size = size_t(line.size());
    char *out = roomFor(size + 2);
    PreprocessorCodePage::encode(line, out);
    out[size] = '\r';
    out[size + 1] = '\n';
    m_used += size + 2;
    flushWhenFull();
}

void IntermediateFile::appendLines(const char *bytes, size_t size)
{
    // Between lines that change, most runs are empty.
    if (size == 0)
        return;
    // After a commit or discard the buffer is gone, and nothing is written.
    if (m_used + size < FlushSize && size <= m_capacity - m_used) {
        std::memcpy(m_pending.get() + m_used, bytes, size);
        m_used += size;
        return;
    }
    // Copied into the buffer first, the run would be copied twice and go out in as many writes
    // as it fills buffers.
    if (m_file.isOpen() && m_file.write(m_pending.get(), qint64(m_used), bytes, qint64(size)) != qint64(m_used + size))
        m_writeFailed = true;
    m_used = 0;
}

void IntermediateFile::appendEmptyLine()
{
    append("\r\n", 2);
    flushWhenFull();
}

// Without an open file the lines are dropped: the run cannot commit them.
void IntermediateFile::flush()
{
    // The write itself tells when a full disk refuses the bytes.
    if (m_file.isOpen() && m_used > 0 && m_file.write(m_pending.get(), qint64(m_used)) != qint64(m_used))
        m_writeFailed = true;
    m_used = 0;
}

bool IntermediateFile::finish()
{
    if (!m_file.isOpen())
        return false;
    append("!\r\n", 3);
    flush();
    releaseBuffer();
    if (m_writeFailed) {
        discard();
        return false;
    }
    if (!m_file.close()) {
        NativeFile::remove(m_partPath);
        return false;
    }
    return true;
}

bool IntermediateFile::commit()
{
    if (!finish())
        return false;
    if (!NativeFile::replace(m_partPath, m_path)) {
        NativeFile::remove(m_partPath);
        return false;
    }
    return true;
}

void IntermediateFile::discard()
{
    releaseBuffer();
    if (!m_file.isOpen())
        return;
    m_file.close();
    NativeFile::remove(m_partPath);
}

// The compile that follows the preprocessor takes the room for its own tables.
void IntermediateFile::releaseBuffer()
{
    m_pending.reset();
    m_capacity = 0;
    m_used = 0;
}
