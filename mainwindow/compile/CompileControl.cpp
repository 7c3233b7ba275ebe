/*
 * Takes a compile from the menu action to its summary in the log. A request claims the activity
 * flags and settles the unsaved files; Compile then has the line lengths checked on the pool, and
 * the result comes back queued to start the compiler job or to end with the long lines as errors.
 * The break flag in ControlState is shared with the pool, while m_jobRunning and m_abortRequested
 * belong to the window's side. The end signals emitted here free the request by way of the
 * window's signals of the same name, to which the two action slots are connected.
 */
#include "mainwindow/compile/CompileControl.h"

#include "app/settings/IdeSettings.h"
#include "compiler/common/BreakFlag.h"
#include "compiler/driver/OrvanCompiler.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/ControlState.h"
#include "mainwindow/DockViews.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/compile/LineLengthCheck.h"
#include "mainwindow/compile/MakefileWriter.h"
#include "module/OrvanDebugger.h"
#include "platform/ExactCaseFileInfo.h"
#include "ui_OrvanIDE.h"
#include "views/OrvanViewCompileLog.h"

#include <QPushButton>
#include <QTextCodec>
#include <QThreadPool>

namespace {

const QString sourceSuffix = QStringLiteral(".orv");

// The name with each control character shown as its picture (or, above the first 32, as the
// replacement character), so that a message shows where it lies without breaking its line.
QString visibleName(QString name)
{
    for (QChar &c : name) {
        if (c.category() != QChar::Other_Control)
            continue;
        // The pictures follow the order of the codes from U+2400 on, so a line feed, 0x0A, becomes
        // U+240A. DEL, 0x7F, has its picture apart at U+2421, and the codes from 0x80 to 0x9F have
        // none.
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else
            c = c.unicode() == 0x7f ? QChar(0x2421) : QChar(QChar::ReplacementCharacter);
    }
    return name;
}

} // namespace

// Keeps references alone, so the window, the control state and the helpers must outlive this
// object.
CompileControl::CompileControl(OrvanIDE &window, Ui::OrvanIDE &ui, ControlState &control, DockViews &docks,
                               MakefileWriter &makefiles, OrvanDebugger &debugger)
    : m_window(window)
    , m_ui(ui)
    , m_control(control)
    , m_docks(docks)
    , m_makefiles(makefiles)
    , m_debugger(debugger)
{ }

void CompileControl::compileForConnectedModule()
{
    const QString noFile = OrvanIDE::tr("Error while initializing compile process: Choose a Orvan source file(orv) .");
    if (!startCompileRequest(noFile, OrvanIDE::tr("Compile process aborted by user.")))
        return;
    m_window.logInfo(OrvanIDE::tr("Initializing compile process..."), false, 0);
    // Stored before the question goes out, so that the reason is already in place when the
    // module's answer arrives.
    m_control.requestReason = ControlState::compileRequest;
    m_window.requestOrvanInfo();
}

void CompileControl::compileWithoutModule()
{
    const QString noFile = OrvanIDE::tr("Error while compiling: Choose a ORV file.");
    if (!startCompileRequest(noFile, OrvanIDE::tr("Compile aborted by user.")))
        return;
    // No module is asked, so the compile goes on at once; false makes startCompileJob take the
    // module from the compiler options.
    Compile(false);
}

