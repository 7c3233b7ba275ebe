#pragma once

#include <QString>

// The document readers of the framework go one level down the stack per nested element, so a
// file of some ten thousand nested elements overflows it. Every XML file the programs read is
// measured here before it is parsed, once XmlEntities found no entity for the reader here to
// expand; no settings, help contents or index file comes near the limit.
namespace XmlNesting {

constexpr int maximumDepth = 256;

// False when an element of the document lies deeper than maximumDepth. In a document that is
// not well-formed its tags are counted as they stand, since a parser may read on past the fault;
// the fault itself is left for that parser to report. The characters are the ones the document
// is parsed from (XmlDocumentText::decode): in its bytes, an encoding that writes "<" otherwise
// would hide the tags after a fault.
bool isWithinLimit(const QString &document);

} // namespace XmlNesting
