#pragma once

#include <QByteArray>
#include <QFile>

// The most memory the process holds between its construction and a call of growth, beyond what
// it held at the start: the system's peak of the process is started anew from what it holds then.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        m_reset = refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
        m_start = statusKilobytes("VmRSS");
    }

    bool isMeasuring() const { return m_reset && m_start > 0; }
    // In kilobytes.
    qint64 growth() const { return statusKilobytes("VmHWM") - m_start; }

private:
    // A value of the process's status in kilobytes, -1 when it is not there.
    static qint64 statusKilobytes(const QByteArray &key)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(key + ':'))
                return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

    bool m_reset = false;
    qint64 m_start = -1;
};
