#include "views/TextWidths.h"

TextWidths::TextWidths(const QFont &font)
    : m_metrics(font)
{
    for (int c = 0; c < 256; ++c)
        m_advances[c] = m_metrics.horizontalAdvance(QChar(c));
}

int TextWidths::widest(int column, const QString &text) const
{
    // Kerning can widen a pair of characters by a pixel at most; a character outside the table
    // or one that shaping may join with its neighbour sends the text to the exact measurement.
    int bound = 0;
    for (const QChar c : text) {
        if (c.unicode() > 255 || c.unicode() < 32) {
            bound = -1;
            break;
        }
        bound += m_advances[c.unicode()] + 1;
    }
    if (bound >= 0 && bound <= column)
        return column;
    return qMax(column, m_metrics.horizontalAdvance(text));
}
