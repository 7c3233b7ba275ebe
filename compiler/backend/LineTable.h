#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The table of line points that the debugger maps code addresses with: sorted by line,
// records of one line in the order they were added, at most `capacity` records. Its memory
// is used as records arrive: a small program does not pay for the largest table. The run file
// takes its records as they are.
// Packed to the ten bytes that the run file's record holds: the full table of 65535 records is
// kept until the file is written.
struct __attribute__((packed)) LineRecord
{
    enum Kind : uint16_t {
        Statement = 0,
        ProcedureStart = 1
    };
    LineRecord() = default;
    LineRecord(uint16_t kind, int32_t line, uint32_t value)
        : kind(kind)
        , line(line)
        , value(value)
    {
    }
    uint16_t kind = Statement;
    int32_t line = 0;
    // The code address; of a procedure start, its symbol-table slot, and until that is known
    // 1 + its symbol's index among the table's procedures (never more than its records).
    uint32_t value = 0;
};
static_assert(sizeof(LineRecord) == 10, "a line record has no padding");

class LineTable
{
public:
    static constexpr int recordSize = 16;
    // The run file counts the records in 16 bits.
    static constexpr int maxRecords = 65535;

    void allocate(int capacity);
    void clear() { allocate(0); }
    int capacity() const { return m_capacity; }
    // A record beyond the capacity is dropped; the first one dropped of a table full at the
    // run file's limit is reported as a warning at its line, since the debugger then cannot
    // map the rest of the program.
    // Inline: nearly every statement adds one, mostly after the last record's line and into
    // memory populated ahead already.
    void addLineRecord(int32_t line, uint32_t value, LineRecord::Kind kind)
    {
        // Written in place, not appended: the vector's growth path, never taken here, would
        // make every call save and restore registers.
        if (m_count < m_populated && m_count != 0 && m_records[m_count - 1].line <= line)
            m_records[m_count++] = LineRecord(kind, line, value);
        else
            insert(LineRecord(kind, line, value));
    }
    void addProcedureStart(int32_t line, const void *procedure);
    // Gives every procedure-start record the slot index of its procedure.
    template <typename SlotOf>
    void resolveProcedureSlots(SlotOf slotOf)
    {
        for (size_t i = 0; i < m_count; ++i) {
            LineRecord &record = m_records[i];
            if (record.kind == LineRecord::ProcedureStart)
                record.value = slotOf(record.value > 0 ? m_procedures[record.value - 1] : nullptr);
        }
    }
    // Leaves exactly one unused (all-zero) record at the end when the capacity is not used up.
    void compact();
    // The records in use, which stay where they are while the capacity is not used up.
    const std::vector<LineRecord> &records();
    // Hands the records over without copying them and leaves the table empty.
    std::vector<LineRecord> takeRecords();

private:
    // False when the record was dropped.
    bool insert(const LineRecord &record);
    void populateAhead();
    // Drops the zero records populated ahead of the ones in use.
    void trim();

    // Sized to the populated records; the first `m_count` are in use.
    std::vector<LineRecord> m_records;
    size_t m_count = 0;
    // Kept beside the records, which a pointer would make twice as large.
    std::vector<const void *> m_procedures;
    int m_capacity = 0;
    // The records whose memory has been asked for ahead of them, the vector's size; never
    // beyond the capacity.
    size_t m_populated = 0;
    bool m_overflowReported = false;
};

LineTable &lineTable();
