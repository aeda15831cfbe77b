/*
 * A temporary folder whose data and config subfolders become XDG_DATA_HOME and XDG_CONFIG_HOME
 * while it lives; the destructor restores the saved values and unsets a variable whose saved value
 * is empty.
 */
#include "support/PrivateHome.h"

#include <QFile>
#include <cstdlib>

PrivateHome::PrivateHome() : OldData(qgetenv("XDG_DATA_HOME")), OldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(filePath(QStringLiteral("config"))));
}

PrivateHome::~PrivateHome()
{
    for (const auto &[name, old] : {std::pair{"XDG_DATA_HOME", &OldData}, {"XDG_CONFIG_HOME", &OldConfig}}) {
        if (old->isEmpty())
            qunsetenv(name);
        else
            qputenv(name, *old);
    }
}

QString PrivateHome::SettingsDir() const
{
    return filePath(QStringLiteral("data/Corvessa Software/Tandrel/"));
}
