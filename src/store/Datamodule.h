#pragma once

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "store/ListRecords.h"
#include "store/Reminders.h"
#include "store/SGLList.h"

#include <QString>
#include <array>
#include <cstdint>

// The data module: the connection to the open database, a second one for
// making new files, the commands, and a table, a query and their data sources
// for each of the six tables.
class TDM {
public:
    TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    db::Connection Connection;
    db::Connection TempConnection;
    db::Command ADOCommand{&Connection};
    db::Command TempCommand{&TempConnection};

    db::Table ItemsTable{&Connection};
    db::Table NotesTable{&Connection};
    db::Table ContactsTable{&Connection};
    db::Table AlarmsTable{&Connection};
    db::Table LinksTable{&Connection};
    db::Table PlansTable{&Connection};
    db::DataSource Items{&ItemsTable};
    db::DataSource Notes{&NotesTable};
    db::DataSource Contacts{&ContactsTable};
    db::DataSource Alarms{&AlarmsTable};
    db::DataSource Links{&LinksTable};
    db::DataSource Plans{&PlansTable};

    db::Query ItemsQuery{&Connection};
    db::Query NotesQuery{&Connection};
    db::Query ContactsQuery{&Connection};
    db::Query AlarmsQuery{&Connection};
    db::Query LinksQuery{&Connection};
    db::Query PlansQuery{&Connection};
    db::DataSource ItemsQuery2{&ItemsQuery};
    db::DataSource NotesQuery2{&NotesQuery};
    db::DataSource ContactsQuery2{&ContactsQuery};
    db::DataSource AlarmsQuery2{&AlarmsQuery};
    db::DataSource LinksQuery2{&LinksQuery};
    db::DataSource PlansQuery2{&PlansQuery};

    // The six tables in the order a database opens and closes them.
    std::array<db::Table *, 6> Tables()
    {
        return {&ItemsTable, &NotesTable, &ContactsTable, &AlarmsTable, &PlansTable, &LinksTable};
    }

    // The key of every database file, from the setting [Options] DatabaseKey;
    // Connection takes it each time it connects.
    QString DatabaseKey;

    // The main window's reminder list and lead times (seconds, 25 entries),
    // which PlansTableAfterPost keeps up to date; null until the window sets them.
    SGLList<TAlarmInfo> *AlarmInfos = nullptr;
    const int32_t *LeadTimes = nullptr;
    // The Plans row being deleted; its entry goes once the row is gone.
    int32_t DeletingPlanID = 0;

    void ItemsTableAfterInsert(db::DataSet &dataSet);
    void ContactsTableAfterInsert(db::DataSet &dataSet);
    void PlansTableAfterInsert(db::DataSet &dataSet);
    void PlansTableAfterPost(db::DataSet &dataSet);
    void PlansTableBeforeDelete(db::DataSet &dataSet);
    void PlansTableAfterDelete(db::DataSet &dataSet);
    void ContactsTableAfterPost(db::DataSet &dataSet);
    void AlarmsTableAfterPost(db::DataSet &dataSet);
    void AlarmsTableBeforeDelete(db::DataSet &dataSet);
    void ContactsTableBeforeDelete(db::DataSet &dataSet);
};

extern TDM *DM;