bool CompileControl::startCompileRequest(const QString &noFileMessage, const QString &cancelMessage)
{
    // Turned down without a signal: signalCompileFailed would clear the flags and connections of
    // the activity that is still running.
    if (m_control.activityFlags != 0)
        return false;
    m_control.activityFlags = ControlState::compileActivity;
    updateCompileActions();
    m_window.stopPing();
    // Connected before the first check that can fail, since failRequest relies on these slots to
    // clear the flags set above. UniqueConnection keeps a slot from running twice should a
    // connection be left from before.
    connect(&m_window, &OrvanIDE::signalCompileFinished, this, &CompileControl::slotCompileActionFinished,
            Qt::UniqueConnection);
    connect(&m_window, &OrvanIDE::signalCompileFailed, this, &CompileControl::slotCompileActionFailed,
            Qt::UniqueConnection);
    if (m_window.currentTabWidget()->currentIndex() < 0) {
        failRequest(noFileMessage, 2);
        return false;
    }
    if (!saveOpenedFiles()) {
        failRequest(cancelMessage, 1);
        return false;
    }
    // Read after the saving, so that the name is the one the file has then.
    m_control.programFileInfo = ExactCaseFileInfo(m_window.currentFileName());
    if (!m_control.programFileInfo.fileName().endsWith(sourceSuffix, Qt::CaseInsensitive)) {
        failRequest(noFileMessage, 2);
        return false;
    }
    // Stopped last, so that a request refused by one of the checks above leaves a running session
    // alone.
    m_window.stopDebugSession();
    return true;
}

void CompileControl::failRequest(const QString &message, int level)
{
    m_window.logInfo(message, true, level);
    emit signalCompileFailed();
}

void CompileControl::abortCompile()
{
    // The flag is what the pool thread polls. m_abortRequested stays on this side and lets the end
    // of the job tell an abort from ordinary errors; with no job running there is no such end to
    // inform.
    setBreakFlag(&m_control.breakFlag, 1);
    if (m_jobRunning)
        m_abortRequested = true;
}

bool CompileControl::saveOpenedFiles()
{
    if (m_window.settings().saveAllBeforeCompile) {
        m_window.on_actionSave_all_triggered();
        return true;
    }
    QStringList modified;
    for (OrvanEditor *editor : m_window.allEditors()) {
        if (editor->isTextModified())
            modified << editor->fileName();
    }
    if (modified.isEmpty())
        return true;
    switch (m_window.askSaveBeforeCompile(modified)) {
    case QMessageBox::YesRole:
        m_window.on_actionSave_all_triggered();
        return true;
    case QMessageBox::NoRole:
        return true;
    // Cancel and a closed box both land here, and startCompileRequest then ends the request as
    // failed.
    default:
        return false;
    }
}

QMessageBox::ButtonRole CompileControl::askSaveBeforeCompile(QWidget *parent, const QStringList &files)
{
    QMessageBox box(QMessageBox::Question, OrvanIDE::tr("Compilation"),
                    OrvanIDE::tr("There are unsaved files. Save all changes before compilation?"), QMessageBox::Cancel,
                    parent);
    QString details;
    for (const QString &file : files)
        details += QLatin1Char('\n') + file;
    box.setDetailedText(details);
    QPushButton *saveAll = box.addButton(OrvanIDE::tr("Save all"), QMessageBox::YesRole);
    QPushButton *dontSave = box.addButton(OrvanIDE::tr("Don't save"), QMessageBox::NoRole);
    box.exec();
    // The clicked button is compared, because with added buttons the value exec returns does not
    // tell them apart.
    if (box.clickedButton() == saveAll)
        return QMessageBox::YesRole;
    if (box.clickedButton() == dontSave)
        return QMessageBox::NoRole;
    return QMessageBox::RejectRole;
}

void CompileControl::Compile(bool forConnectedModule)
{
    const QString sourcePath = nativeFilePath(m_control.programFileInfo);
    // Tested here too, as this method is public and takes whatever program file its caller has
    // set.
    if (!sourcePath.endsWith(sourceSuffix, Qt::CaseInsensitive)) {
        failRequest(OrvanIDE::tr("Error while compiling: Choose a ORV file."), 2);
        return;
    }
    m_window.logInfo(OrvanIDE::tr("Compiling ORV file: ") + visibleName(sourcePath).toHtmlEscaped(), false, 0);
    if (!MakefileWriter::fitsInLine(sourcePath)) {
        endWithError(OrvanIDE::tr("The name of the source file \"%1\" holds a line break or another control character, "
                                  "which no line of the makefile can hold. Compile aborted; rename the file to compile it.")
                         .arg(visibleName(sourcePath)));
        return;
    }
    // Kept in a member because the module is chosen in startCompileJob, after the line check has
    // come back from the pool.
    m_forConnectedModule = forConnectedModule;
    checkLineLengths(sourcePath);
}

