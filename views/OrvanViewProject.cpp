/*
 * Keeps a tree of project files with the files they include, built one file at a time by
 * Preprocessor jobs on the global thread pool. Paths wait in pendingFiles: processNextFile starts
 * a job for the first, slotPreprocessorFinished moves its result into treeModel and calls
 * processNextFile again until the queue is empty. For the sorted list, a converter then flattens
 * treeModel into a separate listModel. The busy flag covers both kinds of background work, and
 * commands that change the models return early while it is set.
 */
#include "views/OrvanViewProject.h"

#include "compiler/preprocessor/Preprocessor.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>
#include <QThreadPool>
#include <QTreeView>
#include <functional>

namespace {

// The preprocessor's texts are asked for in English: the view compares its warning word.
constexpr int jobLanguage = 31;
// Compared with an item's status tip in markWarnings, so it must not be translated.
const char *const warningWord = "Warning";

// Starts from the font stored in the item, if there is one, so that its other attributes survive;
// without one a default font is used.
QFont boldFontOf(const QStandardItem &item)
{
    const QVariant stored = item.data(Qt::FontRole);
    QFont font = stored.canConvert<QFont>() ? stored.value<QFont>() : QFont();
    font.setWeight(75);
    return font;
}

// A name shown in a menu text, where "&" would mark a shortcut letter.
QString menuName(const QString &name)
{
    // Works on a copy because replace edits in place. "a&b.orv" becomes "a&&b.orv", which the menu
    // shows as "a&b.orv" again.
    return QString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// An include through ".." or "." gets the plain path of its file: the editor, the code
// navigator and the search know a file by that path only.
void cleanFilePaths(QStandardItem &item)
{
    // For example "p/lib/../a.orv" becomes "p/a.orv". Items without a path are left alone, but
    // their children are still visited.
    const QString path = item.data(OrvanViewProject::FilePathRole).toString();
    if (!path.isEmpty()) {
        const QString clean = QDir::cleanPath(path);
        if (clean != path)
            item.setData(clean, OrvanViewProject::FilePathRole);
    }
    for (int row = 0; row < item.rowCount(); ++row) {
        if (QStandardItem *child = item.child(row))
            cleanFilePaths(*child);
    }
}

} // namespace

// Deletes a tree that was never collected, as when the view goes away during a job.
// slotPreprocessorFinished sets the pointer to null when it takes a tree over, so an inserted tree
// is not deleted twice.
OrvanViewProject::JobSlot::~JobSlot()
{
    delete rootItem;
}

OrvanViewProject::OrvanViewProject(const QStringList &includePaths, const QString &currentEditorFileName,
                                   const QString &lastDirectory, QWidget *parent)
    : QSplitter(Qt::Vertical, parent)
    , includePaths(includePaths)
    , lastDirectory(lastDirectory)
    , jobSlot(std::make_shared<JobSlot>())
{
    if (!currentEditorFileName.isEmpty())
        currentEditorFile = ExactCaseFileInfo(currentEditorFileName);

    actionAddCurrentEditorFile = newAction(tr("Add \"%1\"").arg(menuName(currentEditorFile.fileName())),
                                           &OrvanViewProject::on_actionAddCurrentEditorFile, false);
    actionAddCurrentEditorFile->setVisible(false);
    actionAddAll = newAction(tr("Add all"), &OrvanViewProject::on_actionAddAll, false);
    actionAddExternalFile = newAction(tr("Add file..."), &OrvanViewProject::on_actionAddExternalFile, false);
    actionRefreshSelected = newAction(tr("Refresh selected"), &OrvanViewProject::on_actionRefreshSelected, false);
    actionRefreshAll = newAction(tr("Refresh All"), &OrvanViewProject::on_actionRefreshAll, true);
    actionRefreshAll->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_R));
    // The shortcut fires while the view or a child such as the tree has the focus. This works only
    // for an action that was added to the view, hence the true passed to newAction.
    actionRefreshAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actionCodeNavigator = newAction(tr("Add to code navigator"), &OrvanViewProject::slotCodeNavigatorRequested, true);
    actionRemoveSelected = newAction(tr("Remove selected"), &OrvanViewProject::on_actionRemoveSelected, true);
    actionRemoveSelected->setShortcut(QKeySequence(Qt::Key_Delete));
    actionRemoveSelected->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actionClear = newAction(tr("Clear"), &OrvanViewProject::on_actionClear, false);

    treeModel = new QStandardItemModel(this);
    clearModel(treeModel);
    treeView = new QTreeView;
    treeView->setSelectionBehavior(QAbstractItemView::SelectItems);
    treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click opens the file, so it must not fold the branch as well.
    treeView->setExpandsOnDoubleClick(false);
    treeView->setModel(treeModel);
    connect(treeView, &QTreeView::doubleClicked, this, &OrvanViewProject::slotTreeViewNodeDoubleClicked);

    viewStyleBox = new QComboBox;
    viewStyleBox->setFixedHeight(25);
    // The position of an entry is the value kept in viewStyle: 0 for the hierarchy, 1 for the
    // sorted list. Reordering the entries would swap the two modes.
    viewStyleBox->addItem(tr("Include hierarchy"));
    viewStyleBox->addItem(tr("Sorted list"));
    connect(viewStyleBox, QOverload<int>::of(&QComboBox::activated), this, &OrvanViewProject::slotViewStyleChanged);

    // The splitter becomes the parent of both widgets, which were created without one.
    addWidget(viewStyleBox);
    addWidget(treeView);
    setContentsMargins(2, 0, 0, 0);
    setHandleWidth(2);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &OrvanViewProject::slotCustomMenuRequested);
}

