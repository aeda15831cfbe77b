#include "platform/core/ProgramFolder.h"

#include <QDir>

QString ProgramFolderOf(const QString &binaryDir)
{
    // The icons always ship, so they tell a data folder from a bare one.
    const auto holdsData = [](const QString &folder) { return QDir(folder + QStringLiteral("/icons")).exists(); };
    const QString installed = QDir::cleanPath(binaryDir + QStringLiteral("/../share/tandrel"));
    if (!holdsData(binaryDir) && holdsData(installed))
        return installed + QLatin1Char('/');
    return QDir::cleanPath(binaryDir) + QLatin1Char('/');
}
