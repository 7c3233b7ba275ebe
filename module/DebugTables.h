#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

// The debug tables of a compiled program as the loader hands them out.

struct DebugLineRecord
{
    quint16 kind = 0; // 1 opens a scope, 0 is a code line
    quint32 globalLine = 0;
    quint32 value = 0; // code address, or for a scope the index of its variable record
};

struct DebugIncludeRecord
{
    QString fileName;
    quint32 firstGlobalLine = 0;
    quint32 lastGlobalLine = 0;
    quint32 firstLocalLine = 0;
};

struct DebugVariableRecord
{
    quint8 recordClass = 0;
    quint32 selector = 0;
    QByteArray name; // the 10 name bytes as stored
    quint16 itemKind = 0;
    quint16 dataType = 0;
    quint8 storageClass = 0;
    quint8 dimensionCount = 0;
    quint32 size = 0;
    quint32 address = 0;
    quint32 scopeFlag = 0;
    // In a record that follows an array record: the sizes of dimensions 1 to 7.
    std::array<quint32, 7> dimensions{};
};

struct DebugTables
{
    std::vector<DebugIncludeRecord> includeFiles;
    std::vector<DebugLineRecord> lines;
    std::vector<DebugVariableRecord> variables;
    QByteArray extraBlock; // with its length word; empty when the file has none
};
