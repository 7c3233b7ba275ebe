/*
 * Walks the text once, remembering the open quote, and returns the first closer met outside
 * quotes; within "it's" the apostrophe ends nothing.
 */
#include "platform/XmlTagEnd.h"

namespace XmlTagEnd {

int find(const QString &text, int from, QLatin1String closers)
{
    QChar quote;
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (closers.contains(c)) {
            return i;
        }
    }
    return -1;
}

} // namespace XmlTagEnd
