#pragma once

#include "CompileTestFiles.h"
#include "SimulatorProcess.h"
#include "TestTimeouts.h"
#include "mainwindow/OrvanIDE.h"
#include "mainwindow/modulecontrol/ModuleConnection.h"
#include "module/OrvanDebugger.h"
#include "module/StateMachine.h"
#include "platform/ExactCaseFileInfo.h"
#include "views/OrvanViewTextEdit.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The main window with the questions of the module control answered by the test: the file of a
// download, the erase mode and the message boxes.
class ModuleWindow : public OrvanIDE
{
public:
    ModuleWindow()
        : OrvanIDE(QString())
    { }

    QString downloadFile;
    // Where "Save" puts a new file; empty asks as the window does.
    QString saveFileName;
    int eraseMode = 0;
    QMessageBox::StandardButton boxAnswer = QMessageBox::Ok;
    QStringList askedDownloadFilters;
    QStringList askedDownloadFolders;
    QStringList boxes;

    QString askDownloadFileName(const QString &folder, const QString &filters, const QString &selectedFilter) override
    {
        askedDownloadFolders << folder;
        askedDownloadFilters << filters << selectedFilter;
        return downloadFile;
    }
    int askEraseMode() override { return eraseMode; }
    QString askSaveFileName(const QString &start) override
    {
        return saveFileName.isEmpty() ? OrvanIDE::askSaveFileName(start) : saveFileName;
    }
    QMessageBox::StandardButton askUser(QMessageBox::Icon, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        boxes << title + QStringLiteral(": ") + text;
        return boxAnswer;
    }
    QMessageBox::ButtonRole askSaveBeforeCompile(const QStringList &) override { return QMessageBox::NoRole; }
    // An export or import asks for no file: it is cancelled, and counted.
    int transferFilesAsked = 0;
    QString askTransferFile(bool, bool &, bool &) override
    {
        ++transferFilesAsked;
        return QString();
    }
};

// A window whose COM port is a fresh module simulator on a pseudo-terminal. The module's waits
// are generous for answers; the ping runs at the interval given.
struct ModuleWindowRig
{
    std::unique_ptr<SimulatorProcess> module;
    std::unique_ptr<ModuleWindow> window;
    // With a link directory the window reaches the module through a link of its own there, which
    // a test removes to make the port vanish for good: a freed pseudo-terminal's name can be
    // taken at once by another test's module.
    std::unique_ptr<QTemporaryDir> linkDir;
    QString linkName = QStringLiteral("ttyOrvan");
    QString portPath() const { return linkDir ? linkDir->filePath(linkName) : module->devicePath(); }
    // False: the settings file names no port, as at a fresh start; the user types it in.
    bool portInSettings = true;

    static double answerWaits() { return 50.0 * timeoutScale(); }

