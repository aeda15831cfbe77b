// Compaction and backup of a 100,000-contact file, against the plain work
// they build on: SQLite's own VACUUM of the same file, and writing the same
// bytes into an AES-256 archive with libzip as it comes (its default
// compression; the backup stores its already encrypted entry instead).
#include "Bench.h"
#include "ContactsFile.h"

#include "platform/db/Connection.h"
#include "platform/zip/ZipArchive.h"
#include "store/Backup.h"
#include "store/Compaction.h"
#include "store/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

namespace {

const QString Password = QStringLiteral("bench password");

double Seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

QString CopyOfContacts(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile::copy(ContactsFile100k(), path);
    return path;
}

double CompactRatio()
{
    QTemporaryDir dir;
    const QString ours = CopyOfContacts(dir, QStringLiteral("ours.mdb"));
    const QString plain = CopyOfContacts(dir, QStringLiteral("plain.mdb"));
    const double vacuum = Seconds([&] {
        db::Connection connection;
        connection.SetConnectionString(DatabaseConnectionString(plain));
        connection.SetKey(BenchKey);
        connection.Open();
        connection.Execute(QStringLiteral("VACUUM"));
    });
    const double compact = Seconds([&] { CompactDatabaseFile(ours, dir.path(), BenchKey); });
    return compact / vacuum;
}

double BackupRatio()
{
    QTemporaryDir dir;
    const QString database = CopyOfContacts(dir, QStringLiteral("ours.mdb"));
    const double plain = Seconds([&] {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(dir.filePath(QStringLiteral("plain.zip"))).constData(),
                                  ZIP_CREATE | ZIP_TRUNCATE, &error);
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(database).constData(), 0, -1);
        const zip_int64_t index = zip_file_add(archive, "ours.mdb", source, 0);
        zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, Password.toUtf8().constData());
        zip_close(archive);
    });
    const double backup = Seconds(
        [&] { BackupDatabase(database, dir.filePath(QStringLiteral("ours.zip")), dir.path(), BenchKey, Password); });
    return backup / plain;
}

const BenchFigure compact("compact-100k", "ratio", 1.5, CompactRatio);
const BenchFigure backup("backup-100k", "ratio", 1.5, BackupRatio);

}  // namespace
