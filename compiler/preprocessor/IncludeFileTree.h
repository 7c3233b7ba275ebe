#pragma once

#include <QStandardItemModel>
#include <QStringList>

// Which file includes which: one top-level item for the source, each include file a child of
// the file that includes it. An item's text is the file name as found on disk, PathRole holds
// the path under which the file was found.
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
    // Adds path below the item of includerPath (or below the root when that file has no item
    // on the way up from the item inserted last); the new item becomes the current item. The
    // result says whether another file of that name or this very file was seen before.
    Warnings insert(const QString &path, const QString &includerPath);
    void markWarning(QStandardItem *item, const QString &statusText, const QString &toolTip);
    QStandardItem *currentItem() const { return m_current; }

    // Hands the tree to the caller; the model is empty afterwards.
    QStandardItem *takeRootItem();

private:
    QStandardItem *findSameFileName(QStandardItem *item, const QString &fileName) const;

    QStandardItemModel m_model;
    QStandardItem *m_root = nullptr;
    QStandardItem *m_current = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(IncludeFileTree::Warnings)
