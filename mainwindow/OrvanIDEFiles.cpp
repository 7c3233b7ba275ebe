#include "mainwindow/OrvanIDE.h"

#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanQsciPrinter.h"
#include "mainwindow/EditorViews.h"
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
#include <QSaveFile>
#include <QTextCodec>
#include <QTextStream>

// Opening, writing and naming the files of the editor tabs.

namespace {

// A program for the module is far smaller; larger files would only make the editor crawl.
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

const char *const latin1SettingName = "ISO 8859-1 (Latin1)";

QString fileDialogFilter()
{
    return OrvanIDE::tr("Orv files (*.orv);; Inc files (*.inc);; All Orv files (*.orv *.inc);; All files (*.*)");
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a);
    const QFileInfo second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

QString nativeName(const QString &name)
{
    return nativeFilePath(ExactCaseFileInfo(name));
}

bool hasMixedLineEnds(const QString &text)
{
    int crlf = 0, lf = 0, cr = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++crlf;
                ++i;
            } else {
                ++cr;
            }
        } else if (text[i] == QLatin1Char('\n')) {
            ++lf;
        }
    }
    return (crlf > 0) + (lf > 0) + (cr > 0) > 1;
}

} // namespace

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
    QString selected = tr("Orv files (*.orv)");
    return QFileDialog::getOpenFileNames(this, tr("Open Files"), startFolder, fileDialogFilter(), &selected);
}

void OrvanIDE::on_actionNew_file_triggered()
{
    createEditor(QStringLiteral("New"), QString(), m_settings.encoding == QLatin1String("UTF-8"), 0);
    if (OrvanEditor *editor = currentEditor())
        editor->setFileOnDisk(false);
}

void OrvanIDE::on_actionOpen_file_triggered()
{
    QString start = m_workspace.editorFolder;
    const QString current = currentFileName();
    if (!current.isEmpty() && QFileInfo(current).isFile())
        start = QFileInfo(current).absolutePath();
    for (const QString &name : askOpenFileNames(start))
        slotOpenOrGetFocusOfFile(name);
}

void OrvanIDE::warnLoadFailed(const QString &name)
{
    QString text = tr("Loading file \"%1\" failed.").arg(name);
    if (!m_lastFileError.isEmpty())
        text += QLatin1Char('\n') + m_lastFileError;
    askUser(QMessageBox::Warning, tr("Error"), text, QMessageBox::Ok);
}

void OrvanIDE::warnSaveFailed(const QString &name)
{
    QString text = tr("Save file \"%1\" failed.").arg(name);
    if (!m_lastFileError.isEmpty())
        text += QLatin1Char('\n') + m_lastFileError;
    askUser(QMessageBox::Warning, tr("Error"), text, QMessageBox::Ok);
}

bool OrvanIDE::loadFile(const QString &name, int firstLine)
{
    m_lastFileError.clear();
    removeRecentFile(name);
    const QFileInfo info(name);
    if (info.isDir()) {
        m_lastFileError = tr("It is a folder, not a file.");
        return false;
    }
    if (info.size() > maximumFileSize) {
        m_lastFileError = tr("The file is too large for the editor (%1 MB; at most %2 MB).")
                              .arg(info.size() / (1024 * 1024))
                              .arg(maximumFileSize / (1024 * 1024));
        return false;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastFileError = info.exists() ? file.errorString() : tr("The file does not exist.");
        return false;
    }
    showStatusInfo(tr("Loading file \"%1\" ...").arg(name));
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.contains('\0')) {
        // The editor ends its text at a NUL byte; saving would cut the file short.
        m_lastFileError = tr("The file holds binary data (NUL bytes) that the editor cannot keep.");
        return false;
    }

    const bool wantUtf8 = m_settings.encoding == QLatin1String("UTF-8");
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr);
    bool utf8 = wantUtf8;
    if (codec) {
        utf8 = codec->name() == "UTF-8";
    } else if (wantUtf8) {
        QTextCodec::ConverterState state;
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars > 0) {
            // Reading invalid UTF-8 would replace bytes for good; Latin-1 keeps every byte.
            utf8 = false;
            logInfo(tr("File \"%1\" is not valid UTF-8; it was opened as ISO 8859-1 (Latin1).").arg(name), false, 1);
        }
        codec = QTextCodec::codecForName(utf8 ? "UTF-8" : "ISO 8859-1");
    } else {
        codec = QTextCodec::codecForName("ISO 8859-1");
    }
    QString text = codec->toUnicode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (hasMixedLineEnds(text))
        logInfo(tr("File \"%1\" has mixed line ends; they are kept as they are.").arg(name), false, 1);

    createEditor(name, text, utf8, firstLine);
    showStatusInfo(tr("Finished loading file \"%1\".").arg(name));
    if (OrvanEditor *editor = currentEditor())
        editor->setFileOnDisk(true);
    return true;
}