OrvanViewProject::~OrvanViewProject()
{
    // A job still running stops at its next check; its slot lives on until the job is gone.
    jobSlot->breakFlag = 1;
}

// Actions are children of the view and outlive each context menu. With addToView the action is
// also attached to the widget, which its shortcut depends on.
QAction *OrvanViewProject::newAction(const QString &text, void (OrvanViewProject::*slot)(), bool addToView)
{
    auto *action = new QAction(text, this);
    connect(action, &QAction::triggered, this, slot, Qt::UniqueConnection);
    if (addToView)
        addAction(action);
    return action;
}

// The paths are handed to a job when it is created, so files already shown need a refresh before
// new paths count for them.
void OrvanViewProject::setIncludePaths(const QStringList &paths)
{
    includePaths = paths;
}

// Walks treeModel depth first, each file ahead of its includes, whichever style is shown. Paths
// are compared without regard to case and the first spelling wins: "Lib.orv" followed by "lib.ORV"
// yields only "Lib.orv".
QStringList OrvanViewProject::projectFiles() const
{
    QStringList files;
    QSet<QString> seen;
    // A std::function rather than a plain lambda, because the body has to call itself by name.
    std::function<void(const QStandardItem &)> visit = [&](const QStandardItem &item) {
        const QString path = item.data(FilePathRole).toString();
        if (!path.isEmpty()) {
            const QString key = path.toCaseFolded();
            if (!seen.contains(key)) {
                seen.insert(key);
                files.append(path);
            }
        }
        for (int row = 0; row < item.rowCount(); ++row) {
            if (const QStandardItem *child = item.child(row))
                visit(*child);
        }
    };
    for (int row = 0; row < treeModel->rowCount(); ++row) {
        if (const QStandardItem *item = treeModel->item(row))
            visit(*item);
    }
    return files;
}

void OrvanViewProject::enqueue(const QStringList &files)
{
    pendingFiles += files;
    // While the view is busy the files wait: the running job or the end of the list
    // conversion takes the queue up.
    if (!busy)
        processNextFile();
}

void OrvanViewProject::slotUpdateOrAddFileToView(const QString &file)
{
    enqueue({file});
}

void OrvanViewProject::slotUpdateOrAddFilesToView(const QStringList &orvFileList)
{
    enqueue(orvFileList);
}

