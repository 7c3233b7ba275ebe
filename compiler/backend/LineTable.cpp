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
    const size_t held = m_records.size();
    m_populated = qMin(held + qBound(leastAhead, held, mostAhead), size_t(m_capacity));
    populatePages(m_records.data(), held * sizeof(LineRecord), m_populated * sizeof(LineRecord));
}

bool LineTable::insert(const LineRecord &record)
{
    if (int(m_records.size()) >= m_capacity) {
        if (m_capacity == maxRecords && !m_overflowReported) {
            m_overflowReported = true;
            reportMessageId(MessageId::ProgramTooLarge, QByteArray::number(maxRecords), record.line, SeverityWarning);
        }
        return false;
    }
    if (m_records.size() == m_populated)
        populateAhead();
    m_records.push_back(record);
    size_t at = m_records.size() - 1;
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
    const auto index = uint16_t(m_procedures.size() + 1);
    if (insert(LineRecord(LineRecord::ProcedureStart, line, 0, index)))
        m_procedures.push_back(procedure);
}

void LineTable::compact()
{
    if (int(m_records.size()) < m_capacity)
        m_records.push_back(LineRecord());
    m_capacity = int(m_records.size());
    m_populated = qMin(m_populated, m_records.size());
}

std::vector<LineRecord> LineTable::takeRecords()
{
    std::vector<LineRecord> records = std::move(m_records);
    clear();
    return records;
}

LineTable &lineTable()
{
    return backend().lines;
}