void CompileControl::checkLineLengths(const QString &sourcePath)
{
    // The sources may be huge or many: they are read on the pool, and Abort stops the check as it
    // stops the compile after it.
    setBreakFlag(&m_control.breakFlag, 0);
    // Set before the job starts, so that an abort during the check is noted. The flag was cleared
    // first, or an abort of an earlier compile would stop this check at once.
    m_jobRunning = true;
    m_abortRequested = false;
    m_ui.actionAbort_compile->setEnabled(true);
    const LineLengthCheck check(sourceCodec(), m_window.settings().includePaths, m_window.settings().maxErrors,
                                &m_control.breakFlag);
    // The window waits for the pool before this object goes, so the job never outlives it.
    QThreadPool::globalInstance()->start(QRunnable::create([this, check, sourcePath] {
        const QList<LineLengthCheck::LongLine> longLines = check.checkLineLengths(sourcePath);
        // Queued to this object's thread, because what follows touches the log, the editors and
        // the actions. The path travels with the result, so the compile takes the file that was
        // checked.
        QMetaObject::invokeMethod(
            this, [this, sourcePath, longLines] { lineLengthsChecked(sourcePath, longLines); },
            Qt::QueuedConnection);
    }));
}

void CompileControl::lineLengthsChecked(const QString &sourcePath, const QList<LineLengthCheck::LongLine> &longLines)
{
    m_jobRunning = false;
    // Tested before the list: a stopped check has read only part of the sources, so an empty list
    // would prove nothing. As abortCompile sets both the flag and this member, ending here also
    // keeps a raised flag from reaching the compiler job.
    if (m_abortRequested) {
        m_abortRequested = false;
        failRequest(OrvanIDE::tr("Compile process aborted by user."), 1);
        return;
    }
    if (!longLines.isEmpty()) {
        showLongLines(longLines);
        // Each long line counts as an error, so three of them give "Errors: 3 , Warnings: 0" and
        // the request ends as failed.
        slotCompileFinished(longLines.size(), 0);
        return;
    }
    startCompileJob(sourcePath);
}

void CompileControl::startCompileJob(const QString &sourcePath)
{
    // Asked for only now, so it is the state after the line check that goes into the makefile.
    const ModuleInfo module = m_forConnectedModule ? m_debugger.moduleInfo() : m_makefiles.moduleInfoFromCompilerOptions();
    const QString makefile = MakefileWriter::makefilePath(sourcePath);
    QString writeError;
    const bool written = m_makefiles.writeMakeFile(sourcePath, module, writeError);

    if (!written) {
        endWithError(OrvanIDE::tr("The makefile \"%1\" could not be written: %2. Compile aborted.").arg(makefile, writeError));
        return;
    }
    if (m_control.systemFilePaths.isEmpty()) {
        endWithError(OrvanIDE::tr("No valid system files path found. Compile aborted."));
        return;
    }
    clearCompileMarkers();
    OrvanViewCompileLog *log = newCompileLog();
    // Any other language setting gets the English messages.
    const int language = m_window.settings().language == QLatin1String("Deutsch") ? OrvanCompiler::germanLanguage
                                                                                  : OrvanCompiler::englishLanguage;
    auto *job = new OrvanCompiler(makefile, &m_control.breakFlag, language);
    // The pool deletes the job after its run, so the pointer must not be used once start has been
    // called; the connections are made before that.
    job->setAutoDelete(true);
    m_ui.actionAbort_compile->setEnabled(true);
    // Both connections are queued, since the signals come from the pool thread while the log and
    // the editors belong to the window's.
    connect(job, &OrvanCompiler::signalFinished, this, &CompileControl::slotCompileFinished, Qt::QueuedConnection);
    connect(job, &OrvanCompiler::signalCompileMessage, log, &OrvanViewCompileLog::slotCompileMessage,
            Qt::QueuedConnection);
    // lineLengthsChecked cleared this, so it is set again for Abort to be noted during the compile
    // as well.
    m_jobRunning = true;
    m_abortRequested = false;
    QThreadPool::globalInstance()->start(job, 0);
}

