/*
 * Carries the settings between the running window and its XML file. Saving gathers the state of
 * docks, window, editors and breakpoints into copies of the settings structures and builds one
 * document from them; loading fills the structures and spreads them to the log view, the COM port,
 * the window's place, the indenter and the breakpoints. Export and import both save first, because
 * they work on the file and not on the structures in memory. An import does not touch the running
 * settings: it is stored as pending, and restart can follow it at once.
 */
#include "mainwindow/SettingsFile.h"

#include "app/AppConstants.h"
#include "app/SettingsStore.h"
#include "app/settings/SettingsDocument.h"
#include "editor/AutoIndenter.h"
#include "editor/KeywordTable.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/editing/EditorSetup.h"
#include "mainwindow/editing/OpenEditors.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/OrvanViewTextEdit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

// Only binds references, so the objects passed in must outlive this one; nothing is read before
// loadSettings is called.
SettingsFile::SettingsFile(OrvanIDE &window, IdeSettings &settings, WorkspaceSettings &workspace,
                           ControlState &control, QString &currentComPort, AutoIndenter &autoIndenter, DockViews &docks,
                           OpenEditors &openEditors)
    : m_window(window)
    , m_settings(settings)
    , m_workspace(workspace)
    , m_control(control)
    , m_currentComPort(currentComPort)
    , m_autoIndenter(autoIndenter)
    , m_docks(docks)
    , m_openEditors(openEditors)
{
}

bool SettingsFile::saveSettings()
{
    // Writes into m_workspace itself, so it has to come before the copy below; otherwise the file
    // would get the old view states.
    m_docks.storeViewStates(m_workspace);
    // What is gathered from here on goes into the copy and so into the file only; m_workspace
    // keeps its values.
    WorkspaceSettings workspace = m_workspace;
    // The window inside its frame, as setGeometry takes it back at the next start.
    const QRect place = m_window.normalGeometry();
    // The normal geometry is the place of the window when it is not maximized, so the maximized
    // state needs its own flag.
    workspace.geometry = WindowGeometry{place.x(), place.y(), place.width(), place.height(), m_window.isMaximized()};
    const OrvanViewTextEdit *log = m_docks.infoDebugView();
    // Without a log view the flag is false, and loading then leaves the view's save path alone.
    workspace.hasLogSavePath = log != nullptr;
    if (log)
        workspace.logSavePath = log->savePath();
    workspace.editorFiles = m_openEditors.editorFilesState();
    IdeSettings settings = m_settings;
    // With no current port the one from the settings is written again, so that a session without a
    // port does not erase it.
    settings.comPort = m_currentComPort.isEmpty() ? m_settings.comPort : m_currentComPort;
    // Must precede the loop, which stores the text of each breakpoint's line.
    m_window.updateBreakpointLineTexts();
    workspace.breakpoints.clear();
    for (int i = 0; i < m_control.breakpoints.size(); ++i) {
        const Breakpoint &b = m_control.breakpoints.at(i);
        // Run-to-cursor breakpoints are not stored. The number written is the index in the live
        // list, so it can have gaps: if the second of three is a run-to-cursor one, 0 and 2 are
        // written.
        if (b.isRunToCursor())
            continue;
        workspace.breakpoints << StoredBreakpoint{i, QDir::toNativeSeparators(b.file().absoluteFilePath()), b.line(),
                                                  b.isEnabled(), b.passCount(), b.lineText()};
    }
    // Emptied first, so that lastError does not go on reporting the failure of an earlier save.
    m_settingsError.clear();
    if (!SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(settings, workspace),
                                     &m_settingsError)) {
        m_window.logInfo(m_settingsError.toHtmlEscaped(), true, 2);
        return false;
    }
    return true;
}

// A window stored on a screen that is gone or smaller than it was is pulled back into reach,
// its bottom edge (with the status bar) included.
void SettingsFile::fitGeometry(const WindowGeometry &stored)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The area spans the whole virtual desktop, so a window on a second screen that is still there
    // stays on it.
    const QRect area = screen->availableVirtualGeometry();
    const int width = qMin(stored.width, area.width());
    const int height = qMin(stored.height, area.height());
    int left = qMax(stored.x, area.left());
    int top = qMax(stored.y, area.top());
    // Only a left edge beyond the area moves the window sideways. In an area from 0 to 1919, a
    // window stored at 2500 with width 800 goes to 1919 - 800 = 1119.
    if (left > area.right())
        left = area.right() - width;
    // In an area from 0 to 1039, a window at 500 with height 800 would end at 1299 and moves up to
    // 239. The lower limit keeps the title bar of a very high window from leaving the area at the
    // top.
    if (top + height - 1 > area.bottom())
        top = qMax(area.top(), area.bottom() - height);
    // The stored place is that of the window inside its frame, as saving takes it; moving the
    // frame there would put the window lower by the title bar's height at every start.
    m_window.setGeometry(left, top, width, height);
    // Set after the geometry, so that the stored place is what the window returns to when the user
    // leaves the maximized state.
    if (stored.maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
}

