// Time from process start to the first expose of the main window, and peak memory, best of 5,
// for OrvanIDE and for an empty main window as the reference. Each run starts in a fresh home,
// so no settings file is read. Run with QT_QPA_PLATFORM=offscreen or under xvfb-run.
#include "BestOf.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Figure
{
    qint64 milliseconds = -1;
    qint64 peakKiB = 0;
    bool failed() const { return milliseconds < 0; }
    bool operator<(const Figure &other) const { return milliseconds < other.milliseconds; }
};

bool failed(const Figure &figure)
{
    return figure.failed();
}

Figure startOnce(const QStringList &arguments)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/startup_probe"), arguments);
    Figure figure;
    while (probe.waitForReadyRead(30000) || probe.canReadLine()) {
        if (!probe.canReadLine())
            continue;
        const QByteArray line = probe.readLine().trimmed();
        if (line.startsWith("exposed ")) {
            figure.milliseconds = clock.elapsed();
            figure.peakKiB = line.mid(8).toLongLong();
            break;
        }
    }
    if (!probe.waitForFinished(30000))
        probe.kill();
    return figure;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const Figure ide = bestOf(5, [] { return startOnce({}); });
    const Figure reference = bestOf(5, [] { return startOnce({QStringLiteral("--reference")}); });
    if (ide.failed() || reference.failed()) {
        out << "a start did not reach the first expose\n";
        return 1;
    }
    out << "OrvanIDE start to first expose: " << ide.milliseconds << " ms (target 300 ms), peak memory "
        << ide.peakKiB / 1024 << " MiB\n";
    out << "empty main window (reference):  " << reference.milliseconds << " ms, peak memory "
        << reference.peakKiB / 1024 << " MiB\n";
    return 0;
}
