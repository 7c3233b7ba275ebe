#include "platform/XmlNesting.h"

#include "platform/XmlTagEnd.h"

#include <QXmlStreamReader>

namespace XmlNesting {

namespace {

// The tags counted as they stand, without the rules of XML: every "<name" opens a level, every
// "</" and "/>" closes an open one; comments, character data and processing instructions are
// skipped whole, a tag ends at its first ">" outside quotes, and declarations open none. It
// counts some levels that a parser would not see, never fewer: markup hidden in a comment or a
// quoted value closes nothing.
bool tagsWithinLimit(const QString &document)
{
    int depth = 0;
    const int size = document.size();
    // Every search starts where the one before ended, so the scan is one pass.
    int i = 0;
    while (i < size) {
        const int open = document.indexOf(QLatin1Char('<'), i);
        if (open < 0 || open + 1 == size)
            return true;
        const QChar next = document.at(open + 1);
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            // The characters may be borrowed, with no zero after them: a comparison stays
            // within them.
            const QStringRef rest = document.midRef(open);
            const QLatin1String closer = rest.startsWith(QLatin1String("<!--"))        ? QLatin1String("-->")
                                         : rest.startsWith(QLatin1String("<![CDATA[")) ? QLatin1String("]]>")
                                         : next == QLatin1Char('?')                    ? QLatin1String("?>")
                                                                                       : QLatin1String();
            if (closer.isEmpty()) {
                // A declaration: the markup of its subset is counted as it stands.
                i = open + 2;
                continue;
            }
            const int closed = document.indexOf(closer, open + 2);
            if (closed < 0)
                return true;
            i = closed + closer.size();
            continue;
        }
        if (next == QLatin1Char('/')) {
            if (depth > 0)
                --depth;
            i = open + 2;
            continue;
        }
        if (++depth > maximumDepth)
            return false;
        const int j = XmlTagEnd::find(document, open + 1, QLatin1String(">"));
        if (j < 0)
            return true;
        if (document.at(j - 1) == QLatin1Char('/'))
            --depth;
        i = j + 1;
    }
    return true;
}

} // namespace

bool isWithinLimit(const QString &document)
{
    // The stream reader keeps its open elements in a list of its own, not on the stack. Given
    // characters, it decodes nothing again, whatever encoding the declaration names.
    QXmlStreamReader reader(document);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maximumDepth)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // A more lenient parser may read on where the stream reader stopped.
    return !reader.hasError() || tagsWithinLimit(document);
}

} // namespace XmlNesting
