#pragma once

// The reminder list: one entry per Plans row of the open database, the lead
// times its entries index, the check stamps written at close, and which
// reminders fall due at a given moment.
#include "platform/core/DateTime.h"
#include "store/ListRecords.h"
#include "store/SGLList.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class DataSet;
class Table;
}

// Plans.Color is the index of the calendar's reminder list; 0 is "No remind"
// and any value outside 0..LeadTimeIndexCount-1 means no reminder either.
constexpr int32_t LeadTimeIndexCount = 25;

// The lead time of each index, in seconds: none, 0, 5, 10, 15 and 30
// minutes, 1 to 12 hours, 18 hours, 1 to 4 days, 1 and 2 weeks.
extern const int32_t StandardLeadTimes[LeadTimeIndexCount];

// The recurrence code of a Plans.Recurrency text (0 none, 2 daily, 3 weekly,
// 4 monthly, 5 yearly); any other text keeps current.
uint8_t RecurrenceCode(const QString &recurrency, uint8_t current);

// Sets an entry from the current Plans row: RemindIndex, Shown, Notes, Lead,
// Recurrence and the four times. ID and LastCheck are the caller's.
void ReadAlarmInfo(TAlarmInfo &info, db::DataSet &plans, const int32_t *leadTimes);

// Refills the list from every row of plans (filter off, table order). Each
// entry's LastCheck is its row's check stamp, or now when the row has no
// reminder or no readable stamp.
void LoadAlarmInfos(SGLList<TAlarmInfo> &alarmInfos, db::Table &plans, const int32_t *leadTimes, TDateTime now);

// Brings the list up to date with the Plans row just posted: its entry is
// refreshed and made due again (LastCheck kept), or a new entry appended.
void UpdateAlarmInfos(SGLList<TAlarmInfo> &alarmInfos, const int32_t *leadTimes, db::DataSet &plans);

// Drops the entry of a deleted Plans row; false when it has none.
bool RemoveAlarmInfo(SGLList<TAlarmInfo> &alarmInfos, int32_t id);

// The check stamp, "yyyy-mm-dd-hh-nn-ss" in local time.
QString FormatCheckStamp(TDateTime moment);
// A stamp as FormatCheckStamp writes it; none for any other text.
std::optional<TDateTime> ParseCheckStamp(const QString &stamp);

// Writes the stamp of moment into the Subject of the row of every entry with
// a reminder, in one transaction; rows deleted meanwhile are skipped.
void WriteCheckStamps(SGLList<TAlarmInfo> &alarmInfos, db::Table &plans, TDateTime moment);

// The start of the entry's latest occurrence at or before limit: the
// appointment itself, or for a recurring one the latest repetition by its
// day, week, month (same day of the month) or year (same month and day; a
// date the month or year lacks has no occurrence) that lies within
// MinTime..MaxTime, an empty bound leaving that side open. None when the
// first occurrence lies after limit.
std::optional<TDateTime> LatestOccurrence(const TAlarmInfo &info, TDateTime limit);

// Which reminders fall due at now, in list order; each returned entry is
// marked shown, with ShownStart the start of the occurrence it reminds of
// (the one the reminder window shows), so no later tick returns it for that
// occurrence again until its row is posted. A reminder falls due from its occurrence's start minus
// its lead: it is returned at a tick that finds now between those two moments,
// or, once, at the first tick after that moment when the moment came after
// since (ticks skipped, the machine asleep, the database closed). since is
// the moment of the previous check; none at the first check after a
// database opened, when each entry's LastCheck (the stamp of the last
// close) takes its place. Entries that cannot be due yet are passed over by
// their NextCheck, which every refresh of an entry clears.
std::vector<TAlarmInfo *> TakeDueReminders(SGLList<TAlarmInfo> &alarmInfos, TDateTime now,
                                           std::optional<TDateTime> since);