OrvanIDE::WriteResult OrvanIDE::writeEditorText(OrvanEditor *editor, const QString &path)
{
    m_lastFileError.clear();
    const QString text = editor->text();
    if (!editor->writesUtf8()) {
        QString lost;
        for (const QChar c : text) {
            if (c.unicode() > 0xff && !lost.contains(c) && lost.size() < 20)
                lost += c;
        }
        if (!lost.isEmpty()) {
            const QString question =
                tr("The file \"%1\" is written in ISO 8859-1 (Latin1), which cannot hold these characters: %2\n"
                   "Save it in UTF-8 instead?")
                    .arg(path, lost);
            if (askUser(QMessageBox::Warning, tr("Save file"), question, QMessageBox::Yes | QMessageBox::Cancel,
                        QMessageBox::Yes)
                != QMessageBox::Yes)
                return WriteResult::Cancelled;
            editor->setWritesUtf8(true);
        }
    }
    if (QFileInfo(path).isDir()) {
        m_lastFileError = tr("It is a folder, not a file.");
        return WriteResult::Failed;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastFileError = file.errorString();
        return WriteResult::Failed;
    }
    const QByteArray bytes = editor->writesUtf8() ? text.toUtf8() : text.toLatin1();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_lastFileError = file.errorString();
        file.cancelWriting();
        return WriteResult::Failed;
    }
    editor->setModified(false);
    editor->setFileOnDisk(true);
    editor->setLastModified(QFileInfo(path).lastModified());
    return WriteResult::Written;
}

void OrvanIDE::bindTabToFile(int tab, OrvanEditor *editor, const QString &name)
{
    const ExactCaseFileInfo info(name);
    EditorTabWidget *view = currentTabWidget();
    view->setTabText(tab, info.fileName());
    view->setTabToolTip(tab, nativeFilePath(info));
    editor->setFileName(nativeFilePath(info));
    m_views->markTab(editor);
}

bool OrvanIDE::writeEditorFile(int tab)
{
    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor)
        return false;
    if (writeEditorText(editor, editor->fileName()) != WriteResult::Written)
        return false;
    bindTabToFile(tab, editor, editor->fileName());
    return true;
}

bool OrvanIDE::saveEditorAs(int tab, const QString &name)
{
    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor || name.isEmpty())
        return false;
    if (writeEditorText(editor, name) != WriteResult::Written)
        return false;
    bindTabToFile(tab, editor, name);
    applyEditorSettings(editor, false);
    return true;
}

bool OrvanIDE::saveTab(int tab)
{
    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor)
        return false;
    QString name = editor->fileName();
    bool saved;
    if (QFileInfo(name).isRelative()) {
        name = askSaveFileName(m_workspace.editorFolder);
        if (name.isEmpty())
            return false;
        saved = saveEditorAs(tab, name);
        if (saved)
            setLastEditorDirectory(name);
    } else {
        saved = writeEditorFile(tab);
    }
    if (!saved && !m_lastFileError.isEmpty())
        warnSaveFailed(name);
    return saved;
}

