#pragma once

#include "CompileTestFiles.h"
#include "ConsoleCompilerProcess.h"
#include "ModuleWindowRig.h"
#include "compiler/runfile/RunFile.h"
#include "editor/EditorTabWidget.h"
#include "editor/OrvanEditor.h"
#include "mainwindow/debug/RunControl.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>

// What the tests of a debug session read of a run file, with the compiler library's reader and
// not through the debugger: the code address of each source line and the line of each address,
// lines counted from 0.
struct RunFileLines
{
    QMap<int, quint32> addressOfLine;
    QMap<quint32, int> lineOfAddress;

    bool read(const QString &runFile)
    {
        QFile file(runFile);
        RunFile::Contents contents;
        QString reason;
        if (!file.open(QIODevice::ReadOnly) || !RunFile::read(file.readAll(), contents, &reason))
            return false;
        for (const RunFile::LineEntry &entry : contents.lines) {
            if (entry.kind != RunFile::LineEntry::Statement)
                continue;
            const int line = int(entry.line) - 1;
            const quint32 address = entry.value; // a packed record: no reference to its field
            if (!addressOfLine.contains(line))
                addressOfLine.insert(line, address);
            if (!lineOfAddress.contains(address))
                lineOfAddress.insert(address, line);
        }
        return !addressOfLine.isEmpty();
    }
};

// blinky compiled into the folder, its source made older than its run file by far, so that no
// session start compiles it again. Empty, or what went wrong.
inline QString compiledBlinkyOlderThanItsRunFile(const QString &folder)
{
    const ConsoleCompilerProcess::Result result = ConsoleCompilerProcess::compileExample("blinky", folder);
    if (!result.output.contains("Total number of errors: 0"))
        return result.output;
    QFile source(QDir(folder).filePath(QStringLiteral("blinky.orv")));
    if (!source.open(QIODevice::ReadWrite)
        || !source.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime))
        return QStringLiteral("cannot date back ") + source.fileName();
    return QString();
}

// A window on the module simulator with a debug session over a program: starting it, the frames
// the module received, and where the window shows the instruction pointer.
struct DebugSessionRig : ModuleWindowRig
{
    QAction *actionOf(const QString &name) const { return window->findChild<QAction *>(name); }
    QString programState() const { return window->findChild<QLabel *>(QStringLiteral("programStateLabel"))->text(); }

    // The line that holds the instruction-pointer marker in the current editor, -1 for none.
    int pointerLine() const
    {
        OrvanEditor *editor = window->currentEditor();
        return editor ? editor->markerFindNext(0, 1 << OrvanEditor::InstructionPointerMarker) : -1;
    }

    // The instruction pointer of the module's last stop or program report, -1 before one.
    qint64 lastReportedAddress() const
    {
        const QStringList stops = module->linesStartingWith(QStringLiteral("stop "));
        if (stops.isEmpty())
            return -1;
        const QString body = stops.last().mid(5);
        const QStringList fields = body.left(body.size() - 1).split(QLatin1Char(','));
        return fields.size() >= 5 ? qint64(fields.at(4).toUInt(nullptr, 16)) : -1;
    }
    int reportCount() const { return module->linesStartingWith(QStringLiteral("stop ")).size(); }

    // Starts or attaches and waits until the start has ended, one way or the other.
    bool start(const char *actionName = "actionStart_debug_session")
    {
        const int before = messages().size();
        action(actionName)->trigger();
        return waitFor(
            [&] {
                const QStringList since = messages().mid(before);
                for (const QString &message : since) {
                    if (message == QLatin1String("Debug session started.") || message.startsWith(QLatin1String("Error"))
                        || message.startsWith(QLatin1String("Attach cancelled")) || message.startsWith(QLatin1String("Debug session failed")))
                        return true;
                }
                return false;
            },
            180000);
    }

    // The window at rest: no request, step or transfer under way, the program stopped or
    // running; or a step that waits for its task.
    bool atRest() const
    {
        const OrvanDebugger &debugger = window->debugger();
        // Without a session: no start under way (it enables "Stop debug session" until its end).
        if (!debugger.isDebugInfoValid())
            return !debugger.hasPendingCommands() && !action("actionStop_debug_session")->isEnabled();
        if (programState().startsWith(QLatin1String("Running: ")))
            return true;
        return !debugger.isBusy()
               && (programState() == QLatin1String("Running") || action("actionStep")->isEnabled());
    }
    bool waitAtRest(int msecs = 30000)
    {
        return waitFor([&] { return atRest(); }, msecs);
    }
    // The run-control actions as the enable table has them: Step, Step over, Step in task, Run,
    // Run to cursor, Pause.
    QString enabledActions() const
    {
        QString flags;
        for (const char *name :
             {"actionStep", "actionStep_over", "actionStep_in_task", "actionRun", "actionRun_to_cursor", "actionPause"})
            flags += action(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }
};
