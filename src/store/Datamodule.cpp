/*
 * Builds the data module: each table member gets its database table name, and event handlers are
 * hooked up so that new rows get default values and changes to Plans rows keep the main window's
 * reminder list in step. The key is set in BeforeConnect rather than here, so a DatabaseKey filled
 * in after construction still applies to every connect.
 */
#include "store/Datamodule.h"

#include "platform/core/DateTime.h"
#include "store/Schema.h"

TDM *DM = nullptr;

TDM::TDM()
{
    // No file is named at first; ConnectDatabase sets the path before it connects.
    Connection.SetDataSource(QString());
    Connection.BeforeConnect = [this](db::Connection &connection) { connection.SetKey(DatabaseKey); };

    // Pairs each member with its table name; the order here is not the open order, which Tables()
    // gives.
    const std::pair<db::Table *, const char *> tables[] = {
        {&ItemsTable, "Items"},   {&NotesTable, "Notes"}, {&ContactsTable, "Contacts"},
        {&AlarmsTable, "Alarms"}, {&LinksTable, "Links"}, {&PlansTable, "Plans"},
    };
    for (const auto &[table, name] : tables)
        table->SetTableName(QString::fromLatin1(name));
    for (db::Query *query : {&ItemsQuery, &NotesQuery, &ContactsQuery, &AlarmsQuery, &LinksQuery, &PlansQuery})
        query->SetSQL(QStringLiteral("select * from items"));

    // The lambdas capture this; TDM cannot be copied, which keeps every captured pointer on the
    // object that owns the tables.
    ItemsTable.AfterInsert = [this](db::DataSet &dataSet) { ItemsTableAfterInsert(dataSet); };
    ContactsTable.AfterInsert = [this](db::DataSet &dataSet) { ContactsTableAfterInsert(dataSet); };
    PlansTable.AfterInsert = [this](db::DataSet &dataSet) { PlansTableAfterInsert(dataSet); };
    PlansTable.AfterPost = [this](db::DataSet &dataSet) { PlansTableAfterPost(dataSet); };
    PlansTable.BeforeDelete = [this](db::DataSet &dataSet) { PlansTableBeforeDelete(dataSet); };
    PlansTable.AfterDelete = [this](db::DataSet &dataSet) { PlansTableAfterDelete(dataSet); };
}

void TDM::ItemsTableAfterInsert(db::DataSet &dataSet)
{
    // One read of the clock, so a new item's creation and modification dates are equal.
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
    // Both pointers stay null until the main window sets them, so posts before that update no
    // reminder list.
    if (AlarmInfos && LeadTimes)
        UpdateAlarmInfos(*AlarmInfos, LeadTimes, dataSet);
}

void TDM::PlansTableBeforeDelete(db::DataSet &dataSet)
{
    // The ID is read before the delete because the row and its fields are gone by AfterDelete.
    DeletingPlanID = dataSet.FieldByName(QStringLiteral("ID"))->AsInteger();
}

// A deleted appointment reminds no more.
void TDM::PlansTableAfterDelete(db::DataSet &)
{
    if (AlarmInfos)
        RemoveAlarmInfo(*AlarmInfos, DeletingPlanID);
    // Cleared once used, so the field holds an ID only between the two delete events.
    DeletingPlanID = 0;
}

void TDM::ContactsTableAfterPost(db::DataSet &) {}
void TDM::AlarmsTableAfterPost(db::DataSet &) {}
void TDM::AlarmsTableBeforeDelete(db::DataSet &) {}
void TDM::ContactsTableBeforeDelete(db::DataSet &) {}
