/*
 * Builds the tree of included files, each node owning its children and pointing back to its
 * parent. createRoot comes first, then one insert per include in reading order; m_current stays on
 * the newest node, where the search for the next includer begins. takeRoot hands the tree over and
 * leaves this object empty.
 */
#include "preprocessor/IncludeFileTree.h"
#include "platform/ExactCaseFileInfo.h"

#include <QFileInfo>

namespace {

std::unique_ptr<IncludeFileNode> newNode(const QString &fileName, const QString &path)
{
    auto node = std::make_unique<IncludeFileNode>();
    node->fileName = fileName;
    node->path = path;
    return node;
}

} // namespace

void IncludeFileTree::createRoot(const QString &fileName, const QString &path)
{
    m_root = newNode(fileName, path);
    m_current = m_root.get();
}

// Searches the node before its children, depth first, and returns the first match only.
const IncludeFileNode *IncludeFileTree::findSameFileName(const IncludeFileNode *node, const QString &fileName) const
{
    if (QFileInfo(node->path).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
        return node;
    for (const auto &child : node->children) {
        if (const IncludeFileNode *found = findSameFileName(child.get(), fileName))
            return found;
    }
    return nullptr;
}

IncludeFileTree::Warnings IncludeFileTree::insert(const QString &path, const QString &includerPath)
{
    Warnings warnings;
    if (!m_root)
        return warnings;
    IncludeFileNode *parent = m_current;
    // If the root includes A, A includes B and the root then includes C, the climb goes from B
    // through A to the root. An includer not on that path falls back to the root.
    while (parent && parent->path != includerPath)
        parent = parent->parent;
    if (!parent)
        parent = m_root.get();

    const QFileInfo newInfo(path);
    // Both checks run before the new node is linked, or it would match itself. The same name in
    // the same directory gives no warning here.
    if (const IncludeFileNode *same = findSameFileName(m_root.get(), newInfo.fileName())) {
        if (QFileInfo(same->path).absolutePath().compare(newInfo.absolutePath(), Qt::CaseInsensitive) != 0)
            warnings |= NameNotUnique;
    }
    for (const auto &child : parent->children) {
        if (child->path.compare(path, Qt::CaseInsensitive) == 0) {
            warnings |= AlreadyIncluded;
            break;
        }
    }

    auto node = newNode(ExactCaseFileInfo(path).fileName(), path);
    node->parent = parent;
    // Taken before the move below, which leaves `node` empty.
    m_current = node.get();
    parent->children.push_back(std::move(node));
    return warnings;
}

void IncludeFileTree::markWarning(IncludeFileNode *node, const QString &statusText, const QString &toolTip)
{
    node->warned = true;
    node->statusText = statusText;
    node->toolTip = toolTip;
}

std::unique_ptr<IncludeFileNode> IncludeFileTree::takeRoot()
{
    // The pointer would otherwise refer into a tree that the caller now owns. Until another
    // createRoot, insert does nothing.
    m_current = nullptr;
    return std::move(m_root);
}
