#include "help/XmlDocumentFile.h"

#include "platform/NativeFile.h"
#include "platform/XmlNesting.h"

#include <QFile>

bool readXmlDocument(const QString &filePath, QDomDocument &document)
{
    QFile file;
    if (NativeFile::openForReading(file, filePath) != NativeFile::Opened)
        return false;
    const QByteArray content = file.readAll();
    return XmlNesting::isWithinLimit(content) && document.setContent(content, false);
}
