#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class LocalStreamServer;
class LocalStreamSocket;

// Links the running instances of the environment over one local socket name. The first
// instance owns the server and is also a client of it; every instance reports when its window
// becomes active, so a file handed over by a new instance opens in the most recently active
// one. A closing owner hands the server to another instance; the others reconnect.
class InterProcessCommunication : public QObject
{
    Q_OBJECT
public:
    enum IpcCommand : char {
        ClientPid = 0x00,
        OpenFile = 0x01,
        StartServer = 0x02,
        ConnectionAcknowledged = 0x03,
        StartServerAnswer = 0x04,
    };

    explicit InterProcessCommunication(QObject *parent = nullptr);

    // Per user, in a folder only the user owns; empty when there is none, and then this
    // instance is linked to no other.
    static QString serverName();
    // Whether an instance already answers under the server name.
    static bool isInstanceRunning();

    bool isServer() const;
    // Connected to the server of another instance of this user, to which a file can go.
    bool isLinkedToRunningInstance() const;
    void sendOpenFile(const QString &fileName);
    bool waitForBytesWritten(int msecs);
    void sendPid();
    void sendStartServerToLastActiveClient();

signals:
    void signalOpenFile(QString filename);

private slots:
    void slotNewConnection();
    void slotClientDataReceived();
    void slotClientDisconnected();
    void slotSocketConnected();
    void slotSocketError();
    void slotSocketDisconnected();
    void slotSocketDataReceived();

private:
    struct ClientRecord
    {
        LocalStreamSocket *socket;
        qint64 pid;
        QByteArray pending;
    };

    LocalStreamSocket *createClientSocket();
    // Drops the client socket's connection when the server belongs to another user.
    bool keepOnlyOwnServer();
    void startServer(bool reconnect);
    void listenUnderServerName();
    int recordOf(const LocalStreamSocket *socket) const;
    void processClientMessages(LocalStreamSocket *socket);
    qint64 processClientMessage(const QByteArray &message);
    void emitOpenFile(const QString &fileName);
    static void readPending(QByteArray &pending, LocalStreamSocket *socket);
    // Takes the first whole message out of pending; false when pending holds none.
    static bool takeMessage(QByteArray &pending, QByteArray &message);
    static QString fileNameOf(const QByteArray &message);

    LocalStreamSocket *m_socket = nullptr;
    LocalStreamServer *m_server = nullptr;
    bool m_reconnectPending = false;
    QList<ClientRecord> m_clients;
    QByteArray m_socketPending;
};
