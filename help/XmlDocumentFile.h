#pragma once

#include <QDomDocument>
#include <QString>

// Reads a whole XML file without namespace processing; false when it cannot be opened or parsed.
bool readXmlDocument(const QString &filePath, QDomDocument &document);
