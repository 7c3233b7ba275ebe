#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// One segment of the intermediate file: a run of consecutive intermediate lines that all come
// from one file. The layout is fixed; the run file stores these records as they are.
struct IncludeFileRecord {
    char name[256];   // Latin-1, zero-terminated; empty in the record that ends a table
    qint32 firstLine; // intermediate line of the segment's first line
    qint32 lastLine;  // firstLine - 1 for a segment without lines; -1 while open and at the end
    qint32 lineOffset; // lines of the file that come before this segment

    QString fileName() const;
};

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
