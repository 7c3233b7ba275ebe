/*
 * Runs the console compiler as a child process for tests and turns what it prints into a Result or
 * a list of message lines. compileProgram writes a source and makefile from memory, while
 * compileExample copies an example and redirects its makefile; both then go through run(). The
 * compiler must already be built under ORVAN_PROGRAM_DIR.
 */
#include "ConsoleCompilerProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "TestTimeouts.h"

namespace ConsoleCompilerProcess {

Result run(const QString &workingDirectory, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program(), arguments);
    Result result;
    // Also false when the program could not be started, so that case too leaves the exit code at
    // -1. After kill() the second wait lets the child end before QProcess is destroyed.
    if (!process.waitForFinished(scaledTimeout(60000))) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString installedSystemFolder()
{
    return QStringLiteral(ORVAN_PROGRAM_DIR "/Bin");
}

bool useInstalledSystemFolder(QByteArray &makefile)
{
    // Searching with the newline finds "-B" only at the start of a line. A miss gives -1 + 1 = 0;
    // a "-B" on the very first line counts as a miss too.
    const int at = makefile.indexOf("\n-B") + 1;
    if (at == 0)
        return false;
    const int end = makefile.indexOf('\n', at);
    // The line's newline is kept. In "-nx\n-Bold;\n" at is 4 and end is 10, so the six characters
    // "-Bold;" are replaced.
    makefile.replace(at, (end < 0 ? makefile.size() : end) - at, "-B" + QFile::encodeName(installedSystemFolder()) + ';');
    return true;
}

Result compileExample(const QString &name, const QString &folder)
{
    const QDir example(QStringLiteral(ORVAN_SOURCE_DIR "/examples/") + name);
    const QDir target(folder);
    for (const QString &file : example.entryList(QDir::Files)) {
        if (!file.endsWith(QStringLiteral(".omf")))
            QFile::copy(example.filePath(file), target.filePath(file));
    }
    QFile source(example.filePath(name + QStringLiteral(".omf")));
    QByteArray makefile = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    QFile copy(target.filePath(name + QStringLiteral(".omf")));
    // A failed preparation returns the default Result, whose exit code of -1 looks the same as a
    // timeout.
    if (!useInstalledSystemFolder(makefile) || !copy.open(QIODevice::WriteOnly) || copy.write(makefile) != makefile.size())
        return Result();
    // Flushes the makefile to disk before the compiler reads it.
    copy.close();
    return run(folder, {name + QStringLiteral(".omf")});
}

static bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QString program()
{
    return QStringLiteral(ORVAN_PROGRAM_DIR "/OrvanConsoleCompiler");
}

QString writeProgram(const QString &folder, const QByteArray &source, const QByteArray &makefileLines)
{
    const QDir target(folder);
    // Extra lines must each end in a newline, or the "-B" option would be joined to the last of
    // them.
    const QByteArray makefile = "-nprog.orv\n-F4096\n" + makefileLines + "-B" + QFile::encodeName(installedSystemFolder()) + ";\n";
    if (!writeFile(target.filePath(QStringLiteral("prog.orv")), source))
        return QStringLiteral("prog.orv not written");
    if (!writeFile(target.filePath(QStringLiteral("prog.omf")), makefile))
        return QStringLiteral("prog.omf not written");
    return QString();
}

QStringList compileProgram(const QString &folder, const QByteArray &source, const QByteArray &makefileLines)
{
    const QString written = writeProgram(folder, source, makefileLines);
    if (!written.isEmpty())
        return {written};
    const Result result = run(folder, {QStringLiteral("prog.omf")});
    // Only run()'s two special codes are looked at; for other exit codes the messages alone tell
    // the outcome.
    if (result.exitCode == -1)
        return {QStringLiteral("the console compiler did not end in time")};
    if (result.exitCode == -2)
        return {QStringLiteral("the console compiler crashed")};
    QStringList lines;
    for (const QString &line : result.output.split('\n')) {
        if (line.contains(QStringLiteral(" : Error[")) || line.contains(QStringLiteral(" : Warning[")))
            lines << line.trimmed();
    }
    return lines;
}

} // namespace ConsoleCompilerProcess
