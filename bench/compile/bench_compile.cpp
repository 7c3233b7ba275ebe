// The whole compile of a generated program of 100,000 lines (or the count given as the first
// argument) through the console compiler of the build (or of the folder given second)
// (preprocessing, both passes, code generation, linking and writing the run file), beside
// luac5.4 -p on a Lua program of the same line count. The generated program uses every
// statement family and calls every subroutine, so that all of them are generated; it must
// compile without errors, or the benchmark fails. Reports the processor time, wall time and
// peak memory of each compiler and the ratios. The two run in turn, nine times each, so that
// a change in the machine's load meets both alike: the best times count, and the median of the
// peak memory, which the kernel reads only approximately in any one run. Both compilers run
// under child_usage, which measures their peak memory fairly.
#include "ChildMeasure.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

int kLines = 100000;
const int kRuns = 9;

// Globals of every type, MAIN with the device, FIFO, FLASH data, error handler and task
// statements, a second task and an error handler; MAIN calls S0.
const char *const kHead[] = {
    "' Generated: every statement family, every subroutine called.",
    "BYTE GB",
    "WORD GW",
    "LONG GL, GM",
    "REAL GR",
    "STRING GS$(20)",
    "ARRAY GA(10) OF LONG",
    "ARRAY GT$(3) OF STRING(8)",
    "CONST LONG K = 7",
    "TASK MAIN",
    "  FIFO F(16) OF LONG",
    "  STRING N$",
    "  INSTALL_DEVICE #1, \"UART\"",
    "  ON_ERRTASK_GOTO FAILED",
    "  ON_ERRTASK_CALL HANDLER",
    "  DATA BYTE 1, 2, 3",
    "  PUT_FIFO F, 1",
    "  GET_FIFO F, GL",
    "  RUN_TASK WORKER, 3",
    "%call S0(GL, K, N$)",
    "FAILED:",
    "  RESTART_PROG",
    "END",
    "TASK WORKER",
    "  WAIT_NEXT",
    "  RELEASE_TASK",
    "END",
    "SUB HANDLER",
    "  ON_ERROR_RESET",
    "END",
};

// Subroutine %1: expressions of every type with strings and functions, every control
// statement, device and port statements, task control and waits, a label and a jump, and
// the call of subroutine %2. It has five symbol-table slots in 95 lines, so a program of a
// million lines stays within the run file's 65,535 slots.
const char *const kBody[] = {
    "SUB S%1(LONG X, Y; STRING T$)",
    "  LONG V",
    "  V = X + Y * (3 - GL) / 4",
    "  GR = GR * 1.5 + V",
    "  GB = GB + 1",
    "  GW = GW BITAND 255 SHL 2 BITOR 3 BITXOR GB SHR 1",
    "  GA(3) = GA(2) + V",
    "  GS$ = T$ + \"ab\"",
    "  GT$(1) = MID$(GS$, 1, 2)",
    "  V = LEN(GS$)",
    "  IF V > 1 AND GL < 5 THEN",
    "    GL = 0",
    "  ELSE",
    "    GL = 1",
    "  ENDIF",
    "  FOR V = 1 TO 10 STEP 2",
    "    GL = GL + V",
    "  NEXT",
    "  FOR V = 10 DOWNTO 1",
    "    GM = GM - 1",
    "  NEXT",
    "  LOOP 5",
    "    GL = GL - 1",
    "  ENDLOOP",
    "  WHILE GL < 10",
    "    GL = GL + 1",
    "  ENDWHILE",
    "  IF GR > 2.5 THEN",
    "    GR = GR / 2",
    "  ENDIF",
    "  V = GA(V BITAND 7) * 3 - GL / 5 + GB",
    "  GM = GM + V * 2",
    "  GR = GR - 0.25 * V",
    "  GS$ = GS$ + T$",
    "  FOR V = 0 TO 3",
    "    GA(V) = GA(V) + X",
    "    IF GA(V) > 1000 THEN",
    "      GA(V) = 0",
    "    ENDIF",
    "  NEXT",
    "  LOOP Y",
    "    GW = GW + 1",
    "    WHILE GW > 500",
    "      GW = GW - 100",
    "    ENDWHILE",
    "  ENDLOOP",
    "  SWITCH GB",
    "  CASE 1:",
    "    GM = 10",
    "  CASE 2:",
    "    GM = 20",
    "  CASE 3:",
    "    GM = 30",
    "  DEFAULT:",
    "    GM = 0",
    "  ENDSWITCH",
    "  SWITCH V",
    "  CASE 1:",
    "    GL = 1",
    "  DEFAULT:",
    "    GL = 0",
    "  ENDSWITCH",
    "  SWITCH T$",
    "  CASE \"ON\":",
    "    GL = 2",
    "  ENDSWITCH",
    "  SWITCHI V",
    "  CASE 3:",
    "    GL = 3",
    "  ENDSWITCH",
    "  PRINT #1, \"V=\", V;",
    "  PRINT_USING #1, \"x\", GL + 1, TAB(4), GS$ + \"y\"",
    "  INPUT #1, GM",
    "  PEEK_FLASH GL, GM, 4",
    "  DIR_PORT 1, 255",
    "  IN 1, GM",
    "  LL_IPORT_OUT 1, 3",
    "  SHIFT_OUT 1, 2, 3, GL, 8",
    "  USING \"##.#\"",
    "  PUT #1, V",
    "  GET #1, 4, GM",
    "  SET_BIT GL, 3",
    "  OUT 1, 255, V",
    "  SET_TASK_PRIO WORKER, 2",
    "  STOP_TASK WORKER",
    "  CONT_TASK WORKER",
    "  WAIT_DURATION 100",
    "  WAIT_CLOCK 100",
    "L%1:",
    "  IF GL > 100 THEN",
    "    GOTO L%1",
    "  ENDIF",
    "%call S%2(V, 7, GS$)",
    "  RETURN",
    "END",
};

