// "Compile without module" in the main window, from the action to "Compiling done", beside the
// console compiler of the build on the makefile the window wrote: for examples/blinky and for a
// generated program of 10,000 lines. The window's figure holds everything around the compile
// (the unsaved-files check, the line-length check over the source and its includes, the
// makefile, the compile log fed by queued messages, the markers); the console's holds the start
// of its process. The two run in turn, nine times each, and the medians count.
// Run with QT_QPA_PLATFORM=offscreen.
#include "Median.h"
#include "app/SettingsStore.h"
#include "app/settings/IdeSettings.h"
#include "app/settings/SettingsDocument.h"
#include "app/settings/WorkspaceSettings.h"
#include "mainwindow/OrvanIDE.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <vector>

namespace {

const int kRuns = 9;

QByteArray generatedProgram(int lines)
{
    QByteArray text = "' Generated: arithmetic, a loop and a subroutine in every block of ten lines.\n"
                      "LONG total\nTASK MAIN\n  LONG i, k\n";
    int written = 4;
    while (written + 10 < lines - 1) {
        text += "  i = 0\n  LOOP 10\n    i = i + 1\n    k = k + i * 3\n  ENDLOOP\n"
                "  IF k > 100000 THEN\n    k = 0\n  ENDIF\n  total = total + k\n  WAIT_DURATION 1\n";
        written += 10;
    }
    return text + "END\n";
}

// Milliseconds from the action to the compile's end; -1 when it failed.
qint64 windowCompile(OrvanIDE &window)
{
    int finished = 0;
    int failed = 0;
    const QMetaObject::Connection onFinished =
        QObject::connect(&window, &OrvanIDE::signalCompileFinished, [&finished] { ++finished; });
    const QMetaObject::Connection onFailed =
        QObject::connect(&window, &OrvanIDE::signalCompileFailed, [&failed] { ++failed; });
    QElapsedTimer clock;
    clock.start();
    window.findChild<QAction *>(QStringLiteral("actionCompile_without_module"))->trigger();
    while (finished == 0 && failed == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 elapsed = clock.elapsed();
    QObject::disconnect(onFinished);
    QObject::disconnect(onFailed);
    return finished == 1 ? elapsed : -1;
}

qint64 consoleCompile(const QString &makefile)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanConsoleCompiler"), {makefile});
    if (!process.waitForFinished(600000))
        return -1;
    const qint64 elapsed = clock.elapsed();
    return process.readAllStandardOutput().contains("Total number of errors: 0") ? elapsed : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    IdeSettings settings;
    applyStartDefaults(settings, QString());
    settings.moduleTypeChar = QLatin1Char('T');
    settings.saveAllBeforeCompile = false;
    settings.createDownloaderFile = false;
    settings.systemFilePaths = QStringList{QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")};
    settings.deviceDriverPaths = QStringList{QStringLiteral(ORVAN_PROGRAM_DIR "/Bin")};
    QDir().mkpath(QFileInfo(SettingsStore::xmlFilePath()).absolutePath());
    if (!SettingsStore::saveDocument(SettingsStore::xmlFilePath(), SettingsDocument::build(settings, WorkspaceSettings()))) {
        out << "cannot write the settings\n";
        return 1;
    }

    QFile blinky(QStringLiteral(ORVAN_SOURCE_DIR "/examples/blinky/blinky.orv"));
    if (!blinky.open(QIODevice::ReadOnly))
        return 1;
    const QList<QPair<QString, QByteArray>> programs = {{QStringLiteral("blinky.orv"), blinky.readAll()},
                                                        {QStringLiteral("lines10000.orv"), generatedProgram(10000)}};
    OrvanIDE window{QString()};
    out << "program         lines   window (ms)  console (ms)  window/console\n";
    for (const auto &program : programs) {
        const QString source = home.filePath(program.first);
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(program.second) != program.second.size())
            return 1;
        file.close();
        if (!window.loadFile(source, 0))
            return 1;
        const QString makefile = home.filePath(QFileInfo(source).completeBaseName() + QStringLiteral(".omf"));
        std::vector<qint64> inWindow;
        std::vector<qint64> console;
        for (int run = 0; run < kRuns; ++run) {
            inWindow.push_back(windowCompile(window));
            console.push_back(consoleCompile(makefile));
            if (inWindow.back() < 0 || console.back() < 0) {
                out << program.first << ": a compile failed\n";
                return 1;
            }
        }
        const qint64 w = median(inWindow);
        const qint64 c = median(console);
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(program.first, -14)
                   .arg(program.second.count('\n'), 6)
                   .arg(w, 13)
                   .arg(c, 13)
                   .arg(c > 0 ? double(w) / double(c) : 0.0, 15, 'f', 2);
        out.flush();
    }
    return 0;
}
