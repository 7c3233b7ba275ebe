/*
 * Loads an XML file into a DOM document, letting the parser run only after the size, entity and
 * nesting checks have passed.
 */
#include "help/XmlDocumentFile.h"

#include "platform/NativeFile.h"
#include "platform/XmlDocumentText.h"
#include "platform/XmlEntities.h"
#include "platform/XmlNesting.h"

#include <QFile>

bool readXmlDocument(const QString &filePath, QDomDocument &document)
{
    QFile file;
    if (NativeFile::openForReading(file, filePath) != NativeFile::Opened)
        return false;
    // Asking for one byte beyond the limit lets a file of exactly 16 MiB pass while a larger one
    // shows itself.
    const QByteArray content = file.read(largestXmlDocument + 1);
    if (content.size() > largestXmlDocument)
        return false;
    // Entities first, since the nesting check's reader would expand them as well.
    const QString text = XmlDocumentText::decode(content);
    return !XmlEntities::areDeclared(text) && XmlNesting::isWithinLimit(text) && document.setContent(text, false);
}