// The same shape in Lua: globals, a main chunk calling s0, functions calling the next one.
const char *const kLuaHead[] = {
    "gb, gw, gl, gm, gr, gs = 0, 0, 0, 0, 0.0, \"\"",
    "ga, gt = {}, {}",
    "local k = 7",
    "%call s0(gl, k, \"\")",
};

const char *const kLuaBody[] = {
    "function s%1(x, y, t)",
    "  local v = x + y * (3 - gl) / 4",
    "  gr = gr * 1.5 + v",
    "  gb = gb + 1",
    "  gw = ((gw & 255) << 2 | 3) ~ (gb >> 1)",
    "  ga[3] = (ga[2] or 0) + v",
    "  gs = t .. \"ab\"",
    "  gt[1] = string.sub(gs, 1, 2)",
    "  v = #gs",
    "  if v > 1 and gl < 5 then",
    "    gl = 0",
    "  else",
    "    gl = 1",
    "  end",
    "  for i = 1, 10, 2 do",
    "    gl = gl + i",
    "  end",
    "  for i = 10, 1, -1 do",
    "    gm = gm - 1",
    "  end",
    "  for i = 1, 5 do",
    "    gl = gl - 1",
    "  end",
    "  while gl < 10 do",
    "    gl = gl + 1",
    "  end",
    "  ::l%1::",
    "  if gl > 100 then goto l%1 end",
    "  os.time()",
    "  coroutine.yield()",
    "%call s%2(v, 7, gs)",
    "end",
};

template <size_t N>
int countOf(const char *const (&)[N])
{
    return int(N);
}

// The head, then as many routines as fit into kLines, each calling the next; the last one
// calls nothing. Padded with empty lines to exactly kLines.
template <size_t H, size_t B>
QByteArray generate(const char *const (&head)[H], const char *const (&body)[B], const QByteArray &noCall,
                    const char *lineEnd)
{
    const int routines = qMax(0, (kLines - int(H)) / int(B));
    const auto line = [&](const char *text, int routine) {
        QByteArray result(text);
        if (result.startsWith("%call"))
            result = routine + 1 < routines ? "  CALL" + result.mid(5) : noCall;
        return result.replace("%1", QByteArray::number(routine)).replace("%2", QByteArray::number(routine + 1)) + lineEnd;
    };
    QByteArray text;
    for (const char *headLine : head)
        text += line(headLine, -1);
    for (int routine = 0; routine < routines; ++routine) {
        for (const char *bodyLine : body)
            text += line(bodyLine, routine);
    }
    for (int lines = int(H) + routines * int(B); lines < kLines; ++lines)
        text += lineEnd;
    return text;
}

QByteArray orvanProgram()
{
    return generate(kHead, kBody, "  NOP", "\r\n");
}

QByteArray luaProgram()
{
    QByteArray text = generate(kLuaHead, kLuaBody, "  v = v + 1", "\n");
    // Lua spells a call without CALL.
    return text.replace("  CALL ", "  ");
}

using Measure = ChildMeasure;

bool failed(const Measure &m)
{
    return m.failed();
}

