#pragma once

#include "views/MemoryViewer.h"

#include <QFontMetrics>
#include <QPoint>
#include <QScrollBar>

// Where the memory viewer draws a line's cells, measured from its own font the way a person
// reads the screen: the address, then the hex cells of three characters from 11 character
// widths on, then the characters from 60 character widths on.
struct ViewerGeometry
{
    explicit ViewerGeometry(const MemoryViewer &viewer)
        : viewer(viewer)
    {
        const QFontMetrics metrics(viewer.font());
        cw = metrics.horizontalAdvance(QLatin1Char('0'));
        lh = metrics.height();
        descent = metrics.descent();
    }

    int scroll() const { return viewer.horizontalScrollBar()->value(); }
    // The left end of a drawn cell in viewport coordinates, and the baseline of a row.
    int hexX(int column) const { return 11 * cw + cw / 2 + 3 * cw * column - scroll(); }
    int characterX(int column) const { return 60 * cw + cw / 2 + cw * column - scroll(); }
    int baseline(int row) const { return (row + 1) * lh; }
    // A point inside the first digit of a hex cell, and inside a character's glyph.
    QPoint hexCell(int row, int column) const { return QPoint(hexX(column) + cw / 2, row * lh + lh / 2); }
    QPoint characterCell(int row, int column) const { return QPoint(characterX(column) + cw / 2, row * lh + lh / 2); }

    const MemoryViewer &viewer;
    int cw = 0;
    int lh = 0;
    int descent = 0;
};
