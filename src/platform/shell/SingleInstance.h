#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// One running program per settings folder. The first start holds a lock on a
// file in the folder for as long as it runs (the system lets go of it when the
// process ends, however it ends, so a killed instance never blocks the next
// start) and listens on a local socket beside it. A later start finds the lock
// taken, asks the running one to come to the front and ends.
class TSingleInstance : public QObject {
public:
    explicit TSingleInstance(const QString &folder);
    ~TSingleInstance() override;

    // True when this process is now the one instance. A folder that cannot
    // hold the lock at all enforces nothing: the start goes on.
    bool Acquire();
    // Asks the running instance to come to the front; false when it did not
    // take the request within timeoutMs.
    bool ActivateRunning(int timeoutMs);

    // Called in the running instance when another start asks for it.
    std::function<void()> OnActivate;

private:
    void Listen();
    void ServerNewConnection();

    QString LockPath;
    QString SocketPath;
    int LockHandle = -1;
    QLocalServer *Server = nullptr;
};
