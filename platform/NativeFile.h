#pragma once

#include <QByteArray>
#include <QFile>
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
    // dropped (and CreateAlways does not truncate it). Only regular files open: a named pipe
    // or a device is refused at once instead of waiting for a peer or never ending. With write
    // access or a disposition that creates, a symbolic link at path is not followed: it does
    // not open.
    bool open(const QString &path, int access, Disposition disposition);
    // Creates a new file for writing beside target, under a name of its own that no other
    // writer, in this process or another, is given (target + "." + a random tag + ".part"),
    // and stores that name in temporaryPath. Writers of one target at the same time never
    // meet, and a leftover of a writer that was killed is never taken over.
    bool openTemporaryFor(const QString &target, QString &temporaryPath);
    // Creates a file without a name in the folder of `beside`, for reading and writing, which
    // the system deletes once it is closed, also when the process is killed; where the folder's
    // file system cannot make one, a named file whose name is removed at once.
    bool openUnnamedBeside(const QString &beside);
    bool isOpen() const { return m_fd >= 0; }
    int handle() const { return m_fd; } // -1 while closed

    qint64 size() const;                        // -1 when not known
    qint64 read(void *destination, qint64 n);   // bytes delivered, -1 on failure
    qint64 write(const void *source, qint64 n); // bytes written before any failure
    // Writes first and then second, in one call to the system where it takes them whole: a
    // caller with bytes in two places need not join them first.
    qint64 write(const void *first, qint64 firstSize, const void *second, qint64 secondSize);
    bool seek(qint64 distance, Origin origin);
    // At a position of the file, without moving the one that read and write go on from; the
    // bytes delivered or written before any failure.
    qint64 readAt(void *destination, qint64 n, qint64 position) const;
    qint64 writeAt(const void *source, qint64 n, qint64 position);
    bool close(); // false when the system reports a failure

    enum ReadOpen {
        Opened,
        NotOpened,
        NotRegular
    };
    // Opens file on the regular file at path for reading (with the extra flags of mode). A named
    // pipe, a socket or a device is NotRegular, found without waiting for it; a folder does not
    // open. The file keeps no name of its own: the caller knows the path. On NotOpened, errno
    // holds the cause (EISDIR for a folder).
    static ReadOpen openForReading(QFile &file, const QString &path, QIODevice::OpenMode mode = QIODevice::ReadOnly);
    // The same for this file, with read access: what the compile reads goes through the system's
    // calls alone, without a file object of Qt and its buffer.
    ReadOpen openForReading(const QString &path);

    static bool isReadOnly(const QString &path);
    // Whether path names a folder, reached through links: QFileInfo's isDir by one status call.
    static bool isFolder(const QString &path);
    // Deletes the file, or a symbolic link itself; false when it could not be deleted or was not
    // there. A named pipe, a socket or a device of that name is no file to delete: it stays.
    static bool remove(const QString &path);
    // Whether path names a folder, a named pipe, a socket or a device, itself and not through a
    // link: something no file takes the place of. When it does, errno is EISDIR for a folder and
    // EEXIST for the others.
    static bool isOtherThanFile(const QString &path);
    // Whether a new file can take the place of path: a file there must be a regular file that
    // takes writes, and the folder must take a new file. A symbolic link there can be replaced
    // itself, whatever it points to. Nothing at path is changed.
    static bool canReplace(const QString &path);
    // Moves `from` to `to` in one step: a reader of `to` finds the old file or the new one,
    // never none, and when the move fails `to` stays as it was. A symbolic link at `to` is
    // replaced, and what it points to stays untouched; a folder, a named pipe, a socket or a
    // device is not replaced (isOtherThanFile).
    static bool replace(const QString &from, const QString &to);
    // Writes contents into a new file beside path, which then takes path's place (replace), when
    // canReplace allows it. False with the cause in errno; path then stays as it was.
    static bool replaceContents(const QString &path, const QByteArray &contents);

private:
    bool adopt(int fd, int access);

    int m_fd = -1;
    int m_access = NoAccess;
};
