#include "store/Reminders.h"

#include "platform/core/Recurrence.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Table.h"

#include <algorithm>
#include <cmath>
#include <limits>

const int32_t StandardLeadTimes[LeadTimeIndexCount] = {
    0,     0,     300,   600,   900,   1800,  3600,  7200,   10800,  14400,  18000,  21600,   25200,
    28800, 32400, 36000, 39600, 43200, 64800, 86400, 172800, 259200, 345600, 604800, 1209600,
};

namespace {
constexpr qint64 MsPerDay = 86400000;
constexpr double SecondsPerDay = 86400.0;
// The least days from one occurrence to the next of a monthly and a yearly series.
constexpr int ShortestMonthDays = 28;
constexpr int ShortestYearDays = 365;
constexpr qint64 EpochJulianDay = 2415019;  // 1899-12-30
constexpr double LastDay = 2958465;         // 9999-12-31
constexpr qint64 Never = std::numeric_limits<qint64>::max();

enum RecurrenceKind : uint8_t { None = 0, Daily = 2, Weekly = 3, Monthly = 4, Yearly = 5 };

const QString StampFormat = QStringLiteral("yyyy-MM-dd-hh-mm-ss");

bool Plausible(TDateTime value)
{
    return std::isfinite(value) && std::fabs(value) <= LastDay + 1;
}

qint64 FloorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A day number counts back before the epoch while its time of day still
// counts forward; milliseconds since the epoch run straight, so occurrences
// and leads can be added and compared exactly. The planner counts the same.
qint64 ToMs(TDateTime value)
{
    return planner::ToWall(value);
}

TDateTime FromMs(qint64 ms)
{
    return planner::FromWall(ms);
}

QDate DateOfDay(qint64 day)
{
    return QDate::fromJulianDay(EpochJulianDay + day);
}

qint64 DayOfDate(const QDate &date)
{
    return date.toJulianDay() - EpochJulianDay;
}

// The latest day on or before the limit's day on which the given month (or
// every month) has the start's day of the month; a day the month lacks is
// skipped. A day equal to the limit's counts only when its time has come.
std::optional<qint64> LatestCalendarDay(const QDate &start, qint64 limitDay, bool sameTimeReached, bool yearly)
{
    const QDate limit = DateOfDay(limitDay);
    int year = limit.year();
    int month = yearly ? start.month() : limit.month();
    // A yearly 29 February recurs at most 8 years apart, a monthly 31st at most 2 months.
    for (int step = 0; step < 12; ++step) {
        const QDate candidate(year, month, start.day());
        if (candidate.isValid() && candidate >= start && (candidate < limit || (candidate == limit && sameTimeReached)))
            return DayOfDate(candidate);
        if (candidate.isValid() && candidate < start)
            return std::nullopt;
        if (yearly) {
            --year;
        } else if (--month == 0) {
            month = 12;
            --year;
        }
    }
    return std::nullopt;
}

bool Recurring(uint8_t code)
{
    return code == Daily || code == Weekly || code == Monthly || code == Yearly;
}

// Where a recurring entry's series ends, read as the planner reads it: its
// occurrences start before this moment. None for an open series.
std::optional<qint64> SeriesEnd(const TAlarmInfo &info)
{
    if (!Recurring(info.Recurrence) || !Plausible(info.MaxTime) || !Plausible(info.EndTime))
        return std::nullopt;
    return planner::SeriesEnd(info.StartTime, info.EndTime, info.MaxTime);
}

// The least time from one occurrence to the next: a month is at least 28
// days and a year at least 365. Zero for an appointment that never repeats.
qint64 ShortestRepeat(uint8_t code)
{
    switch (code) {
    case Daily:
        return MsPerDay;
    case Weekly:
        return 7 * MsPerDay;
    case Monthly:
        return ShortestMonthDays * MsPerDay;
    case Yearly:
        return ShortestYearDays * MsPerDay;
    default:
        return 0;
    }
}

// The earliest moment at which the entry could fall due after a check that
// found occurrence as its latest (none: no occurrence has come yet). Early
// is safe, it only costs another look; late would miss a reminder.
qint64 NextCheckAfter(const TAlarmInfo &info, std::optional<TDateTime> occurrence, qint64 lead)
{
    if (!occurrence) {
        qint64 first = ToMs(info.StartTime);
        if (Recurring(info.Recurrence) && info.MinTime != 0 && Plausible(info.MinTime))
            first = std::max(first, ToMs(info.MinTime));
        if (const std::optional<qint64> end = SeriesEnd(info); end && *end <= first)
            return Never;
        return first - lead;
    }
    const qint64 repeat = ShortestRepeat(info.Recurrence);
    return repeat == 0 ? Never : ToMs(*occurrence) + repeat - lead;
}
}  // namespace

