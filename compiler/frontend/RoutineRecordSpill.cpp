#include "frontend/RoutineRecordSpill.h"

#include "common/Arena.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"

#include <QFile>
#include <algorithm>

RoutineRecordSpill::Limits &RoutineRecordSpill::limits()
{
    static Limits current;
    return current;
}

RoutineRecordSpill::RoutineRecordSpill(const QString &beside, const Limits &limits)
    : m_beside(beside)
    , m_limits(limits)
{
}

void RoutineRecordSpill::finishedBelow(size_t mark)
{
    while (stretchStart(m_next + 1) <= mark) {
        m_stretches.push_back(Stretch::InMemory);
        writeOut(m_next++);
    }
}

void RoutineRecordSpill::take(size_t from, size_t to)
{
    const size_t kept = m_limits.keptBytes;
    const size_t first = from > kept ? (from - kept) / m_limits.stretchBytes : 0;
    const size_t end = std::min(m_next, to > kept ? (to - kept + m_limits.stretchBytes - 1) / m_limits.stretchBytes : 0);
    Arena *arena = currentArena();
    // The stretches read back for other routines leave first, so that few are in memory at once;
    // where code generation is done with all their routines, the lane has closed them already.
    for (size_t k = 0; k < m_readBack.size();) {
        const size_t index = m_readBack[k];
        if (index >= first && index < end) {
            ++k;
            continue;
        }
        m_readBack[k] = m_readBack.back();
        m_readBack.pop_back();
        if (stretchStart(index + 1) <= arena->laneReleased())
            m_stretches[index] = Stretch::GivenBack;
        else
            writeOut(index);
    }
    for (size_t index = first; index < end; ++index) {
        if (m_stretches[index] == Stretch::InFile)
            readBack(index);
    }
}

void RoutineRecordSpill::writeOut(size_t index)
{
    m_stretches[index] = Stretch::InMemory;
    if (m_writeFailed)
        return;
    if (!m_file.isOpen() && !m_file.openUnnamedBeside(m_beside)) {
        m_writeFailed = true;
        return;
    }
    Arena *arena = currentArena();
    const size_t start = stretchStart(index);
    const auto length = qint64(m_limits.stretchBytes);
    // A stretch that a full disk refuses stays where it is, and so do all later ones: the
    // compile only takes more memory.
    if (m_file.writeAt(arena->laneAt(start), length, qint64(index) * length) != length) {
        m_writeFailed = true;
        return;
    }
    arena->closeLaneRange(start, start + m_limits.stretchBytes);
    m_stretches[index] = Stretch::InFile;
    m_writtenBytes += uint64_t(length);
}

void RoutineRecordSpill::readBack(size_t index)
{
    Arena *arena = currentArena();
    const size_t start = stretchStart(index);
    const auto length = qint64(m_limits.stretchBytes);
    if (!arena->openLaneRange(start, start + m_limits.stretchBytes)) {
        reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
        return;
    }
    if (m_file.readAt(arena->laneAt(start), length, qint64(index) * length) != length) {
        // Records that cannot be read back would give a wrong program.
        reportMessageId(MessageId::CannotWriteDestination, QFile::encodeName(m_beside), -1, SeverityFatal);
        return;
    }
    m_stretches[index] = Stretch::ReadBack;
    m_readBack.push_back(index);
    m_readBytes += uint64_t(length);
}
