#include "store/Datamodule.h"

#include "platform/core/DateTime.h"
#include "store/Schema.h"

TDM *DM = nullptr;

TDM::TDM()
{
    Connection.SetDataSource(QString());
    Connection.BeforeConnect = [this](db::Connection &connection) { connection.SetKey(DatabaseKey); };

    const std::pair<db::Table *, const char *> tables[] = {
        {&ItemsTable, "Items"},   {&NotesTable, "Notes"}, {&ContactsTable, "Contacts"},
        {&AlarmsTable, "Alarms"}, {&LinksTable, "Links"}, {&PlansTable, "Plans"},
    };
    for (const auto &[table, name] : tables)
        table->SetTableName(QString::fromLatin1(name));
    for (db::Query *query : {&ItemsQuery, &NotesQuery, &ContactsQuery, &AlarmsQuery, &LinksQuery, &PlansQuery})
        query->SetSQL(QStringLiteral("select * from items"));

    ItemsTable.AfterInsert = [this](db::DataSet &dataSet) { ItemsTableAfterInsert(dataSet); };
    ContactsTable.AfterInsert = [this](db::DataSet &dataSet) { ContactsTableAfterInsert(dataSet); };
    PlansTable.AfterInsert = [this](db::DataSet &dataSet) { PlansTableAfterInsert(dataSet); };
    PlansTable.AfterPost = [this](db::DataSet &dataSet) { PlansTableAfterPost(dataSet); };
}

void TDM::ItemsTableAfterInsert(db::DataSet &dataSet)
{
    const TDateTime now = DateTime::Now();
    dataSet.FieldByName(QStringLiteral("CreationDate"))->SetAsDateTime(now);
    dataSet.FieldByName(QStringLiteral("ModificationDate"))->SetAsDateTime(now);
}

void TDM::ContactsTableAfterInsert(db::DataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("BirthdayFlag"))->SetAsBoolean(false);
    dataSet.FieldByName(QStringLiteral("Birthday"))->SetAsDateTime(DateTime::Now());
}

void TDM::PlansTableAfterInsert(db::DataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("Caption"))->SetAsBoolean(false);
    dataSet.FieldByName(QStringLiteral("Color"))->SetAsInteger(0);
}

void TDM::PlansTableAfterPost(db::DataSet &dataSet)
{
    if (AlarmInfos && LeadTimes)
        UpdateAlarmInfos(*AlarmInfos, LeadTimes, dataSet);
}

void TDM::ContactsTableAfterPost(db::DataSet &) {}
void TDM::AlarmsTableAfterPost(db::DataSet &) {}
void TDM::AlarmsTableBeforeDelete(db::DataSet &) {}
void TDM::ContactsTableBeforeDelete(db::DataSet &) {}

uint8_t RecurrenceCode(const QString &recurrency, uint8_t current)
{
    if (recurrency.isEmpty())
        return 0;
    if (recurrency == QLatin1String("RRULE:FREQ=DAILY"))
        return 2;
    if (recurrency == QLatin1String("RRULE:FREQ=WEEKLY"))
        return 3;
    if (recurrency == QLatin1String("RRULE:FREQ=MONTHLY"))
        return 4;
    if (recurrency == QLatin1String("RRULE:FREQ=YEARLY"))
        return 5;
    return current;
}

void ReadAlarmInfo(TAlarmInfo &info, db::DataSet &plans, const int32_t *leadTimes)
{
    auto field = [&plans](const char *name) { return plans.FieldByName(QString::fromLatin1(name)); };
    const int32_t color = field("Color")->AsInteger();
    info.RemindIndex = color >= 0 && color < LeadTimeIndexCount ? color : 0;
    info.Shown = false;
    info.Notes = field("Notes")->AsString();
    info.Lead = leadTimes[info.RemindIndex] / 86400.0;
    info.Recurrence = RecurrenceCode(field("Recurrency")->AsString(), info.Recurrence);
    info.StartTime = field("StartTime")->AsDateTime();
    info.EndTime = field("EndTime")->AsDateTime();
    info.MaxTime = field("MaxTime")->AsDateTime();
    info.MinTime = field("MinTime")->AsDateTime();
}

void UpdateAlarmInfos(SGLList<TAlarmInfo> &alarmInfos, const int32_t *leadTimes, db::DataSet &plans)
{
    const int32_t id = plans.FieldByName(QStringLiteral("ID"))->AsInteger();
    for (uint32_t i = 0; i < alarmInfos.Count(); ++i) {
        TAlarmInfo &info = alarmInfos.Get(i);
        if (info.ID == id) {
            ReadAlarmInfo(info, plans, leadTimes);
            return;
        }
    }
    TAlarmInfo info;
    info.ID = id;
    ReadAlarmInfo(info, plans, leadTimes);
    alarmInfos.Add(info);
}
