#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// While it lives, a reader caught in the open of a named pipe, or in a read from it, is let go
// once the time is up: a writer comes, writes nothing and goes, so the reader sees an empty file.
// A test of code that must never open the pipe then fails instead of hanging.
class PipeWatchdog
{
public:
    PipeWatchdog(const QString &path, int milliseconds)
        : m_path(QFile::encodeName(path))
        , m_thread([this, milliseconds] { watch(milliseconds); })
    {
    }
    ~PipeWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

private:
    void watch(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_released; }))
            return;
        // Without a reader the open fails at once; a reader that comes later is let go as well.
        while (!m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_released; })) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::thread m_thread;
};
