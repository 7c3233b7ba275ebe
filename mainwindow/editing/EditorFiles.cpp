/*
 * Carries text between files on disk and editor tabs, and reloads and prints the current editor. A
 * load passes through loadFile, which refuses what the editor cannot keep, picks an encoding and
 * only then has the window create an editor. A save runs from saveTab through saveTabQuietly to
 * writeEditorFile or saveEditorAs; both write with writeEditorText first and rename the tab with
 * bindTabToFile only after that succeeded. The methods share m_lastFileError: a save that returns
 * false and leaves it empty was cancelled, so callers warn only when it holds a reason.
 */
#include "mainwindow/editing/EditorFiles.h"

#include "app/settings/WorkspaceSettings.h"
#include "app/theme/LiteralText.h"
#include "editor/EditorFileBytes.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "editor/OrvanQsciPrinter.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorViews.h"
#include "mainwindow/editing/FileDialogFolder.h"
#include "mainwindow/editing/RecentFiles.h"
#include "platform/ExactCaseFileInfo.h"
#include "platform/FileContentsWriter.h"
#include "platform/NativeFile.h"

#include <QAction>
#include <QTextCodec>

#include <cerrno>

namespace {

// The encoding name that reloadWithEncoding is given for editors that do not write UTF-8; loadFile
// asks QTextCodec for "ISO 8859-1" instead.
const char *const latin1SettingName = "ISO 8859-1 (Latin1)";

// Counts the three kinds of line end apart and reports whether more than one kind occurs. For
// "a\r\nb\nc" crlf and lf are both 1, so the sum is 2 and the answer true; "a\r\nb\r\n" has crlf 2
// but only one kind, so false.
bool hasMixedLineEnds(const QString &text)
{
    int crlf = 0, lf = 0, cr = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++crlf;
                // Steps over the line feed of the pair, which would otherwise be counted again as
                // a lone one.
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

EditorFiles::EditorFiles(OrvanIDE &window, EditorViews &views, RecentFiles &recentFiles,
                         WorkspaceSettings &workspace)
    : m_window(window)
    , m_views(views)
    , m_recentFiles(recentFiles)
    , m_workspace(workspace)
{
}

QString EditorFiles::newFileFolder() const
{
    return fileDialogFolder(m_workspace.editorFolder, m_window.currentFileName());
}

void EditorFiles::openFiles()
{
    // The dialog starts in the folder of the current file if that file exists on disk, else in the
    // folder worked out from the workspace. A tab that was never saved therefore does not decide
    // the folder.
    QString start = fileDialogFolder(m_workspace.editorFolder, QString());
    const QString current = m_window.currentFileName();
    if (!current.isEmpty() && QFileInfo(current).isFile())
        start = QFileInfo(current).absolutePath();
    for (const QString &name : m_window.askOpenFileNames(start))
        m_window.slotOpenOrGetFocusOfFile(name);
}

void EditorFiles::warnLoadFailed(const QString &name)
{
    QString text = OrvanIDE::tr("Loading file \"%1\" failed.").arg(name);
    if (!m_lastFileError.isEmpty())
        text += QLatin1Char('\n') + m_lastFileError;
    m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Error"), text, QMessageBox::Ok);
}

void EditorFiles::warnSaveFailed(const QString &name)
{
    QString text = OrvanIDE::tr("Save file \"%1\" failed.").arg(name);
    if (!m_lastFileError.isEmpty())
        text += QLatin1Char('\n') + m_lastFileError;
    m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Error"), text, QMessageBox::Ok);
}

// Runs its checks from cheap to costly: path, size, kind of file, then the bytes. No editor is
// created before all of them passed, so a refused file leaves the tabs as they were and only
// m_lastFileError tells why. The name is taken off the recent files before the checks, so that
// happens for a refused file too.
bool EditorFiles::loadFile(const QString &name, int firstLine)
{
    m_lastFileError.clear();
    m_recentFiles.removeRecentFile(name);
    const QFileInfo info(name);
    if (info.isDir()) {
        m_lastFileError = OrvanIDE::tr("It is a folder, not a file.");
        return false;
    }
    // Whole megabytes, rounded down by the integer division: 1572864 bytes are shown as 1 MB.
    const auto tooLarge = [](qint64 size) {
        return OrvanIDE::tr("The file is too large for the editor (%1 MB; at most %2 MB).")
            .arg(size / (1024 * 1024))
            .arg(EditorFileBytes::maximumSize / (1024 * 1024));
    };
    // Refuses by the reported size before anything is read. EditorFileBytes::read can still answer
    // TooLarge below, where the size comes from the bytes themselves.
    if (info.size() > EditorFileBytes::maximumSize) {
        m_lastFileError = tooLarge(info.size());
        return false;
    }
    // A named pipe would hold the window in the open until some process writes to it, and a
    // device such as /dev/zero never ends: neither is opened.
    QFile file;
    const NativeFile::ReadOpen opened = NativeFile::openForReading(file, name);
    if (opened != NativeFile::Opened) {
        // Copied at once, because later calls such as info.exists() may overwrite errno before the
        // message is built.
        const int cause = errno;
        if (opened == NativeFile::NotRegular)
            m_lastFileError = OrvanIDE::tr("It is not a regular file (a named pipe or a device).");
        else
            m_lastFileError = info.exists() ? qt_error_string(cause) : OrvanIDE::tr("The file does not exist.");
        return false;
    }
    m_window.showStatusInfo(OrvanIDE::tr("Loading file \"%1\" ...").arg(name));
    QByteArray bytes;
    switch (EditorFileBytes::read(file, bytes)) {
    case EditorFileBytes::Read:
        break;
    case EditorFileBytes::Unreadable:
        m_lastFileError = file.errorString();
        return false;
    case EditorFileBytes::TooLarge:
        m_lastFileError = tooLarge(bytes.size());
        return false;
    case EditorFileBytes::HoldsNul:
        m_lastFileError = OrvanIDE::tr("The file holds binary data (NUL bytes) that the editor cannot keep.");
        return false;
    }
    file.close();

    // The encoding is chosen in three steps: a byte order mark wins over the setting, then UTF-8
    // if it is set and the bytes are valid, else Latin-1. The flag utf8 must end up matching the
    // codec, since it is handed to createEditor along with the text.
    const bool wantUtf8 = m_window.settings().encoding == QLatin1String("UTF-8");
    // With nullptr as the default, a codec comes back only when the bytes begin with a Unicode
    // byte order mark.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, nullptr);
    bool utf8 = wantUtf8;
    if (codec) {
        utf8 = codec->name() == "UTF-8";
    } else if (wantUtf8) {
        // A trial decoding whose text is thrown away; only the count of invalid characters
        // matters. The Latin-1 bytes E9 20, an accented e and a space, are no valid UTF-8
        // sequence, so they raise the count and the file is read as Latin-1.
        QTextCodec::ConverterState state;
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
        if (state.invalidChars > 0) {
            // Reading invalid UTF-8 would replace bytes for good; Latin-1 keeps every byte.
            utf8 = false;
            m_window.logInfo(
                OrvanIDE::tr("File \"%1\" is not valid UTF-8; it was opened as ISO 8859-1 (Latin1).").arg(name.toHtmlEscaped()), false,
                1);
        }
        codec = QTextCodec::codecForName(utf8 ? "UTF-8" : "ISO 8859-1");
    } else {
        codec = QTextCodec::codecForName("ISO 8859-1");
    }
    QString text = codec->toUnicode(bytes);
    // A mark that is still in the decoded text would become an invisible first character of the
    // document.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (hasMixedLineEnds(text))
        m_window.logInfo(OrvanIDE::tr("File \"%1\" has mixed line ends; they are kept as they are.").arg(name.toHtmlEscaped()), false,
                         1);

    m_window.createEditor(name, text, utf8, firstLine);
    m_window.showStatusInfo(OrvanIDE::tr("Finished loading file \"%1\".").arg(name));
    // Counts on createEditor having made the new tab the current one; otherwise the flag would go
    // to another editor.
    if (OrvanEditor *editor = m_views.currentEditor())
        editor->setFileOnDisk(true);
    return true;
}

// Settles the encoding before it touches the disk, so a cancelled question leaves the file as it
// was. The modified flag is cleared only after a successful write, which keeps the tab marked as
// unsaved after a failure. Cancelled leaves m_lastFileError empty, Failed is returned with a
// reason from the folder check or the writer.
EditorFiles::WriteResult EditorFiles::writeEditorText(OrvanEditor *editor, const QString &path)
{
    m_lastFileError.clear();
    const QString text = editor->text();
    if (!editor->writesUtf8()) {
        QString lost;
        for (const QChar c : text) {
            // Latin-1 ends at 0xff, so a euro sign (0x20AC) is caught while an accented e (0xE9)
            // passes. Each character is listed once and the list stops at 20, which keeps the
            // question short; a single entry is enough to ask.
            if (c.unicode() > 0xff && !lost.contains(c) && lost.size() < 20)
                lost += c;
        }
        if (!lost.isEmpty()) {
            const QString question =
                OrvanIDE::tr("The file \"%1\" is written in ISO 8859-1 (Latin1), which cannot hold these characters: "
                             "%2\nSave it in UTF-8 instead?")
                    .arg(path, lost);
            if (m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Save file"), question,
                                 QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes)
                != QMessageBox::Yes)
                return WriteResult::Cancelled;
            // The choice stays with the editor, even if the write below fails, so the next save
            // does not ask again.
            editor->setWritesUtf8(true);
        }
    }
    if (QFileInfo(path).isDir()) {
        m_lastFileError = OrvanIDE::tr("It is a folder, not a file.");
        return WriteResult::Failed;
    }
    FileContentsWriter writer;
    if (!writer.write(path, editor->writesUtf8() ? text.toUtf8() : text.toLatin1())) {
        m_lastFileError = writer.errorString();
        return WriteResult::Failed;
    }
    editor->setModified(false);
    editor->setFileOnDisk(true);
    // Read from a new QFileInfo after the write, so the editor holds the time that this very save
    // gave the file.
    editor->setLastModified(QFileInfo(path).lastModified());
    return WriteResult::Written;
}

// Gives a tab and its editor the file's name after a write: the tab shows the bare name, the tool
// tip and the editor hold the full native path. The index must be that of the editor in the active
// view. markTab comes last, when the editor already has its new name and a cleared modified flag.
void EditorFiles::bindTabToFile(int tab, OrvanEditor *editor, const QString &name)
{
    const ExactCaseFileInfo info(name);
    EditorTabWidget *view = m_views.currentTabWidget();
    view->setTabText(tab, info.fileName());
    // Qt shows a tool tip that looks like rich text as markup, and a path may contain such
    // characters.
    view->setTabToolTip(tab, LiteralText::forAutoText(nativeFilePath(info)));
    editor->setFileName(nativeFilePath(info));
    m_views.markTab(editor);
}

// Saves under the name the editor already has. False stands for a missing editor, a failure and a
// cancelled question alike; m_lastFileError tells the last two apart.
bool EditorFiles::writeEditorFile(int tab)
{
    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor)
        return false;
    if (writeEditorText(editor, editor->fileName()) != WriteResult::Written)
        return false;
    // The name is the same, but binding it again also has the tab marked anew now that the text is
    // saved.
    bindTabToFile(tab, editor, editor->fileName());
    m_window.updateSavedFileInCodeNavigator(editor->fileName(), editor->fileName(), editor->text());
    m_window.updateBreakpointLineTexts();
    return true;
}