// Only remembers the file; the menu texts are brought up to date when the menu opens.
void OrvanViewProject::slotUpdateCurrentEditorFilename(const QString &filename)
{
    currentEditorFile = filename.isEmpty() ? ExactCaseFileInfo() : ExactCaseFileInfo(filename);
}

// Start folder for the next "Add file..." dialog.
void OrvanViewProject::slotUpdateFilePath(const QString &filePath)
{
    lastDirectory = filePath;
}

// Locking the style box is more than decoration: the user cannot change viewStyle while a job or a
// conversion runs, so the code that finishes the work still finds the style it began with.
void OrvanViewProject::setBusy(bool on)
{
    busy = on;
    viewStyleBox->setEnabled(!on);
    setCursor(on ? Qt::WaitCursor : Qt::ArrowCursor);
}

// One step of the queue. The first path stays in pendingFiles until its job has finished, so a
// queue that is not empty may also mean a running job. Jobs share one slot for break flag and
// result, which is why they run strictly one after the other.
void OrvanViewProject::processNextFile()
{
    if (!pendingFiles.isEmpty()) {
        auto *job = new Preprocessor(&jobSlot->breakFlag, -1, pendingFiles.first(), &jobSlot->rootItem, jobLanguage);
        // The pool deletes the job after its run, and that emits the destroyed signal used below.
        job->setAutoDelete(true);
        job->setIncludePaths(includePaths);
        // The job writes through the slot until it ends, also when the view has gone: the
        // connection's copy keeps the slot alive until the job is deleted.
        connect(job, &QObject::destroyed, [slot = jobSlot] { Q_UNUSED(slot) });
        connect(job, &Preprocessor::signalPreprocessorMessage, this, &OrvanViewProject::slotPreprocessorMessage);
        connect(job, &Preprocessor::signalPreprocessorFinished, this, &OrvanViewProject::slotPreprocessorFinished);
        setBusy(true);
        QThreadPool::globalInstance()->start(job, 0);
        return;
    }
    // The queue is empty. The flag has to drop first, since startListConversion returns at once
    // while the view is busy.
    setBusy(false);
    if (viewStyle == 1) {
        startListConversion();
    } else {
        treeModel->sort(0, Qt::AscendingOrder);
        showModel(treeModel);
    }
}

void OrvanViewProject::slotPreprocessorMessage(QString msg, int errNo, QString file, int line, int type)
{
    // Type 3 passes on the file and type 2 the message text; messages of other types are dropped
    // here.
    Q_UNUSED(errNo)
    Q_UNUSED(line)
    if (type == 3)
        emit signalPreprocInfo(file, 3);
    else if (type == 2)
        emit signalProjectViewPreprocessorError(msg, 2);
}

void OrvanViewProject::slotPreprocessorFinished(int errCnt, int warningCnt)
{
    Q_UNUSED(warningCnt)
    const QString file = pendingFiles.value(0);
    // Taking the pointer out hands the tree to the view and empties the slot for the next job.
    // Without the reset the slot's destructor would delete items that the model owns.
    QStandardItem *root = jobSlot->rootItem;
    jobSlot->rootItem = nullptr;
    // A failed job can still deliver a partial tree; it is shown, with an error icon and a tooltip
    // on its top row.
    if (errCnt != 0 && root) {
        root->setData(style()->standardIcon(QStyle::SP_MessageBoxCritical), Qt::DecorationRole);
        root->setData(tr("File parsing error, Orvan view probably incomplete."), Qt::ToolTipRole);
    }
    if (!pendingFiles.isEmpty())
        pendingFiles.removeFirst();
    // Has to come before insertRootItem, which finds the row to replace by comparing paths.
    if (root)
        cleanFilePaths(*root);
    insertRootItem(root);
    markWarnings(root);
    processNextFile();
    // Sent last, with the path copied before the queue moved on. A receiver may therefore find the
    // view already busy with the next file.
    emit signalProjectViewPreprocessorFinished(file, errCnt);
}

