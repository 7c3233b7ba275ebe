#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <sys/types.h>

class LocalStreamSocket;
class QSocketNotifier;

// Listens for stream connections on a Unix domain socket at a path. Closing removes the
// socket file, so that another process can listen at the path.
class LocalStreamServer : public QObject
{
    Q_OBJECT
public:
    explicit LocalStreamServer(QObject *parent = nullptr);
    ~LocalStreamServer() override;

    bool listen(const QString &path);
    // Whether the last listen failed because something is at the path already.
    bool isAddressInUse() const;
    bool isListening() const;
    void close();
    // A connection accepted since the last call, a child of the server; null when none waits.
    LocalStreamSocket *nextPendingConnection();
    // Removes a socket file left behind at the path.
    static bool removeServer(const QString &path);

signals:
    void signalNewConnection();

private:
    void slotAcceptable();

    int m_descriptor = -1;
    bool m_addressInUse = false;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    QSocketNotifier *m_notifier = nullptr;
    QList<LocalStreamSocket *> m_pending;
};
