// A stand-in for the environment's main window around the single-instance link: started with
// a file while another instance runs, it hands the file over and ends; otherwise it stays and
// prints what the link does. Commands on standard input: activate, status, quit.
#include "app/InterProcessCommunication.h"
#include "platform/LocalStreamSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fputs((line + '\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool linkConnected(const InterProcessCommunication &ipc)
{
    const auto sockets = ipc.findChildren<LocalStreamSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (const LocalStreamSocket *socket : sockets) {
        if (socket->isConnected())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InterProcessCommunication ipc;
    const QString file = app.arguments().value(1);
    if (ipc.isLinkedToRunningInstance() && !file.isEmpty()) {
        ipc.sendOpenFile(file);
        return ipc.waitForBytesWritten(5000) ? 0 : 1;
    }
    QObject::connect(&ipc, &InterProcessCommunication::signalOpenFile, [](const QString &name) { say("open " + name); });
    say(QString("started server=%1").arg(ipc.isServer()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray buffered;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            app.quit();
            return;
        }
        buffered.append(chunk, int(count));
        int end;
        while ((end = buffered.indexOf('\n')) >= 0) {
            const QByteArray command = buffered.left(end).trimmed();
            buffered.remove(0, end + 1);
            if (command == "activate") {
                ipc.sendPid();
                ipc.waitForBytesWritten(1000);
                say("activated");
            } else if (command == "status") {
                // Answered from the event queue, so that socket events that arrived together with
                // the command are handled first. (A nested event loop here could make the
                // local server accept twice on one notification and block.)
                QTimer::singleShot(0, &ipc, [&ipc] {
                    say(QString("status server=%1 connected=%2").arg(ipc.isServer()).arg(linkConnected(ipc)));
                });
            } else if (command == "quit") {
                if (ipc.isServer()) {
                    // Timed here, so that a slow start or end of the process on a loaded
                    // machine does not count as a wait for an answer.
                    QElapsedTimer handingOver;
                    handingOver.start();
                    ipc.sendStartServerToLastActiveClient();
                    say(QString("hand-over took %1 ms").arg(handingOver.elapsed()));
                }
                app.quit();
            }
        }
    });
    return app.exec();
}