// Adds the tree as a top row and first removes a row with exactly the same path, so refreshing a
// file replaces it instead of listing it twice. The new row goes to the end; sorting waits until
// the queue is empty. The model owns the item from then on.
void OrvanViewProject::insertRootItem(QStandardItem *root)
{
    if (!root)
        return;
    const QString path = root->data(FilePathRole).toString();
    for (int row = 0; row < treeModel->rowCount(); ++row) {
        if (treeModel->item(row)->data(FilePathRole).toString() == path) {
            treeModel->removeRow(row);
            break;
        }
    }
    root->setData(boldFontOf(*root), Qt::FontRole);
    treeModel->appendRow(root);
}

// Visits only the items below the root, so an error icon set on the root itself is kept.
void OrvanViewProject::markWarnings(QStandardItem *root)
{
    if (!root)
        return;
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    std::function<void(QStandardItem *)> visit = [&](QStandardItem *item) {
        for (int row = 0; row < item->rowCount(); ++row) {
            QStandardItem *child = item->child(row);
            if (!child)
                continue;
            if (child->data(Qt::StatusTipRole).toString() == QLatin1String(warningWord))
                child->setData(warning, Qt::DecorationRole);
            visit(child);
        }
    };
    visit(root);
}

// The snapshot from treeOf is taken here, before the converter starts. The result object is shared
// by the converter and the connection, and with the view as context the lambda is not called once
// the view is gone.
void OrvanViewProject::startListConversion()
{
    if (busy)
        return;
    setBusy(true);
    const auto result = std::make_shared<ProjectTreeToListConverter::Result>();
    auto *converter = new ProjectTreeToListConverter(ProjectTreeToListConverter::treeOf(*treeModel), result);
    connect(converter, &ProjectTreeToListConverter::signalProjectTreeToListConverterFinished, this,
            [this, result] { slotListModelFinished(*result); });
    QThreadPool::globalInstance()->start(converter, 0);
}

void OrvanViewProject::slotListModelFinished(const ProjectTreeToListConverter::Result &result)
{
    // Built here from the converter's plain result, in the GUI thread, and swapped in whole:
    // the tree view never shows a model that is being filled.
    auto *model = new QStandardItemModel(this);
    clearModel(model);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // Rows are matched with treeModel by position, and the path check guards that match. The new
    // model may therefore be sorted only after this loop.
    for (int row = 0; row < result.size(); ++row) {
        const ProjectListGroup &group = result.at(row);
        auto *top = new QStandardItem(group.name);
        top->setData(group.path, FilePathRole);
        top->setEditable(false);
        // The tree has not changed while the conversion ran: its rows are the groups' sources.
        if (const QStandardItem *source = treeModel->item(row)) {
            if (source->data(FilePathRole).toString() == group.path) {
                top->setData(source->data(Qt::DecorationRole), Qt::DecorationRole);
                top->setData(source->data(Qt::ToolTipRole), Qt::ToolTipRole);
            }
        }
        top->setData(boldFontOf(*top), Qt::FontRole);
        for (const ProjectListEntry &entry : group.files) {
            auto *item = new QStandardItem(entry.name);
            item->setData(entry.path, FilePathRole);
            if (entry.warned)
                item->setData(warning, Qt::DecorationRole);
            if (!entry.toolTip.isEmpty())
                item->setData(entry.toolTip, Qt::ToolTipRole);
            item->setEditable(false);
            top->appendRow(item);
        }
        model->appendRow(top);
    }
    model->sort(0, Qt::AscendingOrder);
    // Order matters: the tree view must have switched to the new model before the old one is
    // deleted. On the first conversion previous is null and the delete does nothing.
    QStandardItemModel *previous = listModel;
    listModel = model;
    showModel(listModel);
    delete previous;
    setBusy(false);
    // Files that arrived during the conversion were only queued. Once they are parsed,
    // processNextFile starts another conversion, so the list catches up.
    if (!pendingFiles.isEmpty())
        processNextFile();
}

// Choosing the current style again does nothing. The list is converted afresh on each switch,
// while the way back only needs a sort, because jobs put their results into treeModel in either
// style.
void OrvanViewProject::slotViewStyleChanged(int index)
{
    if (index == viewStyle)
        return;
    viewStyle = index;
    if (index == 1) {
        startListConversion();
    } else {
        treeModel->sort(0, Qt::AscendingOrder);
        showModel(treeModel);
    }
}

