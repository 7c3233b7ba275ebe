#pragma once

#include <QLatin1String>
#include <QString>

// The checks that read a document before its parser find where a tag or a declaration ends: a
// quoted value may hold any markup, so its characters close nothing.
namespace XmlTagEnd {

// The first of the `closers` in `text` from `from` on that stands outside quotes; -1 when the
// text ends first.
int find(const QString &text, int from, QLatin1String closers);

} // namespace XmlTagEnd
