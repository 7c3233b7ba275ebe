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
    // A line holds one keyword, and no keyword comes near this many bytes before its line feed.
    // A longer line is handed over as an empty one: its text is dropped as it arrives, so no
    // sender can make the viewer keep or scan more than this of one line.
    static constexpr int maxLineLength = 4096;
    // Lines wait here while the window is busy; of a flood only the newest are kept, since the
    // viewer shows the last keyword that came and no sender may make it hold more than twice this.
    static constexpr int maxPendingBytes = 256 * maxLineLength;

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
    void gatherLines(const char *bytes, int count);
    void appendLines(const QByteArray &lines);

    QMutex mutex;
    QByteArray buffer;
    const int inputFd;
    int wakeRead = -1;
    int wakeWrite = -1;
    // The line read so far, up to its line feed; the worker thread's alone.
    QByteArray partialLine;
    bool lineTooLong = false;
};
