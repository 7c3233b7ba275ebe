#pragma once

#include "editor/SearchResultSet.h"

#include <QTreeWidget>

class QAction;

// The results of the last ten "Find all" runs, newest first: a run, its files and their hits.
// Double click, Return or Enter on a hit asks for it by signalGoToHit.
class OrvanViewSearchResults : public QTreeWidget
{
    Q_OBJECT
public:
    static const int kMaxRuns = 10;

    explicit OrvanViewSearchResults(QWidget *parent = nullptr);

    void addSearchRun(const SearchResultSet &results);

signals:
    void signalGoToHit(QString filename, int editorTabIndex, int line, int index, int length);

public slots:
    void slotClearAll();
    void slotItemDoubleClicked(QTreeWidgetItem *item, int column);
    void slotCustomMenuRequested(const QPoint &position);
    void slotCopySelection();
    void slotRemoveSelectedRun();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void goToItem(QTreeWidgetItem *item);
    QString runTitle(const SearchResultSet &results) const;

    QAction *copyAction;
    QAction *removeRunAction;
    QAction *clearAllAction;
};
