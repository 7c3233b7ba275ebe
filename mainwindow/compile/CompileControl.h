#pragma once

#include "mainwindow/compile/LineLengthCheck.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>

class DockViews;
class MakefileWriter;
class OrvanDebugger;
class OrvanEditor;
class OrvanIDE;
class OrvanViewCompileLog;
class QTextCodec;
class QWidget;
struct ControlState;

namespace Ui {
class OrvanIDE;
}

// A compile from the main window: the two compile actions and the abort, the question about
// unsaved files, the checks before the compiler runs, the compile job on the global pool with
// the compile log it feeds, the end with its summary, and the compile markers in the editors
// with the way from a log row back to its line. Every compile request ends with exactly one of
// signalCompileFinished (no errors) and signalCompileFailed.
class CompileControl : public QObject
{
    Q_OBJECT
public:
    CompileControl(OrvanIDE &window, Ui::OrvanIDE &ui, ControlState &control, DockViews &docks,
                   MakefileWriter &makefiles, OrvanDebugger &debugger);

    // "Compile": asks the connected module for its memory layout first.
    void compileForConnectedModule();
    // "Compile without module": the module as the compiler options describe it.
    void compileWithoutModule();
    // "Abort compile": asks the running compile to stop at its next check.
    void abortCompile();
    // True when the compile may go on, the unsaved editors saved or left as the user chose.
    bool saveOpenedFiles();
    // The question about unsaved files before a compile: YesRole saves all, NoRole goes on
    // without saving, RejectRole cancels.
    static QMessageBox::ButtonRole askSaveBeforeCompile(QWidget *parent, const QStringList &files);
    // The compile itself; the caller has set the compile bit of the activity flags and the
    // program file.
    void Compile(bool forConnectedModule);

    // Looks on the pool for lines of the source and its include files that the compiler would
    // cut; the compile goes on when there are none.
    void checkLineLengths(const QString &sourcePath);

    // The markers of the last compile's messages for the editor's file, in place of those it had.
    void showCompileMarkers(OrvanEditor *editor);
    void markCompileErrors();
    void clearCompileMarkers();
    void showCompileResult(const QString &message, int number, const QString &file, int line, int type);
    // The compile actions follow the activity flags: while a request runs, no compile or session
    // can start and the compile can be aborted.
    void updateCompileActions();

signals:
    void signalCompileFinished();
    void signalCompileFailed();

public slots:
    void slotCompileFinished(int errorCount, int warningCount);
    void slotCompileActionFinished();
    void slotCompileActionFailed();
    void slotCompileDoubleClick(const QString &filename, int lineNumber);

private:
    // The start both compile actions share: the activity check, the end signals' continuations,
    // the current file, the unsaved files and a running session; false when the request ended there.
    bool startCompileRequest(const QString &noFileMessage, const QString &cancelMessage);
    // Logs the message (raised) and ends the request as failed.
    void failRequest(const QString &message, int level);
    // The compile log shown and cleared for the messages of a new compile.
    OrvanViewCompileLog *newCompileLog();
    // A compile that ends before the compiler runs: the markers cleared and the message in a new
    // compile log, as its one error.
    void endWithError(const QString &message);
    void endCompileRequest();
    QTextCodec *sourceCodec() const;
    // The end of the line check: the compile log lists the lines too long, or the compiler starts.
    void lineLengthsChecked(const QString &sourcePath, const QList<LineLengthCheck::LongLine> &longLines);
    void showLongLines(const QList<LineLengthCheck::LongLine> &longLines);
    // The makefile and the compile job.
    void startCompileJob(const QString &sourcePath);

    OrvanIDE &m_window;
    Ui::OrvanIDE &m_ui;
    ControlState &m_control;
    DockViews &m_docks;
    MakefileWriter &m_makefiles;
    OrvanDebugger &m_debugger;
    // The line check or a compile job runs, and the user asked it to stop.
    bool m_jobRunning = false;
    bool m_abortRequested = false;
    bool m_forConnectedModule = false;
};
