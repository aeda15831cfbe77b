/*
 * Writes and restores backups. A backup compacts the database into one work file, packs that as
 * the single encrypted entry of a second work file, reads the archive back whole, syncs it and
 * only then renames it onto archivePath. A restore first checks the archive's shape through
 * BackupEntryName, then checks the declared size against the free space and MaxRestoredSize,
 * extracts into a work file beside the target, opens it with the key as a database of this
 * program, and links it under the first free name. A failure at any step throws before the user's
 * file name is touched.
 */
#include "store/Backup.h"

#include "platform/db/Connection.h"
#include "platform/zip/ZipArchive.h"
#include "store/Compaction.h"
#include "store/Leftovers.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cstdio>
#include <unistd.h>

namespace {

// The name without a final extension, compared in any case, which is taken
// off only when something is left before it.
QString WithoutExtension(const QString &name, QLatin1StringView extension)
{
    // Example: "Sample.MDB" gives "Sample"; "abc" stays "abc".
    if (name.size() > 3 && name.endsWith(extension, Qt::CaseInsensitive))
        return name.chopped(extension.size());
    return name;
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    // Canonical paths resolve symbolic links, but only for files that exist. An archive not yet
    // written is compared by its cleaned absolute path, so "dir/../db.mdb" still matches "db.mdb".
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

void SyncFile(const QString &path, const QString &shown)
{
    QFile file(path);
    // The archive's bytes must be on disk before the rename publishes it, or a crash could leave a
    // renamed but incomplete file.
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(shown));
}

void SyncFolder(const QString &path)
{
    QFile folder(QFileInfo(path).absolutePath());
    // A folder opens read-only; the rename is kept even when this fails.
    if (folder.open(QIODevice::ReadOnly))
        ::fsync(folder.handle());
}

// The entry must read back whole with the password: CRC and authentication.
void CheckArchive(const QString &archivePath, const QString &shownPath, const QString &entryName,
                  const QString &password)
{
    // A fresh read-only open reads back what Save wrote to disk, not libzip's state in memory.
    const ZipArchive archive(archivePath, ZipArchive::Mode::Read, shownPath);
    if (archive.EntryCount() != 1 || archive.EntryName(0) != entryName)
        throw Exception(QStringLiteral("The archive \"%1\" was not written whole").arg(shownPath));
    archive.CheckEntry(0, password);
}

void CheckProgramDatabase(const QString &path, const QString &key, const QString &archivePath)
{
    const QString noDatabase = QStringLiteral("The archive \"%1\" holds no database of this program").arg(archivePath);
    db::Connection connection;
    connection.SetDataSource(path);
    connection.SetKey(key);
    try {
        connection.Open();
    } catch (const Exception &) {
        // A wrong key, a file that is not SQLite and a missing Items table all give the same
        // message.
        throw Exception(noDatabase);
    }
    if (!HoldsProgramTables(connection))
        throw Exception(noDatabase);
}

// Extraction must fit: the declared size within the free space of the folder
// it goes to and within the cap.
void CheckRoomFor(const ZipArchive &archive, const QString &archivePath, const QString &folder)
{
    const quint64 declared = archive.EntrySize(0);
    const QStorageInfo storage(folder);
    // When the folder's storage cannot be queried, available is -1 and only the cap applies.
    const qint64 available = storage.isValid() ? storage.bytesAvailable() : -1;
    // Example: a declared 70 GiB exceeds the 64 GiB cap and is refused even when the disk has
    // room.
    if (declared > MaxRestoredSize || (available >= 0 && declared > quint64(available)))
        throw Exception(QStringLiteral("The database in \"%1\" (%2 bytes) does not fit in \"%3\"")
                            .arg(archivePath)
                            .arg(declared)
                            .arg(folder));
}

}  // namespace

QString SuggestedArchiveName(const QString &databasePath)
{
    return WithoutExtension(QFileInfo(databasePath).fileName(), QLatin1StringView(".mdb")) + QStringLiteral(".zip");
}

QString BackupEntryNameFor(const QString &databasePath)
{
    // Unlike the suggested archive name, the entry always ends in ".mdb", so BackupEntryName
    // accepts it on restore.
    return WithoutExtension(QFileInfo(databasePath).fileName(), QLatin1StringView(".mdb")) + QStringLiteral(".mdb");
}

