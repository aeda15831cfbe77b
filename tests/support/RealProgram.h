#pragma once

// The built program run as a process of its own, on a private home folder
// (so its settings folder, and the one instance it allows there, are the
// test's alone).
#include <QProcess>
#include <QString>

// Starts the program; platform names the display ("offscreen"), empty keeps
// the test's own. False when it could not be started.
inline bool StartRealProgram(QProcess &program, const QString &home, const QString &platform)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TANDREL_DATA_DIR "/tandrel"), {});
    return program.waitForStarted(30000);
}