OrvanViewCompileLog *CompileControl::newCompileLog()
{
    // Shown before it is fetched, because the view is used here without the null test that
    // markCompileErrors makes.
    m_docks.showCompileLog(true);
    OrvanViewCompileLog *log = m_docks.compileLogView();
    log->clear();
    return log;
}

void CompileControl::endWithError(const QString &message)
{
    clearCompileMarkers();
    newCompileLog()->slotCompileMessage(message, 0, QString(), 0, 2);
    slotCompileFinished(1, 0);
}

QTextCodec *CompileControl::sourceCodec() const
{
    const QString name = encodingCodecName(m_window.settings().encoding);
    // Null when the encoding has no codec name or Qt knows no such codec. The line check then
    // counts bytes as characters and reads include lines as Latin-1.
    return name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
}

void CompileControl::showLongLines(const QList<LineLengthCheck::LongLine> &longLines)
{
    OrvanViewCompileLog *log = newCompileLog();
    for (const LineLengthCheck::LongLine &longLine : longLines) {
        QString text = OrvanIDE::tr("Line is too long: %1 characters, the compiler processes a maximum of %2. "
                                    "Everything behind that is cut off without a message.")
                           .arg(longLine.length)
                           .arg(LineLengthCheck::maxLineLength);
        if (longLine.hasQuote)
            text += QLatin1Char(' ')
                    + OrvanIDE::tr("A string constant can be continued in the next line with \"&\" at the end of the line.");
        // Type 2 with a file and a line makes markCompileErrors put an error marker on the long
        // line, just as for a compiler error.
        log->slotCompileMessage(text, 0, nativeFilePath(QFileInfo(longLine.file)), longLine.line, 2);
    }
    // A closing remark with type 0 and no file: it is not in the error count and gets no marker.
    log->slotCompileMessage(OrvanIDE::tr("Compile aborted, please shorten the lines above."), 0, QString(), 0, 0);
}

void CompileControl::showCompileResult(const QString &message, int number, const QString &file, int line, int type)
{
    m_docks.showCompileLog(true);
    m_docks.compileLogView()->addMessage(message, number, file, line, type);
}

void CompileControl::slotCompileFinished(int errorCount, int warningCount)
{
    // Worked out before the members are reset. An abort that came too late, with the compile
    // already through without errors, is not reported and the compile counts as finished.
    const bool aborted = m_abortRequested && errorCount > 0;
    m_jobRunning = false;
    m_abortRequested = false;
    const QString summary = OrvanIDE::tr("Errors: %1 , Warnings: %2").arg(errorCount).arg(warningCount);
    showCompileResult(summary, 0, QString(), -1, 3);
    // After the messages, since the markers are built from what the log holds. The summary just
    // added has line -1 and type 3 and so sets none.
    markCompileErrors();
    if (aborted)
        m_window.logInfo(OrvanIDE::tr("Compile process aborted by user."), true, 1);
    if (errorCount > 0) {
        m_window.logInfo(OrvanIDE::tr("Compilation failed. (%1)").arg(summary), false, 2);
        // Emitted last, when the job members are reset and the markers stand, because a receiver
        // may go straight on to its next step.
        emit signalCompileFailed();
    } else {
        m_window.logInfo(OrvanIDE::translatedText(17).arg(summary), false, warningCount > 0 ? 1 : 0);
        emit signalCompileFinished();
    }
}

void CompileControl::slotCompileActionFinished()
{
    // Just the two slots of this class are disconnected, so that a debug session start waiting for
    // the compile still gets the signal and goes on.
    disconnect(&m_window, &OrvanIDE::signalCompileFinished, this, &CompileControl::slotCompileActionFinished);
    disconnect(&m_window, &OrvanIDE::signalCompileFailed, this, &CompileControl::slotCompileActionFailed);
    // Other bits stay set, and while one does, updateCompileActions keeps the start actions
    // disabled.
    m_control.activityFlags &= ~ControlState::compileActivity;
    endCompileRequest();
}

