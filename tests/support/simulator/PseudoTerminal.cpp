/*
 * Opens both ends of a pseudo-terminal in non-blocking mode and moves raw bytes through the
 * master. open() must succeed before any transfer; reads take what is there, while waiting is done
 * with poll() in readAtLeast() and write().
 */
#include "PseudoTerminal.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return false;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        close();
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios settings{};
    if (m_slave < 0 || tcgetattr(m_slave, &settings) != 0) {
        close();
        return false;
    }
    // Raw mode turns off echo, line editing and newline translation, which would otherwise alter
    // binary frames.
    cfmakeraw(&settings);
    tcsetattr(m_slave, TCSANOW, &settings);
    return true;
}

void PseudoTerminal::close()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    // Resetting both descriptors lets close() run again, as the destructor does after an explicit
    // close.
    m_slave = -1;
    m_master = -1;
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        // An empty line makes the non-blocking read return -1, which ends the loop just as an
        // error does.
        if (got <= 0)
            break;
        bytes.append(buffer, int(got));
    }
    return bytes;
}

QByteArray PseudoTerminal::readAtLeast(int count, int msecs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    // The result can be longer than count, or shorter once the time is up.
    while (bytes.size() < count && clock.elapsed() < msecs) {
        pollfd waiting{m_master, POLLIN, 0};
        if (::poll(&waiting, 1, int(msecs - clock.elapsed())) > 0)
            bytes.append(readAvailable());
    }
    return bytes;
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return false;
            // A full buffer is waited on in slices of 100 ms, then the write resumes at the first
            // unsent byte.
            pollfd waiting{m_master, POLLOUT, 0};
            ::poll(&waiting, 1, 100);
            continue;
        }
        done += int(wrote);
    }
    return true;
}
