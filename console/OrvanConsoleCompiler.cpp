/*
 * Runs one compile job and turns its signals into text on standard output and an exit code. The
 * slots are connected directly, so each runs inside the job's emit and prints before the job goes
 * on. The message slot filters by output level and remembers error lines; the finished slot joins
 * that memory with the error count, so an error line must arrive before the end signal to affect
 * the exit code.
 */
#include "console/OrvanConsoleCompiler.h"

#include "compiler/common/DecimalText.h"
#include "compiler/driver/OrvanCompiler.h"
#include "platform/ConsoleBreak.h"
#include "platform/ExactCaseFileInfo.h"

#include <cstdio>

namespace {
const char *const typeWords[] = {"Info", "Warning", "Error"};
}

void printLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

OrvanConsoleCompiler::OrvanConsoleCompiler(QString makefile, int outputLevel)
    : m_makefile(std::move(makefile))
    , m_outputLevel(outputLevel)
{
}

int OrvanConsoleCompiler::outputLevelOf(const QString &value)
{
    // Text that is not wholly a number, such as "2x", leaves ok false and gives 0, the level that
    // shows everything.
    bool ok = false;
    const int level = value.toInt(&ok);
    return ok && level >= 1 && level <= 3 ? level : 0;
}

void OrvanConsoleCompiler::compile()
{
    OrvanCompiler job(m_makefile, &m_breakFlag, OrvanCompiler::englishLanguage);
    job.setProcessEndsAfterRun(true);
    // After the job cleared the byte: a signal from here on stops this compile.
    ConsoleBreak::install(&m_breakFlag);
    connect(&job, &OrvanCompiler::signalFinished, this, &OrvanConsoleCompiler::slotCompileFinished, Qt::DirectConnection);
    connect(&job, &OrvanCompiler::signalCompileMessage, this, &OrvanConsoleCompiler::slotCompileMessage,
            Qt::DirectConnection);
    job.run();
}

void OrvanConsoleCompiler::slotCompileFinished(int errorCount, int warningCount)
{
    printLine(QLatin1String("\nTotal number of errors: ") + decimalText(errorCount)
              + QLatin1String("\nTotal number of warnings: ") + decimalText(warningCount) + QLatin1Char('\n'));
    m_exitCode = errorCount > 0 || m_errorLineReceived ? 1 : 0;
}

void OrvanConsoleCompiler::slotCompileMessage(QString message, int errorNumber, QString filename, int lineNumber,
                                              int messageType)
{
    // Noted before the level filter: at level 3 an error line is not printed, yet still makes the
    // exit code 1.
    if (messageType == 2)
        m_errorLineReceived = true;
    if (messageType >= 0 && messageType <= 2) {
        if (messageType < m_outputLevel)
            return;
        printLine(filename + QLatin1Char('(') + decimalText(lineNumber) + QLatin1String(") : ")
                  + QLatin1String(typeWords[messageType]) + QLatin1Char('[') + decimalText(errorNumber)
                  + QLatin1String("]: ") + message + QLatin1Char('\n'));
    } else if (messageType == 3 && m_outputLevel == 0) {
        // Type 3 carries no line number or type word.
        printLine(message + fileNameInPath(filename) + QLatin1Char('\n'));
    }
}
