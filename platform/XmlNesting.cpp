#include "platform/XmlNesting.h"

#include <QXmlStreamReader>

namespace XmlNesting {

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
    return true;
}

} // namespace XmlNesting
