/*
 * Flattens the include tree below each top file into a list without duplicates. treeOf first
 * copies the item model into plain nodes in the GUI thread; the converter owns that copy, and run
 * passes it to convert on a pool thread. The result goes into a shared holder, and the finished
 * signal tells the receiver that it can be read.
 */
#include "views/ProjectTreeToListConverter.h"

#include "compiler/preprocessor/IncludeFileTree.h"
#include "platform/ExactCaseFileInfo.h"

#include <QDir>
#include <QSet>
#include <QStandardItemModel>

namespace {

ProjectTreeNode nodeOf(const QStandardItem &item)
{
    ProjectTreeNode node;
    node.name = item.text();
    node.path = item.data(IncludeFileTree::PathRole).toString();
    node.statusTip = item.data(Qt::StatusTipRole).toString();
    node.toolTip = item.data(Qt::ToolTipRole).toString();
    node.children.reserve(item.rowCount());
    for (int row = 0; row < item.rowCount(); ++row) {
        if (const QStandardItem *child = item.child(row))
            node.children.append(nodeOf(*child));
    }
    return node;
}

// Two paths denote one file when their files resolve to the same one on disk; a path whose file
// is gone is compared by its clean absolute form, so that two missing files stay apart.
QString identityOf(const QString &path)
{
    const ExactCaseFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The set is shared by the whole recursion and a file enters it before its children are visited,
// so an include cycle ends. If A and B both include C, the result is A, C, B, and C is skipped
// below B.
void addDescendants(const ProjectTreeNode &node, ProjectListGroup &group, QSet<QString> &seen)
{
    for (const ProjectTreeNode &child : node.children) {
        const QString identity = identityOf(child.path);
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        ProjectListEntry entry;
        entry.name = child.name;
        entry.path = child.path;
        entry.warned = child.statusTip == QLatin1String("Warning");
        entry.toolTip = child.toolTip;
        group.files.append(entry);
        addDescendants(child, group, seen);
    }
}

} // namespace

ProjectTreeToListConverter::ProjectTreeToListConverter(QVector<ProjectTreeNode> tree, std::shared_ptr<Result> result)
    : m_tree(std::move(tree))
    , m_result(std::move(result))
{
    // The pool deletes the converter after run; the result outlives it through the shared pointer.
    setAutoDelete(true);
}

void ProjectTreeToListConverter::run()
{
    // Without a holder nothing is converted, but the signal is still sent.
    if (m_result)
        *m_result = convert(m_tree);
    // Must come after the result is written, as the receiver reads it on this signal.
    emit signalProjectTreeToListConverterFinished();
}

QVector<ProjectTreeNode> ProjectTreeToListConverter::treeOf(const QStandardItemModel &model)
{
    QVector<ProjectTreeNode> tree;
    tree.reserve(model.rowCount());
    for (int row = 0; row < model.rowCount(); ++row) {
        if (const QStandardItem *item = model.item(row))
            tree.append(nodeOf(*item));
    }
    return tree;
}

ProjectTreeToListConverter::Result ProjectTreeToListConverter::convert(const QVector<ProjectTreeNode> &tree)
{
    Result list;
    list.reserve(tree.size());
    for (const ProjectTreeNode &top : tree) {
        ProjectListGroup group;
        group.name = top.name;
        group.path = top.path;
        // A new set for each top file, so a header used by two of them appears in both groups.
        QSet<QString> seen;
        addDescendants(top, group, seen);
        list.append(group);
    }
    return list;
}
