/*
 * Runs the simulator as a child and talks to it in text lines over its standard streams.
 * readOutput() sorts the incoming lines into the device path, the received bodies and a general
 * list, and waitForLine() takes its matches out of that list. Since start() returns true only when
 * the path is known, devicePath() can be used right after it.
 */
#include "SimulatorProcess.h"

#include "TestTimeouts.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

SimulatorProcess::SimulatorProcess(QObject *parent)
    : QObject(parent)
{
    m_process.setProgram(QStringLiteral(ORVAN_SIMULATOR_PROGRAM));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &SimulatorProcess::readOutput);
}

SimulatorProcess::~SimulatorProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The child is killed and given up to two seconds to end before the QProcess member is
        // destroyed.
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool SimulatorProcess::start()
{
    m_process.start();
    if (!m_process.waitForStarted(scaledTimeout(10000)))
        return false;
    // A loaded machine can take far longer than usual to start the simulator; only its end or
    // the deadline stops the wait for the device path.
    QDeadlineTimer deadline(scaledTimeout(10000));
    // An early exit of the child ends the wait at once instead of using up the deadline.
    while (m_devicePath.isEmpty() && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        readOutput();
    }
    return !m_devicePath.isEmpty();
}

bool SimulatorProcess::start(const QStringList &switches)
{
    if (!start())
        return false;
    for (const QString &line : switches) {
        if (!control(line)) {
            qWarning("switch not taken: %s", qPrintable(line));
            return false;
        }
    }
    return true;
}

void SimulatorProcess::readOutput()
{
    // Only whole lines are taken; a partial one stays in the process buffer until its newline
    // arrives, so extra calls do no harm.
    while (m_process.canReadLine()) {
        // Its lines carry paths, in the local encoding the simulator reads and writes them in.
        const QString line = QString::fromLocal8Bit(m_process.readLine()).chopped(1);
        if (line.startsWith(QLatin1String("pty ")))
            m_devicePath = line.mid(4);
        else if (line.startsWith(QLatin1String("rx ")))
            m_received << line.mid(3);
        m_lines << line;
    }
}

bool SimulatorProcess::waitForLine(const QString &line, int msecs)
{
    QDeadlineTimer deadline(msecs);
    while (!m_lines.contains(line)) {
        if (deadline.hasExpired())
            return false;
        // The short event loop lets readyReadStandardOutput reach readOutput(), which is what adds
        // lines to m_lines.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // One match is used up per wait, so sending "nak 2" twice needs two "ok nak 2" lines. Bodies
    // in m_received are not affected.
    m_lines.removeOne(line);
    return true;
}

bool SimulatorProcess::control(const QString &line)
{
    m_process.write((line + '\n').toLocal8Bit());
    return waitForLine("ok " + line, scaledTimeout(30000));
}

bool SimulatorProcess::waitForExit(int msecs)
{
    // A process that has already ended counts as success, for which waitForFinished() alone would
    // return false.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(msecs);
}

QStringList SimulatorProcess::linesStartingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : m_lines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}
