#include "help/StdinReaderWorker.h"

#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>

StdinReaderWorker::StdinReaderWorker(int inputFd)
    : inputFd(inputFd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
}

StdinReaderWorker::~StdinReaderWorker()
{
    stop();
    if (wakeRead >= 0)
        close(wakeRead);
    if (wakeWrite >= 0)
        close(wakeWrite);
}

QByteArray StdinReaderWorker::takeData()
{
    QMutexLocker locker(&mutex);
    QByteArray data = buffer;
    buffer.clear();
    return data;
}

void StdinReaderWorker::stop()
{
    if (!isRunning())
        return;
    const char wake = 0;
    while (write(wakeWrite, &wake, 1) < 0 && errno == EINTR) {
    }
    wait();
}

void StdinReaderWorker::appendLines(const QByteArray &lines)
{
    bool wasEmpty;
    {
        QMutexLocker locker(&mutex);
        wasEmpty = buffer.isEmpty();
        buffer.append(lines);
    }
    // One pending notification is enough: the taker empties the whole buffer, so a flood
    // of lines does not flood the GUI thread with calls that would find nothing.
    if (wasEmpty)
        emit signalReadyRead();
}

void StdinReaderWorker::run()
{
    if (wakeRead < 0)
        return;
    QByteArray pending;
    char chunk[4096];
    for (;;) {
        pollfd fds[2] = {{inputFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0 || (fds[0].revents & POLLNVAL))
            return;
        if (fds[0].revents == 0)
            continue;
        const ssize_t count = read(inputFd, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0) {
            // End of input: a last line without line end still counts; the viewer keeps running.
            if (!pending.isEmpty())
                appendLines(pending);
            return;
        }
        pending.append(chunk, static_cast<int>(count));
        const int end = pending.lastIndexOf('\n') + 1;
        if (end > 0) {
            appendLines(pending.left(end));
            pending.remove(0, end);
        }
    }
}
