/*
 * Creates the folder and any missing parents with mkpath, then strips group and other permission
 * bits while keeping the owner bits it already had. Success is judged by whether a directory
 * stands at the path at the end.
 */
#include "platform/core/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool MakePrivateFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Qt reports the owner's bits twice (as owner and as the current user).
    const QFileDevice::Permissions current =
        QFile::permissions(path) & (owner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    // It rewrites permissions only when a group or other bit is set, and current & owner only ever
    // removes bits, so the owner is granted nothing new.
    if (current & ~owner)
        QFile::setPermissions(path, current & owner);
    return QFileInfo(path).isDir();
}
