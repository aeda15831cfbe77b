#pragma once

#include <QByteArray>
#include <QString>

// The bytes of a file that comes from outside: only a regular file (a link to
// one is followed) of at most maxBytes is read, so a device, a pipe or a file
// that never ends cannot hold the program. Throws Exception naming the file
// when it cannot be opened, is not a regular file or is too large. Opening
// never waits, whatever the file is.
QByteArray ReadOutsideFile(const QString &path, qint64 maxBytes);
// The same for a file the file system names localPath, in bytes that need not
// be UTF-8; messages name shownPath.
QByteArray ReadOutsideFile(const QByteArray &localPath, const QString &shownPath, qint64 maxBytes);
