#pragma once

#include <QByteArray>

// The document readers of the framework go one level down the stack per nested element, so a
// file of some ten thousand nested elements overflows it. Every XML file the programs read is
// measured here first; no settings, help contents or index file comes near the limit.
namespace XmlNesting {

constexpr int maximumDepth = 256;

// False when an element of the document lies deeper than maximumDepth. A document that is not
// well-formed counts only as far as it could be read: its own parser reports the fault.
bool isWithinLimit(const QByteArray &document);

} // namespace XmlNesting