// The best times and the median peak memory of the runs, or the first failed run.
Measure figures(const std::vector<Measure> &runs)
{
    if (runs.empty())
        return Measure();
    const auto failedRun = std::find_if(runs.begin(), runs.end(), [](const Measure &m) { return failed(m); });
    if (failedRun != runs.end())
        return *failedRun;
    Measure result = runs.front();
    std::vector<long> peaks;
    for (const Measure &m : runs) {
        result.seconds = std::min(result.seconds, m.seconds);
        result.processorSeconds = std::min(result.processorSeconds, m.processorSeconds);
        peaks.push_back(m.peakKilobytes);
    }
    std::nth_element(peaks.begin(), peaks.begin() + long(peaks.size() / 2), peaks.end());
    result.peakKilobytes = peaks[peaks.size() / 2];
    return result;
}

Measure run(const QString &program, const QStringList &arguments, const QString &folder, const QString &outputFile)
{
    return runMeasured(QStringLiteral(CHILD_USAGE), program, arguments, folder, outputFile);
}

void report(QTextStream &out, const char *what, const Measure &m)
{
    if (m.status != 0) {
        out << what << ": failed with exit status " << m.status << "\n";
        return;
    }
    out << what << ": " << kLines << " lines, processor " << QString::number(m.processorSeconds * 1000, 'f', 1)
        << " ms, wall " << QString::number(m.seconds * 1000, 'f', 1) << " ms, "
        << QString::number(kLines / m.processorSeconds, 'f', 0) << " lines/s, peak memory "
        << QString::number(m.peakKilobytes / 1024.0, 'f', 1) << " MB\n";
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    if (argc > 1)
        kLines = QByteArray(argv[1]).toInt();
    const QString programDir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ORVAN_PROGRAM_DIR);
    if (kLines <= 0) {
        out << "usage: bench_compile [lines [program folder]]\n";
        return 1;
    }
    QTemporaryDir dir;
    // The module's standard flash, enlarged for long programs so that their code fits.
    const QByteArray flashEnd = QByteArray::number(qBound<qint64>(0x800000ll, 0x400000ll + 64ll * kLines, 0xFFFFFFFFll));
    const QByteArray makefile = "-nbench.orv\n-m1\n-F4096\n-Es" + flashEnd + "\n-B" + programDir.toLocal8Bit() + "/Bin;\n-D"
                                + programDir.toLocal8Bit() + "/Bin\n";
    if (!dir.isValid() || !writeBenchFile(dir.filePath("bench.orv"), orvanProgram()) || !writeBenchFile(dir.filePath("bench.omf"), makefile)
        || !writeBenchFile(dir.filePath("bench.lua"), luaProgram())) {
        out << "cannot write the generated programs\n";
        return 1;
    }
    const QString compilerOutput = dir.filePath("compiler-output.txt");
    std::vector<Measure> compileRuns;
    std::vector<Measure> luacRuns;
    for (int i = 0; i < kRuns; ++i) {
        compileRuns.push_back(run(programDir + "/OrvanConsoleCompiler", {"bench.omf"}, dir.path(), compilerOutput));
        luacRuns.push_back(run("/usr/bin/luac5.4", {"-p", "bench.lua"}, dir.path(), dir.filePath("luac-output.txt")));
        if (failed(compileRuns.back()) || failed(luacRuns.back()))
            break;
    }
    const Measure compile = figures(compileRuns);
    const Measure luac = figures(luacRuns);
    report(out, "OrvanConsoleCompiler", compile);
    // A compile that reports errors measures the wrong thing: say so and fail.
    const QByteArray output = readBenchFile(compilerOutput);
    for (const QByteArray &line : output.split('\n')) {
        if (line.contains("Error[") || line.contains("Warning["))
            out << "  " << line.trimmed() << "\n";
    }
    if (!output.contains("Total number of errors: 0\n") || !QFile::exists(dir.filePath("bench.ovr"))) {
        out << "OrvanConsoleCompiler did not compile the generated program without errors\n";
        return 1;
    }
    report(out, "luac5.4 -p", luac);
    if (failed(compile) || failed(luac))
        return 1;
    out << "ratio (OrvanConsoleCompiler / luac5.4 -p): processor time "
        << QString::number(compile.processorSeconds / luac.processorSeconds, 'f', 2) << ", wall time "
        << QString::number(compile.seconds / luac.seconds, 'f', 2) << ", peak memory "
        << QString::number(double(compile.peakKilobytes) / double(luac.peakKilobytes), 'f', 2) << "\n";
    return 0;
}
