/*
 * Records which intermediate lines came from which source file, one record per segment. Calls must
 * alternate: close the open segment, then start the next, and terminate last, because close
 * changes only the newest record.
 */
#include "preprocessor/IncludeFileTable.h"

void IncludeFileTable::start(const QString &path, int firstLine, int linesBefore)
{
    IncludeFileRecord record;
    // A character outside Latin-1 cannot be stored and ends the name; so does the field's size.
    const int length = qMin(path.size(), int(sizeof record.name) - 1);
    for (int i = 0; i < length; ++i) {
        const ushort code = path.at(i).unicode();
        if (code > 0xFF)
            break;
        record.name[i] = char(code);
    }
    record.firstLine = firstLine;
    record.lastLine = -1;
    record.lineOffset = linesBefore;
    m_records.push_back(record);
}

void IncludeFileTable::close(int nextLine)
{
    // With nextLine 41 the segment ends at 40; an empty table is left alone.
    if (!m_records.empty())
        m_records.back().lastLine = nextLine - 1;
}

void IncludeFileTable::terminate(int nextLine)
{
    IncludeFileRecord record;
    record.firstLine = nextLine;
    record.lastLine = -1;
    m_records.push_back(record);
}
