#pragma once

#include "platform/core/Exception.h"

#include <QString>

// A backup archive is a ZIP file with exactly one entry: the compacted
// database file named base + ".mdb" (the database's file name without a final
// ".mdb"), so that every backup restores, AES-256 encrypted with the backup
// password. The entry stays encrypted with the database key, so no clear copy
// of the data is ever written to disk.

// An archive that is no backup of this program: other than exactly one entry,
// or an entry that is not a ".mdb" file. The reason follows on a line of its
// own.
class WrongBackupArchive : public Exception {
public:
    explicit WrongBackupArchive(const QString &reason) : Exception(QStringLiteral("ZIP-ERR\n") + reason) {}
};

// The most a restore extracts, whatever the archive declares: far above any
// real database, far below what fills a disk by surprise.
inline constexpr quint64 MaxRestoredSize = quint64(64) << 30;

// "sample.mdb" suggests "sample.zip"; "abc" suggests "abc.zip".
QString SuggestedArchiveName(const QString &databasePath);
// The archive's entry for the database: "sample.mdb" for "sample.mdb",
// "abc.mdb" for "abc", "contacts.db.mdb" for "contacts.db".
QString BackupEntryNameFor(const QString &databasePath);
// settingsDir + the archive's base name + ".mdb", or the first free
// "base[2].mdb", "base[3].mdb", ...: an existing file is never the answer.
QString RestoredDatabasePath(const QString &settingsDir, const QString &archivePath);

// Writes the archive of the closed database file at databasePath to
// archivePath: the compacted copy and the archive are made beside it under
// work-file names recorded in settingsDir, the archive checked, synced and
// renamed over any archive there only then. Refuses an archive path that is
// the database itself. Exception on any failure, naming the user's files,
// with nothing left behind.
void BackupDatabase(const QString &databasePath, const QString &archivePath, const QString &settingsDir,
                    const QString &key, const QString &password);

// The file name of the archive's one database entry; WrongBackupArchive when
// the archive is not a backup, Exception when it cannot be read.
QString BackupEntryName(const QString &archivePath);

// Extracts the archive's one entry beside its place in settingsDir (under a
// work-file name recorded there), once its
// declared size fits the free space and MaxRestoredSize (and stopping should
// it grow past that size), checks it is a database of this program, and gives
// it its name RestoredDatabasePath. Returns that path. On any failure nothing
// is added, and WrongBackupArchive or Exception says why.
QString RestoreBackup(const QString &archivePath, const QString &settingsDir, const QString &key,
                      const QString &password);
