#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

// One occurrence: line and index count UTF-16 units of the searched text, lines split as the
// engine splits them.
struct SearchHit
{
    int line = 0;
    int index = 0;
    int length = 0;
    QString text;
};

struct SearchFileResult
{
    QString path;
    QList<SearchHit> hits;
    int hitCount = 0;
    int editorTabIndex = -1;
    bool tooManyHits = false;
    bool unreadable = false;
};

// The answer to one search request; travels by value back to the GUI thread.
struct SearchResultSet
{
    quint64 runId = 0;
    QString expression;
    QDateTime startTime;
    int scope = 0;
    int mode = 0;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool cancelled = false;
    QList<SearchFileResult> files;

    int hitCount() const;
    int filesWithHits() const;
    int unreadableFileCount() const;
};

Q_DECLARE_METATYPE(SearchResultSet)

// Makes both value types known by name to queued connections; safe to call more than once.
void registerSearchMetaTypes();