// Until the first conversion has finished there is no listModel, and the tree stands in for it.
QStandardItemModel *OrvanViewProject::currentModel() const
{
    return viewStyle == 1 && listModel ? listModel : treeModel;
}

void OrvanViewProject::showModel(QStandardItemModel *model)
{
    treeView->setModel(model);
    // Rows of a newly set model start out collapsed.
    treeView->expandAll();
    treeView->show();
}

void OrvanViewProject::clearModel(QStandardItemModel *model)
{
    // clear also drops the columns and the header, so both are set again.
    model->clear();
    model->setColumnCount(1);
    model->setHorizontalHeaderLabels({tr("Projects")});
}

void OrvanViewProject::slotTreeViewNodeDoubleClicked(const QModelIndex &idx)
{
    if (busy)
        return;
    if (const QStandardItem *item = currentModel()->itemFromIndex(idx))
        emit signalProjectViewNodeClicked(nativeFilePath(ExactCaseFileInfo(item->data(FilePathRole).toString())));
}

// Needs exactly one selected item, but unlike refresh and remove it accepts an include at any
// depth.
void OrvanViewProject::slotCodeNavigatorRequested()
{
    const QModelIndexList selected = treeView->selectionModel()->selectedIndexes();
    if (selected.size() != 1)
        return;
    if (const QStandardItem *item = currentModel()->itemFromIndex(selected.first()))
        emit signalCodeNavigatorRequested(item->data(FilePathRole).toString());
}

// Skips selected includes, which have a valid parent: with one project and two of its includes
// selected, one path is returned. Paths rather than indexes let the caller remove rows while
// working through the list.
QStringList OrvanViewProject::selectedTopLevelFiles() const
{
    QStringList files;
    for (const QModelIndex &index : treeView->selectionModel()->selectedIndexes()) {
        if (index.parent().isValid())
            continue;
        if (const QStandardItem *item = currentModel()->itemFromIndex(index))
            files.append(item->data(FilePathRole).toString());
    }
    return files;
}

void OrvanViewProject::on_actionRefreshSelected()
{
    if (busy)
        return;
    const QStringList files = selectedTopLevelFiles();
    if (files.isEmpty())
        return;
    // Can bypass enqueue because busy was ruled out above.
    pendingFiles += files;
    processNextFile();
}

// The shortcut also leads here when there are no rows. Nothing is queued then, and processNextFile
// goes straight on to updating the display.
void OrvanViewProject::on_actionRefreshAll()
{
    if (busy)
        return;
    const QStandardItemModel *model = currentModel();
    for (int row = 0; row < model->rowCount(); ++row)
        pendingFiles.append(nativeFilePath(ExactCaseFileInfo(model->item(row)->data(FilePathRole).toString())));
    processNextFile();
}

void OrvanViewProject::on_actionRemoveSelected()
{
    if (busy)
        return;
    QStandardItemModel *model = currentModel();
    for (const QString &file : selectedTopLevelFiles()) {
        // The row is looked up afresh for each path, since every removal shifts the rows below it.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row)->data(FilePathRole).toString() == file) {
                model->removeRow(row);
                break;
            }
        }
    }
    showModel(model);
}

void OrvanViewProject::on_actionClear()
{
    if (busy)
        return;
    clearModel(treeModel);
    // In list style both models are emptied. In hierarchy style an older listModel may stay, as
    // the next switch to the list replaces it.
    if (viewStyle == 1 && listModel) {
        clearModel(listModel);
        showModel(listModel);
    } else {
        showModel(treeModel);
    }
}

// Empties the tree before asking, so files that have left the project do not linger. The signal
// carries no data; supplying the files is up to its receiver.
void OrvanViewProject::on_actionAddAll()
{
    if (!pendingFiles.isEmpty() || busy)
        return;
    clearModel(treeModel);
    showModel(treeModel);
    emit signalAskForAllOrvFiles();
}

