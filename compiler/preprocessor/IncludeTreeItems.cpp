// The include tree as the items that the project view shows. Only the programs that show the
// tree reach this file (through the constructor with the root-item slot), so a program that
// only compiles never links the item classes and the libraries behind them.
#include "preprocessor/Preprocessor.h"

#include <QStandardItem>

namespace {

QStandardItem *itemOf(const IncludeFileNode &node)
{
    auto *item = new QStandardItem(node.fileName);
    item->setEditable(false);
    item->setData(node.path, IncludeFileTree::PathRole);
    if (node.warned) {
        item->setData(node.statusText, Qt::StatusTipRole);
        item->setData(node.toolTip, Qt::ToolTipRole);
    }
    for (const auto &child : node.children)
        item->appendRow(itemOf(*child));
    return item;
}

} // namespace

Preprocessor::Preprocessor(char *breakFlag, int warningLimit, const QString &sourceFile, QStandardItem **rootItemOut,
                           int language)
    : Preprocessor(breakFlag, warningLimit, sourceFile, language)
{
    m_rootItemOut = rootItemOut;
    m_takeRootItem = &Preprocessor::takeRootItem;
}

QStandardItem *Preprocessor::takeRootItem()
{
    const std::unique_ptr<IncludeFileNode> root = m_tree.takeRoot();
    return root ? itemOf(*root) : nullptr;
}