// Writes the text under another name and then moves everything that hangs on the old name. Nothing
// is renamed when the write fails or is cancelled, so the tab goes on showing its old file.
bool EditorFiles::saveEditorAs(int tab, const QString &name)
{
    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor || name.isEmpty())
        return false;
    // Kept before bindTabToFile replaces it: the breakpoints and the code navigator are still
    // filed under the old name.
    const QString oldName = editor->fileName();
    if (writeEditorText(editor, name) != WriteResult::Written)
        return false;
    bindTabToFile(tab, editor, name);
    // Moved only once the file is written: a failed write leaves them with the file the tab
    // still shows.
    m_window.moveBreakpointsToFile(oldName, editor->fileName(), editor);
    // Under its new name the file may start or stop counting as an Orvan file, and the
    // highlighting depends on that.
    m_window.applyEditorSettings(editor, false);
    m_window.updateSavedFileInCodeNavigator(oldName, editor->fileName(), editor->text());
    return true;
}

bool EditorFiles::saveTab(int tab)
{
    QString name;
    const bool saved = saveTabQuietly(tab, name);
    if (!saved && !m_lastFileError.isEmpty())
        warnSaveFailed(name);
    return saved;
}

// A relative name marks a tab that has no file yet, so the user is asked for one; a tab with an
// absolute path is written straight away.
bool EditorFiles::saveTabQuietly(int tab, QString &name)
{
    name.clear();
    // Cleared here as well as in writeEditorText, which is not reached when the user cancels the
    // file dialog. A reason left from an earlier failure would make saveTab warn about a mere
    // cancel.
    m_lastFileError.clear();
    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor)
        return false;
    name = editor->fileName();
    if (!QFileInfo(name).isRelative())
        return writeEditorFile(tab);
    name = m_window.askSaveFileName(newFileFolder());
    if (name.isEmpty())
        return false;
    const bool saved = saveEditorAs(tab, name);
    if (saved)
        m_window.setLastEditorDirectory(name);
    return saved;
}

