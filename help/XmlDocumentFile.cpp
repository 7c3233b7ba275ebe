#include "XmlDocumentFile.h"

#include <QFile>

bool readXmlDocument(const QString& filePath, QDomDocument& document)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString errorText;
    int errorLine = 0;
    int errorColumn = 0;
    return document.setContent(&file, false, &errorText, &errorLine, &errorColumn);
}
