#include "backend/LineTable.h"

#include "backend/BackendState.h"

#include <QtGlobal>

void LineTable::allocate(int capacity)
{
    m_records.assign(size_t(qBound(0, capacity, maxRecords)), LineRecord());
    m_used = 0;
}

int LineTable::insert(const LineRecord &record)
{
    if (m_used >= capacity())
        return -1;
    int at = m_used;
    while (at > 0 && m_records[size_t(at - 1)].line > record.line) {
        m_records[size_t(at)] = m_records[size_t(at - 1)];
        --at;
    }
    m_records[size_t(at)] = record;
    ++m_used;
    return at;
}

void LineTable::addLineRecord(int32_t line, uint32_t value, LineRecord::Kind kind)
{
    insert(LineRecord{kind, line, value, nullptr, true});
}

void LineTable::addProcedureStart(int32_t line, const void *procedure)
{
    insert(LineRecord{LineRecord::ProcedureStart, line, 0, procedure, true});
}

void LineTable::compact()
{
    if (m_used < capacity())
        m_records.resize(size_t(m_used) + 1);
}

LineTable &lineTable()
{
    return backend().lines;
}
