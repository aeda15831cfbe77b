#pragma once

// A home of one test's own: while it lives, the data and configuration
// folders (and so the settings folder) are inside it; afterwards they are
// the run's own again, never a folder that no longer exists.
#include <QByteArray>
#include <QTemporaryDir>

class PrivateHome : public QTemporaryDir {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

    // The program's settings folder in this home, ending with a slash.
    QString SettingsDir() const;

private:
    QByteArray OldData, OldConfig;
};
