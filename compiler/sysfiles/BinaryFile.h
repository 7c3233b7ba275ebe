#pragma once

#include "platform/NativeFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class KeyStream;

// The compiler core's access to the files it writes (run, download, remote-loading and
// library files) and the binary files it reads (system, header-info, driver and data
// files). A file opened for reading is loaded whole and checksummed on opening; every
// byte written feeds the shared OutputChecksum.
class BinaryFile
{
public:
    enum ModeFlag {
        Read = 0x01,
        Write = 0x02,
        ReadWrite = 0x04,
        CreateNew = 0x40
    };
    enum Status {
        Ok = 0,
        OpenFailed = 1,
        CloseFailed = 2
    };
    // Origin 0 counts from the start on an operating-system handle and keeps the position
    // of a file read into memory.
    enum Origin {
        Unspecified = 0,
        FromStart = 1,
        FromCurrent = 2
    };

    BinaryFile() = default;
    ~BinaryFile() { close(); }
    BinaryFile(const BinaryFile &) = delete;
    BinaryFile &operator=(const BinaryFile &) = delete;

    bool open(const QString &path, int modeFlags);
    // For writing, as a writer's temporary file of its own beside target, whose name goes to
    // temporaryPath (see NativeFile::openTemporaryFor).
    bool openTemporaryFor(const QString &target, QString &temporaryPath);
    // Writes through a BinaryFile (and so the shared output checksum) into a temporary file of
    // its own and renames it over path, or hands its name to finished; removes it on failure.
    static bool writeReplacing(const QString &path, const std::function<void(BinaryFile &)> &write, QString *reason,
                               QString *finished);
    bool failed() const { return m_status != Ok; }
    Status status() const { return m_status; }

    uint32_t size() const { return m_size; }
    bool inMemory() const { return m_inMemory; }
    // The whole file as read on opening (empty unless inMemory()).
    const QByteArray &contents() const { return m_memoryCopy; }

    uint32_t read(void *destination, uint32_t n);
    uint32_t write(const void *source, uint32_t n);
    // Writes a copy of the bytes scrambled by the stream; the source stays as it is.
    void writeScrambled(KeyStream &stream, const uint8_t *source, uint32_t count);
    bool seek(int64_t distance, Origin origin);
    // Reads one text line of at most `maximum` bytes (see the .cpp); false at the end.
    bool readLine(QByteArray &destination, int maximum, int &consumed);
    bool hadControlChars() const { return m_hadControlChars; }
    // Set when a write delivered fewer bytes than asked for (a full disk, a read-only file).
    bool writeFailed() const { return m_writeFailed; }
    void close();

private:
    void resetForOpen();
    uint32_t readRaw(uint8_t *destination, uint32_t n);

    NativeFile m_handle;
    Status m_status = Ok;
    bool m_hadControlChars = false;
    bool m_inMemory = false;
    bool m_writeFailed = false;
    uint32_t m_size = 0;
    uint32_t m_memoryPosition = 0;
    QByteArray m_memoryCopy;
};
