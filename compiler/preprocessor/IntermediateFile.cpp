#include "preprocessor/IntermediateFile.h"

#include "preprocessor/PreprocessorCodePage.h"

#include "platform/PagePopulation.h"

#include <algorithm>

namespace {

constexpr size_t PendingHeadroom = 4096; // a usual line that crosses the flush size still fits

} // namespace

void IntermediateFile::startRun(const QString &path)
{
    if (m_file.isOpen() || m_inMemory)
        discard();
    m_path = path;
    m_partPath.clear();
    m_used = 0;
    m_writeFailed = false;
    m_text = QByteArray();
}

bool IntermediateFile::open(const QString &path, qint64 expectedBytes)
{
    startRun(path);
    // The buffer keeps its room between flushes: a large block given back and taken again
    // costs fresh pages every time. Commit and discard give it back.
    if (m_capacity < FlushSize + PendingHeadroom)
        resizeBuffer(FlushSize + PendingHeadroom);
    populateBlock(m_pending, size_t(qBound<qint64>(0, expectedBytes, qint64(m_capacity))));
    if (!m_file.openTemporaryFor(path, m_partPath))
        return false;
    append("?\r\n", 3);
    return true;
}

void IntermediateFile::openInMemory(const QString &path, qint64 expectedBytes, size_t memoryLimit)
{
    startRun(path);
    m_inMemory = true;
    m_memoryLimit = memoryLimit;
    // The text is about as long as the source: one block that seldom has to grow.
    const size_t expected = size_t(qBound<qint64>(0, expectedBytes, qint64(memoryLimit)));
    resizeBuffer(std::min(std::max(expected + expected / 16 + PendingHeadroom, FlushSize), memoryLimit));
    // A large text takes huge pages: on a virtual machine the first write to each small page
    // traps to the host, which costs more than copying the line into it.
    if (expected >= HugePagesFrom)
        offerHugePages(m_pending, m_capacity);
    populateBlock(m_pending, std::min(expected, m_capacity));
    append("?\r\n", 3);
}

void IntermediateFile::resizeBuffer(size_t capacity)
{
    // In memory the bytes so far grow with the block; a file's buffer holds nothing worth it.
    if (!m_inMemory)
        m_buffer = QByteArray();
    m_buffer.resize(int(capacity));
    m_pending = m_buffer.data();
    m_capacity = capacity;
}

// Flushes the lines before, so that the whole buffer is free; a text in memory grows instead.
char *IntermediateFile::makeRoom(size_t size)
{
    if (m_inMemory) {
        if (m_used + size <= m_memoryLimit) {
            growText(size);
            return m_pending + m_used;
        }
        spill();
    }
    flush();
    if (m_capacity < size)
        resizeBuffer(size);
    return m_pending;
}

void IntermediateFile::growText(size_t size)
{
    resizeBuffer(std::min(std::max(m_used + size, 2 * m_capacity), m_memoryLimit));
}

// The text has outgrown memory: it goes to the run's own file, and the lines after it follow
// as into any file. False when the file cannot be opened; the lines are dropped then, and
// finish fails.
bool IntermediateFile::spill()
{
    m_inMemory = false;
    if (!m_file.openTemporaryFor(m_path, m_partPath)) {
        m_writeFailed = true;
        m_partPath.clear();
        m_used = 0;
        return false;
    }
    flush();
    resizeBuffer(FlushSize + PendingHeadroom);
    return true;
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
    if ((m_inMemory || m_used + size < FlushSize) && size <= m_capacity - m_used) {
        std::memcpy(m_pending + m_used, bytes, size);
        m_used += size;
        return;
    }
    if (m_inMemory && m_used + size <= m_memoryLimit) {
        append(bytes, size);
        return;
    }
    if (m_inMemory && !spill())
        return;
    // Copied into the buffer first, the run would be copied twice and go out in as many writes
    // as it fills buffers.
    if (m_file.isOpen() && m_file.write(m_pending, qint64(m_used), bytes, qint64(size)) != qint64(m_used + size))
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
    if (m_file.isOpen() && m_used > 0 && m_file.write(m_pending, qint64(m_used)) != qint64(m_used))
        m_writeFailed = true;
    m_used = 0;
}

bool IntermediateFile::finish()
{
    if (!m_inMemory && !m_file.isOpen())
        return false;
    // The last line may still push the text out of memory.
    append("!\r\n", 3);
    if (m_inMemory) {
        // Shrinking keeps the block where it is.
        m_buffer.resize(int(m_used));
        m_text = std::move(m_buffer);
        releaseBuffer();
        return true;
    }
    if (!m_file.isOpen()) {
        releaseBuffer();
        return false;
    }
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

QByteArray IntermediateFile::takeText()
{
    return std::move(m_text);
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
    m_text = QByteArray();
    if (!m_file.isOpen())
        return;
    m_file.close();
    NativeFile::remove(m_partPath);
}

// The compile that follows the preprocessor takes the room for its own tables.
void IntermediateFile::releaseBuffer()
{
    m_buffer = QByteArray();
    m_pending = nullptr;
    m_capacity = 0;
    m_used = 0;
    m_inMemory = false;
}
