// Compaction and backup of a 100,000-contact file, against the plain work
// they cannot do without: copying the file's pages into a new file under the
// same key (SQLCipher's export, written to disk), and for the backup also
// writing those bytes as the same stored, AES-256 encrypted zip entry.
#include "Bench.h"
#include "ContactsFile.h"

#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "store/Backup.h"
#include "store/Compaction.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>
#include <zip.h>

namespace {

const QString Password = QStringLiteral("bench password");

QString CopyOfContacts(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::copy(ContactsFile100k(), path);
    return path;
}

bool Synced(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
}

// The pages of the file copied into a new file with the same key and page
// size, on disk when this returns.
bool ExportCopy(const QString &source, const QString &target)
{
    QFile::remove(target);
    QFile created(target);  // the connection attaches files that exist
    if (!created.open(QIODevice::WriteOnly))
        return false;
    created.close();
    db::Connection connection;
    connection.SetConnectionString(DatabaseConnectionString(source));
    connection.SetKey(BenchKey);
    connection.Open();
    connection.Execute(QStringLiteral("ATTACH DATABASE ? AS copied KEY ?"), {target, BenchKey});
    connection.Execute(QStringLiteral("PRAGMA copied.cipher_page_size = 4096"));
    db::Statement(connection.Handle(), QStringLiteral("SELECT sqlcipher_export('copied')")).Step();
    connection.Execute(QStringLiteral("DETACH DATABASE copied"));
    return Synced(target) && QFileInfo(target).size() > QFileInfo(source).size() / 2;
}

// The file as one stored entry, encrypted with AES-256, as the backup
// writes it.
bool WriteStoredEntry(const QString &file, const QString &archivePath)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
    const zip_int64_t index = source ? zip_file_add(archive, "contacts.mdb", source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
        zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, Password.toUtf8().constData()) != 0) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0 && Synced(archivePath) && QFileInfo(archivePath).size() > QFileInfo(file).size();
}

double CompactRatio()
{
    QTemporaryDir dir;
    const QString ours = CopyOfContacts(dir, QStringLiteral("ours.mdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    const auto compact = [&] {
        return TimedNs("compaction", [&] {
            CompactDatabaseFile(ours, dir.path(), BenchKey);
            return QFileInfo(ours).size() > 0;
        });
    };
    const auto pageCopy = [&] { return TimedNs("page copy", [&] { return ExportCopy(ours, copy); }); };
    return PairedRatio(compact, pageCopy, {.Runs = 5, .Warmups = 1});
}

double BackupRatio()
{
    QTemporaryDir dir;
    const QString database = CopyOfContacts(dir, QStringLiteral("ours.mdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    const auto backup = [&] {
        return TimedNs("backup", [&] {
            BackupDatabase(database, dir.filePath(QStringLiteral("ours.zip")), dir.path(), BenchKey, Password);
            return QFileInfo(dir.filePath(QStringLiteral("ours.zip"))).size() > QFileInfo(database).size() / 2;
        });
    };
    const auto storedEntry = [&] {
        return TimedNs("page copy and stored entry", [&] {
            return ExportCopy(database, copy) && WriteStoredEntry(copy, dir.filePath(QStringLiteral("plain.zip")));
        });
    };
    return PairedRatio(backup, storedEntry, {.Runs = 3, .Warmups = 1});
}

const BenchFigure compact("compact-100k", "ratio", 1.5, CompactRatio);
const BenchFigure backup("backup-100k", "ratio", 1.5, BackupRatio);

}  // namespace