void OrvanIDE::on_actionSave_file_triggered()
{
    const int tab = currentTabWidget()->currentIndex();
    if (tab >= 0)
        saveTab(tab);
}

void OrvanIDE::on_actionSave_as_triggered()
{
    const int tab = currentTabWidget()->currentIndex();
    OrvanEditor *editor = editorAtCurrentView(tab);
    if (!editor)
        return;
    const QString start = QFileInfo(editor->fileName()).isFile() ? editor->fileName() : m_workspace.editorFolder;
    const QString name = askSaveFileName(start);
    if (name.isEmpty())
        return;
    if (saveEditorAs(tab, name))
        setLastEditorDirectory(name);
    else if (!m_lastFileError.isEmpty())
        warnSaveFailed(name);
}

void OrvanIDE::slotOpenOrGetFocusOfFile(const QString &file)
{
    const int index = findEditorForFile(file);
    if (index >= 0) {
        currentTabWidget()->setCurrentIndex(index);
    } else if (loadFile(file, 0)) {
        setLastEditorDirectory(file);
    } else if (!file.isEmpty()) {
        warnLoadFailed(file);
    }
    raise();
    activateWindow();
}

void OrvanIDE::dragEnterEvent(QDragEnterEvent *event)
{
    event->acceptProposedAction();
}

void OrvanIDE::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls().mid(0, 32))
        files << url.toLocalFile();
    for (const QString &file : files)
        slotOpenOrGetFocusOfFile(file);
}

void OrvanIDE::setLastEditorDirectory(const QString &fileName)
{
    m_workspace.editorFolder = QFileInfo(fileName).absolutePath();
}

void OrvanIDE::addRecentFile(const QString &name)
{
    if (!name.isEmpty()) {
        for (int i = m_workspace.recentFiles.size() - 1; i >= 0; --i) {
            if (sameFile(m_workspace.recentFiles.at(i), name))
                m_workspace.recentFiles.removeAt(i);
        }
        m_workspace.recentFiles.prepend(nativeName(name));
        while (m_workspace.recentFiles.size() > 10)
            m_workspace.recentFiles.removeLast();
    }
    rebuildRecentFilesMenu();
}

void OrvanIDE::removeRecentFile(const QString &name)
{
    const QString native = nativeName(name);
    for (int i = m_workspace.recentFiles.size() - 1; i >= 0; --i) {
        if (m_workspace.recentFiles.at(i).compare(native, Qt::CaseInsensitive) == 0)
            m_workspace.recentFiles.removeAt(i);
    }
    rebuildRecentFilesMenu();
}

void OrvanIDE::rebuildRecentFilesMenu()
{
    QMenu *menu = ui->menuRecent_files;
    menu->clear();
    for (const QString &file : m_workspace.recentFiles)
        menu->addAction(file);
    menu->addSeparator();
    if (!m_clearRecentFilesAction)
        m_clearRecentFilesAction = new QAction(tr("Clear list"), this);
    menu->addAction(m_clearRecentFilesAction);
    menu->setEnabled(!m_workspace.recentFiles.isEmpty());
}

