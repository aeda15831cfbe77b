#pragma once

#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "store/ListRecords.h"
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

    void ItemsTableAfterInsert(db::DataSet &dataSet);
    void ContactsTableAfterInsert(db::DataSet &dataSet);
    void PlansTableAfterInsert(db::DataSet &dataSet);
    void PlansTableAfterPost(db::DataSet &dataSet);
    void ContactsTableAfterPost(db::DataSet &dataSet);
    void AlarmsTableAfterPost(db::DataSet &dataSet);
    void AlarmsTableBeforeDelete(db::DataSet &dataSet);
    void ContactsTableBeforeDelete(db::DataSet &dataSet);
};

extern TDM *DM;

constexpr int32_t LeadTimeIndexCount = 25;

// The recurrence code of a Plans.Recurrency text; other texts keep current.
uint8_t RecurrenceCode(const QString &recurrency, uint8_t current);

// Sets an entry from the current Plans row as the reminder list load does:
// RemindIndex, Shown, Notes, Lead, Recurrence and the four times. ID and
// LastCheck are the caller's. A Color outside 0..24 means no reminder.
void ReadAlarmInfo(TAlarmInfo &info, db::DataSet &plans, const int32_t *leadTimes);

// Brings the reminder list up to date with the Plans row just posted: its
// entry is refreshed (LastCheck kept), or a new entry appended.
void UpdateAlarmInfos(SGLList<TAlarmInfo> &alarmInfos, const int32_t *leadTimes, db::DataSet &plans);
