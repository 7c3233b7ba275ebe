#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The build's console compiler as a child process of a test, and makefiles pointed at the
// generated installation.
namespace ConsoleCompilerProcess {

struct Result
{
    int exitCode = -1; // -1 when it did not end in time, -2 when it crashed
    QString output;    // its standard output
    QString errors;    // its standard error
};

// The build's console compiler.
QString program();

// Runs the console compiler with the arguments in the folder and waits for its end.
Result run(const QString &workingDirectory, const QStringList &arguments);

// The folder that holds the generated installation's system files.
QString installedSystemFolder();

// Replaces the makefile's first "-B" line by one that names only the generated installation;
// false when the makefile has no such line.
bool useInstalledSystemFolder(QByteArray &makefile);

// Copies an example of the source tree (its sources, data files and makefile <name>.omf) into the folder,
// points the makefile at the generated installation and compiles it; the compiler's output
// comes back, and the run file stands in the folder when it reports no error.
Result compileExample(const QString &name, const QString &folder);

// Writes the source as prog.orv and its makefile prog.omf into the folder, the extra makefile
// lines standing before the generated installation's "-B" line, and compiles it; the error and
// warning lines of the output come back trimmed. A file that cannot be written, a compiler that
// does not end in time or crashes comes back as a line of its own, so that no comparison with
// the expected messages passes by accident.
// Writes the source as prog.orv and its makefile prog.omf as compileProgram does, without
// compiling; empty, or what could not be written.
QString writeProgram(const QString &folder, const QByteArray &source, const QByteArray &makefileLines = QByteArray());

QStringList compileProgram(const QString &folder, const QByteArray &source, const QByteArray &makefileLines = QByteArray());

} // namespace ConsoleCompilerProcess
