#include "store/Backup.h"

#include "platform/db/Connection.h"
#include "platform/zip/ZipArchive.h"
#include "store/Compaction.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace {

// The name without a final extension, compared in any case, which is taken
// off only when something is left before it.
QString WithoutExtension(const QString &name, QLatin1StringView extension)
{
    if (name.size() > 3 && name.endsWith(extension, Qt::CaseInsensitive))
        return name.chopped(extension.size());
    return name;
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo first(a), second(b);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

void Rename(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(to));
}

// The entry must read back whole with the password: CRC and authentication.
void CheckArchive(const QString &archivePath, const QString &entryName, const QString &password)
{
    const ZipArchive archive(archivePath, ZipArchive::Mode::Read);
    if (archive.EntryCount() != 1 || archive.EntryName(0) != entryName)
        throw Exception(QStringLiteral("The archive \"%1\" was not written whole").arg(archivePath));
    archive.CheckEntry(0, password);
}

void CheckProgramDatabase(const QString &path, const QString &key)
{
    db::Connection connection;
    connection.SetDataSource(path);
    connection.SetKey(key);
    connection.Open();
    if (!HoldsProgramTables(connection))
        throw Exception(QStringLiteral("The archive holds no database of this program"));
}

// Copies source into the folder under targetPath without ever overwriting:
// written under a temporary name first, then linked to its own name, which
// fails when that name has been taken meanwhile.
void CopyWithoutOverwrite(const QString &source, const QString &targetPath)
{
    QTemporaryFile copy(targetPath + QStringLiteral(".XXXXXX"));
    QFile from(source);
    if (!copy.open() || !from.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(targetPath));
    while (!from.atEnd()) {
        const QByteArray block = from.read(1 << 20);
        if (block.isEmpty() || copy.write(block) != block.size())
            throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(targetPath, copy.errorString()));
    }
    if (!copy.flush() || ::fsync(copy.handle()) != 0)
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(targetPath));
    if (::link(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(targetPath).constData()) != 0)
        throw Exception(QStringLiteral("Cannot write \"%1\"").arg(targetPath));
}

}  // namespace

QString SuggestedArchiveName(const QString &databasePath)
{
    return WithoutExtension(QFileInfo(databasePath).fileName(), QLatin1StringView(".mdb")) + QStringLiteral(".zip");
}

QString RestoredDatabasePath(const QString &settingsDir, const QString &archivePath)
{
    const QDir folder(settingsDir);
    const QString base = WithoutExtension(QFileInfo(archivePath).fileName(), QLatin1StringView(".zip"));
    QString path = folder.filePath(base + QStringLiteral(".mdb"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(base + QStringLiteral("[%1].mdb").arg(n));
    return path;
}

void BackupDatabase(const QString &databasePath, const QString &archivePath, const QString &key,
                    const QString &password)
{
    if (SameFile(databasePath, archivePath))
        throw Exception(QStringLiteral("The archive cannot be the database file itself"));
    const QTemporaryDir work;
    if (!work.isValid())
        throw Exception(QStringLiteral("Cannot make a temporary folder: %1").arg(work.errorString()));
    const QString entryName = QFileInfo(databasePath).fileName();
    const QString compacted = work.filePath(entryName);
    WriteCompactedCopy(databasePath, key, compacted);

    QTemporaryFile reserved(archivePath + QStringLiteral(".XXXXXX"));
    if (!reserved.open())
        throw Exception(QStringLiteral("Cannot write \"%1\": %2").arg(archivePath, reserved.errorString()));
    reserved.close();
    ZipArchive archive(reserved.fileName(), ZipArchive::Mode::Create);
    archive.AddEncryptedFile(compacted, entryName, password);
    archive.Save();
    CheckArchive(reserved.fileName(), entryName, password);
    Rename(reserved.fileName(), archivePath);
    reserved.setAutoRemove(false);
}

QString BackupEntryName(const QString &archivePath)
{
    const ZipArchive archive(archivePath, ZipArchive::Mode::Read);
    if (archive.EntryCount() != 1)
        throw WrongBackupArchive();
    const QString stored = archive.EntryName(0);
    const QString name = stored.mid(qMax(stored.lastIndexOf(u'/'), stored.lastIndexOf(u'\\')) + 1);
    if (name.size() <= 3 || !name.endsWith(QLatin1StringView(".mdb"), Qt::CaseInsensitive))
        throw WrongBackupArchive();
    return name;
}

QString RestoreBackup(const QString &archivePath, const QString &settingsDir, const QString &key,
                      const QString &password)
{
    BackupEntryName(archivePath);
    const QTemporaryDir work;
    if (!work.isValid())
        throw Exception(QStringLiteral("Cannot make a temporary folder: %1").arg(work.errorString()));
    // The entry's own name is never used as a path.
    const QString extracted = work.filePath(QStringLiteral("restored.mdb"));
    ZipArchive(archivePath, ZipArchive::Mode::Read).ExtractEntry(0, password, extracted);
    CheckProgramDatabase(extracted, key);
    const QString target = RestoredDatabasePath(settingsDir, archivePath);
    CopyWithoutOverwrite(extracted, target);
    return target;
}