void SettingsFile::loadSettings()
{
    // The folder is made even if there is nothing to read yet, so that a later save finds it.
    QDir().mkpath(QFileInfo(SettingsStore::xmlFilePath()).absolutePath());
    QDomDocument document;
    const QString path = SettingsStore::currentFilePath();
    QString problem;
    const bool loaded = !path.isEmpty() && SettingsStore::loadDocument(path, document, &problem);
    // A document that was read but has another root element counts as damaged too. In that case
    // the problem passed on is empty, and keepDamagedFile words it itself.
    if (!loaded || document.documentElement().tagName() != QLatin1String("MainWindow"))
        keepDamagedFile(path, loaded ? QString() : problem);
    if (loaded && SettingsStore::isSettingsDocument(document)) {
        SettingsDocument::read(document, m_settings, m_workspace);
        m_namedComPort = SettingsDocument::namesComPort(document);
        if (OrvanViewTextEdit *log = m_docks.infoDebugView(); log && m_workspace.hasLogSavePath)
            log->setSavePath(m_workspace.logSavePath);
        m_currentComPort = m_settings.comPort;
        // A file without this element leaves the window where it is instead of applying values
        // that were never stored.
        if (!document.documentElement().firstChildElement(QStringLiteral("Geometry")).isNull())
            fitGeometry(m_workspace.geometry);
        EditorSetup::applyIndenterOptions(m_autoIndenter, m_settings);
        // The live list is rebuilt in the order of the stored one; the stored index is not
        // consulted.
        m_control.breakpoints.clear();
        for (const StoredBreakpoint &stored : m_workspace.breakpoints) {
            Breakpoint b(ExactCaseFileInfo(stored.filePath), stored.line);
            b.setEnabled(stored.enabled);
            b.setPassCount(stored.passCount);
            b.setLineText(stored.lineText);
            m_control.breakpoints << b;
        }
    }
    // Outside the block above, because the indenter needs its keywords even if no settings could
    // be read.
    readKeywordTable();
}

// A settings file that cannot be read as one would be replaced by the defaults when the window
// closes, and with it everything of it that was still intact. It is put aside and reported;
// the defaults then apply.
void SettingsFile::keepDamagedFile(const QString &path, QString problem)
{
    const QFileInfo file(path);
    // A file that is missing or cannot be opened is not damaged, and nothing replaces what
    // cannot be read.
    if (path.isEmpty() || !file.isFile() || !QFile(path).open(QIODevice::ReadOnly))
        return;
    const QString shown = QDir::toNativeSeparators(path);
    // Empty when the file could be read but its root element was not the expected one.
    if (problem.isEmpty())
        problem = OrvanIDE::tr("The settings file \"%1\" holds no OrvanIDE settings.").arg(shown);
    QString error;
    // An empty name means that the file could not be put aside; the reason in error then goes into
    // the message.
    const QString kept = SettingsStore::keepDamagedFile(path, &error);
    const QString message =
        kept.isEmpty()
            ? OrvanIDE::tr("%1\nIt could not be kept aside (%2); the IDE starts with the default settings.")
                  .arg(problem, error)
            : OrvanIDE::tr("%1\nIt was kept as \"%2\"; the IDE starts with the default settings and writes them to \"%3\".")
                  .arg(problem, QDir::toNativeSeparators(kept), shown);
    qWarning().noquote() << message;
    // Escaping comes before the line break is turned into a tag; the other way round the tag
    // itself would be escaped and show as text.
    m_window.logInfo(message.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")), true, 1);
}

void SettingsFile::readKeywordTable()
{
    const QString name = AppConstants::keywordTableFileName;
    // The installed table lies beside the program, and a start from any other folder must still
    // find it; a table in the working folder is the fallback. A pipe or device is never opened.
    QFile file;
    // The first path that is a regular file decides. If that file then cannot be opened, the other
    // path is not tried.
    for (const QString &path : {QDir(QCoreApplication::applicationDirPath()).filePath(name), name}) {
        if (QFileInfo(path).isFile()) {
            file.setFileName(path);
            break;
        }
    }
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        m_window.logInfo(OrvanIDE::tr("Cannot open %1. Please reinstall OrvanIDE.").arg(name.toHtmlEscaped()), true, 2);
        // Empty lists take the place of keywords set earlier, so a failed read does not leave old
        // ones in force.
        m_autoIndenter.setKeywords({}, {}, {});
        return;
    }
    // The leading colons select the free function; without them the name would mean this method,
    // which takes no argument.
    const KeywordTable table = ::readKeywordTable(file);
    if (table.errorCount > 0)
        m_window.logInfo(OrvanIDE::tr("%1 Error(s) reading %2. Please reinstall OrvanIDE.").arg(table.errorCount).arg(name.toHtmlEscaped()), true, 2);
    // A table with errors is reported above and still handed over with what could be read.
    m_autoIndenter.setKeywords(table.opening, table.closing, table.both);
}

