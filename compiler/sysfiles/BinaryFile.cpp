/*
 * Opens, reads, writes and replaces files through a NativeFile handle, keeping the shared
 * OutputChecksum fed on the way. A file opened with Read is normally copied whole into memory, and
 * readRaw, seek and readLine then work on that copy and its position; otherwise they go to the
 * handle. Writes go to the handle, and a short one sets a flag that stays until the next open.
 * writeReplacing builds on this: it fills a temporary file, closes it, checks both the write flag
 * and the status, and only then lets it take the place of the target.
 */
#include "sysfiles/BinaryFile.h"

#include "sysfiles/OutputChecksum.h"

#include "runfile/KeyStream.h"

#include "platform/PagePopulation.h"

#include <cstring>
#include <limits>

void BinaryFile::resetForOpen()
{
    // Closing comes first, because it may set CloseFailed for the previous file; the resets after
    // it keep that from marking the new one as failed.
    close();
    m_status = Ok;
    m_hadControlChars = false;
    m_inMemory = false;
    m_writeFailed = false;
    m_size = 0;
    m_memoryPosition = 0;
}

bool BinaryFile::openTemporaryFor(const QString &target, QString &temporaryPath)
{
    resetForOpen();
    if (m_handle.openTemporaryFor(target, temporaryPath))
        return true;
    m_status = OpenFailed;
    return false;
}

bool BinaryFile::open(const QString &path, int modeFlags)
{
    resetForOpen();
    int access;
    NativeFile::Disposition disposition;
    // Read is tested first and wins over Write, and Write over ReadWrite. Only a plain Read
    // insists that the file exists; CreateNew below overrides the disposition of each of the
    // three.
    if (modeFlags & Read) {
        access = NativeFile::ReadAccess;
        disposition = NativeFile::OpenExisting;
    } else if (modeFlags & Write) {
        access = NativeFile::WriteAccess;
        disposition = NativeFile::CreateAlways;
    } else {
        access = (modeFlags & ReadWrite) ? NativeFile::ReadAccess | NativeFile::WriteAccess
                                         : NativeFile::NoAccess;
        disposition = NativeFile::OpenAlways;
    }
    if (modeFlags & CreateNew)
        disposition = NativeFile::CreateAlways;

    if (!m_handle.open(path, access, disposition)) {
        m_status = OpenFailed;
        return false;
    }
    // Without Read nothing is loaded, even for ReadWrite: size() stays 0 and reads and seeks use
    // the handle.
    if (!(modeFlags & Read))
        return true;

    const qint64 fileSize = m_handle.size();
    // Sizes are 32-bit in every format read here; a larger file is no file of ours.
    if (fileSize < 0 || fileSize > std::numeric_limits<uint32_t>::max()) {
        m_handle.close();
        m_status = OpenFailed;
        return false;
    }
    m_size = uint32_t(fileSize);
    if (m_size == 0)
        return true;
    // The read fills it whole: no zeros first, and its pages come in one call.
    QByteArray copy(int(qMin<qint64>(fileSize, std::numeric_limits<int>::max())), Qt::Uninitialized);
    populateBlock(copy.data(), size_t(copy.size()));
    // A file longer than an int can count gets a shorter buffer, so the sizes differ and it is
    // left to be read through the handle, as after a short read.
    if (copy.size() == fileSize && m_handle.read(copy.data(), fileSize) == fileSize) {
        m_memoryCopy = copy;
        m_inMemory = true;
        m_memoryPosition = 0;
        OutputChecksum::shared().verifyData(reinterpret_cast<const uint8_t *>(m_memoryCopy.constData()), m_size);
    } else {
        // The failed attempt may have moved the handle, and later reads must start at byte 0.
        m_handle.seek(0, NativeFile::FromStart);
    }
    return true;
}

uint32_t BinaryFile::readRaw(uint8_t *destination, uint32_t n)
{
    if (m_inMemory) {
        // The test keeps the unsigned subtraction from wrapping; at the end of the copy the result
        // is 0 bytes. With 10 bytes in the copy and position 8, a request for 5 gives 2.
        const uint32_t available = m_memoryPosition < m_size ? m_size - m_memoryPosition : 0;
        const uint32_t count = qMin(n, available);
        Q_ASSERT(m_memoryCopy.size() == int(m_size));
        if (count > 0)
            std::memcpy(destination, m_memoryCopy.constData() + m_memoryPosition, count);
        m_memoryPosition += count;
        return count;
    }
    const qint64 got = m_handle.read(destination, n);
    return got > 0 ? uint32_t(got) : 0;
}

uint32_t BinaryFile::read(void *destination, uint32_t n)
{
    return readRaw(static_cast<uint8_t *>(destination), n);
}

uint32_t BinaryFile::write(const void *source, uint32_t n)
{
    const qint64 written = m_handle.write(source, n);
    // The sum takes the bytes as they are handed over here, so for writeScrambled it covers the
    // scrambled form.
    OutputChecksum::shared().add(static_cast<const uint8_t *>(source), n);
    if (written != qint64(n))
        m_writeFailed = true;
    return written > 0 ? uint32_t(written) : 0;
}

