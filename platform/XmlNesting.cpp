#include "platform/XmlNesting.h"

#include <QXmlStreamReader>

#include <cstring>

namespace XmlNesting {

namespace {

// The tags counted as they stand, without the rules of XML: every "<name" opens a level, every
// "</" and "/>" closes an open one; comments, character data and processing instructions are
// skipped whole, a tag ends at its first ">" outside quotes, and declarations open none. It
// counts some levels that a parser would not see, never fewer: markup hidden in a comment or a
// quoted value closes nothing.
bool tagsWithinLimit(const QByteArray &document)
{
    int depth = 0;
    const int size = document.size();
    const char *data = document.constData();
    // Every search starts where the one before ended, so the scan is one pass.
    int i = 0;
    while (i < size) {
        const int open = document.indexOf('<', i);
        if (open < 0 || open + 1 == size)
            return true;
        const char next = data[open + 1];
        if (next == '!' || next == '?') {
            // The bytes may be borrowed, with no zero after them: a comparison stays within them.
            const auto startsWith = [&](const char *text) {
                const size_t length = std::strlen(text);
                return size_t(size - open) >= length && std::memcmp(data + open, text, length) == 0;
            };
            const char *const closer = startsWith("<!--")        ? "-->"
                                       : startsWith("<![CDATA[") ? "]]>"
                                       : next == '?'             ? "?>"
                                                                 : nullptr;
            if (!closer) {
                // A declaration: the markup of its subset is counted as it stands.
                i = open + 2;
                continue;
            }
            const int closed = document.indexOf(closer, open + 2);
            if (closed < 0)
                return true;
            i = closed + int(std::strlen(closer));
            continue;
        }
        if (next == '/') {
            if (depth > 0)
                --depth;
            i = open + 2;
            continue;
        }
        if (++depth > maximumDepth)
            return false;
        char quote = 0;
        int j = open + 1;
        for (; j < size; ++j) {
            const char c = data[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (j == size)
            return true;
        if (data[j - 1] == '/')
            --depth;
        i = j + 1;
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
