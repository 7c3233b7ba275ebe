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
};

// Runs the console compiler with the arguments in the folder and waits for its end.
Result run(const QString &workingDirectory, const QStringList &arguments);

// The folder that holds the generated installation's system files.
QString installedSystemFolder();

// Replaces the makefile's first "-B" line by one that names only the generated installation;
// false when the makefile has no such line.
bool useInstalledSystemFolder(QByteArray &makefile);

// Copies an example of the source tree (its .orv files and makefile <name>.omf) into the folder,
// points the makefile at the generated installation and compiles it; the compiler's output
// comes back, and the run file stands in the folder when it reports no error.
Result compileExample(const QString &name, const QString &folder);

} // namespace ConsoleCompilerProcess
