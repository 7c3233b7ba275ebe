// Writes our default installation into the program folder of the build tree.
#include "installation/catalog/FunctionCatalog.h"
#include "installation/generator/InstallationWriter.h"

#include <QCoreApplication>
#include <QTextStream>

// Runs the steps as one chain that stops at the first failure and prints its text. The function
// list is read first, since the system files and the instruction list are made from it. Exit code
// 2 means a wrong argument count, 1 a failed step.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    if (arguments.size() != 3) {
        err << "usage: orvan_make_installation <data folder> <program folder>\n";
        return 2;
    }
    QVector<BuiltinFunctionSpec> functions;
    QString error;
    if (!FunctionCatalog::read(arguments[1] + QStringLiteral("/functions.csv"), functions, error)
        || !InstallationWriter::writeSystemFiles(arguments[2], functions, error)
        || !InstallationWriter::writeDriverFiles(arguments[2], error)
        || !InstallationWriter::writeInstructionList(arguments[2], functions, error)) {
        err << "orvan_make_installation: " << error << '\n';
        return 1;
    }
    return 0;
}
