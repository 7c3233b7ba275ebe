#pragma once

#include <QMap>
#include <QString>
#include <QTreeWidget>

class QAction;
class QKeyEvent;
class QMouseEvent;

// The outline of the files the user hands over: their #define lines, global variables, and
// tasks and subroutines with the variables declared inside them, one entry per source line.
// The outline follows the editor's text on every change; a click or Enter opens the line.
class OrvanViewCodeNavigator : public QTreeWidget
{
    Q_OBJECT
public:
    static constexpr int CodeNavigatorPathRole = Qt::UserRole;
    static constexpr int CodeNavigatorLineRole = Qt::UserRole + 1;
    static constexpr int CodeNavigatorKeyRole = Qt::UserRole + 2;

    explicit OrvanViewCodeNavigator(QWidget *parent = nullptr);

    // After a save (the same name twice) or a save under a new name.
    void updateSavedFile(const QString &oldName, const QString &newName, const QString &text);

public slots:
    void slotAddToCodeNavigator(const QString &filename, const QString &text);
    void slotUpdateCodeNavigator(const QString &filename, const QString &text);
    void slotRemoveFileFromCodeNavigator();
    // Removes the node of a file that can no longer be opened.
    void slotRemoveFile(const QString &filename);
    void slotRemoveAll();
    void slotCustomMenuRequested();

signals:
    void enterPressed(QTreeWidgetItem *item, int line);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *findFileNode(const QString &filename) const;
    void buildOutline(QTreeWidgetItem *fileNode, const QString &text);
    void saveExpandStates();
    void restoreExpandStates();
    // Calls visit for every item whose expand state is kept: file nodes, groups, and the tasks
    // and subroutines.
    template <typename Visit>
    void forEachKeptItem(Visit visit) const;
    void updateActions();

    QAction *removeAction = nullptr;
    QAction *clearAction = nullptr;
    QMap<QString, bool> expandStates;
    QString definesText;
    QString globalVariablesText;
    QString tasksSubsText;
};
