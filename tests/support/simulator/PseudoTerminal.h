#pragma once

#include <QByteArray>
#include <QString>

// The module's end of a pseudo-terminal pair; the environment opens the slave device path
// as its serial port. A slave descriptor is held open so that the line stays up between
// the environment's open and close.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    bool open();
    void close();
    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterDescriptor() const { return m_master; }
    // Descriptor of the held slave end, for reading the line settings the port applied.
    int slaveDescriptor() const { return m_slave; }

    // Whatever has arrived, without waiting.
    QByteArray readAvailable();
    // Waits up to msecs for at least count bytes.
    QByteArray readAtLeast(int count, int msecs);
    bool write(const QByteArray &bytes);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