void EditorFiles::saveCurrentAs()
{
    const int tab = m_views.currentTabWidget()->currentIndex();
    OrvanEditor *editor = m_views.editorAtCurrentView(tab);
    if (!editor)
        return;
    // The dialog proposes the file itself if it exists on disk, else only a folder.
    const QString start = QFileInfo(editor->fileName()).isFile()
                              ? editor->fileName()
                              : newFileFolder();
    const QString name = m_window.askSaveFileName(start);
    if (name.isEmpty())
        return;
    if (saveEditorAs(tab, name))
        m_window.setLastEditorDirectory(name);
    else if (!m_lastFileError.isEmpty())
        warnSaveFailed(name);
}

bool EditorFiles::openOrGetFocusOfFile(const QString &file)
{
    // The index is used on the active view's tab widget, so it has to be an index of that view.
    const int index = m_views.findEditorForFile(file);
    if (index >= 0) {
        m_views.currentTabWidget()->setCurrentIndex(index);
        return true;
    }
    if (loadFile(file, 0)) {
        m_window.setLastEditorDirectory(file);
        return true;
    }
    // An empty name fails without a message box.
    if (!file.isEmpty())
        warnLoadFailed(file);
    return false;
}

// The action's text serves as the file name. The action that clears the list is dealt with first,
// since its text is no path. A failed load gets a message of its own here, which also announces
// that the entry goes away.
void EditorFiles::openRecentFile(QAction *action)
{
    if (m_recentFiles.clearIfClearAction(action))
        return;
    const QString name = action->text();
    const int index = m_views.findEditorForFile(name);
    if (index >= 0) {
        m_views.currentTabWidget()->setCurrentIndex(index);
    } else if (loadFile(name, 0)) {
        m_window.setLastEditorDirectory(name);
    } else {
        m_window.askUser(
            QMessageBox::Warning, OrvanIDE::tr("Error"),
            OrvanIDE::tr("File %1 can't be opened.\nThis file will be deleted from \"Recent files\".").arg(name),
            QMessageBox::Ok);
        m_recentFiles.removeRecentFile(name);
    }
}

