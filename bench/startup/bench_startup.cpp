// The start of OrvanIDE to its window's first painted frame, beside an empty main window that
// links Qt Widgets alone, in turn, nine times each (or BENCH_RUNS); medians of the processor
// time, the wall time and the peak memory. Before the runs one start of the environment that is
// not counted writes the settings file, so every counted start is a later start, as a user's
// are. The settings and the runtime folder live in a home of the benchmark's own. With a file
// as its argument, a third start takes its turn: the environment opening that file, whose
// difference to the start without it is what opening the file costs. With BENCH_BASELINE
// naming the folder of another build's startup_probe (the build before a change), that probe
// takes its turn as well, so a change is measured against its baseline in one alternated run.
// Run under xvfb-run with a window manager, or with QT_QPA_PLATFORM=offscreen.
#include "Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

struct Figure
{
    double wallMs = -1;
    double processorMs = 0;
    double peakMiB = 0;
    bool failed() const { return wallMs < 0; }
};

QString machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '))
                                          : QStringLiteral("unknown");
}

// A program of this folder by its name, or a path as it is.
Figure startOnce(const QString &program, const QTemporaryDir &home, const QStringList &arguments = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    // A runtime folder of its own: under the shared default, a start with a file would hand the
    // file to any other instance of the user's that happens to run, and paint nothing.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    QProcess probe;
    probe.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    probe.start(program.contains(QLatin1Char('/')) ? program
                                                   : QCoreApplication::applicationDirPath() + QLatin1Char('/') + program,
                arguments);
    Figure figure;
    while (probe.waitForReadyRead(60000) || probe.canReadLine()) {
        if (!probe.canReadLine())
            continue;
        const QList<QByteArray> fields = probe.readLine().trimmed().split(' ');
        if (fields.size() == 3 && fields[0] == "painted") {
            figure.wallMs = clock.nsecsElapsed() / 1e6;
            figure.processorMs = fields[1].toDouble() / 1e3;
            figure.peakMiB = fields[2].toDouble() / 1024;
            break;
        }
    }
    if (!probe.waitForFinished(60000)) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    return figure;
}

double medianOf(const std::vector<Figure> &runs, double Figure::*field)
{
    std::vector<double> values;
    for (const Figure &figure : runs)
        values.push_back(figure.*field);
    return median(values);
}

QString medians(const std::vector<Figure> &runs)
{
    return QStringLiteral("processor %1 ms, wall %2 ms, peak memory %3 MiB")
        .arg(medianOf(runs, &Figure::processorMs), 0, 'f', 1)
        .arg(medianOf(runs, &Figure::wallMs), 0, 'f', 1)
        .arg(medianOf(runs, &Figure::peakMiB), 0, 'f', 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir ideHome;
    QTemporaryDir referenceHome;
    QTemporaryDir fileHome;
    QTemporaryDir baselineHome;
    if (!ideHome.isValid() || !referenceHome.isValid() || !fileHome.isValid() || !baselineHome.isValid())
        return 1;
    const QString baselineDir = qEnvironmentVariable("BENCH_BASELINE");
    const QString baseline = baselineDir.isEmpty() ? QString() : QDir(baselineDir).absoluteFilePath(QStringLiteral("startup_probe"));
    out << "load before: " << machineLoad() << "\n";
    if (startOnce(QStringLiteral("startup_probe"), ideHome).failed()
        || startOnce(QStringLiteral("startup_probe"), fileHome).failed()
        || (!baseline.isEmpty() && startOnce(baseline, baselineHome).failed())) {
        out << "the first start did not reach a painted window\n";
        return 1;
    }
    const int runs = std::max(9, qEnvironmentVariableIntValue("BENCH_RUNS"));
    const QStringList file = application.arguments().mid(1, 1);
    std::vector<Figure> ide, reference, withFile, before;
    for (int run = 0; run < runs; ++run) {
        ide.push_back(startOnce(QStringLiteral("startup_probe"), ideHome));
        if (!baseline.isEmpty())
            before.push_back(startOnce(baseline, baselineHome));
        reference.push_back(startOnce(QStringLiteral("startup_reference"), referenceHome));
        if (!file.isEmpty())
            withFile.push_back(startOnce(QStringLiteral("startup_probe"), fileHome, file));
        if (ide.back().failed() || reference.back().failed() || (!file.isEmpty() && withFile.back().failed())
            || (!baseline.isEmpty() && before.back().failed())) {
            out << "a start did not reach a painted window\n";
            return 1;
        }
        out << "run " << run + 1 << ": OrvanIDE " << QString::number(ide.back().processorMs, 'f', 1) << " ms processor, "
            << QString::number(ide.back().wallMs, 'f', 1) << " ms wall; empty main window "
            << QString::number(reference.back().processorMs, 'f', 1) << " ms processor, "
            << QString::number(reference.back().wallMs, 'f', 1) << " ms wall\n";
        out.flush();
    }
    out << "OrvanIDE, later start to the first painted frame: " << medians(ide) << "\n";
    out << "empty main window (reference):                   " << medians(reference) << "\n";
    out << "ratio: processor "
        << QString::number(medianOf(ide, &Figure::processorMs) / medianOf(reference, &Figure::processorMs), 'f', 2)
        << ", wall " << QString::number(medianOf(ide, &Figure::wallMs) / medianOf(reference, &Figure::wallMs), 'f', 2)
        << "\n";
    if (!baseline.isEmpty()) {
        out << "baseline " << baseline << ": " << medians(before) << "\n";
        out << "baseline ratio: processor "
            << QString::number(medianOf(before, &Figure::processorMs) / medianOf(reference, &Figure::processorMs), 'f', 2)
            << ", wall "
            << QString::number(medianOf(before, &Figure::wallMs) / medianOf(reference, &Figure::wallMs), 'f', 2) << "\n";
    }
    if (!file.isEmpty()) {
        out << "OrvanIDE opening " << file.first() << ": " << medians(withFile) << "\n";
        out << "opening the file: processor "
            << QString::number(medianOf(withFile, &Figure::processorMs) - medianOf(ide, &Figure::processorMs), 'f', 1)
            << " ms, wall "
            << QString::number(medianOf(withFile, &Figure::wallMs) - medianOf(ide, &Figure::wallMs), 'f', 1) << " ms\n";
    }
    out << "load after: " << machineLoad() << "\n";
    return 0;
}
