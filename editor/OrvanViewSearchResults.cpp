/*
 * Shows finished searches as a tree: a top-level row for a run, file rows below it unless the run
 * covered exactly one file, and hit rows as leaves. A hit row carries its own target as item data,
 * so going to it later needs nothing from the search results. Double click and Return or Enter
 * meet in goToItem, which emits the signal for hit rows and ignores other rows. Copying takes just
 * the selected rows, while removing works on whole runs.
 */
#include "editor/OrvanViewSearchResults.h"

#include "app/theme/LiteralText.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Set in column 0 of hit rows alone; goToItem tells a hit from other rows by whether PathRole
// holds a value.
enum HitRole {
    PathRole = Qt::UserRole,
    LineRole,
    IndexRole,
    LengthRole,
    TabIndexRole,
};

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The run that a row belongs to, found by climbing the parents; a run's row gives itself. The item
// must not be null.
QTreeWidgetItem *topLevelOf(QTreeWidgetItem *item)
{
    while (item->parent())
        item = item->parent();
    return item;
}

} // namespace

OrvanViewSearchResults::OrvanViewSearchResults(QWidget *parent)
    : QTreeWidget(parent)
    , copyAction(new QAction(tr("Copy"), this))
    , removeRunAction(new QAction(tr("Remove search run"), this))
    , clearAllAction(new QAction(tr("Clear all"), this))
{
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A double click means going to a hit, so it must not also fold or unfold a run or file row.
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &OrvanViewSearchResults::slotItemDoubleClicked);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvanViewSearchResults::slotCustomMenuRequested);
    connect(copyAction, &QAction::triggered, this, &OrvanViewSearchResults::slotCopySelection);
    connect(removeRunAction, &QAction::triggered, this, &OrvanViewSearchResults::slotRemoveSelectedRun);
    connect(clearAllAction, &QAction::triggered, this, &OrvanViewSearchResults::slotClearAll);
}

// One file is given by name, any other number by counts: with 10 files, 2 of them unreadable and 3
// with hits, the title says "3 of 8 file(s)".
QString OrvanViewSearchResults::runTitle(const SearchResultSet &results) const
{
    QString title;
    if (results.files.size() == 1) {
        title = tr("Search \"%1\": %2 hit(s) in %3")
                    .arg(results.expression)
                    .arg(results.hitCount())
                    .arg(fileNameOf(results.files.first().path));
    } else {
        title = tr("Search \"%1\": %2 hit(s) in %3 of %4 file(s)")
                    .arg(results.expression)
                    .arg(results.hitCount())
                    .arg(results.filesWithHits())
                    .arg(results.files.size() - results.unreadableFileCount());
    }
    title += QStringLiteral("   (%1)").arg(results.startTime.toString(QStringLiteral("hh:mm:ss")));
    if (results.cancelled)
        title += QStringLiteral("   ") + tr("- canceled");
    return title;
}

void OrvanViewSearchResults::addSearchRun(const SearchResultSet &results)
{
    const QString title = runTitle(results);
    auto *run = new QTreeWidgetItem(QStringList(title));
    // Names of files and folders in the tips that look like markup are shown as written.
    run->setToolTip(0, LiteralText::forAutoText(title));
    // The title already names a single file, so its hits hang directly under the run.
    const bool oneFile = results.files.size() == 1;
    for (const SearchFileResult &file : results.files) {
        if (file.hits.isEmpty())
            continue;
        QTreeWidgetItem *parentItem = run;
        if (!oneFile) {
            QString fileTitle = tr("%1: %2 hit(s)").arg(fileNameOf(file.path)).arg(file.hits.size());
            if (file.tooManyHits)
                fileTitle += QStringLiteral("   ") + tr("- too many hits, search stopped");
            parentItem = new QTreeWidgetItem(run, QStringList(fileTitle));
            parentItem->setToolTip(0, LiteralText::forAutoText(file.path));
        }
        for (const SearchHit &hit : file.hits) {
            auto *item = new QTreeWidgetItem(parentItem, QStringList(tr("Line %1:  %2").arg(hit.line + 1).arg(hit.text)));
            item->setToolTip(0, LiteralText::forAutoText(file.path));
            item->setData(0, PathRole, file.path);
            item->setData(0, LineRole, hit.line);
            item->setData(0, IndexRole, hit.index);
            item->setData(0, LengthRole, hit.length);
            item->setData(0, TabIndexRole, file.editorTabIndex);
        }
        if (file.tooManyHits && oneFile)
            new QTreeWidgetItem(run, QStringList(tr("- too many hits, search stopped")));
    }
    if (results.unreadableFileCount() > 0)
        new QTreeWidgetItem(run, QStringList(tr("- %1 file(s) could not be read").arg(results.unreadableFileCount())));

    // Older runs are folded before the new one goes in. The run must be in the tree before it is
    // expanded, as the view keeps that state.
    collapseAll();
    insertTopLevelItem(0, run);
    run->setExpanded(true);
    setCurrentItem(run);
    // An eleventh run pushes out the one at index 10, the oldest. Taking an item out passes its
    // ownership here, and deleting it frees its rows too.
    while (topLevelItemCount() > kMaxRuns)
        delete takeTopLevelItem(topLevelItemCount() - 1);
}

void OrvanViewSearchResults::goToItem(QTreeWidgetItem *item)
{
    // The item is null when the tree has no current row.
    if (!item || !item->data(0, PathRole).isValid())
        return;
    emit signalGoToHit(item->data(0, PathRole).toString(), item->data(0, TabIndexRole).toInt(),
                       item->data(0, LineRole).toInt(), item->data(0, IndexRole).toInt(),
                       item->data(0, LengthRole).toInt());
}

void OrvanViewSearchResults::slotItemDoubleClicked(QTreeWidgetItem *item, int)
{
    goToItem(item);
}

void OrvanViewSearchResults::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        goToItem(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void OrvanViewSearchResults::slotClearAll()
{
    clear();
}

void OrvanViewSearchResults::slotCopySelection()
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    QStringList texts;
    for (QTreeWidgetItem *item : selected)
        texts << item->text(0);
    QApplication::clipboard()->setText(texts.join(QLatin1Char('\n')));
}

// Runs are gathered before any is deleted, because deleting one also frees selected rows below it.
// Two selected hits of one run must add it once, or it would be deleted twice. With nothing
// selected, the current row's run goes.
void OrvanViewSearchResults::slotRemoveSelectedRun()
{
    QList<QTreeWidgetItem *> runs;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    for (QTreeWidgetItem *item : selected) {
        QTreeWidgetItem *run = topLevelOf(item);
        if (!runs.contains(run))
            runs << run;
    }
    if (runs.isEmpty() && currentItem())
        runs << topLevelOf(currentItem());
    for (QTreeWidgetItem *run : runs)
        delete takeTopLevelItem(indexOfTopLevelItem(run));
}

void OrvanViewSearchResults::slotCustomMenuRequested(const QPoint &position)
{
    QMenu menu(this);
    copyAction->setEnabled(!selectedItems().isEmpty());
    removeRunAction->setEnabled(currentItem() != nullptr);
    clearAllAction->setEnabled(topLevelItemCount() > 0);
    menu.addAction(copyAction);
    menu.addSeparator();
    menu.addAction(removeRunAction);
    menu.addAction(clearAllAction);
    // The position is relative to the viewport, not the whole widget. The actions belong to this
    // widget and outlive the menu.
    menu.exec(viewport()->mapToGlobal(position));
}