// Reads the current file again in place. Tabs with a relative name have nothing on disk to read
// and are left alone.
void EditorFiles::reloadCurrentFile()
{
    OrvanEditor *editor = m_views.currentEditor();
    if (!editor || QFileInfo(editor->fileName()).isRelative())
        return;
    const QString name = editor->fileName();
    m_window.showStatusInfo(OrvanIDE::tr("Loading \"%1\"").arg(name));
    // Reloading replaces the whole text, and slotEditorLinesChanged would take the change in lines
    // for editing.
    QObject::disconnect(editor, &QsciScintilla::linesChanged, &m_window, &OrvanIDE::slotEditorLinesChanged);
    // Read back in the encoding the editor writes, so that a reload followed by a save gives
    // the same bytes and never encodes the text twice.
    const bool reloaded = editor->reloadWithEncoding(editor->writesUtf8() ? QStringLiteral("UTF-8")
                                                                          : QString::fromLatin1(latin1SettingName));
    // Connected again before the result is looked at, so that the failed path gets the signal back
    // too.
    QObject::connect(editor, &QsciScintilla::linesChanged, &m_window, &OrvanIDE::slotEditorLinesChanged,
                     Qt::UniqueConnection);
    if (!reloaded) {
        m_window.askUser(QMessageBox::Warning, OrvanIDE::tr("Error"),
                         OrvanIDE::tr("Reloading file \"%1\" failed; the editor keeps its text.").arg(name),
                         QMessageBox::Ok);
        return;
    }
    editor->setFileOnDisk(true);
    EditorTabWidget *view = m_views.currentTabWidget();
    view->setTabText(view->currentIndex(), QFileInfo(name).fileName());
    // Markers sit on lines of the text that was just replaced, so compile and breakpoint markers
    // are set again. The settings are applied with force, which styles the text even if no setting
    // differs.
    m_window.showCompileMarkers(editor);
    m_window.showStatusInfo(OrvanIDE::tr("Finished loading file \"%1\".").arg(name));
    m_window.restoreBreakpointMarkers(editor);
    m_window.applyEditorSettings(editor, true);
}

