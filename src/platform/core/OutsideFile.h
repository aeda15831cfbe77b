#pragma once

#include <QByteArray>
#include <QString>

// Files that someone else may have put where the program reads: settings and
// their companions, tips, language files, note files, imports. Only a
// regular file (a link to one is followed) of at most maxBytes is read, and
// it is opened without blocking, so a pipe, a device or a file that never
// ends cannot hold the program.

enum class OutsideFileStatus {
    Read,        // Bytes holds the whole file
    Missing,     // there is no such file
    Unreadable,  // it exists but cannot be opened or read: Error says why
    NotRegular,  // a pipe, a device, a folder, a socket
    TooLarge,    // larger than the limit, or grew past it while read
};

struct OutsideFileRead {
    OutsideFileStatus Status = OutsideFileStatus::Missing;
    QByteArray Bytes;
    QString Error;  // the system's reason when Unreadable
};

// Never throws and never waits on a writer.
OutsideFileRead ReadOutsideFileIfSafe(const QString &path, qint64 maxBytes);
// The same for a file the file system names localPath, in bytes that need not
// be UTF-8.
OutsideFileRead ReadOutsideFileIfSafe(const QByteArray &localPath, qint64 maxBytes);

// The bytes of the file. Throws Exception naming the file when it cannot be
// opened, is not a regular file or is too large.
QByteArray ReadOutsideFile(const QString &path, qint64 maxBytes);
// The same for localPath, in the file system's bytes; messages name shownPath.
QByteArray ReadOutsideFile(const QByteArray &localPath, const QString &shownPath, qint64 maxBytes);

// What went wrong, as one sentence naming the file; empty for Read.
QString OutsideFileProblem(const QString &path, const OutsideFileRead &read, qint64 maxBytes);
