#pragma once

#include <QDomDocument>
#include <QString>

// Reads a whole XML file without namespace processing; false when it is no regular file, cannot
// be opened or parsed, declares entities or nests deeper than any help file does.
bool readXmlDocument(const QString &filePath, QDomDocument &document);
