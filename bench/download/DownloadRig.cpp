#include "DownloadRig.h"

#include "RunFileFixture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Runs the event loop until the condition holds: the debugger lives in this thread, as in the
// environment's window, and its queued signals are handled as they come. A loop that slept
// between rounds of events would add its sleep to every command of a download.
template <typename Condition>
bool waitFor(Condition condition, int msecs)
{
    QDeadlineTimer deadline(msecs);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || deadline.hasExpired())
            loop.quit();
    });
    check.start(1);
    if (!condition())
        loop.exec();
    return condition();
}

} // namespace

DownloadRig::~DownloadRig()
{
    close();
}

bool DownloadRig::open(const QStringList &switches)
{
    close();
    m_module = std::make_unique<SimulatorProcess>();
    if (!m_module->start(switches))
        return false;
    m_serial = std::make_unique<SerialConnection>();
    if (!m_serial->open(m_module->devicePath()))
        return false;
    m_debugger = std::make_unique<OrvanDebugger>(m_serial.get());
    // As in the environment's window: received bytes go from the serial worker straight to the
    // link thread, not round through this thread first.
    m_serial->moveToThread(m_debugger.get());
    m_debugger->startThread();
    return true;
}

bool DownloadRig::close()
{
    bool ended = true;
    if (m_debugger) {
        m_debugger->shutdown();
        ended = m_debugger->wait(30000) && m_debugger->isRunFinished();
    }
    m_debugger.reset();
    m_serial.reset();
    m_module.reset();
    return ended;
}

bool DownloadRig::readStatus(int msecs)
{
    QSignalSpy ready(m_debugger.get(), &OrvanDebugger::signalOrvanInfoReady);
    QSignalSpy errors(m_debugger.get(), &OrvanDebugger::signalErrorCode);
    QSignalSpy failures(m_debugger.get(), &OrvanDebugger::signalFinalTimeout);
    if (m_debugger->readModuleStatus() != 0)
        return false;
    waitFor([&] { return ready.count() + errors.count() + failures.count() > 0; }, msecs);
    return ready.count() == 1 && waitFor([&] { return !m_debugger->isBusy(); }, msecs);
}

DownloadRig::Outcome DownloadRig::download(const QString &programFile, int msecs)
{
    QSignalSpy done(m_debugger.get(), &OrvanDebugger::signalDownloadEndReady);
    QSignalSpy errors(m_debugger.get(), &OrvanDebugger::signalErrorCode);
    QSignalSpy failures(m_debugger.get(), &OrvanDebugger::signalFinalTimeout);
    const int started = m_debugger->download(programFile, 0);
    if (started != 0)
        return Outcome::Failed;
    const bool ended = waitFor([&] { return done.count() + errors.count() + failures.count() > 0; }, msecs)
                       && waitFor([&] { return !m_debugger->isBusy(); }, msecs);
    if (!ended)
        return Outcome::Hung;
    return done.count() == 1 && errors.isEmpty() && failures.isEmpty() ? Outcome::Done : Outcome::Failed;
}

bool DownloadRig::runUntil(const std::function<bool()> &condition, int msecs)
{
    return waitFor(condition, msecs);
}

bool DownloadRig::writeProgram(const QString &path, int generation, quint32 size, quint32 sectorSize)
{
    QByteArray bytes(int(size), '\0');
    QRandomGenerator random(size);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    RunFile::Contents contents = RunFileFixture::contents(generation, {{".OVDATA", 0, bytes}}, sectorSize);
    return RunFileFixture::write(path, contents);
}
