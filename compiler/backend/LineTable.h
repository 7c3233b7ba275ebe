#pragma once

#include "platform/ReservedRegion.h"
#include "runfile/LineRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The table of line points that the debugger maps code addresses with: sorted by line,
// records of one line in the order they were added, at most `capacity` records. It is kept
// until the run file is written, beside the whole code image, so records are kept in the
// order they arrive, in one byte where a statement lies on the line after the one before it
// with little code in between (as most do), in two where it follows it closely (as code is
// generated nearly always), and sorted when they are read. Its memory is used as
// records arrive: a small program does not pay for the largest table.
class LineTable
{
public:
    // The run file counts the records in 16 bits.
    static constexpr int maxRecords = 65535;

    void allocate(int capacity);
    void clear() { allocate(0); }
    int capacity() const { return m_capacity; }
    int count() const { return m_count; }
    // A record beyond the capacity is dropped; the first one dropped of a table full at the
    // run file's limit is reported as a warning at its line, since the debugger then cannot
    // map the rest of the program.
    // A statement's record, at its code address. Inline: nearly every statement adds one, a
    // little after the last one's line and code.
    void addLineRecord(int32_t line, uint32_t value)
    {
        const uint32_t lineStep = uint32_t(line) - uint32_t(m_lastLine);
        const uint32_t valueStep = value - m_lastValue;
        if (storeShort(lineStep, valueStep, m_shortEnd)) {
            ++m_count;
            m_lastLine = line;
            m_lastValue = value;
        } else {
            append(LineRecord(LineRecord::Statement, line, value));
        }
    }
    void addProcedureStart(int32_t line, const void *procedure);
    // Gives every procedure-start record the slot index of its procedure.
    template <typename SlotOf>
    void resolveProcedureSlots(SlotOf slotOf)
    {
        m_procedureSlots.clear();
        for (const void *procedure : m_procedures)
            m_procedureSlots.push_back(slotOf(procedure));
    }
    // Leaves exactly one unused (all-zero) record at the end when the capacity is not used up.
    void compact();
    // True while every record's line is at least the one before it, as statements are
    // generated: the records are then in line order as they were added.
    bool inLineOrder() const { return !m_outOfOrder; }
    // Hands over the records of a table in line order one by one, without a copy of the table.
    void forEachInLineOrder(const std::function<void(const LineRecord &)> &take) const;
    // The records in use, in line order: each call decodes and sorts the whole table again,
    // and a reference from an earlier call is stale once records have been added since.
    const std::vector<LineRecord> &records();
    // Hands the records over and leaves the table empty.
    std::vector<LineRecord> takeRecords();

private:
    // A first byte below pairMark is the code step of a statement on the next line; from it up
    // to fullMark it is pairMark plus the line step, and the code step follows; fullMark: the
    // record follows in full.
    static constexpr uint8_t pairMark = 0x80;
    static constexpr uint8_t fullMark = 0xFF;
    static constexpr size_t fullSize = 1 + sizeof(LineRecord);
    // Writes a statement's record in one or two bytes where its steps fit them and the bytes fit
    // up to `end`; false, and nothing written, otherwise.
    bool storeShort(uint32_t lineStep, uint32_t valueStep, size_t end)
    {
        if (lineStep == 1 && valueStep < pairMark && m_used + 1 <= end) {
            m_bytes[m_used++] = uint8_t(valueStep);
            return true;
        }
        if (lineStep < fullMark - pairMark && valueStep <= 0xFF && m_used + 2 <= end) {
            m_bytes[m_used++] = uint8_t(pairMark + lineStep);
            m_bytes[m_used++] = uint8_t(valueStep);
            return true;
        }
        return false;
    }
    // False when the record was dropped.
    bool append(const LineRecord &record);
    void populateAhead();
    // Decodes the records in the order they were added, with the procedure starts' slots.
    void decode(const std::function<void(const LineRecord &)> &take) const;

    // The records in the order they were added, in pages of their own that go back whole
    // when the table is taken or cleared; the first `m_used` bytes are in use.
    std::unique_ptr<ReservedRegion> m_region;
    uint8_t *m_bytes = nullptr;
    size_t m_used = 0;
    // The bytes whose memory has been asked for ahead of the records; never beyond the
    // reserved ones, which hold `capacity` records in full.
    size_t m_populated = 0;
    size_t m_reserved = 0;
    // Short records go up to here without a further check: within the populated bytes and
    // the room the capacity leaves.
    size_t m_shortEnd = 0;
    int m_count = 0;
    int m_capacity = 0;
    // The last record's line, and the last statement's code address: a procedure start's value
    // is 1 + its procedure's index among m_procedures until the table is read.
    int32_t m_lastLine = 0;
    uint32_t m_lastValue = 0;
    std::vector<const void *> m_procedures;
    std::vector<uint32_t> m_procedureSlots;
    bool m_zeroRecordAtEnd = false;
    bool m_outOfOrder = false;
    bool m_overflowReported = false;
    std::vector<LineRecord> m_sorted;
};

LineTable &lineTable();
