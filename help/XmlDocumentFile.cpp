#include "help/XmlDocumentFile.h"

#include <QFile>

bool readXmlDocument(const QString &filePath, QDomDocument &document)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return document.setContent(&file, false);
}
