#pragma once

#include <QByteArray>
#include <QString>

// The characters of an XML document, decoded from its bytes as the framework's document reader
// decodes them. The checks of a document look at these characters and the document is parsed
// from them: a check of the bytes would miss markup in an encoding that writes "<" otherwise.
namespace XmlDocumentText {

QString decode(const QByteArray &document);

} // namespace XmlDocumentText
