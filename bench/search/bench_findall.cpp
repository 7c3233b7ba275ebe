// Finds all occurrences of a routine's name in a generated 100 MB tree of sources, as a user's
// project tree holds them, and, in the same run on the same tree, counts the lines that hold it
// with grep -rcF. The tree lives in a temporary folder that is removed at the end.
//
// The tree: folders of modules with subfolders, sources and include files of sizes spread as in
// real projects (most of a few kilobytes, some of hundreds, a few of megabytes), indented with
// spaces or tabs, about a third of them with CR LF line ends, comments with umlauts (Latin-1),
// string literals, long table lines, and names that begin like the one searched for. The name is
// used in a part of the files only, each with a density of its own, at most once per line, so
// that the engine's hits and grep's lines must agree.
//
// The tree is written to the disk and read once before the runs, so that no run meets the
// writing of it. The two run in turn, nine times each (or BENCH_RUNS), the engine first, without a run to warm up;
// prints the machine's load, every run's wall and processor times, the best, median and worst
// ratio of the wall times, the medians of the processor times and their ratio, and the first
// search of the process beside the later ones, with the pages each touched for the first time.
#include "Median.h"
#include "editor/SearchEngine.h"
#include "platform/ProcessorCount.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Processor time, user and system, of this process or of its waited-for children.
double processorMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Pages this process touched for the first time: each costs the system a fault to supply.
double pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_minflt + usage.ru_majflt);
}

QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> fields = file.readAll().split(' ');
    return QString::fromLatin1(fields.mid(0, 3).join(' '));
}

const qint64 kTreeBytes = 100LL * 1000 * 1000;
const char kWord[] = "SetPortPin";

const char *const kNames[] = {"count", "speed", "motorState", "ledMask", "pulseWidth", "timeout",
                              "retries", "i", "level", "sensor", "checksum", "portState",
                              "stepCount", "lastKey", "duty", "position", "target", "errorCode"};
const char *const kStrings[] = {"text$", "command$", "reply$", "line$", "name$"};
// Routines of the tree, several of which begin like the name searched for.
const char *const kRoutines[] = {"SetPort", "SetPortMode", "ReadPortPin", "InitUart", "SendByte",
                                 "ReadAdc", "WaitTicks", "UpdateDisplay", "SetPwm", "PortPinToggle",
                                 "SetPortP", "ClearPort", "StepMotor"};
// Latin-1, as the sources of the environment are stored by default.
const char *const kComments[] = {"Z\xe4hler zur\xfc"
                                 "cksetzen",
                                 "wait for the motor to settle",
                                 "Gr\xf6\xdf"
                                 "e des Puffers pr\xfc"
                                 "fen",
                                 "\xdc"
                                 "BERLAUF abfangen",
                                 "drive the LED of the port",
                                 "keep the pulse within its limits",
                                 "TODO: calibrate once the new board is here",
                                 "Stra\xdf"
                                 "e, Ma\xdf und Gewicht",
                                 "the sensor answers within 20 ms"};

class SourceWriter
{
public:
    SourceWriter(QRandomGenerator &random, int targetBytes, int hitEvery)
        : random(random)
        , target(targetBytes)
        , hitEvery(hitEvery)
        , lineEnd(random.bounded(3) == 0 ? "\r\n" : "\n")
        , indentUnit(random.bounded(4) == 0 ? "\t" : (random.bounded(2) ? "  " : "    "))
    {
    }

    QByteArray write()
    {
        bytes.reserve(target + 400);
        emitLine(QByteArray("' ") + pick(kComments));
        emitLine("#INCLUDE \"pins.inc\"");
        emitLine(QByteArray("#DEFINE ") + QByteArray(pick(kNames)).toUpper() + "_LIMIT " + number(1000));
        emitLine("");
        while (bytes.size() < target)
            writeRoutine();
        return bytes;
    }

    int hitCount() const { return hits; }

private:
    const char *pick(const char *const *list, int size) { return list[random.bounded(size)]; }
    template <int N>
    const char *pick(const char *const (&list)[N])
    {
        return pick(list, N);
    }
    QByteArray number(int limit) { return QByteArray::number(random.bounded(limit)); }

    void emitLine(const QByteArray &text)
    {
        bytes += indent;
        bytes += text;
        bytes += lineEnd;
    }

    void writeRoutine()
    {
        emitLine(QByteArray("SUB ") + pick(kRoutines) + number(100) + "(LONG " + pick(kNames) + "; BYTE " + pick(kNames) + ")");
        indent += indentUnit;
        emitLine(QByteArray("LONG ") + pick(kNames) + ", " + pick(kNames));
        const int statements = 10 + random.bounded(60);
        for (int i = 0; i < statements && bytes.size() < target; ++i)
            writeStatement(0);
        indent.chop(indentUnit.size());
        emitLine("END SUB");
        emitLine("");
    }

