#pragma once

#include <QByteArray>
#include <QMutex>
#include <QThread>

#include <unistd.h>

// Reads lines from a file descriptor (standard input by default) in a thread of its own
// and gathers them, line ends included, until the GUI thread takes them.
class StdinReaderWorker : public QThread
{
    Q_OBJECT

public:
    explicit StdinReaderWorker(int inputFd = STDIN_FILENO);
    ~StdinReaderWorker() override;

    QByteArray takeData();
    // Ends the thread even while it waits for input that may never come; returns when it has ended.
    void stop();

signals:
    void signalReadyRead();

protected:
    void run() override;

private:
    void appendLines(const QByteArray &lines);

    QMutex mutex;
    QByteArray buffer;
    const int inputFd;
    int wakeRead = -1;
    int wakeWrite = -1;
};
