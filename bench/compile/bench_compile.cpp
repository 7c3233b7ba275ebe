// The whole compile of a generated program of 100,000 lines (or the count given as the first
// argument) through the console compiler of the build (or of the folder given second)
// (preprocessing, both passes, linking and writing the run file), beside luac5.4 -p on a
// Lua program of the same line count. Reports lines per second and the peak memory of
// each child process; the best of five runs counts.
#include "BestOf.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

int kLines = 100000;
const int kRuns = 5;

// One routine: declarations, expressions, every control statement, a label and a jump.
const char *const kBody[] = {
    "  LONG V, W", "  V = 1 + 2 * (3 - W) / 4", "  IF V > 1 THEN", "    W = 0", "  ELSE", "    W = 1", "  ENDIF",
    "  FOR V = 1 TO 10 STEP 2", "    W = W + V", "  NEXT", "  LOOP 5", "    W = W - 1", "  ENDLOOP",
    "  WHILE W < 10", "    W = W + 1", "  ENDWHILE", "  SWITCH V", "  CASE 1:", "    W = 1", "  DEFAULT:",
    "    W = 0", "  ENDSWITCH", "L%1:", "  GOTO L%1", "  WAIT_DURATION 100", "  RELEASE_TASK",
};

// Lines of text joined with the line end, padded with empty lines to exactly kLines.
QByteArray padded(QByteArray text, int lines, const char *lineEnd)
{
    while (lines++ < kLines)
        text += lineEnd;
    return text;
}

QByteArray orvanProgram()
{
    const int bodyLines = int(sizeof kBody / sizeof kBody[0]);
    QByteArray text;
    int lines = 0;
    for (int routine = -1; lines + bodyLines + 2 <= kLines; ++routine) {
        const QByteArray number = routine < 0 ? QByteArray("M") : QByteArray::number(routine);
        text += routine < 0 ? "TASK MAIN\r\n" : "SUB S" + number + "\r\n";
        for (const char *line : kBody)
            text += QByteArray(line).replace("%1", number) + "\r\n";
        text += "END\r\n";
        lines += bodyLines + 2;
    }
    return padded(text, lines, "\r\n");
}

QByteArray luaProgram()
{
    const char *const body[] = {
        "  local v, w = 0, 0", "  v = 1 + 2 * (3 - w) / 4", "  if v > 1 then", "    w = 0", "  else", "    w = 1",
        "  end", "  for i = 1, 10, 2 do", "    w = w + i", "  end", "  for i = 1, 5 do", "    w = w - 1", "  end",
        "  while w < 10 do", "    w = w + 1", "  end", "  if v == 1 then", "    w = 1", "  else", "    w = 0",
        "  end", "  ::l%1::", "  if w > 100 then goto l%1 end", "  os.time()", "  coroutine.yield()",
    };
    const int bodyLines = int(sizeof body / sizeof body[0]);
    QByteArray text;
    int lines = 0;
    for (int routine = 0; lines + bodyLines + 2 <= kLines; ++routine) {
        const QByteArray number = QByteArray::number(routine);
        text += "function s" + number + "()\n";
        for (const char *line : body)
            text += QByteArray(line).replace("%1", number) + "\n";
        text += "end\n";
        lines += bodyLines + 2;
    }
    return padded(text, lines, "\n");
}

struct Measure
{
    double seconds = 0;  // wall clock
    long peakKilobytes = 0;
    int status = -1;
};

double wallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the program in the folder with its output discarded; the child's own peak memory.
Measure run(const QByteArray &program, const std::vector<QByteArray> &arguments, const QByteArray &folder)
{
    std::vector<char *> argv{const_cast<char *>(program.constData())};
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const QByteArray here = QDir::currentPath().toLocal8Bit();
    Measure measure;
    if (chdir(folder.constData()) != 0)
        return measure;
    const double start = wallSeconds();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        rusage usage{};
        int status = 0;
        wait4(child, &status, 0, &usage);
        measure.seconds = wallSeconds() - start;
        measure.peakKilobytes = usage.ru_maxrss;
        measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (chdir(here.constData()) != 0)
        measure.status = -1;
    return measure;
}

bool failed(const Measure &m)
{
    return m.status != 0;
}

bool operator<(const Measure &a, const Measure &b)
{
    return a.seconds < b.seconds;
}

Measure best(const QByteArray &program, const std::vector<QByteArray> &arguments, const QByteArray &folder)
{
    return bestOf(kRuns, [&] { return run(program, arguments, folder); });
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void report(QTextStream &out, const char *what, const Measure &m)
{
    if (m.status != 0) {
        out << what << ": failed with exit status " << m.status << "\n";
        return;
    }
    out << what << ": " << kLines << " lines in " << QString::number(m.seconds * 1000, 'f', 1) << " ms, "
        << QString::number(kLines / m.seconds, 'f', 0) << " lines/s, peak memory "
        << QString::number(m.peakKilobytes / 1024.0, 'f', 1) << " MB\n";
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream out(stdout);
    if (argc > 1)
        kLines = QByteArray(argv[1]).toInt();
    const QByteArray programDir = argc > 2 ? QByteArray(argv[2]) : QByteArray(ORVAN_PROGRAM_DIR);
    if (kLines <= 0) {
        out << "usage: bench_compile [lines [program folder]]\n";
        return 1;
    }
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray makefile = "-nbench.orv\n-m1\n-F4096\n-B" + programDir + "/Bin;\n";
    if (!dir.isValid() || !writeFile(dir.filePath("bench.orv"), orvanProgram()) || !writeFile(dir.filePath("bench.omf"), makefile)
        || !writeFile(dir.filePath("bench.lua"), luaProgram())) {
        out << "cannot write the generated programs\n";
        return 1;
    }
    const Measure compile = best(programDir + "/OrvanConsoleCompiler", {"bench.omf"}, folder);
    report(out, "OrvanConsoleCompiler", compile);
    if (compile.status == 0 && !QFile::exists(dir.filePath("bench.ovr")))
        out << "OrvanConsoleCompiler wrote no run file\n";
    report(out, "luac5.4 -p", best("/usr/bin/luac5.4", {"-p", "bench.lua"}, folder));
    return compile.status == 0 ? 0 : 1;
}
