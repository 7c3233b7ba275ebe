#pragma once

#include "platform/NativeFile.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// Past its first megabytes, the lane's records of finished routines wait in a file without a
// name beside the run file, in whole stretches, and come back to the same addresses, a few
// stretches at a time, while folding and then code generation take their routines: their
// links stay valid, and a large program's records need not all be in memory at the end of the
// parse. Stretches that cannot be written stay in memory; one that cannot be read back ends
// the compile with a fatal message.
class RoutineRecordSpill
{
public:
    struct Limits
    {
        // The lane's first bytes stay in memory: a program of that many records gains too
        // little from the file to pay for it.
        size_t keptBytes = size_t(32) << 20;
        // A stretch: one of the lane's huge pages. Kept bytes and stretches are whole populate
        // steps of the lane, and a stretch divides its release step or is whole huge pages, so
        // that the lane gives back whole stretches only.
        size_t stretchBytes = size_t(2) << 20;
    };
    // What tests narrow; read when a compile's spill starts.
    static Limits &limits();

    RoutineRecordSpill(const QString &beside, const Limits &limits);

    // The routines whose records lie below the lane's mark are finished: the stretches wholly
    // below it go to the file.
    void finishedBelow(size_t mark);
    // The records between the marks are about to be read and changed: their stretches come
    // back, and those that came back for other records go to the file again, or simply go
    // where their routines are done with (below the lane's released part).
    void take(size_t from, size_t to);
    // Whether any stretch has gone to the file.
    bool hasSpilled() const { return m_writtenBytes > 0; }

    uint64_t writtenBytes() const { return m_writtenBytes; }
    uint64_t readBytes() const { return m_readBytes; }

private:
    enum class Stretch : uint8_t {
        InMemory, // never written, or kept after a write failed
        InFile,
        ReadBack,
        GivenBack, // with every routine in it
    };
    size_t stretchStart(size_t index) const { return m_limits.keptBytes + index * m_limits.stretchBytes; }
    void writeOut(size_t index);
    void readBack(size_t index);

    QString m_beside;
    Limits m_limits;
    NativeFile m_file;
    bool m_writeFailed = false;
    // The stretches below this index have been finished with by the parse.
    size_t m_next = 0;
    std::vector<Stretch> m_stretches;
    std::vector<size_t> m_readBack;
    uint64_t m_writtenBytes = 0;
    uint64_t m_readBytes = 0;
};
