#include "preprocessor/IncludeFileTree.h"
#include "ExactCaseFileInfo.h"

namespace {

QStandardItem *newItem(const QString &text, const QString &path)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(path, IncludeFileTree::PathRole);
    return item;
}

QString itemPath(const QStandardItem *item)
{
    return item->data(IncludeFileTree::PathRole).toString();
}

} // namespace

void IncludeFileTree::createRoot(const QString &fileName, const QString &path)
{
    m_model.clear();
    m_root = newItem(fileName, path);
    m_current = m_root;
    m_model.appendRow(m_root);
}

QStandardItem *IncludeFileTree::findSameFileName(QStandardItem *item, const QString &fileName) const
{
    if (QFileInfo(itemPath(item)).fileName().compare(fileName, Qt::CaseInsensitive) == 0)
        return item;
    for (int row = 0; row < item->rowCount(); ++row) {
        if (QStandardItem *found = findSameFileName(item->child(row), fileName))
            return found;
    }
    return nullptr;
}

IncludeFileTree::Warnings IncludeFileTree::insert(const QString &path, const QString &includerPath)
{
    Warnings warnings;
    if (!m_root)
        return warnings;
    QStandardItem *parent = m_current;
    while (parent && itemPath(parent) != includerPath)
        parent = parent->parent();
    if (!parent)
        parent = m_root;

    const QFileInfo newInfo(path);
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (QStandardItem *same = findSameFileName(m_model.item(row), newInfo.fileName())) {
            if (QFileInfo(itemPath(same)).absolutePath().compare(newInfo.absolutePath(), Qt::CaseInsensitive) != 0)
                warnings |= NameNotUnique;
            break;
        }
    }
    for (int row = 0; row < parent->rowCount(); ++row) {
        if (itemPath(parent->child(row)).compare(path, Qt::CaseInsensitive) == 0) {
            warnings |= AlreadyIncluded;
            break;
        }
    }

    m_current = newItem(ExactCaseFileInfo(path).fileName(), path);
    parent->appendRow(m_current);
    return warnings;
}

void IncludeFileTree::markWarning(QStandardItem *item, const QString &statusText, const QString &toolTip)
{
    item->setData(statusText, Qt::StatusTipRole);
    item->setData(toolTip, Qt::ToolTipRole);
}

QStandardItem *IncludeFileTree::takeRootItem()
{
    if (m_model.rowCount() == 0)
        return nullptr;
    QStandardItem *item = m_model.takeItem(0, 0);
    m_model.setRowCount(0);
    m_root = nullptr;
    m_current = nullptr;
    return item;
}
