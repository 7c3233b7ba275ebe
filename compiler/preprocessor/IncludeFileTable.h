#pragma once

#include "common/IncludeFileRecord.h"

#include <QString>
#include <vector>

// Builds the table while the preprocessor reads: a segment begins when the source starts, when
// an include file starts and when a file resumes after an include.
class IncludeFileTable
{
public:
    void clear() { m_records.clear(); }
    // Begins a segment of path at intermediate line firstLine; linesBefore is how many lines of
    // this file were read before the segment.
    void start(const QString &path, int firstLine, int linesBefore);
    // Ends the open segment before intermediate line nextLine.
    void close(int nextLine);
    // Appends the record that ends the table.
    void terminate(int nextLine);

    const std::vector<IncludeFileRecord> &records() const { return m_records; }

private:
    std::vector<IncludeFileRecord> m_records;
};
