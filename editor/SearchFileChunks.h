#pragma once

#include "platform/NativeFile.h"

#include <QString>

// Reads a file of a search piece by piece into one buffer that serves file after file: a piece
// adds at most kPieceSize bytes of the file after the bytes kept of the piece before (its
// unfinished line), so that the buffer stays in the processor's cache and the file's bytes are
// copied there only once. The buffer grows only for a line longer than a piece; its pages are
// supplied all at once, as one by one their first touches cost more than many a file's search.
// Only regular files open: a named pipe would hold the search in its open until some process
// writes to it, and a device may never end.
class SearchFileChunks
{
public:
    static const int kPieceSize = 128 << 10;

    SearchFileChunks() = default;
    ~SearchFileChunks();
    SearchFileChunks(const SearchFileChunks &) = delete;
    SearchFileChunks &operator=(const SearchFileChunks &) = delete;

    // Closes the file before; false when the path names no regular file or does not open.
    // regularSize: the size the weighing found of a regular file, which is not asked for again; a
    // size below 0 says nothing is known. Whatever it turned into since, what it holds when read
    // is read.
    bool open(const QString &path, qint64 regularSize = -1);
    // Keeps the bytes of the piece from keepFrom on at the front and reads after them until
    // kPieceSize new bytes are in or the file ends. False when a read fails or the file holds
    // more than one QByteArray can.
    bool readNext(qsizetype keepFrom);
    void close();
    // A buffer that grew for a long line is given back; one of a piece's size is kept.
    void trim();

    const char *data() const { return memory; }
    qsizetype size() const { return length; }
    bool atEnd() const { return ended; }
    qint64 bytesRead() const { return done; }
    // What the file said its size was when it was opened.
    qint64 sizeAtOpen() const { return statedSize; }

private:
    // Grows the buffer to hold at least wanted bytes, keeping those it holds; false when the
    // system has no memory for it.
    bool reserve(qint64 wanted);

    char *memory = nullptr;
    qsizetype capacity = 0;
    qsizetype length = 0;
    NativeFile file;
    qint64 statedSize = 0;
    qint64 done = 0;
    bool ended = false;
};