void SettingsFile::restart()
{
    // A true result ends the restart before settings are written or a program is started.
    if (m_window.maybeSaveAll(OrvanIDE::tr("The following files have unsaved changes:")))
        return;
    // Written before the new process starts, since that one reads the file while it builds its
    // window.
    saveSettings();
    const QString program = QCoreApplication::applicationFilePath();
    if (!m_window.startProgramDetached(program, {QString()})) {
        m_window.logInfo(OrvanIDE::tr("\"%1\" could not be started again. Please restart the IDE yourself.")
                             .arg(QDir::toNativeSeparators(program).toHtmlEscaped()),
                         true, 2);
        // This process keeps running if the new one did not start, so the user is not left without
        // the IDE.
        return;
    }
    QCoreApplication::quit();
}

void SettingsFile::exportSettings()
{
    // The export is read back from the settings file below, so the file must first hold the
    // current state.
    saveSettings();
    const QString title = OrvanIDE::tr("Export settings");
    bool windowsAndFiles = false;
    bool connection = false;
    const QString target = m_window.askTransferFile(true, windowsAndFiles, connection);
    if (target.isEmpty())
        return;
    // Compared as absolute paths, so that a relative name for the IDE's own file is recognized as
    // well.
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (absolute == QFileInfo(SettingsStore::xmlFilePath()).absoluteFilePath()
        || absolute == QFileInfo(SettingsStore::iniFilePath()).absoluteFilePath()) {
        m_window.askUser(QMessageBox::Warning, title, OrvanIDE::tr("This is the configuration file of the IDE itself. Please choose another file."),
                         QMessageBox::Ok);
        return;
    }
    QDomDocument document;
    if (!SettingsStore::loadDocument(SettingsStore::xmlFilePath(), document)) {
        m_window.askUser(QMessageBox::Warning, title, OrvanIDE::tr("The settings could not be read."), QMessageBox::Ok);
        return;
    }
    // Takes the groups out of the document in memory only; the IDE's own file keeps them.
    SettingsStore::removeUntransferredGroups(document, windowsAndFiles, connection);
    if (!SettingsStore::saveDocument(target, document)) {
        m_window.askUser(QMessageBox::Warning, title, OrvanIDE::tr("\"%1\" could not be written.").arg(target), QMessageBox::Ok);
        return;
    }
    m_window.logInfo(OrvanIDE::tr("Settings exported to \"%1\".").arg(target.toHtmlEscaped()), true, 0);
}

void SettingsFile::importSettings()
{
    const QString title = OrvanIDE::tr("Import settings");
    // Asked before any file is chosen, because an import can end with the program quitting.
    if (m_control.activityFlags != 0 || m_window.debugger().isDebugInfoValid()) {
        m_window.askUser(QMessageBox::Information, title, OrvanIDE::tr("Please finish the debug session and the compilation first."),
                         QMessageBox::Ok);
        return;
    }
    bool windowsAndFiles = false;
    bool connection = false;
    const QString source = m_window.askTransferFile(false, windowsAndFiles, connection);
    if (source.isEmpty())
        return;
    QDomDocument imported;
    if (!SettingsStore::loadDocument(source, imported) || !SettingsStore::isSettingsDocument(imported)) {
        m_window.askUser(QMessageBox::Warning, title, OrvanIDE::tr("\"%1\" does not contain any OrvanIDE settings.").arg(source),
                         QMessageBox::Ok);
        return;
    }
    // Done only after the chosen file has proved usable. The merge below starts from the file on
    // disk, which must therefore be current.
    saveSettings();
    // The groups the user did not select are removed before the merge, so that they cannot reach
    // the own settings.
    SettingsStore::removeUntransferredGroups(imported, windowsAndFiles, connection);
    QDomDocument settings;
    // If the own file cannot be read, the import is merged into a new document instead of failing.
    if (!SettingsStore::loadDocument(SettingsStore::xmlFilePath(), settings))
        settings = SettingsStore::newDocument();
    SettingsStore::mergeDocument(settings, imported);
    SettingsStore::stampVersion(settings);
    // Kept as a pending import because restart saves the running settings first and would
    // overwrite an import written to the settings file.
    if (!SettingsStore::saveAsPendingImport(settings)) {
        m_window.askUser(QMessageBox::Warning, title, OrvanIDE::tr("The settings could not be written."), QMessageBox::Ok);
        return;
    }
    m_window.logInfo(OrvanIDE::tr("Settings imported from \"%1\". They are taken over with the next start.").arg(source.toHtmlEscaped()), true, 0);
    if (m_window.askRestartNow(title, OrvanIDE::tr("The settings were imported.\nThey are active after a restart of the IDE.")))
        restart();
}