QString RestoredDatabasePath(const QString &settingsDir, const QString &archivePath)
{
    const QDir folder(settingsDir);
    const QString base = WithoutExtension(QFileInfo(archivePath).fileName(), QLatin1StringView(".zip"));
    QString path = folder.filePath(base + QStringLiteral(".mdb"));
    // Example: with "base.mdb" taken the answer is "base[2].mdb", then "base[3].mdb". The link in
    // RestoreBackup catches a name taken after this check.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(base + QStringLiteral("[%1].mdb").arg(n));
    return path;
}

void BackupDatabase(const QString &databasePath, const QString &archivePath, const QString &settingsDir,
                    const QString &key, const QString &password)
{
    if (SameFile(databasePath, archivePath))
        throw Exception(QStringLiteral("The archive cannot be the database file itself"));
    const QString entryName = BackupEntryNameFor(databasePath);
    // The copy goes beside the archive: where the user has made room for it.
    const WorkFile compacted(settingsDir, archivePath, "backup");
    // WriteCompactedCopy creates its target with NewOnly, so a stale file left under this work
    // name must go first.
    QFile::remove(compacted.Path());
    WriteCompactedCopy(databasePath, key, compacted.Path());

    WorkFile written(settingsDir, archivePath, "backup");
    // archivePath is the shown path, so libzip's errors name the user's file rather than the work
    // file.
    ZipArchive archive(written.Path(), ZipArchive::Mode::Create, archivePath);
    archive.AddEncryptedFile(compacted.Path(), entryName, password);
    archive.Save();
    // The check comes before the sync and the rename, so an archive that does not read back never
    // replaces an existing one.
    CheckArchive(written.Path(), archivePath, entryName, password);
    SyncFile(written.Path(), archivePath);
    if (std::rename(QFile::encodeName(written.Path()).constData(), QFile::encodeName(archivePath).constData()) != 0)
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(archivePath));
    // Keep is reached only once the rename has succeeded.
    written.Keep();
    // Persists the folder entry that the rename changed.
    SyncFolder(archivePath);
}

QString BackupEntryName(const QString &archivePath)
{
    const ZipArchive archive(archivePath, ZipArchive::Mode::Read);
    if (archive.EntryCount() != 1)
        throw WrongBackupArchive(
            QStringLiteral("The archive holds %1 entries; a backup holds one.").arg(archive.EntryCount()));
    const QString stored = archive.EntryName(0);
    // Any folders in the stored name are dropped, with either separator: "backups/Sample.MDB"
    // gives "Sample.MDB".
    QString name = stored.mid(qMax(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\')) + 1);
    if (name.size() <= 3 || !name.endsWith(QLatin1StringView(".mdb"), Qt::CaseInsensitive))
        throw WrongBackupArchive(QStringLiteral("The archive's entry \"%1\" is no database file.").arg(stored));
    return name;
}

QString RestoreBackup(const QString &archivePath, const QString &settingsDir, const QString &key,
                      const QString &password)
{
    // Called only for its exceptions, so a wrong archive is reported before any space check or
    // extraction.
    BackupEntryName(archivePath);
    const ZipArchive archive(archivePath, ZipArchive::Mode::Read);
    CheckRoomFor(archive, archivePath, settingsDir);
    QString target = RestoredDatabasePath(settingsDir, archivePath);
    // Extracted beside its place under a name of our own: the entry's name
    // is never used as a path.
    const WorkFile extracted(settingsDir, target, "restore");
    // ExtractEntry requires that its target not exist yet.
    QFile::remove(extracted.Path());
    archive.ExtractEntry(0, password, extracted.Path());
    // The key and the tables are checked before the file gets a name of its own.
    CheckProgramDatabase(extracted.Path(), key, archivePath);
    // A link fails when the name has been taken meanwhile: nothing is ever
    // overwritten.
    if (::link(QFile::encodeName(extracted.Path()).constData(), QFile::encodeName(target).constData()) != 0)
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(target));
    // The new name is made durable where possible; a failed folder sync is not reported.
    SyncFolder(target);
    return target;
}
