#pragma once

#include <QList>
#include <QString>

// One syntax style of the BASIC lexer as the settings keep it; colours are named colours
// (#rrggbb, or #aarrggbb for a background with alpha).
struct SyntaxStyleEntry
{
    int styleId = 0;
    QString name;
    QString foreground;
    int fontStyle = 0; // 0 normal, 1 bold, 2 italic
    QString background;

    bool operator==(const SyntaxStyleEntry &other) const
    {
        return styleId == other.styleId && name == other.name && foreground == other.foreground
               && fontStyle == other.fontStyle && background == other.background;
    }
    bool operator!=(const SyntaxStyleEntry &other) const { return !(*this == other); }
};

using SyntaxStyleList = QList<SyntaxStyleEntry>;
