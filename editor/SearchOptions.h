#pragma once

#include <QString>
#include <QStringList>

// The settings of the find and replace window that the main window keeps and stores.
struct SearchOptions
{
    bool wholeWords = false;
    bool caseSensitive = false;
    bool wrapAround = true;
    QStringList findWords;
    QString findText;
    int scope = 0;
    QStringList replaceWords;
    QString replaceText;
    bool inSelection = false;
};