uint8_t RecurrenceCode(const QString &recurrency, uint8_t current)
{
    if (recurrency.isEmpty())
        return None;
    if (recurrency == QLatin1String("RRULE:FREQ=DAILY"))
        return Daily;
    if (recurrency == QLatin1String("RRULE:FREQ=WEEKLY"))
        return Weekly;
    if (recurrency == QLatin1String("RRULE:FREQ=MONTHLY"))
        return Monthly;
    if (recurrency == QLatin1String("RRULE:FREQ=YEARLY"))
        return Yearly;
    return current;
}

void ReadAlarmInfo(TAlarmInfo &info, db::DataSet &plans, const int32_t *leadTimes)
{
    auto field = [&plans](const char *name) { return plans.FieldByName(QString::fromLatin1(name)); };
    const int32_t color = field("Color")->AsInteger();
    info.RemindIndex = color >= 0 && color < LeadTimeIndexCount ? color : 0;
    info.Shown = false;
    info.Notes = field("Notes")->AsString();
    info.Lead = leadTimes[info.RemindIndex] / SecondsPerDay;
    info.Recurrence = RecurrenceCode(field("Recurrency")->AsString(), info.Recurrence);
    info.StartTime = field("StartTime")->AsDateTime();
    info.EndTime = field("EndTime")->AsDateTime();
    info.MaxTime = field("MaxTime")->AsDateTime();
    info.MinTime = field("MinTime")->AsDateTime();
    info.NextCheck = 0;
}

void LoadAlarmInfos(SGLList<TAlarmInfo> &alarmInfos, db::Table &plans, const int32_t *leadTimes, TDateTime now)
{
    alarmInfos.Clear();
    plans.SetFiltered(false);
    plans.Open();
    plans.First();
    for (; !plans.Eof(); plans.Next()) {
        TAlarmInfo info;
        info.ID = plans.FieldByName(QStringLiteral("ID"))->AsInteger();
        ReadAlarmInfo(info, plans, leadTimes);
        const QString subject = plans.FieldByName(QStringLiteral("Subject"))->AsString();
        const std::optional<TDateTime> stamp = info.RemindIndex != 0 ? ParseCheckStamp(subject) : std::nullopt;
        info.LastCheck = stamp.value_or(now);
        alarmInfos.Add(info);
    }
}

