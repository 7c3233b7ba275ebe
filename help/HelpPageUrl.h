#pragma once

#include <QString>
#include <QUrl>

// Address of a page reference ("help/x.html#anchor", relative to the program folder).
// A number sign starts the fragment, a question mark the query, and percent escapes in
// the reference are decoded once; the program folder is always taken as a plain path.
QUrl helpPageUrl(const QString &programDir, const QString &reference);

// The start page of the help set below the program folder.
QUrl helpStartPageUrl(const QString &programDir);
