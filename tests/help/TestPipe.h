/*
 * Holds both ends of a pipe, so that a test can feed bytes in and end the input by closing the
 * writer.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

// A pipe whose read end stands in for the viewer's standard input.
struct TestPipe
{
    int readFd = -1;
    int writeFd = -1;
    TestPipe()
    {
        int fds[2];
        // The flag keeps both ends out of programs started later through exec.
        if (pipe2(fds, O_CLOEXEC) != 0)
            qFatal("pipe failed");
        readFd = fds[0];
        writeFd = fds[1];
    }
    ~TestPipe()
    {
        closeWriter();
        close(readFd);
    }
    void write(const QByteArray &bytes)
    {
        qint64 done = 0;
        // A single write may take only part of the bytes, so the rest is sent again.
        while (done < bytes.size()) {
            const ssize_t n = ::write(writeFd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0)
                qFatal("pipe write failed");
            done += n;
        }
    }
    void closeWriter()
    {
        if (writeFd >= 0)
            close(writeFd);
        // Makes a second call, such as the one from the destructor, do nothing.
        writeFd = -1;
    }
};
