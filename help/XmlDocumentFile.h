#pragma once

#include <QDomDocument>
#include <QString>

// A help contents or index file is some kilobytes; one far larger is no help file and is not
// read, as it would only fill the viewer's memory.
constexpr qint64 largestXmlDocument = 16 * 1024 * 1024;

// Reads a whole XML file without namespace processing; false when it is no regular file, cannot
// be opened or parsed, is larger than largestXmlDocument, declares entities or nests deeper than
// any help file does.
bool readXmlDocument(const QString &filePath, QDomDocument &document);
