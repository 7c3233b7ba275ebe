#include "backend/LineTable.h"

#include "backend/BackendState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"

#include <QtGlobal>

#include <cstring>

void LineTable::allocate(int capacity)
{
    // The table is empty before its new memory is reserved, as a failed reservation's report
    // does not return.
    *this = LineTable();
    m_capacity = qBound(0, capacity, maxRecords);
    m_reserved = size_t(m_capacity) * fullSize;
    if (m_reserved == 0)
        return;
    // Its pages take memory only as records arrive.
    auto region = std::make_unique<ReservedRegion>(m_reserved);
    if (region->start() && region->makeUsable(m_reserved)) {
        m_region = std::move(region);
        m_bytes = reinterpret_cast<uint8_t *>(m_region->start());
    } else {
        m_capacity = 0;
        m_reserved = 0;
        reportMessageId(MessageId::MemoryExhausted, QByteArray(), -1, SeverityFatal);
    }
}

void LineTable::populateAhead()
{
    // Every page of the records would fault on its first record: the next pages get their
    // memory in one call instead, as many bytes ahead as the table holds, so that a small
    // program still takes little: from 4 KB up to 16 KB at a time, as the table grows while
    // the code image does, at the end of code generation, where the compile's memory peaks.
    constexpr size_t leastAhead = 4096;
    constexpr size_t mostAhead = 16 * 1024;
    m_populated = qMin(m_used + qBound(leastAhead, m_used, mostAhead), m_reserved);
    m_region->populate(m_used, m_populated);
}

bool LineTable::append(const LineRecord &record)
{
    if (m_count >= m_capacity) {
        if (m_capacity == maxRecords && !m_overflowReported) {
            m_overflowReported = true;
            reportMessageId(MessageId::ProgramTooLarge, QByteArray::number(maxRecords), record.line, SeverityWarning);
        }
        return false;
    }
    // Room for a record in full is always reserved ahead of the ones in use.
    if (m_used + fullSize > m_populated)
        populateAhead();
    const uint32_t lineStep = uint32_t(record.line) - uint32_t(m_lastLine);
    const uint32_t valueStep = record.value - m_lastValue;
    // The populated bytes hold a record in full, so a short one always fits them.
    if (record.kind != LineRecord::Statement || !storeShort(lineStep, valueStep, m_populated)) {
        m_bytes[m_used++] = fullMark;
        std::memcpy(&m_bytes[m_used], &record, sizeof record);
        m_used += sizeof record;
    }
    ++m_count;
    // Short records step forward only.
    m_outOfOrder = m_outOfOrder || record.line < m_lastLine;
    // Every record takes at least a byte: short records within this bound stay within the
    // capacity.
    m_shortEnd = qMin(m_populated, m_used + size_t(m_capacity - m_count));
    m_lastLine = record.line;
    if (record.kind == LineRecord::Statement)
        m_lastValue = record.value;
    return true;
}

void LineTable::addProcedureStart(int32_t line, const void *procedure)
{
    if (append(LineRecord(LineRecord::ProcedureStart, line, uint32_t(m_procedures.size() + 1))))
        m_procedures.push_back(procedure);
}

void LineTable::compact()
{
    if (m_count < m_capacity) {
        m_zeroRecordAtEnd = true;
        ++m_count;
    }
    m_capacity = m_count;
    m_shortEnd = m_used;
}

void LineTable::decode(const std::function<void(const LineRecord &)> &take) const
{
    int32_t line = 0;
    uint32_t value = 0;
    for (size_t at = 0; at < m_used;) {
        if (m_bytes[at] < pairMark) {
            line = int32_t(uint32_t(line) + 1);
            value += m_bytes[at];
            at += 1;
            take(LineRecord(LineRecord::Statement, line, value));
        } else if (m_bytes[at] != fullMark) {
            line = int32_t(uint32_t(line) + uint32_t(m_bytes[at] - pairMark));
            value += m_bytes[at + 1];
            at += 2;
            take(LineRecord(LineRecord::Statement, line, value));
        } else {
            LineRecord record;
            std::memcpy(&record, &m_bytes[at + 1], sizeof record);
            at += fullSize;
            line = record.line;
            if (record.kind == LineRecord::Statement) {
                value = record.value;
            } else {
                const size_t procedure = record.value - 1;
                record.value = procedure < m_procedureSlots.size() ? m_procedureSlots[procedure] : 0;
            }
            take(record);
        }
    }
}

void LineTable::forEachInLineOrder(const std::function<void(const LineRecord &)> &take) const
{
    Q_ASSERT(inLineOrder());
    decode(take);
    if (m_zeroRecordAtEnd)
        take(LineRecord());
}

const std::vector<LineRecord> &LineTable::records()
{
    m_sorted.clear();
    m_sorted.reserve(size_t(m_count));
    decode([this](const LineRecord &record) { m_sorted.push_back(record); });
    // Records mostly come in the order of their lines: the few that do not move back past
    // the later lines, and keep their order among records of their own line.
    if (m_outOfOrder) {
        for (size_t i = 1; i < m_sorted.size(); ++i) {
            if (m_sorted[i - 1].line <= m_sorted[i].line)
                continue;
            const LineRecord record = m_sorted[i];
            size_t place = i;
            while (place > 0 && m_sorted[place - 1].line > record.line) {
                m_sorted[place] = m_sorted[place - 1];
                --place;
            }
            m_sorted[place] = record;
        }
    }
    if (m_zeroRecordAtEnd)
        m_sorted.emplace_back();
    return m_sorted;
}

std::vector<LineRecord> LineTable::takeRecords()
{
    records();
    std::vector<LineRecord> records = std::move(m_sorted);
    clear();
    return records;
}

LineTable &lineTable()
{
    return backend().lines;
}
