#pragma once

#include "platform/core/Exception.h"

#include <QString>

// A backup archive is a ZIP file with exactly one entry: the compacted
// database file under its own file name, AES-256 encrypted with the backup
// password. The entry stays encrypted with the database key, so no clear copy
// of the data is ever written to disk.

// An archive that is no backup of this program: other than exactly one entry,
// or an entry that is not a ".mdb" file.
class WrongBackupArchive : public Exception {
public:
    WrongBackupArchive() : Exception(QStringLiteral("ZIP-ERR")) {}
};

// "sample.mdb" suggests "sample.zip"; "abc" suggests "abc.zip".
QString SuggestedArchiveName(const QString &databasePath);
// settingsDir + the archive's base name + ".mdb", or the first free
// "base[2].mdb", "base[3].mdb", ...: an existing file is never the answer.
QString RestoredDatabasePath(const QString &settingsDir, const QString &archivePath);

// Writes the archive of the closed database file at databasePath to
// archivePath: made beside it under a temporary name, checked, and renamed
// over any archive there only then. Refuses an archive path that is the
// database itself. Exception on any failure, with nothing left behind.
void BackupDatabase(const QString &databasePath, const QString &archivePath, const QString &key,
                    const QString &password);

// The file name of the archive's one database entry; WrongBackupArchive when
// the archive is not a backup, Exception when it cannot be read.
QString BackupEntryName(const QString &archivePath);

// Extracts the archive's one entry into a private temporary folder, checks it
// is a database of this program, and adds it to settingsDir under
// RestoredDatabasePath. Returns that path. On any failure nothing is added,
// and WrongBackupArchive or Exception says why.
QString RestoreBackup(const QString &archivePath, const QString &settingsDir, const QString &key,
                      const QString &password);
