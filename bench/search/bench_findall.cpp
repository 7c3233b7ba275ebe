// Finds all occurrences of a fixed word in a generated 100 MB tree of sources and, in the same
// run on the same tree, counts its lines with grep -rcF. The tree lives in a temporary folder
// that is removed at the end. The two run in turn, nine times each (or BENCH_RUNS); prints
// every run's wall times and their ratio, and the medians.
#include "Median.h"
#include "editor/SearchEngine.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace {

// Processor time, user and system, of this process or of its waited-for children.
double processorMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

const qint64 kTreeBytes = 100LL * 1000 * 1000;
const int kFileBytes = 250 * 1000;
const char kWord[] = "SetPortPin";

QByteArray fileContents(int seed)
{
    const char *const body[] = {
        "  count = ABS(-12) + 0fh + 101b + 17o + 1.5 ' numbers of every form\n",
        "  PRINT \"Gr\xfc\xdf"
        "e & \", count; text$\n",
        "  IF count > 10 THEN\n",
        "    text$ = \"a\\\"b\" + \"c\"\n",
        "  ENDIF\n",
        "  x = 1.2.3 + y(2) * 3k\n",
        "  FOR i = 0 TO 15 : NEXT i\n",
    };
    QByteArray bytes;
    bytes.reserve(kFileBytes + 100);
    for (int line = 0; bytes.size() < kFileBytes; ++line) {
        if ((line + seed) % 50 == 0)
            bytes += "  SetPortPin(2, 1) ' drive the LED\n";
        else
            bytes += body[(line * 7 + seed) % (sizeof(body) / sizeof(body[0]))];
    }
    return bytes;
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
    for (qint64 written = 0, n = 0; written < kTreeBytes; ++n) {
        const QString folder = dir.filePath(QStringLiteral("module%1").arg(n / 40));
        QDir().mkpath(folder);
        SearchFile file;
        file.path = folder + QStringLiteral("/source%1.bas").arg(n);
        QFile disk(file.path);
        const QByteArray bytes = fileContents(static_cast<int>(n));
        if (!disk.open(QIODevice::WriteOnly) || disk.write(bytes) != bytes.size())
            return 1;
        written += bytes.size();
        files << file;
    }
    out << "tree: " << files.size() << " files, " << kTreeBytes / 1000000 << " MB in " << dir.path() << "\n";
    out.flush();

    SearchEngine engine;
    SearchResultSet last;
    QObject::connect(&engine, &SearchEngine::signalFinished, [&](const SearchResultSet &results) { last = results; });
    SearchRequest request;
    request.runId = 1;
    request.expression = QString::fromLatin1(kWord);
    request.caseSensitive = true;
    request.files = files;
    // The engine's find all and grep run in turn, so that a change in the machine's load meets
    // both alike; every run's ratio is printed, as the target holds for each of them.
    const int runs = std::max(9, qEnvironmentVariableIntValue("BENCH_RUNS"));
    std::vector<double> engineMs, grepMs, ratios, engineCpuMs, grepCpuMs;
    int engineHits = 0;
    qint64 grepLines = 0;
    for (int run = 0; run < runs; ++run) {
        // The results of the run before are kept until here, as a results view keeps them until
        // the next search; giving them back is no part of the search.
        last = SearchResultSet();
        QElapsedTimer timer;
        const double selfBefore = processorMs(RUSAGE_SELF);
        timer.start();
        engine.slotSearch(request);
        engineMs.push_back(timer.nsecsElapsed() / 1e6);
        engineCpuMs.push_back(processorMs(RUSAGE_SELF) - selfBefore);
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
        grepCpuMs.push_back(processorMs(RUSAGE_CHILDREN) - childrenBefore);
        grepLines = 0;
        for (const QByteArray &line : grep.readAllStandardOutput().split('\n'))
            grepLines += line.mid(line.lastIndexOf(':') + 1).toLongLong();
        ratios.push_back(engineMs.back() / grepMs.back());
        out << "run " << run + 1 << ": engine " << QString::number(engineMs.back(), 'f', 1) << " ms, grep -rcF "
            << QString::number(grepMs.back(), 'f', 1) << " ms, ratio " << QString::number(ratios.back(), 'f', 2)
            << " (processor time: engine " << QString::number(engineCpuMs.back(), 'f', 1) << " ms, grep "
            << QString::number(grepCpuMs.back(), 'f', 1) << " ms)\n";
        out.flush();
    }
    out << "find all (engine): median " << QString::number(median(engineMs), 'f', 1) << " ms, " << engineHits << " hits\n";
    out << "grep -rcF:         median " << QString::number(median(grepMs), 'f', 1) << " ms, " << grepLines << " lines\n";
    out << "ratio engine/grep: median " << QString::number(median(ratios), 'f', 2) << ", highest "
        << QString::number(*std::max_element(ratios.begin(), ratios.end()), 'f', 2) << "\n";
    return engineHits == grepLines ? 0 : 1;
}
