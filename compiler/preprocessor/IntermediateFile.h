#pragma once

#include "platform/NativeFile.h"

#include <QString>
#include <QStringView>
#include <cstring>
#include <memory>
#include <string_view>

// The preprocessed text that the compiler's scanner reads: "?" on the first line, one line per
// line read from the source and its include files, "!" on the last line; Windows-1252 with
// CR LF line ends. Lines go to disk as they come into a file of the run's own beside it (see
// NativeFile::openTemporaryFor), which replaces an earlier intermediate file only when the run
// commits it, so a failed run leaves no half-written intermediate file, and runs of one source
// at the same time never write into each other's file. The file is not forced to disk: it is
// the compile's own scratch text, read back at once and deleted unless it was asked for.
class IntermediateFile
{
public:
    // expectedBytes: about how much text will come (the source's size), so that the pages of
    // the buffer it fills come in one call.
    bool open(const QString &path, qint64 expectedBytes = 0);
    QString path() const { return m_path; }
    // The run's own file, under which the lines are written.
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
    // for a caller that reads it and decides what becomes of it. False when the file was not
    // open or could not be written; nothing is left then.
    bool finish();
    // Finishes the file and moves it over the intermediate file. False when the file was not
    // open or could not be written or moved; nothing is left then.
    bool commit();
    // Drops what was written; an earlier intermediate file stays as it was.
    void discard();

private:
    // Small enough that its pages are few and stay in the cache between writes.
    static constexpr size_t FlushSize = 64 * 1024;

    // Where size bytes may be written: the buffer holds every line whole.
    char *roomFor(size_t size) { return m_capacity - m_used < size ? makeRoom(size) : m_pending.get() + m_used; }
    char *makeRoom(size_t size);
    void append(const char *bytes, size_t size);
    void flush();
    void releaseBuffer();
    void flushWhenFull()
    {
        if (m_used >= FlushSize)
            flush();
    }

    QString m_path;
    QString m_partPath;
    NativeFile m_file;
    // Encoded as the lines come, so that no text waits twice. It lives from open to commit or
    // discard (lines after a commit get a line-sized one, which the next open replaces); open
    // gives it the pages that the expected text fills in one call.
    std::unique_ptr<char[]> m_pending;
    size_t m_capacity = 0;
    size_t m_used = 0;
    bool m_writeFailed = false;
};