void EditorFiles::printCurrentEditor()
{
    OrvanEditor *editor = m_views.currentEditor();
    if (!editor)
        return;
    const IdeSettings &settings = m_window.settings();
    // A choice out of range is pulled to the nearest valid one, 7 to 3 and -1 to 0. The list must
    // hold at least four entries, as at() does not check in release builds.
    const PrintMargin &margin = settings.printMargins.at(qBound(0, settings.printMarginChoice, 3));
    OrvanQsciPrinter printer(margin.left, margin.top, margin.right, margin.bottom);
    // The print dialog proposes its PDF file from this name, in a folder of its own choosing.
    printer.setDocName(QFileInfo(editor->fileName()).fileName());
    if (!m_window.askPrintSettings(printer, editor->hasSelectedText()))
        return;
    // Line numbers are switched on the visible editor only while printing, and switched back at
    // the end; a return added in between would leave the editor changed.
    const bool switchNumbers = settings.printLineNumbers != settings.showLineNumbers;
    if (switchNumbers)
        editor->setLineNumbersShown(settings.printLineNumbers);
    // Both stay -1 unless a selection is printed. Only its lines are passed on, not its columns,
    // so partly selected lines count as whole ones.
    int fromLine = -1;
    int toLine = -1;
    // The prefix is needed because QsciPrinter has a printRange of its own, which prints and hides
    // the getter of QPrinter.
    if (printer.QPrinter::printRange() == QPrinter::Selection && editor->hasSelectedText()) {
        int fromIndex, toIndex;
        editor->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    }
    // Header and footer settings count none, left, centre, right.
    const int placements[] = {OrvanQsciPrinter::None, OrvanQsciPrinter::Left, OrvanQsciPrinter::Centre,
                              OrvanQsciPrinter::Right};
    // The setting is an index into placements: 2 gives Centre, and a value above 3 is held at
    // Right.
    if (!printer.printText(editor, fromLine, toLine, settings.editorFont,
                           placements[qBound(0, settings.printHeader, 3)],
                           placements[qBound(0, settings.printFooter, 3)]))
        m_window.logInfo(OrvanIDE::tr("Print could not be processed."), true, 2);
    if (switchNumbers)
        editor->setLineNumbersShown(settings.showLineNumbers);
}
