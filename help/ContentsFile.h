#pragma once

#include <QList>
#include <QString>

// One entry of the help contents tree with its children in document order.
struct ContentsNode
{
    QString name;
    QString ref;
    QList<ContentsNode> children;
};

namespace ContentsFile {
// The top-level entries of a contents file; empty when the file cannot be read.
// Entries without a name or a reference are dropped together with their subtree,
// and so is everything nested more than 64 levels deep.
QList<ContentsNode> read(const QString &filePath);
} // namespace ContentsFile
