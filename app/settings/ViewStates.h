#pragma once

#include <QString>
#include <QStringList>

// Inputs of the flash-memory view that outlive the view, kept by the main window.
struct FlashViewState
{
    QStringList addressHistory;
    QString addressText;
    QStringList lengthHistory;
    QString lengthText;
    QString path;
    int fileFilter = 0;

    bool operator==(const FlashViewState &o) const
    {
        return addressHistory == o.addressHistory && addressText == o.addressText && lengthHistory == o.lengthHistory
               && lengthText == o.lengthText && path == o.path && fileFilter == o.fileFilter;
    }
};

// Inputs of the string view that outlive the view, kept by the main window.
struct StringViewState
{
    QStringList nameHistory;
    QString nameText;
    bool useMaxLength = false;
    QStringList startHistory;
    QString startText;
    QStringList lengthHistory;
    QString lengthText;
    bool wholeString = false;
    QString path;
    int fileFilter = 0;

    bool operator==(const StringViewState &o) const
    {
        return nameHistory == o.nameHistory && nameText == o.nameText && useMaxLength == o.useMaxLength
               && startHistory == o.startHistory && startText == o.startText && lengthHistory == o.lengthHistory
               && lengthText == o.lengthText && wholeString == o.wholeString && path == o.path
               && fileFilter == o.fileFilter;
    }
};
