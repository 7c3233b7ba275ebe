#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// One end of a stream connection over a Unix domain socket, driven by the event loop. Writes
// go out at once as far as the socket takes them, the rest when it takes more; what the peer
// sent stays readable after it has gone.
class LocalStreamSocket : public QObject
{
    Q_OBJECT
public:
    explicit LocalStreamSocket(QObject *parent = nullptr);
    ~LocalStreamSocket() override;

    // A listener accepts or refuses at once; only one whose queue is full is waited for, at
    // most msecs. Emits signalConnected or signalError before it returns.
    void connectToPath(const QString &path, int msecs);
    bool isConnected() const;
    // -1 while unconnected.
    int descriptor() const;

    qint64 bytesAvailable() const;
    QByteArray readAll();
    qint64 bytesToWrite() const;
    void write(const QByteArray &bytes);
    // True once everything written has gone to the peer.
    bool waitForBytesWritten(int msecs);
    // True when bytes came from the peer within msecs.
    bool waitForReadyRead(int msecs);
    // Drops the connection and whatever was not sent; emits signalDisconnected if it was connected.
    void abort();

signals:
    void signalConnected();
    void signalDisconnected();
    void signalError();
    void signalReadyRead();

private:
    friend class LocalStreamServer;
    // Takes over a connected, non-blocking descriptor.
    void adopt(int descriptor);
    void slotReadable();
    void slotWritable();
    // Reads what the socket holds; false when the peer has gone or the socket failed.
    bool receive(bool &received);
    // Sends what waits; false when the socket failed.
    bool send();
    void closeDescriptor();
    void lose();
    // Handles what poll reported for the descriptor; false when the connection ended.
    bool handlePoll(short events, bool &received);

    int m_descriptor = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_readBuffer;
    QByteArray m_writeBuffer;
    // Bytes written were lost: the peer has gone or the socket failed.
    bool m_writeFailed = false;
};