    void writeStatement(int depth)
    {
        if (hitEvery > 0 && random.bounded(hitEvery) == 0) {
            ++hits;
            emitLine(QByteArray(random.bounded(2) ? "CALL " : "") + kWord + "(" + pick(kNames) + ", " + number(8) + ", 1)" + (random.bounded(2) ? QByteArray("   ' ") + pick(kComments) : QByteArray()));
            return;
        }
        switch (random.bounded(depth < 2 ? 12 : 8)) {
        case 0:
        case 1:
            emitLine(QByteArray(pick(kNames)) + " = " + pick(kNames) + " * " + number(256) + " + " + pick(kNames));
            break;
        case 2:
            emitLine(QByteArray(pick(kNames)) + " = ABS(" + pick(kNames) + " - " + number(100) + ") / 2   ' " + pick(kComments));
            break;
        case 3:
            emitLine(QByteArray("CALL ") + pick(kRoutines) + number(100) + "(" + pick(kNames) + ", " + number(16) + ")");
            break;
        case 4:
            emitLine(QByteArray("PRINT \"") + pick(kComments) + ": \"; " + pick(kNames) + "; " + pick(kStrings));
            break;
        case 5:
            emitLine(QByteArray("' ") + pick(kComments));
            break;
        case 6:
            emitLine(QByteArray(pick(kStrings)) + " = LEFT$(" + pick(kStrings) + ", " + number(40) + ") + \"" + pick(kComments) + "\"");
            break;
        case 7:
            if (random.bounded(20) == 0) {
                QByteArray table = "DATA ";
                for (int k = 40 + random.bounded(60); k > 0; --k)
                    table += number(65536) + (k > 1 ? ", " : "");
                emitLine(table);
            } else {
                emitLine("");
            }
            break;
        case 8:
        case 9:
            emitLine(QByteArray("IF ") + pick(kNames) + " > " + number(1000) + " THEN");
            block(depth);
            if (random.bounded(2)) {
                emitLine("ELSE");
                block(depth);
            }
            emitLine("ENDIF");
            break;
        case 10:
            emitLine(QByteArray("FOR ") + pick(kNames) + " = 0 TO " + number(64));
            block(depth);
            emitLine(QByteArray("NEXT"));
            break;
        default:
            emitLine(QByteArray("WHILE ") + pick(kNames) + " < " + pick(kNames));
            block(depth);
            emitLine("ENDWHILE");
            break;
        }
    }

    void block(int depth)
    {
        indent += indentUnit;
        for (int k = 1 + random.bounded(6); k > 0; --k)
            writeStatement(depth + 1);
        indent.chop(indentUnit.size());
    }

    QRandomGenerator &random;
    const int target;
    const int hitEvery;
    const QByteArray lineEnd;
    const QByteArray indentUnit;
    QByteArray indent;
    QByteArray bytes;
    int hits = 0;
};

// Sizes spread around a median of 10 KB, from a few hundred bytes to 3 MB.
int fileSize(QRandomGenerator &random)
{
    const double u1 = 1.0 - random.generateDouble();
    const double u2 = random.generateDouble();
    const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    return int(qBound(300.0, 10000.0 * std::exp(1.3 * normal), 3e6));
}

// Writes the tree; false when a file cannot be written.
bool writeTree(const QString &root, QVector<SearchFile> &files, qint64 &expectedHits)
{
    const char *const subfolders[] = {"", "/lib", "/drivers/uart", "/drivers/adc", "/test", "/old"};
    QRandomGenerator random(67);
    expectedHits = 0;
    for (qint64 written = 0, n = 0; written < kTreeBytes; ++n) {
        const QString folder = root + QStringLiteral("/module%1").arg(n / 90, 2, 10, QLatin1Char('0')) + QString::fromLatin1(subfolders[random.bounded(6)]);
        if (!QDir().mkpath(folder))
            return false;
        // Two files in five use the name, each at a density of its own.
        const int hitEvery = random.bounded(5) < 2 ? 8 << random.bounded(7) : 0;
        SourceWriter writer(random, fileSize(random), hitEvery);
        const QByteArray bytes = writer.write();
        SearchFile file;
        file.path = folder + (random.bounded(4) == 0 ? QStringLiteral("/defs%1.inc") : QStringLiteral("/unit%1.orv")).arg(n);
        QFile disk(file.path);
        if (!disk.open(QIODevice::WriteOnly) || disk.write(bytes) != bytes.size())
            return false;
        written += bytes.size();
        expectedHits += writer.hitCount();
        files << file;
    }
    return true;
}

