#include "platform/XmlNesting.h"

#include <QXmlStreamReader>

namespace XmlNesting {

namespace {

// The tags counted as they stand, without the rules of XML: every "<name" opens a level, every
// "</" and "/>" closes one; declarations, comments and processing instructions open none. It
// counts some levels that a parser would not see, never fewer.
bool tagsWithinLimit(const QByteArray &document)
{
    int depth = 0;
    const int size = document.size();
    // The first ">" after a tag is that of every later tag before it: one pass finds them all.
    int end = -1;
    for (int i = 0; i < size; ++i) {
        if (document.at(i) != '<' || i + 1 == size)
            continue;
        const char next = document.at(i + 1);
        if (next == '/') {
            --depth;
        } else if (next != '!' && next != '?') {
            if (++depth > maximumDepth)
                return false;
            if (end != size && end <= i)
                end = document.indexOf('>', i + 1);
            if (end < 0)
                end = size;
            if (end < size && document.at(end - 1) == '/')
                --depth;
        }
    }
    return true;
}

} // namespace

bool isWithinLimit(const QByteArray &document)
{
    // The stream reader keeps its open elements in a list of its own, not on the stack.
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
