#include "compiler/driver/OrvanCompiler.h"
#include "console/OrvanConsoleCompiler.h"
#include "console/Utf8LocaleCodec.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

[[noreturn]] void compileAndExit(const QString &makefile, int outputLevel)
{
    OrvanConsoleCompiler console(makefile, outputLevel);
    console.compile();
    // Ends without destructors: the job has closed its files before it reported its end, and
    // the system frees the process at once, while the destructors and exit handlers of the
    // libraries would first fault in code pages that nothing else touches.
    std::fflush(stdout);
    std::_Exit(console.exitCode());
}

} // namespace

int main(int argc, char *argv[])
{
    // Blocks up to a megabyte come from the heap, which keeps what is freed for the next
    // request: a block mapped on its own faults in fresh pages. The process is short-lived.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    Utf8LocaleCodec::install();
    // The script engine that folds the preprocessor's expressions needs the application
    // object; its event loop is never run.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.1"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvan Console Compiler"));

    // The usual call names just the makefile, which the parser would give back as its only
    // positional argument: the parser's code and tables are pages the compile need not touch.
    if (argc == 2 && argv[1][0] != '-')
        compileAndExit(QString::fromLocal8Bit(argv[1]), 0);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("makefile"), QStringLiteral("Orvan-Basic makefile"));
    const QCommandLineOption helpOption({QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Displays help on commandline options."));
    parser.addOption(helpOption);
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption levelOption(
        {QStringLiteral("o"), QStringLiteral("outputlevel")},
        QStringLiteral("Output level <level>.\n0 = show all\n1 = disable info\n 2 = disable info & warnings\n"
                       "3 = disable info, warnings & errors "),
        QStringLiteral("level"));
    parser.addOption(levelOption);
    // An unknown option is not an error: the compile goes on with what was understood.
    parser.parse(QCoreApplication::arguments());

    if (parser.isSet(helpOption)) {
        printLine(parser.helpText());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("%s %s\n%s %s\n", QCoreApplication::applicationName().toLocal8Bit().constData(),
                    QCoreApplication::applicationVersion().toLocal8Bit().constData(),
                    OrvanCompiler::name().toLocal8Bit().constData(),
                    OrvanCompiler::version().toLocal8Bit().constData());
        std::fflush(stdout);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        printLine(QCoreApplication::translate("OrvanConsoleCompiler", "Missing parameter makefile\n"));
        printLine(parser.helpText());
        return 2;
    }

    compileAndExit(positional.first(), OrvanConsoleCompiler::outputLevelOf(parser.value(levelOption)));
}