    bool open(const QStringList &switches, int pingInterval = 100,
              const IdeSettings &settings = CompileTestFiles::compileSettings())
    {
        module = std::make_unique<SimulatorProcess>();
        if (!module->start(switches))
            return false;
        IdeSettings withPort = settings;
        if (linkDir && !QFile::link(module->devicePath(), portPath()))
            return false;
        withPort.comPort = portPath();
        if (!(portInSettings ? CompileTestFiles::seed(withPort) : CompileTestFiles::seedWithoutPort(withPort)))
            return false;
        StateMachine::setWaitScale(answerWaits());
        ModuleConnection::setPingInterval(pingInterval);
        window = std::make_unique<ModuleWindow>();
        return true;
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    QString portLabel() const { return window->findChild<QLabel *>(QStringLiteral("comPortLabel"))->text(); }
    QProgressBar *progressBar() const { return window->findChild<QProgressBar *>(QStringLiteral("progressBar")); }
    QStringList log() const
    {
        auto *view = window->findChild<OrvanViewTextEdit *>();
        return view ? view->lines() : QStringList();
    }
    // The log lines after the "hh:mm:ss  ||  " of their time, without the blanks around them.
    QStringList messages() const
    {
        QStringList texts;
        for (const QString &line : log())
            texts << (line.contains(QLatin1String("  ||  ")) ? line.section(QStringLiteral("  ||  "), 1) : line).trimmed();
        return texts;
    }
    bool logged(const QString &message) const { return messages().contains(message); }

    template <typename Condition>
    static bool waitFor(Condition condition, int msecs = 60000)
    {
        QDeadlineTimer deadline(scaledTimeout(msecs));
        while (!condition() && !deadline.hasExpired())
            QTest::qWait(10);
        return condition();
    }

    // Compiles the open file from the menu: true once the compile has finished, false when it
    // failed or did not end within the bound (the log says why).
    bool compile(int msecs = 120000)
    {
        QSignalSpy finished(window.get(), &OrvanIDE::signalCompileFinished);
        QSignalSpy failed(window.get(), &OrvanIDE::signalCompileFailed);
        action("actionCompile")->trigger();
        if (waitFor([&] { return finished.count() + failed.count() > 0; }, msecs) && failed.isEmpty())
            return true;
        qWarning("the compile did not finish; the log:\n%s", qPrintable(messages().join('\n')));
        return false;
    }

    bool waitConnected(const QString &model = QStringLiteral("Orvan"))
    {
        if (waitFor([&] { return portLabel() == QCoreApplication::translate("OrvanIDE", "Connected: ") + model && action("actionOrvan_status")->isEnabled(); }))
            return true;
        qWarning("not connected: the label says \"%s\"; the log:\n%s\nthe module heard:\n%s", qPrintable(portLabel()),
                 qPrintable(messages().join('\n')), qPrintable(module->received().mid(module->received().size() - 40).join('\n')));
        return false;
    }
    // The window's debugger, asked by a test for what the module holds.
    OrvanDebugger &debugger() const { return const_cast<OrvanDebugger &>(window->debugger()); }
    bool debuggerIdle() const
    {
        return waitFor([&] { return !window->debugger().isBusy(); });
    }
    // The module address of a variable seen from a line of the source (counted from 0), as the
    // window's debugger finds it; 0 when it finds none.
    quint32 variableAddress(const QString &name, int line, const QString &source) const
    {
        QSignalSpy found(&debugger(), &OrvanDebugger::signalVariableAddr);
        if (debugger().requestVariableAddress(name, line, nativeFilePath(QFileInfo(source)), 0) != 0
            || !waitFor([&] { return found.count() == 1; }) || !debuggerIdle())
            return 0;
        return found.at(0).at(0).toUInt();
    }
    // Bytes written into the simulated module's RAM, as its program would write them.
    bool poke(quint32 address, const QByteArray &bytes) const
    {
        return module->control(QStringLiteral("poke %1 %2").arg(address, 0, 16).arg(QString::fromLatin1(bytes.toHex())));
    }

    // Frames received since the count given.
    QStringList receivedSince(int count) const { return module->received().mid(count); }
    int pings() const { return module->received().count(QStringLiteral("!M;")); }
    // The ping runs again: two more after now.
    bool pingResumes()
    {
        const int before = pings();
        return waitFor([&] { return pings() >= before + 2; });
    }

    // The module's waits change when the window's debugger hands one of the named commands to the
    // link thread, as in the debugger's own tests.
    void waitsFrom(const QList<QPair<QString, double>> &changes)
    {
        QObject::connect(
            &window->debugger(), &OrvanDebugger::signalExternhandler, window.get(),
            [changes](QString name, QString, QVector<quint32>, QByteArray) {
                for (const auto &change : changes) {
                    if (name == change.first)
                        StateMachine::setWaitScale(change.second);
                }
            },
            Qt::DirectConnection);
    }

    ~ModuleWindowRig()
    {
        window.reset();
        StateMachine::setWaitScale(1.0);
    }
};
