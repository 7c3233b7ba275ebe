#pragma once

#include <QList>
#include <QString>

// One language keyword as our help set describes it.
struct KeywordEntry
{
    QString name;
    QString group;
    QString syntax;
    QString summary;
};

// The keyword table is read like the data file of the built-in functions: columns by the
// names in its header line, blank lines and rows without a name skipped.
namespace HelpSetSource {
// False with a message when the file cannot be read or lacks a column.
bool readKeywords(const QString &filePath, QList<KeywordEntry> &keywords, QString &error);
// Whether a table name is a name a program writes (functions like LEFT$ included), not an operator.
bool isWordName(const QString &name);
} // namespace HelpSetSource
