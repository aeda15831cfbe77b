// Opening and closing a database file: the steps that need no window.
#include "store/Database.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/HeapReserve.h"
#include "store/Datamodule.h"
#include "store/ItemProperties.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace {
// Drops what others may do with the file: it holds the user's data, whatever
// mode it came with (a copy, a file made under a looser umask). A file of
// someone else's stays as it is.
void KeepToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(name.constData(), status.st_mode & S_IRWXU);
}
}  // namespace

QString DatabaseFullPath(const QString &settingsDir, const QString &path)
{
    return QFileInfo(path).fileName() == path ? settingsDir + path : path;
}

void ConnectDatabase(TDM &dm, const QString &fullPath)
{
    const QFileInfo file(fullPath);
    if (!file.exists())
        throw Exception(QStringLiteral("The file does not exist."));
    if (!file.isFile() || !file.isReadable())
        throw Exception(QStringLiteral("The file cannot be read."));
    if (!file.isWritable())
        throw Exception(QStringLiteral("The file is read-only, so no change could be saved."));
    if (!QFileInfo(file.absolutePath()).isWritable())
        throw Exception(QStringLiteral("Its folder is read-only, so no change could be saved."));
    dm.Connection.SetDataSource(fullPath);
    try {
        dm.Connection.SetConnected(true);
    } catch (const Exception &error) {
        if (error.message().contains(QLatin1String("not a database")))
            throw Exception(QStringLiteral("The file is damaged, is not a database of this program, or was made "
                                           "with another key."));
        throw;
    }
    KeepToOwner(fullPath);
}

namespace {
// Files of today's format made while addresses were narrower.
void WidenLinkColumn(db::Connection &connection)
{
    db::Transaction transaction(connection);
    if (WidenTextColumns(connection, QStringLiteral("Links"), {QStringLiteral("Link")}))
        transaction.Commit();
}
}  // namespace

TUpgradeResult OpenDatabaseTables(TDM &dm, const QString &fullPath, SGLList<TAlarmInfo> &alarmInfos,
                                  const int32_t *leadTimes)
{
    TUpgradeResult upgrade;
    if (!dm.Connection.GetTableNames().contains(QStringLiteral("Plans")))
        upgrade = UpgradeDatabase(dm, fullPath);
    else
        WidenLinkColumn(dm.Connection);
    PrepareAttachmentStore(dm.Connection);
    // The tables the tree does not read are passed over first, so that the
    // Items pages are the ones left in the cache when the tree reads them.
    dm.Connection.PassOver([&dm] {
        for (db::Table *table : dm.Tables())
            if (table != &dm.ItemsTable && table != &dm.PlansTable && !table->Active())
                table->Open();
    });
    dm.ItemsTable.SetFiltered(false);
    {
        // Its pages fill the cache as it opens, up to the cache's size.
        const qint64 cacheBytes = qint64(db::Connection::CacheKilobytes) * 1024;
        const THeapReserve reserve(size_t(std::min(QFileInfo(fullPath).size(), cacheBytes)));
        dm.ItemsTable.Open();
    }
    LoadAlarmInfos(dm, alarmInfos, leadTimes);
    return upgrade;
}

void LoadAlarmInfos(TDM &dm, SGLList<TAlarmInfo> &alarmInfos, const int32_t *leadTimes)
{
    ::LoadAlarmInfos(alarmInfos, dm.PlansTable, leadTimes, DateTime::Now());
}

void WriteCheckStamps(TDM &dm, SGLList<TAlarmInfo> &alarmInfos)
{
    ::WriteCheckStamps(alarmInfos, dm.PlansTable, DateTime::Now());
}

void CloseDatabaseTables(TDM &dm, SGLList<TAlarmInfo> &alarmInfos)
{
    WriteCheckStamps(dm, alarmInfos);
    for (db::Table *table : dm.Tables())
        table->Close();
}

void DisconnectDatabase(TDM &dm)
{
    dm.Connection.SetConnected(false);
}
