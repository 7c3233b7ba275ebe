#pragma once

#include <QStringList>

class QIODevice;

// The auto-indenter's table of block keywords: a header line, then "keyword;kind" lines whose
// kind is open, close or both. Keywords are kept trimmed and in lower case, in file order.
struct KeywordTable
{
    QStringList opening;
    QStringList closing;
    QStringList both;
    // Data lines whose kind is none of the three.
    int errorCount = 0;
};

KeywordTable readKeywordTable(QIODevice &device);
