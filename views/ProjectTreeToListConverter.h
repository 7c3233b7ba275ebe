#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVector>
#include <memory>

class QStandardItem;
class QStandardItemModel;

// One node of the project view's include tree as plain data, so that a pool thread can read it
// while the GUI thread keeps the item models to itself.
struct ProjectTreeNode
{
    QString name;
    QString path;
    QString statusTip;
    QString toolTip;
    QVector<ProjectTreeNode> children;
};

// One file below a top file of the sorted list.
struct ProjectListEntry
{
    QString name;
    QString path;
    bool warned = false;
    QString toolTip;
};

// A top file of the sorted list with every file it includes, directly or not, once each.
struct ProjectListGroup
{
    QString name;
    QString path;
    QVector<ProjectListEntry> files;
};

// Turns the include tree into the sorted list's content on a pool thread. It works on a copy of
// the tree and leaves its result in a holder that the view reads when the finished signal
// arrives; the view builds the list model from it in the GUI thread.
class ProjectTreeToListConverter : public QObject, public QRunnable
{
    Q_OBJECT
public:
    using Result = QVector<ProjectListGroup>;

    ProjectTreeToListConverter(QVector<ProjectTreeNode> tree, std::shared_ptr<Result> result);

    void run() override;

    // The top rows of the model as plain data. GUI thread.
    static QVector<ProjectTreeNode> treeOf(const QStandardItemModel &model);
    // Each top file with the files below it in depth-first order; the first occurrence of a file
    // wins, and what lies below a later occurrence is not visited again.
    static Result convert(const QVector<ProjectTreeNode> &tree);

signals:
    void signalProjectTreeToListConverterFinished();

private:
    QVector<ProjectTreeNode> m_tree;
    std::shared_ptr<Result> m_result;
};
