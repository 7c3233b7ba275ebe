#pragma once

#include <QFlags>
#include <QString>
#include <memory>
#include <vector>

// One file of the include tree: its name as found on disk, the path under which it was found
// and, when its inclusion was warned of, the warning's status text and tool tip.
struct IncludeFileNode
{
    QString fileName;
    QString path;
    bool warned = false;
    QString statusText;
    QString toolTip;
    IncludeFileNode *parent = nullptr;
    std::vector<std::unique_ptr<IncludeFileNode>> children;
};

// Which file includes which: one root for the source, each include file a child of the file
// that includes it. Plain data, so that a compile does not need the item classes that the
// views show the tree with (see IncludeTreeItems.cpp).
class IncludeFileTree
{
public:
    static constexpr int PathRole = Qt::UserRole + 1;

    enum Warning {
        NoWarning = 0,
        NameNotUnique = 1,
        AlreadyIncluded = 2
    };
    Q_DECLARE_FLAGS(Warnings, Warning)

    // Starts a new tree for the source file (fileName as shown, path as stored).
    void createRoot(const QString &fileName, const QString &path);
    // Adds path below the node of includerPath (or below the root when that file has no node
    // on the way up from the node inserted last); the new node becomes the current node. The
    // result says whether another file of that name or this very file was seen before.
    Warnings insert(const QString &path, const QString &includerPath);
    void markWarning(IncludeFileNode *node, const QString &statusText, const QString &toolTip);
    IncludeFileNode *currentNode() const { return m_current; }

    // Hands the tree to the caller; the tree is empty afterwards.
    std::unique_ptr<IncludeFileNode> takeRoot();

private:
    const IncludeFileNode *findSameFileName(const IncludeFileNode *node, const QString &fileName) const;

    std::unique_ptr<IncludeFileNode> m_root;
    IncludeFileNode *m_current = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(IncludeFileTree::Warnings)