QString ms(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QVector<SearchFile> files;
    qint64 expectedHits = 0;
    if (!writeTree(dir.path(), files, expectedHits)) {
        out << "cannot write the tree in " << dir.path() << "\n";
        return 1;
    }
    // The tree's pages go to the disk now, not while the first runs read them, and are read once,
    // as the files of a user's tree have been read before: the first read of a page just written
    // costs more than any later one, and would fall on whichever side reads first.
    const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::syncfs(folder) != 0)
        out << "the tree could not be written to the disk before the runs\n";
    if (folder >= 0)
        ::close(folder);
    for (const SearchFile &file : qAsConst(files)) {
        QFile disk(file.path);
        if (!disk.open(QIODevice::ReadOnly) || disk.readAll().size() != disk.size())
            return 1;
    }
    out << "tree: " << files.size() << " files, " << kTreeBytes / 1000000 << " MB, " << expectedHits << " lines with \""
        << kWord << "\", in " << dir.path() << "\n";
    out << "machine: " << QThread::idealThreadCount() << " processors, " << usableProcessorCount()
        << " of them usable here, load " << machineLoad() << "\n";
    out.flush();

    SearchEngine engine;
    SearchResultSet last;
    QObject::connect(&engine, &SearchEngine::signalFinished, [&](const SearchResultSet &results) { last = results; });
    SearchRequest request;
    request.runId = 1;
    request.expression = QString::fromLatin1(kWord);
    request.caseSensitive = true;
    request.codecName = QStringLiteral("ISO 8859-1");
    request.files = files;
    // The engine's find all and grep run in turn, so that a change in the machine's load meets
    // both alike; every run's ratio is printed, as the target holds for each of them.
    const int runs = std::max(9, qEnvironmentVariableIntValue("BENCH_RUNS"));
    std::vector<double> engineMs, grepMs, ratios, engineCpu, grepCpu, engineFaults;
    int engineHits = 0;
    qint64 grepLines = 0;
    for (int run = 0; run < runs; ++run) {
        // The results of the run before are kept until here, as a results view keeps them until
        // the next search; giving them back is no part of the search.
        last = SearchResultSet();
        QElapsedTimer timer;
        const double selfBefore = processorMs(RUSAGE_SELF);
        const double faultsBefore = pageFaults();
        timer.start();
        engine.slotSearch(request);
        engineMs.push_back(timer.nsecsElapsed() / 1e6);
        const double engineCpuMs = processorMs(RUSAGE_SELF) - selfBefore;
        engineFaults.push_back(pageFaults() - faultsBefore);
        engineCpu.push_back(engineCpuMs);
        const double childrenBefore = processorMs(RUSAGE_CHILDREN);
        engineHits = last.hitCount();

        QProcess grep;
        timer.start();
        grep.start(QStringLiteral("grep"), {QStringLiteral("-rcF"), QString::fromLatin1(kWord), dir.path()});
        if (!grep.waitForFinished(600000) || grep.exitCode() != 0) {
            out << "grep failed\n";
            return 1;
        }
        grepMs.push_back(timer.nsecsElapsed() / 1e6);
        const double grepCpuMs = processorMs(RUSAGE_CHILDREN) - childrenBefore;
        grepCpu.push_back(grepCpuMs);
        grepLines = 0;
        for (const QByteArray &line : grep.readAllStandardOutput().split('\n'))
            grepLines += line.mid(line.lastIndexOf(':') + 1).toLongLong();
        ratios.push_back(engineMs.back() / grepMs.back());
        out << "run " << run + 1 << ": engine " << ms(engineMs.back()) << " ms, grep -rcF " << ms(grepMs.back())
            << " ms, ratio " << QString::number(ratios.back(), 'f', 2) << " (processor time: engine " << ms(engineCpuMs)
            << " ms, grep " << ms(grepCpuMs) << " ms; load " << machineLoad() << ")\n";
        out.flush();
    }
    out << "find all (engine): median " << ms(median(engineMs)) << " ms, " << engineHits << " hits\n";
    out << "grep -rcF:         median " << ms(median(grepMs)) << " ms, " << grepLines << " lines\n";
    out << "ratio engine/grep: best " << QString::number(*std::min_element(ratios.begin(), ratios.end()), 'f', 2)
        << ", median " << QString::number(median(ratios), 'f', 2) << ", worst "
        << QString::number(*std::max_element(ratios.begin(), ratios.end()), 'f', 2) << "\n";
    out << "processor time: engine median " << ms(median(engineCpu)) << " ms, grep median " << ms(median(grepCpu))
        << " ms, ratio " << QString::number(median(engineCpu) / median(grepCpu), 'f', 2) << "\n";
    // The first search of the process starts the workers and takes their buffers; a later one
    // finds them.
    const std::vector<double> laterMs(engineMs.begin() + 1, engineMs.end());
    const std::vector<double> laterCpu(engineCpu.begin() + 1, engineCpu.end());
    const std::vector<double> laterFaults(engineFaults.begin() + 1, engineFaults.end());
    if (!laterMs.empty())
        out << "first search: " << ms(engineMs.front()) << " ms wall, " << ms(engineCpu.front()) << " ms processor, "
            << engineFaults.front() << " page faults; later searches: median " << ms(median(laterMs)) << " ms wall, "
            << ms(median(laterCpu)) << " ms processor, " << median(laterFaults) << " page faults\n";
    out << "machine load at the end: " << machineLoad() << "\n";
    return engineHits == grepLines && grepLines == expectedHits ? 0 : 1;
}
