#pragma once

#include <QString>
#include <QtGlobal>

// An open operating-system file with the open modes the compiler's binary files need:
// open an existing file, create a file anew, or open-or-create, each with read and/or
// write access. Writes loop until every byte is written or the system refuses.
class NativeFile
{
public:
    enum Access {
        NoAccess = 0,
        ReadAccess = 1,
        WriteAccess = 2
    };
    enum Disposition {
        OpenExisting,
        CreateAlways,
        OpenAlways
    };
    enum Origin {
        FromStart,
        FromCurrent
    };

    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;

    // An existing file without any write permission keeps its contents: write access is
    // dropped (and CreateAlways does not truncate it).
    bool open(const QString &path, int access, Disposition disposition);
    // Creates a writer's temporary file anew for writing. A write-protected leftover of an
    // earlier run goes first: open would keep it so, and the run could not write it. One that
    // cannot go (a write-protected folder) stays, and the open fails.
    bool openTemporary(const QString &path);
    bool isOpen() const { return m_fd >= 0; }

    qint64 size() const;                        // -1 when not known
    qint64 read(void *destination, qint64 n);   // bytes delivered, -1 on failure
    qint64 write(const void *source, qint64 n); // bytes written before any failure
    // Writes first and then second, in one call to the system where it takes them whole: a
    // caller with bytes in two places need not join them first.
    qint64 write(const void *first, qint64 firstSize, const void *second, qint64 secondSize);
    bool seek(qint64 distance, Origin origin);
    bool close(); // false when the system reports a failure

    static bool isReadOnly(const QString &path);
    // Deletes the file; false when it could not be deleted or was not there.
    static bool remove(const QString &path);
    // Moves `from` to `to`, removing an existing `to` first. A `to` that cannot be removed
    // stays as it was; when only the move fails, `to` is gone.
    static bool replace(const QString &from, const QString &to);

private:
    int m_fd = -1;
    int m_access = NoAccess;
};
