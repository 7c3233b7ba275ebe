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

// One built-in function of the language, from the data file that also feeds the system image.
struct FunctionEntry
{
    QString name;
    QString result;
    QString parameters;
    QString summary;
};

// Readers of the two semicolon-separated tables the help set is made from. Both take the
// columns by the names in their header line, skip blank lines and rows without a name, and
// return false with a message when the file cannot be read or lacks a column.
namespace HelpSetSource {
bool readKeywords(const QString& filePath, QList<KeywordEntry>& keywords, QString& error);
bool readFunctions(const QString& filePath, QList<FunctionEntry>& functions, QString& error);
// Whether a table name is a name a program writes (functions like LEFT$ included), not an operator.
bool isWordName(const QString& name);
}
