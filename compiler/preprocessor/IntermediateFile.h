#pragma once

#include "platform/NativeFile.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstring>
#include <string_view>

// The preprocessed text that the compiler's scanner reads: "?" on the first line, one line per
// line read from the source and its include files, "!" on the last line; Windows-1252 with
// CR LF line ends. Lines go to disk as they come into a file of the run's own beside it (see
// NativeFile::openTemporaryFor), which replaces an earlier intermediate file only when the run
// commits it, so a failed run leaves no half-written intermediate file, and runs of one source
// at the same time never write into each other's file. The file is not forced to disk: it is
// the compile's own scratch text, read back at once and deleted unless it was asked for.
//
// A compile that keeps no intermediate file has the text kept in memory instead, where it
// costs neither the writes nor the reads back. Only a text that grows past the memory limit
// goes to the run's own file after all: what came so far first, the rest behind it.
class IntermediateFile
{
public:
    // About 3,000,000 lines of the usual length.
    static constexpr size_t DefaultMemoryLimit = 64 * 1024 * 1024;
    // A text in memory expected to be this long or longer takes huge pages.
    static constexpr size_t HugePagesFrom = 4 * 1024 * 1024;

    // expectedBytes: about how much text will come (the source's size), so that the pages of
    // the buffer it fills come in one call.
    bool open(const QString &path, qint64 expectedBytes = 0);
    // The same text in memory; path names the file that a text past memoryLimit goes to.
    void openInMemory(const QString &path, qint64 expectedBytes = 0, size_t memoryLimit = DefaultMemoryLimit);
    QString path() const { return m_path; }
    // The run's own file, under which the lines are written; empty while the text is in memory.
    QString temporaryPath() const { return m_partPath; }
    void appendLine(QStringView line);
    // A line already in the file's code page. Inline: most lines come this way.
    void appendLine(std::string_view line)
    {
        char *out = roomFor(line.size() + 2);
        std::memcpy(out, line.data(), line.size());
        out[line.size()] = '\r';
        out[line.size() + 1] = '\n';
        m_used += line.size() + 2;
        flushWhenFull();
    }
    void appendEmptyLine();
    // Whole lines already in the file's code page with their CR LF, as many as they are. A run
    // that fills the buffer goes to the file from where it stands, behind the buffered lines.
    void appendLines(const char *bytes, size_t size);
    // Whether the system refused a write since open: the commit will fail. The run learns it
    // from the commit; tests ask before it.
    bool writeFailed() const { return m_writeFailed; }
    // Ends the text and closes the run's own file, which stays where it is under its own name
    // for a caller that reads it and decides what becomes of it; a text in memory waits for
    // takeText. False when the file was not open or could not be written; nothing is left then.
    bool finish();
    // The finished text when it stayed in memory, handed over; null otherwise.
    QByteArray takeText();
    // Finishes the file and moves it over the intermediate file. False when the file was not
    // open (a text in memory has none) or could not be written or moved; nothing is left then.
    bool commit();
    // Drops what was written; an earlier intermediate file stays as it was.
    void discard();

private:
    // Small enough that its pages are few and stay in the cache between writes.
    static constexpr size_t FlushSize = 64 * 1024;

    // Where size bytes may be written: the buffer holds every line whole.
    char *roomFor(size_t size) { return m_capacity - m_used < size ? makeRoom(size) : m_pending + m_used; }
    char *makeRoom(size_t size);
    // Drops what an earlier run left open and starts the text of one for path.
    void startRun(const QString &path);
    void growText(size_t size);
    bool spill();
    void resizeBuffer(size_t capacity);
    void append(const char *bytes, size_t size);
    void flush();
    void releaseBuffer();
    void flushWhenFull()
    {
        // A text in memory is never flushed: it grows.
        if (!m_inMemory && m_used >= FlushSize)
            flush();
    }

    QString m_path;
    QString m_partPath;
    NativeFile m_file;
    // Encoded as the lines come, so that no text waits twice. It lives from open to commit or
    // discard (lines after a commit get a line-sized one, which the next open replaces); open
    // gives it the pages that the expected text fills in one call. In memory it is the whole
    // text, which grows in place.
    QByteArray m_buffer;
    char *m_pending = nullptr; // the buffer's bytes
    size_t m_capacity = 0;
    size_t m_used = 0;
    bool m_inMemory = false;
    size_t m_memoryLimit = DefaultMemoryLimit;
    QByteArray m_text; // the finished text in memory
    bool m_writeFailed = false;
};
