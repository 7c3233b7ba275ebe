#pragma once

#include <QString>

// An entity of a few thousand characters, used some hundred thousand times, makes a file of a
// few hundred kilobytes into gigabytes of text in the framework's document readers, whose limit
// is on the size of one entity only. No settings, help contents or index file declares an
// entity: a document that does is refused before any reader expands it.
namespace XmlEntities {

// True when the text holds an entity declaration, general or parameter: "<!ENTITY" anywhere but
// in a comment, an instruction, character data or a quoted literal of a declaration, also in a
// document that is not well-formed. The text is the one the document is parsed from
// (XmlDocumentText::decode), so that no encoding hides a declaration from the scan.
bool areDeclared(const QString &text);

} // namespace XmlEntities
