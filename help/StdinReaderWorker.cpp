#include "help/StdinReaderWorker.h"

#include <QMutexLocker>

#include <cerrno>
#include <cstring>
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
        // Cut only at twice the bound, so that a flood moves each byte a bounded number of times.
        if (buffer.size() > 2 * maxPendingBytes) {
            // Lines are far shorter than the bound, so a line start lies within the newest bytes.
            const int lineStart = buffer.indexOf('\n', buffer.size() - maxPendingBytes - 1) + 1;
            buffer.remove(0, lineStart);
        }
    }
    // One pending notification is enough: the taker empties the whole buffer, so a flood
    // of lines does not flood the GUI thread with calls that would find nothing.
    if (wasEmpty)
        emit signalReadyRead();
}

// Each byte is looked at once, however long a line grows and however it is split over reads.
void StdinReaderWorker::gatherLines(const char *bytes, int count)
{
    QByteArray lines;
    const char *const end = bytes + count;
    while (bytes < end) {
        const auto *lineFeed = static_cast<const char *>(std::memchr(bytes, '\n', size_t(end - bytes)));
        const char *const pieceEnd = lineFeed ? lineFeed : end;
        const int pieceLength = int(pieceEnd - bytes);
        if (!lineTooLong && pieceLength > maxLineLength - partialLine.size()) {
            lineTooLong = true;
            partialLine.clear();
        }
        if (!lineTooLong)
            partialLine.append(bytes, pieceLength);
        if (!lineFeed)
            break;
        lines += partialLine;
        lines += '\n';
        partialLine.clear();
        lineTooLong = false;
        bytes = lineFeed + 1;
    }
    if (!lines.isEmpty())
        appendLines(lines);
}

void StdinReaderWorker::run()
{
    if (wakeRead < 0)
        return;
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
            if (lineTooLong)
                appendLines(QByteArrayLiteral("\n"));
            else if (!partialLine.isEmpty())
                appendLines(partialLine);
            return;
        }
        gatherLines(chunk, int(count));
    }
}
