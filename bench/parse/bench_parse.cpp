// Scans and parses a generated program of 200,000 lines that uses every statement form,
// both passes of the front end over the intermediate file held in memory, and reports the
// lines per second and the peak memory of the process.
#include "BestOf.h"
#include "compiler/common/Arena.h"
#include "compiler/common/CommonState.h"
#include "compiler/common/CompilerState.h"
#include "compiler/common/MessageTable.h"
#include "compiler/driver/OrvanCompiler.h"
#include "compiler/frontend/DeclarationScan.h"
#include "compiler/frontend/DeviceDrivers.h"
#include "compiler/frontend/FrontendState.h"
#include "compiler/frontend/FunctionDefinitions.h"
#include "compiler/frontend/ParserStacks.h"
#include "compiler/frontend/Scanner.h"
#include "compiler/frontend/Scopes.h"
#include "compiler/frontend/SymbolTable.h"
#include "compiler/frontend/TokenCodes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sys/resource.h>
#include <time.h>

namespace {

// Counts the lines between the opening "?" and the closing "!"; those two are not included.
const int kLines = 200000;

// The routine bodies use the names declared here, such as G, T$, F and OTHER. Removing or renaming
// one makes the bodies refer to something undeclared, and a single compile message makes the
// benchmark fail. Each entry must be one source line, because generateProgram counts entries as
// lines.
const char *const kDeclarations[] = {
    "USER_STACK_SIZE 1024",
    "LONG G, H",
    "CONST LONG K = 5",
    "STRING S$, T$(20)",
    "ARRAY A(10) OF LONG",
    "ARRAY SA(5) OF STRING",
    "DATALABEL DL",
    "REAL R",
    "TASK MAIN",
    "  FIFO F(16) OF LONG",
    "  INSTALL_DEVICE #1, \"UART.ODV\", 9600",
    "  RUN TASK OTHER, 2",
    "END",
    "TASK OTHER",
    "  DATA LONG 1, 2, -3; \"text\"; FILE \"x.bin\", 0, 4",
    "DL::",
    "  NOP",
    "END",
    "INTTASK TICK",
    "  NOP",
    "END",
};

// One routine body; %1 makes its labels unique.
const char *const kBody[] = {
    "  BYTE B",
    "  G = 1 + 2 * (3 - H) / 4 BITAND K",
    "  S$ = \"abc\" + T$",
    "  A(1) = A(2) SHL 1 - -3",
    "  SA(1) = \"x\"",
    "  R = 1.5E3 * R",
    "  IF NOT G > 1 AND H < 2 OR G THEN",
    "    G = 0",
    "  ELSE",
    "    H = 1",
    "  ENDIF",
    "  IF S$ = \"abc\" THEN",
    "    NOP",
    "  ENDIF",
    "  FOR G = 1 TO 10 STEP 2",
    "    H = H + G",
    "  NEXT",
    "  FOR G = 10 DOWNTO 1",
    "  NEXT",
    "  LOOP 5",
    "    H = H - 1",
    "  ENDLOOP",
    "  WHILE H < 10",
    "    H = H + 1",
    "  ENDWHILE",
    "  SWITCH G",
    "  CASE 1:",
    "    H = 1",
    "  CASE -2:",
    "    H = 2",
    "  DEFAULT:",
    "    H = 0",
    "  ENDSWITCH",
    "  SWITCHI H",
    "  CASE 0:",
    "  ENDSWITCH",
    "L%1:",
    "  GOTO L%1",
    "  CALL HELPER(G, H)",
    "  STOP TASK OTHER",
    "  CONT_TASK OTHER",
    "  SET TASK PRIO OTHER, 3",
    "  ENABLE_TSW",
    "  RELEASE_TASK",
    "  WAIT_DURATION 100",
    "  WAIT_NEXT",
    "  PRINT #1, \"G=\", G; H,",
    "  PRINT_USING #1, #2, G",
    "  USING \"##.##\"",
    "  TABS OTHER, \"8\"",
    "  PUT #1, G, \"s\", F",
    "  GET #1, 1, H",
    "  INPUT #1, H",
    "  INPUT_LINE #1, S$",
    "  UNINSTALL_DEVICE #1, 0",
    "  IN 1, H",
    "  OUT 1, 255, 1",
    "  VIRTUAL_OUT 2, 1, 0",
    "  DIR_PIN 1, 0, 1",
    "  DIR PINS 1, 3",
    "  DIR_PORT 1, 255, 15",
    "  LL_IPORT_OUT 1, G",
    "  LL_IPORT_IN 1, H, 15",
    "  LL_IPORT_PULSE 1, 2, G",
    "  SHIFT_OUT 1, 2, 4, G, 8",
    "  SHIFT_IN 1, 2, 4, H, 8, 1",
    "  CLEAR_FIFO F",
    "  PUT_FIFO F, G",
    "  GET_FIFO F, H, ON_ERROR_GOTO L%1",
    "  START_FIFO F, 1, 2",
    "  SET_BIT G, 1",
    "  INV_BIT A(1), 2",
    "  PEEK_FLASH 100, H, 4",
    "  POKE_FLASH 100, S$, 4, ON_ERROR_CALL HELPER",
    "  ERASE_FLASH 0, 100",
    "  CHECK_FLASH 0, L%1",
    "  VERIFY_RAM S$, 4, H",
    "  SET SERIAL NO 1, \"42\"",
    "  SHUT_DOWN",
    "  SHUT_DOWN 1, 2, 3",
    "  RANDOMIZE",
    "  SLEEP UNTIL WAKE",
    "  TOKEN_C0",
    "  ON ERRSUB GOTO L%1",
    "  ON_ERROR_RESET",
    "  SET_INT TICK, 3",
    "  ENABLE_INT 3, 1",
    "  CONFIG_TIMER_INT 1, 2, 3",
    "  SET_DATA_ADDR 100",
    "  RETURN",
};

// Declarations and HELPER make 25 lines, and each routine 92: the 90 of kBody, its SUB and its
// END. So 2173 routines fit into 200,000 lines, and 59 empty lines fill the rest. HELPER comes
// before the routines that call it.
QByteArray generateProgram()
{
    QByteArray text = "?\r\n";
    int lines = 0;
    for (const char *line : kDeclarations) {
        text += line;
        text += "\r\n";
        ++lines;
    }
    text += "SUB HELPER(LONG P, Q)\r\n  LONG L\r\n  L = P + Q\r\nEND\r\n";
    lines += 4;
    const int bodyLines = int(sizeof(kBody) / sizeof(kBody[0]));
    // The condition tests whether a whole routine still fits, so the text is not cut off inside a
    // body and the total cannot pass kLines.
    for (int routine = 0; lines + bodyLines + 2 <= kLines; ++routine) {
        const QByteArray number = QByteArray::number(routine);
        text += "SUB S" + number + "\r\n";
        for (const char *line : kBody) {
            // replace() changes the array it is called on, hence a copy for each line. In routine
            // 7 "L%1:" becomes "L7:" and "GOTO L%1" becomes "GOTO L7"; lines without the marker
            // pass unchanged.
            text += QByteArray(line).replace("%1", number);
            text += "\r\n";
        }
        text += "END\r\n";
        lines += bodyLines + 2;
    }
    while (lines < kLines) {
        text += "\r\n";
        ++lines;
    }
    return text + "!\r\n";
}

// The string comparison of the program's conditions is a built-in function of the system
// image, which this benchmark does not load.
void declareStringEquality()
{
    // Needed for the body line that compares S$ with "abc". Symbol and definition carry the same
    // name, and parameterCount must match the number of addParameter calls. main calls this after
    // initCompilerCore and before the first pass, so the function is known when the conditions are
    // parsed.
    insertSymbol(globalTable(), SP_StdFunc, "=", 1);
    FunctionDefinition *definition = addFunctionDef(builtinDefinitions(), "=", 0, 0, 5, CallFunction, 0);
    addParameter(definition, ParamString, nullptr, false, 0);
    addParameter(definition, ParamString, nullptr, false, 0);
    definition->parameterCount = 2;
}

// The files the program's INSTALL_DEVICE and DATA FILE open, in a folder that stands for the
// source's: the generated installation's drivers and a small data file.
bool prepareSourceFolder(const QTemporaryDir &folder)
{
    const QDir drivers(QStringLiteral(ORVAN_PROGRAM_DIR "/Bin"));
    const QStringList names = drivers.entryList({QStringLiteral("UART.*")}, QDir::Files);
    // The program asks for "UART.ODV", so the first match is copied under that name as well as
    // under its own below. QFile::copy does not overwrite, so a driver file already called exactly
    // UART.ODV would make the second copy fail.
    if (names.isEmpty() || !QFile::copy(drivers.filePath(names.first()), folder.filePath(QStringLiteral("UART.ODV"))))
        return false;
    for (const QString &name : names)
        if (!QFile::copy(drivers.filePath(name), folder.filePath(name)))
            return false;
    QFile data(folder.filePath(QStringLiteral("x.bin")));
    return data.open(QIODevice::WriteOnly) && data.write("abcdefgh") == 8;
}

// The thread's processor time: the figure for one core, whatever else runs on the machine.
qint64 cpuNanoseconds()
{
    // The value has a meaning just as a difference between two calls on the same thread. Time
    // spent waiting, or working on another thread, does not show in it. The cast comes before the
    // multiplication so that the product is computed in 64 bits.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long peakKilobytes()
{
    // Linux gives this figure in kilobytes. It is a high-water mark that does not fall again, so
    // it covers all the runs and the generated text, not one parse.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    char breakFlag = 0;
    OrvanCompiler job(QString(), &breakFlag, OrvanCompiler::englishLanguage);
    int messages = 0;
    // Messages past the fifth are still counted, just not printed. The count is not reset between
    // runs, so one message makes that run and any after it fail.
    QObject::connect(&job, &OrvanCompiler::signalCompileMessage, [&](const QString &text, int, const QString &, int line, int) {
        if (++messages <= 5)
            out << "message at line " << line << ": " << text << "\n";
    });
    initMessageTable();
    QTemporaryDir sourceFolder;
    if (!sourceFolder.isValid() || !prepareSourceFolder(sourceFolder)) {
        out << "cannot prepare the program's folder from " << ORVAN_PROGRAM_DIR << "\n";
        return 1;
    }

    const QByteArray program = generateProgram();
    int result = -1;
    const qint64 best = bestOf(7, [&]() -> qint64 {
        // Each run starts from reset state and an arena of its own, so that symbols and
        // definitions of the run before do not meet the same declarations again. The source
        // directory is set after the resets, so it holds whatever they clear.
        resetCommonState();
        resetFrontendState();
        Arena arena(32768);
        setCurrentArena(&arena);
        compilerState().options.absoluteSourceDirectory = QFile::encodeName(sourceFolder.path());
        // Generating the text, the resets and creating the arena lie outside the measured time;
        // setting up the compiler's tables lies inside it, along with both passes.
        const qint64 start = cpuNanoseconds();
        result = -1;
        // An int thrown by any of these calls abandons the run. The parser's result is then not
        // assigned, so result keeps the -1 set above and the run counts as failed.
        try {
            initCompilerCore();
            declareStringEquality();
            initCharClasses();
            initDriverTable();
            initParserStacks();
            // The source is the same array for every run, generated once before the first, so no
            // run pays for reading a file of this size.
            openSourceData(program);
            runFirstPass();
            result = runParser();
        } catch (int) {
        }
        const qint64 elapsed = cpuNanoseconds() - start;
        // The arena is destroyed when the lambda returns; clearing the pointer first keeps the
        // compiler from holding the address of a dead object.
        setCurrentArena(nullptr);
        return result != 0 || messages > 0 ? -1 : elapsed;
    });
    if (failed(best)) {
        // The result shown is that of the last run made. It can be 0 here, when the parser
        // finished but messages were reported.
        out << "the generated program did not parse cleanly (result " << result << ")\n";
        return 1;
    }
    // Nanoseconds to seconds: a best of 100,000,000 prints as 100.0 ms and 2000000 lines per
    // second.
    const double seconds = double(best) / 1e9;
    out << "lines: " << kLines << ", bytes: " << program.size() << "\n";
    out << "both passes, processor time, best of 7: " << QString::number(seconds * 1000.0, 'f', 1) << " ms, "
        << QString::number(double(kLines) / seconds, 'f', 0) << " lines per second\n";
    // Whole megabytes, rounded down: 65,000 kilobytes print as 63 MB.
    out << "peak memory: " << peakKilobytes() / 1024 << " MB\n";
    return 0;
}