void BinaryFile::writeScrambled(KeyStream &stream, const uint8_t *source, uint32_t count)
{
    // Through a buffer of bounded size: the source can be a whole program image.
    constexpr uint32_t pieceSize = 16 * 1024;
    uint8_t piece[pieceSize];
    // The pieces pass through the one stream in file order, as 40000 bytes go out in pieces of
    // 16384, 16384 and 7232. A failed piece does not end the loop; it shows in writeFailed().
    for (uint32_t done = 0; done < count;) {
        const uint32_t size = qMin(count - done, pieceSize);
        std::memcpy(piece, source + done, size);
        stream.scrambleBuffer(piece, size);
        write(piece, size);
        done += size;
    }
}

bool BinaryFile::seek(int64_t distance, Origin origin)
{
    if (!m_inMemory)
        return m_handle.seek(distance, origin == FromCurrent ? NativeFile::FromCurrent : NativeFile::FromStart);
    int64_t position = m_memoryPosition;
    if (origin == FromStart)
        position = distance;
    else if (origin == FromCurrent)
        position += distance;
    // The position just past the last byte is refused too, and a refused seek leaves the position
    // where it was.
    if (position < 0 || position >= int64_t(m_size))
        return false;
    m_memoryPosition = uint32_t(position);
    return true;
}

// Copies TAB, LF and bytes from 32 up, drops other control bytes; ends after LF, after CR LF
// or after a lone CR (which gets an LF). A line that does not end in CR or LF receives CR LF.
// A CR LF pair split by the length limit is consumed whole, so that the limit never makes
// an empty line out of the LF.
bool BinaryFile::readLine(QByteArray &destination, int maximum, int &consumed)
{
    consumed = 0;
    m_hadControlChars = false;
    destination.clear();
    if (maximum <= 0)
        return false;
    // One byte beyond the limit is read to see whether an LF follows a CR in the last allowed
    // place. With a maximum of 5, "abcd", CR, LF is taken whole and consumed becomes 6.
    QByteArray chunk(maximum + 1, '\0');
    const uint32_t got = readRaw(reinterpret_cast<uint8_t *>(chunk.data()), uint32_t(maximum) + 1);
    if (got == 0)
        return false;
    chunk.truncate(int(got));

    const int limit = qMin(int(got), maximum);
    bool loneCarriageReturn = false;
    int i = 0;
    while (i < limit) {
        const uint8_t byte = uint8_t(chunk[i++]);
        if (byte == '\r') {
            destination.append('\r');
            if (i < chunk.size() && chunk[i] == '\n') {
                destination.append('\n');
                ++i;
            } else {
                loneCarriageReturn = true;
            }
            break;
        }
        if (byte == '\t' || byte == '\n' || byte >= 32) {
            destination.append(char(byte));
            if (byte == '\n')
                break;
        } else {
            m_hadControlChars = true;
        }
    }
    consumed = i;
    if (loneCarriageReturn)
        destination.append('\n');
    // This also covers a line cut off by the limit and one whose bytes were all dropped, which
    // comes out as a bare CR LF.
    if (destination.isEmpty() || (!destination.endsWith('\r') && !destination.endsWith('\n')))
        destination.append("\r\n");
    const int unread = int(got) - consumed;
    // Bytes fetched beyond the line are given back, so the next call starts right behind it: 10
    // bytes read and 3 consumed step back by 7.
    if (unread > 0)
        seek(-int64_t(unread), FromCurrent);
    return true;
}

void BinaryFile::close()
{
    // The status outlives the close, so failed() can still be asked afterwards. A second close
    // finds no open handle and does no harm, which the destructor relies on.
    if (m_handle.isOpen() && !m_handle.close())
        m_status = CloseFailed;
    m_memoryCopy.clear();
    m_inMemory = false;
}

bool BinaryFile::writeReplacing(const QString &path, const std::function<void(BinaryFile &)> &write, QString *reason,
                                QString *finished)
{
    QString temporary;
    BinaryFile file;
    bool ok = file.openTemporaryFor(path, temporary);
    if (ok) {
        // A fatal message on the way ends the compile by an exception: the temporary file goes.
        try {
            write(file);
        } catch (...) {
            file.close();
            NativeFile::remove(temporary);
            throw;
        }
        ok = !file.writeFailed();
        file.close();
        // Asked only after the close, since a failure to close must also keep the target from
        // being replaced.
        ok = ok && !file.failed();
        // With finished given, path is left alone and the caller takes over the temporary file,
        // including its renaming or removal.
        if (ok && finished)
            *finished = temporary;
        else if (ok)
            ok = NativeFile::replace(temporary, path);
    }
    if (!ok) {
        if (!temporary.isEmpty())
            NativeFile::remove(temporary);
        if (reason)
            *reason = QStringLiteral("cannot write %1").arg(path);
    }
    return ok;
}
