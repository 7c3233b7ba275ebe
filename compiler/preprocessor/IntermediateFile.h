#pragma once

#include <QFile>
#include <QString>
#include <QStringView>
#include <string_view>
#include <vector>

// The preprocessed text that the compiler's scanner reads: "?" on the first line, one line per
// line read from the source and its include files, "!" on the last line; Windows-1252 with
// CR LF line ends. Lines go to disk as they come into a ".part" file beside it, which replaces
// an earlier intermediate file only when the run commits it, so a failed run leaves no
// half-written intermediate file. The file is not forced to disk: it is the compile's own
// scratch text, read back at once and deleted unless it was asked for.
class IntermediateFile
{
public:
    bool open(const QString &path);
    QString path() const { return m_path; }
    void appendLine(QStringView line);
    // A line already in the file's code page.
    void appendLine(std::string_view line);
    void appendEmptyLine();
    // False when the file was not open or could not be written.
    bool commit();
    // Drops what was written; an earlier intermediate file stays as it was.
    void discard();

private:
    void append(const char *bytes, size_t size);
    void flush();
    void flushWhenFull();

    QString m_path;
    QFile m_file;
    // Encoded as the lines come, so that no text waits twice; appending to it costs no call.
    std::vector<char> m_pending;
    bool m_writeFailed = false;
};
