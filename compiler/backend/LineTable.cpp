#include "backend/LineTable.h"

#include "backend/BackendState.h"
#include "common/MessageIds.h"
#include "common/MessageReport.h"
#include "PagePopulation.h"

#include <QtGlobal>

void LineTable::allocate(int capacity)
{
    m_records.clear();
    m_records.shrink_to_fit();
    m_procedures.clear();
    m_capacity = qBound(0, capacity, maxRecords);
    // Reserved, not filled: its pages are touched only as records arrive, and records are
    // never moved to a larger copy.
    m_records.reserve(size_t(m_capacity));
    m_count = 0;
    m_populated = 0;
    m_overflowReported = false;
}

void LineTable::populateAhead()
{
    // Every page of the records would fault on its first record: the next pages get their
    // memory in one call instead, as many records ahead as the table holds, so that a small
    // program still takes little: from 4 KB up to 64 KB at a time.
    constexpr size_t leastAhead = 4096 / sizeof(LineRecord);
    constexpr size_t mostAhead = 64 * 1024 / sizeof(LineRecord);
    m_populated = qMin(m_count + qBound(leastAhead, m_count, mostAhead), size_t(m_capacity));
    populatePages(m_records.data(), m_count * sizeof(LineRecord), m_populated * sizeof(LineRecord));
    m_records.resize(m_populated);
}

void LineTable::trim()
{
    m_records.resize(m_count);
    m_populated = m_count;
}

bool LineTable::insert(const LineRecord &record)
{
    if (int(m_count) >= m_capacity) {
        if (m_capacity == maxRecords && !m_overflowReported) {
            m_overflowReported = true;
            reportMessageId(MessageId::ProgramTooLarge, QByteArray::number(maxRecords), record.line, SeverityWarning);
        }
        return false;
    }
    if (m_count == m_populated)
        populateAhead();
    size_t at = m_count++;
    m_records[at] = record;
    // Records mostly come in the order of their lines.
    if (at == 0 || m_records[at - 1].line <= record.line)
        return true;
    while (at > 0 && m_records[at - 1].line > record.line) {
        m_records[at] = m_records[at - 1];
        --at;
    }
    m_records[at] = record;
    return true;
}

void LineTable::addProcedureStart(int32_t line, const void *procedure)
{
    if (insert(LineRecord(LineRecord::ProcedureStart, line, uint32_t(m_procedures.size() + 1))))
        m_procedures.push_back(procedure);
}

void LineTable::compact()
{
    if (int(m_count) < m_capacity)
        ++m_count; // a zero record, populated or added by the trim
    trim();
    m_capacity = int(m_count);
}

const std::vector<LineRecord> &LineTable::records()
{
    trim();
    return m_records;
}

std::vector<LineRecord> LineTable::takeRecords()
{
    trim();
    std::vector<LineRecord> records = std::move(m_records);
    clear();
    return records;
}

LineTable &lineTable()
{
    return backend().lines;
}
