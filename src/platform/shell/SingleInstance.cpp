#include "platform/shell/SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray ActivateRequest = "activate\n";
}

TSingleInstance::TSingleInstance(const QString &folder)
    : LockPath(folder + QStringLiteral("Tandrel.lock")), SocketPath(folder + QStringLiteral("Tandrel.socket"))
{
}

TSingleInstance::~TSingleInstance()
{
    if (Server)
        Server->close();
    if (LockHandle >= 0)
        ::close(LockHandle);  // lets go of the lock
}

bool TSingleInstance::Acquire()
{
    // Not inherited by programs started from here (a calculator, a browser):
    // they must not keep the lock after this process ends.
    LockHandle = ::open(QFile::encodeName(LockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (LockHandle < 0)
        return true;
    if (::flock(LockHandle, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(LockHandle);
        LockHandle = -1;
        if (taken)
            return false;
        return true;
    }
    Listen();
    return true;
}

void TSingleInstance::Listen()
{
    // Holding the lock, any socket file there is a killed instance's.
    QLocalServer::removeServer(SocketPath);
    Server = new QLocalServer(this);
    Server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(Server, &QLocalServer::newConnection, this, [this] { ServerNewConnection(); });
    if (!Server->listen(SocketPath)) {
        // Too long a path for a socket, or a folder that cannot hold one:
        // still one instance, only without the hand-over.
        delete Server;
        Server = nullptr;
    }
}

void TSingleInstance::ServerNewConnection()
{
    while (QLocalSocket *socket = Server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() != ActivateRequest) {
                socket->disconnectFromServer();
                return;
            }
            socket->write("ok\n");
            socket->flush();
            if (OnActivate)
                OnActivate();
        });
    }
}

bool TSingleInstance::ActivateRunning(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(ActivateRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    return socket.waitForReadyRead(timeoutMs) && socket.readAll().startsWith("ok");
}
