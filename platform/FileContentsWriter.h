#pragma once

#include <QByteArray>
#include <QString>

// Writes the whole new contents of a file so that a failure loses nothing. The new contents go
// to a file of their own beside the old one, which takes the old one's place in one step. A
// folder that takes no new file may still hold a file that takes writes: that file is written
// in place, after a copy of its old contents that is written back when the write fails.
// A symbolic link stays one: the file it points to is written.
class FileContentsWriter
{
public:
    bool write(const QString &path, const QByteArray &contents);
    // Why the last write failed, in the system's words; it names a copy of the old contents
    // that could not be written back.
    QString errorString() const { return m_error; }

private:
    bool writeInPlace(const QString &path, const QByteArray &contents);
    bool fail(int cause);

    QString m_error;
};
