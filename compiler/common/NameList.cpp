/*
 * Searches its nodes from the front, so of a name added twice only the first node is ever marked,
 * while deleteFiles() tries to remove the file once for each node.
 */
#include "common/NameList.h"

#include "common/SourceFileNames.h"

#include <QFile>

bool NameList::contains(const QByteArray &name) const
{
    for (const Node &node : m_nodes) {
        if (node.name == name)
            return true;
    }
    return false;
}

bool NameList::markDone(const QByteArray &name)
{
    for (Node &node : m_nodes) {
        if (node.name == name) {
            const bool before = node.done;
            node.done = true;
            return before;
        }
    }
    return false;
}

bool NameList::deleteFiles() const
{
    bool all = true;
    for (const Node &node : m_nodes) {
        // A failed removal only clears the result; the remaining files are still tried.
        if (!QFile::remove(SourceFileNames::toFileSystemPath(node.name)))
            all = false;
    }
    return all;
}
