// Opening and closing the database file, and the reminder list that goes
// with it.
#include "app/Main.h"

#include "app/TreeView.h"
#include "platform/core/DateTime.h"
#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "store/Datamodule.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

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

QString TMainForm::DatabaseFullPath(const QString &path) const
{
    return QFileInfo(path).fileName() == path ? SettingsDir + path : path;
}

void TMainForm::CreateDatabaseFile(const QString &path)
{
    ::CreateDatabaseFile(DM->TempConnection, DM->TempCommand, DatabaseFullPath(path), DatabaseKey);
}

void TMainForm::OpenDatabase(const QString &path)
{
    CloseDatabase();
    ActivePasswords.Clear();
    if (path.isEmpty())
        return;
    const QString fullPath = DatabaseFullPath(path);
    try {
        DM->Connection.SetDataSource(fullPath);
        DM->Connection.SetConnected(true);
    } catch (...) {
        MessageDlg(QStringLiteral("Cannot connect to \"%1\"").arg(fullPath), ErrorString, TMsgDlgType::mtError, mbOK);
        DatabaseOpen = false;
        return;
    }
    if (!DM->Connection.GetTableNames().contains(QStringLiteral("Plans")))
        UpgradeDatabase(*DM, fullPath);
    DM->ItemsTable.SetFiltered(false);
    DM->ItemsTable.Open();
    LoadAlarmInfos();
    for (db::Table *table : DM->Tables())
        if (!table->Active())
            table->Open();
    DatabaseOpen = true;
    BuildTree();
}

void TMainForm::LoadAlarmInfos()
{
    AlarmInfos.Clear();
    db::Table &plans = DM->PlansTable;
    plans.SetFiltered(false);
    plans.Open();
    plans.First();
    const TDateTime now = DateTime::Now();
    for (; !plans.Eof(); plans.Next()) {
        TAlarmInfo &info = AlarmInfos.Get(AlarmInfos.Count());
        info.ID = plans.FieldByName(QStringLiteral("ID"))->AsInteger();
        ReadAlarmInfo(info, plans, LeadTimes);
        const QString subject = plans.FieldByName(QStringLiteral("Subject"))->AsString();
        info.LastCheck = info.RemindIndex != 0 && !subject.isEmpty() ? readCheckStamp(subject, now) : now;
    }
}

void TMainForm::CloseDatabase()
{
    TFlagScope closing(ClosingDatabase);
    if (DatabaseOpen) {
        SaveTreeState();
        TApplication::SetTitle(windowTitle());
        WriteCheckStamps();
        for (db::Table *table : DM->Tables())
            table->Close();
        DatabaseOpen = false;
        ClearTreeAndList();
    }
    if (DM)
        DM->Connection.SetConnected(false);
}

void TMainForm::WriteCheckStamps()
{
    const QString stamp = DateTime::ToDateTime(DateTime::Now()).toString(StampFormat);
    db::Table &plans = DM->PlansTable;
    db::Transaction transaction(DM->Connection);
    for (uint32_t i = 0; i < AlarmInfos.Count(); ++i) {
        const TAlarmInfo &info = AlarmInfos.Get(i);
        if (info.RemindIndex == 0 || !plans.Locate(QStringLiteral("ID"), info.ID, LocateOptions))
            continue;
        plans.Edit();
        plans.FieldByName(QStringLiteral("Subject"))->SetAsString(stamp);
        plans.Post();
    }
    transaction.Commit();
}

void TMainForm::ClearTreeAndList()
{
    {
        TTreeUpdate update(TreeView);
        TreeView->ClearTree();
    }
    ClearFolderList();
}

void TMainForm::ClearFolderList()
{
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    ListView->setUpdatesEnabled(true);
}
