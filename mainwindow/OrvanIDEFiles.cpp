/*
 * Handles the files behind the editor tabs: it shows the file, print and question dialogs and
 * takes the menu actions, drops and clipboard commands. Opening, saving, reloading and printing
 * are left to m_files, while names are found through the editor at a tab of the active view.
 * Opened and dropped files meet in slotOpenOrGetFocusOfFile, and the folders used last are kept in
 * m_workspace.
 */
#include "mainwindow/OrvanIDE.h"

#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/editing/EditorFiles.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"

#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrintDialog>

// Opening, writing and naming the files of the editor tabs, and the file dialogs they ask with.

namespace {

QString fileDialogFilter()
{
    return OrvanIDE::tr("Orv files (*.orv);; Inc files (*.inc);; All Orv files (*.orv *.inc);; All files (*.*)");
}

} // namespace

// Looks at the ending alone and ignores case: main.ORV counts, main.orv.bak does not. The file
// need not exist.
bool OrvanIDE::isOrvanFile(const QString &name)
{
    return name.endsWith(QLatin1String(".orv"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".inc"), Qt::CaseInsensitive);
}

QMessageBox::StandardButton OrvanIDE::askUser(QMessageBox::Icon icon, const QString &title, const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, this);
    // The questions name files and ports: a name that looks like markup is shown as written.
    box.setTextFormat(Qt::PlainText);
    // NoButton means the caller has no preference, and the choice of default is left to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString OrvanIDE::askSaveFileName(const QString &start)
{
    return QFileDialog::getSaveFileName(this, tr("Save File"), start, fileDialogFilter());
}

QStringList OrvanIDE::askOpenFileNames(const QString &startFolder)
{
    // Preselects a filter by its text, so this must stay equal to the first entry of
    // fileDialogFilter(), in translations too.
    QString selected = tr("Orv files (*.orv)");
    return QFileDialog::getOpenFileNames(this, tr("Open Files"), startFolder, fileDialogFilter(), &selected);
}

bool OrvanIDE::askPrintSettings(QPrinter &printer, bool selectionAvailable)
{
    // The dialog writes the user's choices into the caller's printer, so use it just when the
    // result is true. Printing a selection is offered when the caller says there is one.
    QPrintDialog dialog(&printer, nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selectionAvailable);
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    return dialog.exec() == QDialog::Accepted;
}

void OrvanIDE::on_actionNew_file_triggered()
{
    createEditor(QStringLiteral("New"), QString(), m_settings.encoding == QLatin1String("UTF-8"), 0);
    // createEditor has made the new tab current, so this is the editor just built. The name New
    // stands for no file yet, which the flag records.
    if (OrvanEditor *editor = currentEditor())
        editor->setFileOnDisk(false);
}

void OrvanIDE::on_actionOpen_file_triggered()
{
    m_files->openFiles();
}

bool OrvanIDE::loadFile(const QString &name, int firstLine)
{
    return m_files->loadFile(name, firstLine);
}

bool OrvanIDE::writeEditorFile(int tab)
{
    return m_files->writeEditorFile(tab);
}

bool OrvanIDE::saveEditorAs(int tab, const QString &name)
{
    return m_files->saveEditorAs(tab, name);
}

void OrvanIDE::on_actionSave_file_triggered()
{
    // Without tabs the current index is -1 and there is nothing to save.
    if (const int tab = currentTabWidget()->currentIndex(); tab >= 0)
        m_files->saveTab(tab);
}

void OrvanIDE::on_actionSave_as_triggered()
{
    m_files->saveCurrentAs();
}

// Also brings the window to the front, since the request can come while another program has the
// focus, as with a drop.
void OrvanIDE::slotOpenOrGetFocusOfFile(const QString &file)
{
    m_files->openOrGetFocusOfFile(file);
    raise();
    activateWindow();
}

// Takes any drag without looking at it; dropEvent then ignores what carries no URLs.
void OrvanIDE::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void OrvanIDE::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // The names are collected before the first file is opened, so the event's data is no longer
    // needed while opening runs.
    QStringList files;
    // At most 32 files are taken from one drop: of 40 dropped files the last 8 are not opened.
    for (const QUrl &url : event->mimeData()->urls().mid(0, 32))
        files << url.toLocalFile();
    for (const QString &file : files)
        slotOpenOrGetFocusOfFile(file);
}

void OrvanIDE::setLastEditorDirectory(const QString &fileName)
{
    // Takes a file name, not a folder: C:/work/main.orv gives C:/work, whereas C:/work itself
    // would give C:/.
    m_workspace.editorFolder = QFileInfo(fileName).absolutePath();
    emit signalUpdateFilePathInProjectView(m_workspace.editorFolder);
}

void OrvanIDE::setLastDownloadDirectory(const QString &fileName)
{
    m_workspace.downloadFolder = QFileInfo(fileName).absolutePath();
}

void OrvanIDE::slotOpenRecentFile(QAction *action)
{
    m_files->openRecentFile(action);
}

// The tab is counted in the active view. A tab without an editor gives an empty name, so callers
// need no test of their own.
QString OrvanIDE::fileNameOfTab(int tab)
{
    OrvanEditor *editor = editorAtCurrentView(tab);
    return editor ? editor->fileName() : QString();
}

QString OrvanIDE::currentFileName()
{
    return fileNameOfTab(currentTabWidget()->currentIndex());
}

void OrvanIDE::slotReloadFile()
{
    m_files->reloadCurrentFile();
}

void OrvanIDE::slotCopyFileNameToClipboard()
{
    QGuiApplication::clipboard()->setText(QFileInfo(currentFileName()).fileName(), QClipboard::Clipboard);
}

void OrvanIDE::slotCopyFilePathToClipboard()
{
    const QString name = currentFileName();
    const ExactCaseFileInfo info(name);
    // A relative name, such as the New of an unsaved tab, keeps its own path, here a single dot.
    // Making it absolute would copy the program's working folder, which has nothing to do with the
    // file.
    const QString folder = info.isRelative() ? QFileInfo(name).path() : QDir::toNativeSeparators(info.absolutePath());
    QGuiApplication::clipboard()->setText(folder, QClipboard::Clipboard);
}

void OrvanIDE::slotCopyFullFilePathToClipboard()
{
    QGuiApplication::clipboard()->setText(currentFileName(), QClipboard::Clipboard);
}

void OrvanIDE::on_actionPrint_triggered()
{
    m_files->printCurrentEditor();
}