void OrvanIDE::slotOpenRecentFile(QAction *action)
{
    if (action == m_clearRecentFilesAction) {
        m_workspace.recentFiles.clear();
        rebuildRecentFilesMenu();
        return;
    }
    const QString name = action->text();
    const int index = findEditorForFile(name);
    if (index >= 0) {
        currentTabWidget()->setCurrentIndex(index);
    } else if (loadFile(name, 0)) {
        setLastEditorDirectory(name);
    } else {
        askUser(QMessageBox::Warning, tr("Error"),
                tr("File %1 can't be opened.\nThis file will be deleted from \"Recent files\".").arg(name),
                QMessageBox::Ok);
        removeRecentFile(name);
    }
}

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
    OrvanEditor *editor = currentEditor();
    if (!editor || QFileInfo(editor->fileName()).isRelative())
        return;
    const QString name = editor->fileName();
    showStatusInfo(tr("Loading \"%1\"").arg(name));
    disconnect(editor, &QsciScintilla::linesChanged, this, &OrvanIDE::slotEditorLinesChanged);
    // Read back in the encoding the editor writes, so that a reload followed by a save gives
    // the same bytes and never encodes the text twice.
    const bool reloaded = editor->reloadWithEncoding(editor->writesUtf8() ? QStringLiteral("UTF-8")
                                                                          : QString::fromLatin1(latin1SettingName));
    connect(editor, &QsciScintilla::linesChanged, this, &OrvanIDE::slotEditorLinesChanged, Qt::UniqueConnection);
    if (!reloaded) {
        askUser(QMessageBox::Warning, tr("Error"),
                tr("Reloading file \"%1\" failed; the editor keeps its text.").arg(name), QMessageBox::Ok);
        return;
    }
    editor->setFileOnDisk(true);
    EditorTabWidget *view = currentTabWidget();
    view->setTabText(view->currentIndex(), QFileInfo(name).fileName());
    showStatusInfo(tr("Finished loading file \"%1\".").arg(name));
    applyEditorSettings(editor, true);
}

void OrvanIDE::slotCopyFileNameToClipboard()
{
    QGuiApplication::clipboard()->setText(QFileInfo(currentFileName()).fileName(), QClipboard::Clipboard);
}

void OrvanIDE::slotCopyFilePathToClipboard()
{
    const QString name = currentFileName();
    const ExactCaseFileInfo info(name);
    const QString folder = info.isRelative() ? QFileInfo(name).path() : QDir::toNativeSeparators(info.absolutePath());
    QGuiApplication::clipboard()->setText(folder, QClipboard::Clipboard);
}

void OrvanIDE::slotCopyFullFilePathToClipboard()
{
    QGuiApplication::clipboard()->setText(currentFileName(), QClipboard::Clipboard);
}

bool OrvanIDE::askPrintSettings(QPrinter &printer, bool selectionAvailable)
{
    QPrintDialog dialog(&printer, nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selectionAvailable);
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    return dialog.exec() == QDialog::Accepted;
}

void OrvanIDE::on_actionPrint_triggered()
{
    OrvanEditor *editor = currentEditor();
    if (!editor)
        return;
    const PrintMargin &margin = m_settings.printMargins.at(qBound(0, m_settings.printMarginChoice, 3));
    OrvanQsciPrinter printer(margin.left, margin.top, margin.right, margin.bottom);
    printer.setDocName(editor->fileName());
    if (!askPrintSettings(printer, editor->hasSelectedText()))
        return;
    const bool switchNumbers = m_settings.printLineNumbers != m_settings.showLineNumbers;
    if (switchNumbers)
        editor->setLineNumbersShown(m_settings.printLineNumbers);
    int fromLine = -1;
    int toLine = -1;
    if (printer.QPrinter::printRange() == QPrinter::Selection && editor->hasSelectedText()) {
        int fromIndex, toIndex;
        editor->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    }
    // Header and footer settings count none, left, centre, right.
    const int placements[] = {OrvanQsciPrinter::None, OrvanQsciPrinter::Left, OrvanQsciPrinter::Centre,
                              OrvanQsciPrinter::Right};
    if (!printer.printText(editor, fromLine, toLine, m_settings.editorFont,
                           placements[qBound(0, m_settings.printHeader, 3)],
                           placements[qBound(0, m_settings.printFooter, 3)]))
        logInfo(tr("Print could not be processed."), true, 2);
    if (switchNumbers)
        editor->setLineNumbersShown(m_settings.showLineNumbers);
}
