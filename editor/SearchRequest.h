#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// One source of a search: the text of its open editor, or the file on disk.
struct SearchFile
{
    QString path;
    QString text;
    int editorTabIndex = -1;
    bool inEditor = false;
    // Which open editor holds the text, 0 for none: two unsaved editors share one name.
    quintptr editorId = 0;
};

// What the search engine is asked to do; travels by value to the search thread.
struct SearchRequest
{
    enum Mode {
        FindAll = 0,
        Count = 1,
        FindNext = 2
    };

    quint64 runId = 0;
    QString expression;
    bool caseSensitive = false;
    bool wholeWords = false;
    int scope = 0;
    int mode = FindAll;
    QString codecName;
    QVector<SearchFile> files;
    bool forward = true;
    bool wrapAround = false;
    QString currentFile;
    // The current editor itself, found among the files before any of the same name.
    quintptr currentEditorId = 0;
    int startLine = 0;
    int startIndex = 0;
};

Q_DECLARE_METATYPE(SearchRequest)