void OrvanViewProject::on_actionAddCurrentEditorFile()
{
    emit signalUpdateProjectViewForCurrentFile();
}

// Returns an empty list when the user cancels, which the caller takes as nothing to do.
QStringList OrvanViewProject::askOpenFiles(const QString &caption, const QString &folder, const QString &filter)
{
    QString selectedFilter = filter;
    return QFileDialog::getOpenFileNames(this, caption, folder, filter, &selectedFilter);
}

void OrvanViewProject::on_actionAddExternalFile()
{
    if (!pendingFiles.isEmpty() || busy)
        return;
    const QStringList files = askOpenFiles(tr("Open files"), lastDirectory, tr("Orv files (*.orv)"));
    if (files.isEmpty())
        return;
    // Reports the first chosen file; lastDirectory itself changes only through slotUpdateFilePath.
    emit signalUpdateLastOpenedFile(files.first());
    pendingFiles += files;
    processNextFile();
}

// Brings texts and states of the actions in line with the selection, the models and the editor's
// file, then shows the menu at the cursor. A single selected top-level file is named in the
// refresh and remove entries; otherwise they keep their general wording.
void OrvanViewProject::slotCustomMenuRequested()
{
    if (busy)
        return;
    const QStringList selected = selectedTopLevelFiles();
    if (selected.size() == 1) {
        const QString name = menuName(ExactCaseFileInfo(selected.first()).fileName());
        actionRefreshSelected->setText(tr("Refresh \"%1\"").arg(name));
        actionRemoveSelected->setText(tr("Remove \"%1\"").arg(name));
    } else {
        actionRefreshSelected->setText(tr("Refresh selected"));
        actionRemoveSelected->setText(tr("Remove selected"));
    }
    actionRefreshSelected->setEnabled(!selected.isEmpty());
    actionRemoveSelected->setEnabled(!selected.isEmpty());

    const bool haveRows = currentModel()->rowCount() > 0;
    actionRefreshAll->setEnabled(haveRows);
    actionClear->setEnabled(haveRows);

    // Without a file in the editor, "Add all" is switched off too, not just the entry for the
    // current file.
    if (currentEditorFile.filePath().isEmpty()) {
        actionAddCurrentEditorFile->setText(tr("Add current file"));
        actionAddCurrentEditorFile->setVisible(false);
        actionAddAll->setEnabled(false);
    } else {
        actionAddAll->setEnabled(true);
        actionAddCurrentEditorFile->setVisible(true);
        // The ending is checked without regard to case, so "Main.ORV" can be added, while a file
        // of another type is shown greyed out.
        actionAddCurrentEditorFile->setEnabled(currentEditorFile.fileName().endsWith(QLatin1String(".orv"), Qt::CaseInsensitive));
        actionAddCurrentEditorFile->setText(tr("Add \"%1\"").arg(menuName(currentEditorFile.fileName())));
    }
    // The same condition that slotCodeNavigatorRequested checks, counting items at any depth.
    actionCodeNavigator->setEnabled(treeView->selectionModel()->selectedIndexes().size() == 1);

    auto *menu = new QMenu(this);
    menu->addAction(actionRefreshSelected);
    menu->addAction(actionRefreshAll);
    menu->addSeparator();
    menu->addAction(actionAddCurrentEditorFile);
    menu->addAction(actionAddAll);
    menu->addAction(actionAddExternalFile);
    menu->addSeparator();
    menu->addAction(actionCodeNavigator);
    menu->addSeparator();
    menu->addAction(actionRemoveSelected);
    menu->addAction(actionClear);
    // Blocks until the menu closes, yet events are still handled, so the view may turn busy
    // meanwhile. The slots that change the models therefore check the flag themselves.
    menu->exec(QCursor::pos());
    // Only the menu goes; the actions belong to the view and are used again next time.
    menu->deleteLater();
    // The shortcuts work whatever the menu showed.
    actionRemoveSelected->setEnabled(true);
    // Otherwise a menu opened over an empty view would leave Ctrl+R dead after files had been
    // added.
    actionRefreshAll->setEnabled(true);
}
