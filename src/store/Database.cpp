// Opening and closing a database file: the steps that need no window.
#include "store/Database.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "store/Datamodule.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

#include <QFileInfo>

namespace {
const QString StampFormat = QStringLiteral("yyyy-MM-dd-hh-mm-ss");

// "yyyy-mm-dd-hh-nn-ss" as the close writes it; anything else reads as now.
TDateTime readCheckStamp(const QString &subject, TDateTime now)
{
    auto part = [&subject](int from, int length, bool *ok) { return subject.mid(from - 1, length).toInt(ok); };
    bool ok[6] = {};
    const QDate date(part(1, 4, &ok[0]), part(6, 2, &ok[1]), part(9, 2, &ok[2]));
    const QTime time(part(12, 2, &ok[3]), part(15, 2, &ok[4]), part(18, 2, &ok[5]));
    for (bool each : ok)
        if (!each)
            return now;
    if (!date.isValid() || !time.isValid())
        return now;
    return DateTime::FromDate(date) + DateTime::FromTime(time);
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
    dm.Connection.SetConnectionString(DatabaseConnectionString(fullPath));
    try {
        dm.Connection.SetConnected(true);
    } catch (const Exception &error) {
        if (error.message().contains(QLatin1String("not a database")))
            throw Exception(QStringLiteral("The file is damaged, is not a database of this program, or was made "
                                           "with another key."));
        throw;
    }
}

TUpgradeResult OpenDatabaseTables(TDM &dm, const QString &fullPath, SGLList<TAlarmInfo> &alarmInfos,
                                  const int32_t *leadTimes)
{
    TUpgradeResult upgrade;
    if (!dm.Connection.GetTableNames().contains(QStringLiteral("Plans")))
        upgrade = UpgradeDatabase(dm, fullPath);
    dm.ItemsTable.SetFiltered(false);
    dm.ItemsTable.Open();
    LoadAlarmInfos(dm, alarmInfos, leadTimes);
    for (db::Table *table : dm.Tables())
        if (!table->Active())
            table->Open();
    return upgrade;
}

void LoadAlarmInfos(TDM &dm, SGLList<TAlarmInfo> &alarmInfos, const int32_t *leadTimes)
{
    alarmInfos.Clear();
    db::Table &plans = dm.PlansTable;
    plans.SetFiltered(false);
    plans.Open();
    plans.First();
    const TDateTime now = DateTime::Now();
    for (; !plans.Eof(); plans.Next()) {
        TAlarmInfo &info = alarmInfos.Get(alarmInfos.Count());
        info.ID = plans.FieldByName(QStringLiteral("ID"))->AsInteger();
        ReadAlarmInfo(info, plans, leadTimes);
        const QString subject = plans.FieldByName(QStringLiteral("Subject"))->AsString();
        info.LastCheck = info.RemindIndex != 0 && !subject.isEmpty() ? readCheckStamp(subject, now) : now;
    }
}

void WriteCheckStamps(TDM &dm, SGLList<TAlarmInfo> &alarmInfos)
{
    const QString stamp = DateTime::ToDateTime(DateTime::Now()).toString(StampFormat);
    db::Table &plans = dm.PlansTable;
    db::Transaction transaction(dm.Connection);
    for (uint32_t i = 0; i < alarmInfos.Count(); ++i) {
        const TAlarmInfo &info = alarmInfos.Get(i);
        if (info.RemindIndex == 0 || !plans.Locate(QStringLiteral("ID"), info.ID))
            continue;
        plans.Edit();
        plans.FieldByName(QStringLiteral("Subject"))->SetAsString(stamp);
        plans.Post();
    }
    transaction.Commit();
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