void CompileControl::slotCompileActionFailed()
{
    // A failed compile also drops the continuation that a debug session start connected, so that
    // a later compile does not resume that start. Every such continuation is a slot of the window.
    for (QObject *receiver : {static_cast<QObject *>(&m_window), static_cast<QObject *>(this)}) {
        // A null slot disconnects all of the receiver's slots from this signal, so the
        // continuation need not be known by name.
        disconnect(&m_window, &OrvanIDE::signalCompileFinished, receiver, nullptr);
        disconnect(&m_window, &OrvanIDE::signalCompileFailed, receiver, nullptr);
    }
    // All bits are cleared, not just the compile bit, as the dropped continuation no longer runs
    // to clear any of its own.
    m_control.activityFlags = 0;
    endCompileRequest();
}

void CompileControl::endCompileRequest()
{
    // Reads the activity flags, so both callers change them first.
    updateCompileActions();
    // Takes up the ping that startCompileRequest stopped, unless the debugger holds valid debug
    // information.
    if (!m_debugger.isDebugInfoValid())
        m_window.startPing(true);
}

void CompileControl::updateCompileActions()
{
    // Any bit counts, not just the compile one, so another activity blocks the compile actions
    // too.
    const bool idle = m_control.activityFlags == 0;
    for (QAction *action : {m_ui.actionCompile, m_ui.actionCompile_without_module, m_ui.actionStart_debug_session,
                            m_ui.actionAttach_to_running_system})
        action->setEnabled(idle);
    m_ui.actionAbort_compile->setEnabled(!idle);
}

void CompileControl::showCompileMarkers(OrvanEditor *editor)
{
    OrvanViewCompileLog *log = m_docks.compileLogView();
    if (!editor || !log)
        return;
    // Set anew each time, so that a reload or a second compile never doubles a marker.
    editor->markerDeleteAll(OrvanEditor::ErrorMarker);
    editor->markerDeleteAll(OrvanEditor::WarningMarker);
    for (const CompileMessage &message : log->messagesForFile(editor->fileName())) {
        // Messages about no particular line carry 0 or -1, such as those of endWithError and the
        // summary.
        if (message.line < 1)
            continue;
        if (message.type == 2)
            editor->addMarker(message.line, OrvanEditor::ErrorMarker, -1);
        else if (message.type == 1)
            editor->addMarker(message.line, OrvanEditor::WarningMarker, -1);
    }
}

void CompileControl::markCompileErrors()
{
    if (!m_docks.compileLogView())
        return;
    for (OrvanEditor *editor : m_window.allEditors())
        showCompileMarkers(editor);
}

void CompileControl::clearCompileMarkers()
{
    for (OrvanEditor *editor : m_window.allEditors()) {
        editor->markerDeleteAll(OrvanEditor::ErrorMarker);
        editor->markerDeleteAll(OrvanEditor::WarningMarker);
    }
}

void CompileControl::slotCompileDoubleClick(const QString &filename, int lineNumber)
{
    // Brought to the letter case on disk, so that a file already open is found in its tab and not
    // loaded a second time.
    const QString path = nativeFilePath(ExactCaseFileInfo(filename));
    OrvanEditor *editor = nullptr;
    const int tab = m_window.findEditorForFile(path);
    if (tab >= 0) {
        m_window.currentTabWidget()->setCurrentIndex(tab);
        editor = m_window.editorAtCurrentView(tab);
    } else {
        if (!m_window.loadFile(path, 0)) {
            m_window.logInfo(OrvanIDE::translatedText(20).arg(path.toHtmlEscaped()), true, 2);
            return;
        }
        m_window.setLastEditorDirectory(path);
        editor = m_window.currentEditor();
    }
    if (!editor)
        return;
    const int line = qBound(0, lineNumber, editor->lines());
    editor->setCursorPosition(line, 0);
    editor->setFocus(Qt::OtherFocusReason);
}
