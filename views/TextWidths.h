#pragma once

#include <QFontMetrics>
#include <QString>
#include <array>

// Widths of texts in one font, for columns that only ever grow. Measuring a text exactly means
// shaping it, which costs microseconds; the sum of its characters' advances, kept in a table
// for Latin-1, bounds that width closely, so a text that cannot widen the column is passed by
// without being shaped.
class TextWidths
{
public:
    explicit TextWidths(const QFont &font);

    // The larger of the column's width and the text's.
    int widest(int column, const QString &text) const;

private:
    QFontMetrics m_metrics;
    std::array<int, 256> m_advances;
};