void UpdateAlarmInfos(SGLList<TAlarmInfo> &alarmInfos, const int32_t *leadTimes, db::DataSet &plans)
{
    const int32_t id = plans.FieldByName(QStringLiteral("ID"))->AsInteger();
    // The entry last reached is tried first: posts of rows in list order
    // are spared a walk from the head for every row.
    if (alarmInfos.Count() > 0 && alarmInfos.Get(alarmInfos.CursorIndex).ID == id) {
        ReadAlarmInfo(alarmInfos.Get(alarmInfos.CursorIndex), plans, leadTimes);
        return;
    }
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

bool RemoveAlarmInfo(SGLList<TAlarmInfo> &alarmInfos, int32_t id)
{
    for (uint32_t i = 0; i < alarmInfos.Count(); ++i) {
        if (alarmInfos.Get(i).ID == id) {
            alarmInfos.Delete(i);
            return true;
        }
    }
    return false;
}

QString FormatCheckStamp(TDateTime moment)
{
    return DateTime::ToDateTime(moment).toString(StampFormat);
}

std::optional<TDateTime> ParseCheckStamp(const QString &stamp)
{
    // Each field by its place, as the stamp is written; only plain digits count.
    auto part = [&stamp](int from, int length) -> std::optional<int> {
        const QString digits = stamp.mid(from, length);
        if (digits.size() != length)
            return std::nullopt;
        int value = 0;
        for (QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    const std::optional<int> year = part(0, 4), month = part(5, 2), day = part(8, 2);
    const std::optional<int> hour = part(11, 2), minute = part(14, 2), second = part(17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return DateTime::FromDateTime(QDateTime(date, time));
}

void WriteCheckStamps(SGLList<TAlarmInfo> &alarmInfos, db::Table &plans, TDateTime moment)
{
    // One statement for every row: a post per row takes seconds on a file
    // with thousands of reminders, and the close waits for it.
    QStringList ids;
    for (uint32_t i = 0; i < alarmInfos.Count(); ++i)
        if (alarmInfos.Get(i).RemindIndex != 0)
            ids.append(QString::number(alarmInfos.Get(i).ID));
    if (ids.isEmpty())
        return;
    db::Connection &connection = *plans.GetConnection();
    db::Transaction transaction(connection);
    connection.Execute(QStringLiteral("UPDATE Plans SET Subject = ? WHERE ID IN (%1)").arg(ids.join(u',')),
                       {FormatCheckStamp(moment)});
    transaction.Commit();
    // The entries and the data set as a post of each row leaves them.
    for (uint32_t i = 0; i < alarmInfos.Count(); ++i) {
        TAlarmInfo &info = alarmInfos.Get(i);
        if (info.RemindIndex != 0) {
            info.Shown = false;
            info.NextCheck = 0;
        }
    }
    if (plans.Active())
        plans.Refresh();
}

std::optional<TDateTime> LatestOccurrence(const TAlarmInfo &info, TDateTime limit)
{
    if (!Plausible(info.StartTime) || !Plausible(limit))
        return std::nullopt;
    const qint64 start = ToMs(info.StartTime);
    qint64 last = ToMs(limit);
    if (!Recurring(info.Recurrence))
        return start <= last ? std::optional<TDateTime>(info.StartTime) : std::nullopt;

    qint64 first = start;
    if (info.MinTime != 0 && Plausible(info.MinTime))
        first = std::max(first, ToMs(info.MinTime));
    if (const std::optional<qint64> end = SeriesEnd(info))
        last = std::min(last, *end - 1);
    if (last < start)
        return std::nullopt;

    const qint64 startDay = FloorDiv(start, MsPerDay);
    const qint64 timeOfDay = start - startDay * MsPerDay;
    const qint64 lastDay = FloorDiv(last, MsPerDay);
    const bool timeReached = last - lastDay * MsPerDay >= timeOfDay;
    std::optional<qint64> day;
    switch (info.Recurrence) {
    case Daily:
        day = timeReached ? lastDay : lastDay - 1;
        break;
    case Weekly: {
        const qint64 sameWeekday = lastDay - (((lastDay - startDay) % 7) + 7) % 7;
        day = sameWeekday == lastDay && !timeReached ? sameWeekday - 7 : sameWeekday;
        break;
    }
    default:
        day = LatestCalendarDay(DateOfDay(startDay), lastDay, timeReached, info.Recurrence == Yearly);
    }
    if (!day)
        return std::nullopt;
    const qint64 occurrence = *day * MsPerDay + timeOfDay;
    if (occurrence < first)
        return std::nullopt;
    return FromMs(occurrence);
}

std::vector<TAlarmInfo *> TakeDueReminders(SGLList<TAlarmInfo> &alarmInfos, TDateTime now,
                                           std::optional<TDateTime> since)
{
    std::vector<TAlarmInfo *> due;
    if (!Plausible(now))
        return due;
    const qint64 nowMs = ToMs(now);
    for (uint32_t i = 0; i < alarmInfos.Count(); ++i) {
        TAlarmInfo &info = alarmInfos.Get(i);
        if (info.RemindIndex <= 0 || info.RemindIndex >= LeadTimeIndexCount)
            continue;
        if (nowMs < info.NextCheck || !Plausible(info.StartTime))
            continue;
        const qint64 lead = Plausible(info.Lead) && info.Lead > 0 ? ToMs(info.Lead) : 0;
        const std::optional<TDateTime> occurrence = LatestOccurrence(info, FromMs(nowMs + lead));
        info.NextCheck = NextCheckAfter(info, occurrence, lead);
        if (!occurrence || (info.Shown && ToMs(info.ShownStart) == ToMs(*occurrence)))
            continue;
        // A stamp of 0 (an entry added since the open) or one from the future
        // (the clock was set back) catches nothing up.
        TDateTime from = since.value_or(info.LastCheck);
        if (from == 0 || !Plausible(from) || from > now)
            from = now;
        const qint64 start = ToMs(*occurrence);
        const qint64 moment = start - lead;
        if (nowMs <= start || moment > ToMs(from)) {
            info.Shown = true;
            info.ShownStart = *occurrence;
            due.push_back(&info);
        }
    }
    return due;
}
