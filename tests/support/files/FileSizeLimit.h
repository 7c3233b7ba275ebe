#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, a write past the given size fails as it would on a full disk: the limit is
// lowered and the signal that would end the process at the limit is ignored; both are restored
// when it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_saved.rlim_cur = m_saved.rlim_max = RLIM_INFINITY;
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_saved) != 0)
            return;
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_saved;
    void (*m_savedHandler)(int) = SIG_DFL;
    bool m_active = false;
};
