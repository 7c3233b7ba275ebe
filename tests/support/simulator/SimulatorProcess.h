#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

// The module simulator as a child process of a test: its device path, its fault switches,
// and the command bodies it has received.
class SimulatorProcess : public QObject
{
    Q_OBJECT
public:
    explicit SimulatorProcess(QObject *parent = nullptr);
    ~SimulatorProcess() override;

    bool start();
    // Starts and sends the fault switches in turn; false, after saying which, at the first one
    // the simulator does not take.
    bool start(const QStringList &switches);
    QString devicePath() const { return m_devicePath; }
    // Sends one switch line and waits until the simulator has taken it.
    bool control(const QString &line);
    // Bodies of the command frames received so far, "\xNN" for unprintable bytes.
    QStringList received() const { return m_received; }
    bool waitForLine(const QString &line, int msecs);
    // The reported lines that begin with prefix, in order.
    QStringList linesStartingWith(const QString &prefix) const;
    bool waitForExit(int msecs);

private:
    void readOutput();

    QProcess m_process;
    QString m_devicePath;
    QStringList m_lines;
    QStringList m_received;
};
