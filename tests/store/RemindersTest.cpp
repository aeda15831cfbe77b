/*
 * Tests when reminders fall due and how their list is kept and saved. TakeDueReminders takes a
 * list of TAlarmInfo, the current time and the time of the previous tick, or nullopt on the first
 * check; it returns pointers to the entries due now. Times are TDateTime day counts, so one minute
 * is 1/1440. Entry builds an entry from a lead-time index and a recurrence code. ReminderListTest
 * opens a new database with a fixed clock. It tests loading entries from Plans rows, the check
 * stamps kept in Subject, and how posts and deletes change the list.
 */
#include "store/Reminders.h"
#include "platform/core/DateTime.h"
#include "store/Database.h"
#include "store/Datamodule.h"
#include "support/NewDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TDateTime At(int year, int month, int day, int hour, int minute, int second = 0)
{
    // Builds a TDateTime from a local QDate and QTime through DateTime::FromDateTime.
    return DateTime::FromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

constexpr TDateTime Minute = 1.0 / 1440;
// Positions in StandardLeadTimes, named by the lead the cases expect of them. NoRemind means no
// reminder.
enum Index { NoRemind = 0, NoLead = 1, FiveMinutes = 2, TwelveHours = 17, OneDay = 19, TwoDays = 20, OneWeek = 23 };
// Values for TAlarmInfo::Recurrence; the tests never use code 1.
enum Code : uint8_t { Once = 0, Daily = 2, Weekly = 3, Monthly = 4, Yearly = 5 };

TAlarmInfo Entry(int32_t index, uint8_t recurrence, TDateTime start, TDateTime minTime = 0, TDateTime maxTime = 0)
{
    TAlarmInfo info;
    info.ID = 1;
    info.RemindIndex = index;
    // StandardLeadTimes holds seconds, and dividing by 86400 gives days; TwelveHours gives a lead
    // of 0.5, as the load test checks. An index outside the table falls back to one day, so the
    // out-of-range cases show that the index alone turns the reminder off.
    info.Lead = (index >= 0 && index < LeadTimeIndexCount ? StandardLeadTimes[index] : 86400) / 86400.0;
    info.Recurrence = recurrence;
    info.StartTime = start;
    // Each occurrence lasts two hours. MinTime and MaxTime default to 0, which the cases treat as
    // having no bound.
    info.EndTime = start + 2.0 / 24;
    info.MinTime = minTime;
    info.MaxTime = maxTime;
    return info;
}

// One tick at now on a list holding only info; by default the previous tick
// was a minute earlier.
bool DueAt(const TAlarmInfo &info, TDateTime now, std::optional<TDateTime> since = std::nullopt)
{
    // A new list for every call, so no NextCheck or Shown state carries over between cases.
    SGLList<TAlarmInfo> list;
    list.Add(info);
    return !TakeDueReminders(list, now, since.value_or(now - Minute)).empty();
}

struct DueCase {
    const char *what;
    TAlarmInfo info;
    TDateTime now;
    bool due;
};

// Tuesday 10 March 2026 at 08:00.
const TDateTime Start = At(2026, 3, 10, 8, 0);

TEST(Reminders, FallDueFromOccurrenceMinusLeadUpToTheOccurrence)
{
    // An occurrence is due from occurrence minus lead up to the occurrence itself. For example,
    // TwelveHours on the 08:00 Start opens its window at 20:00 the evening before. The tick ending
    // at 19:59 is outside it, ticks from 20:00 to 08:00 are inside, and 08:01 is past it. Monthly
    // on the 31st skips shorter months, and yearly on 29 February skips non-leap years. An
    // occurrence at MaxTime itself is not reminded, but a MaxTime at or before the first
    // occurrence's end leaves the series open.
    const DueCase cases[] = {
        {"no remind", Entry(NoRemind, Once, Start), Start - Minute, false},
        {"index past the table", Entry(25, Once, Start), Start - Minute, false},
        {"negative index", Entry(-1, Once, Start), Start - Minute, false},
        {"12 h before, the evening before", Entry(TwelveHours, Once, Start), At(2026, 3, 9, 20, 0), true},
        {"12 h before, a minute early", Entry(TwelveHours, Once, Start), At(2026, 3, 9, 19, 59), false},
        {"12 h, after midnight", Entry(TwelveHours, Once, Start), At(2026, 3, 10, 0, 1), true},
        {"12 h, at the start", Entry(TwelveHours, Once, Start), Start, true},
        {"12 h, a minute after the start", Entry(TwelveHours, Once, Start), Start + Minute, false},
        {"1 day, the day before", Entry(OneDay, Once, Start), At(2026, 3, 9, 8, 0), true},
        {"1 day, a minute early", Entry(OneDay, Once, Start), At(2026, 3, 9, 7, 59), false},
        {"no lead, the tick after the start", Entry(NoLead, Once, Start), Start + 0.5 * Minute, true},
        {"daily, before the first", Entry(FiveMinutes, Daily, Start), At(2026, 3, 9, 7, 55), false},
        {"daily, the first", Entry(FiveMinutes, Daily, Start), At(2026, 3, 10, 7, 55), true},
        {"daily, the third", Entry(FiveMinutes, Daily, Start), At(2026, 3, 12, 7, 55), true},
        {"daily, the third, too early", Entry(FiveMinutes, Daily, Start), At(2026, 3, 12, 7, 54), false},
        {"daily, the third, started", Entry(FiveMinutes, Daily, Start), At(2026, 3, 12, 8, 1), false},
        {"daily, two days ahead", Entry(TwoDays, Daily, Start), At(2026, 3, 20, 8, 0), true},
        {"daily, a year on", Entry(FiveMinutes, Daily, Start), At(2027, 3, 10, 7, 57), true},
        {"weekly, the third", Entry(FiveMinutes, Weekly, Start), At(2026, 3, 24, 7, 55), true},
        {"weekly, another weekday", Entry(FiveMinutes, Weekly, Start), At(2026, 3, 23, 7, 55), false},
        {"weekly, a week ahead", Entry(OneWeek, Weekly, Start), At(2026, 3, 10, 8, 30), true},
        {"weekly, 1 day, the day before", Entry(OneDay, Weekly, Start), At(2026, 3, 23, 9, 0), true},
        {"monthly, the 31st, skips February", Entry(FiveMinutes, Monthly, At(2026, 1, 31, 8, 0)),
         At(2026, 2, 28, 7, 55), false},
        {"monthly, the 31st in March", Entry(FiveMinutes, Monthly, At(2026, 1, 31, 8, 0)), At(2026, 3, 31, 7, 55),
         true},
        {"monthly, the 31st, skips April", Entry(FiveMinutes, Monthly, At(2026, 1, 31, 8, 0)), At(2026, 4, 30, 7, 55),
         false},
        {"monthly, 1 day, across the month", Entry(OneDay, Monthly, At(2026, 1, 1, 8, 0)), At(2026, 4, 30, 9, 0), true},
        {"monthly, another day", Entry(FiveMinutes, Monthly, Start), At(2026, 5, 11, 7, 55), false},
        {"yearly, the third year", Entry(OneDay, Yearly, Start), At(2028, 3, 9, 8, 0), true},
        {"yearly, 1 day, across the year", Entry(OneDay, Yearly, At(2026, 1, 1, 8, 0)), At(2027, 12, 31, 8, 0), true},
        {"yearly, 29 February, a leap year", Entry(OneDay, Yearly, At(2024, 2, 29, 8, 0)), At(2028, 2, 28, 8, 0), true},
        {"yearly, 29 February, no such day", Entry(OneDay, Yearly, At(2024, 2, 29, 8, 0)), At(2027, 2, 28, 8, 0),
         false},
        {"daily, before MinTime", Entry(FiveMinutes, Daily, Start, At(2026, 3, 11, 8, 0)), At(2026, 3, 10, 7, 55),
         false},
        {"daily, from MinTime", Entry(FiveMinutes, Daily, Start, At(2026, 3, 11, 8, 0)), At(2026, 3, 11, 7, 55), true},
        {"daily, last before MaxTime", Entry(FiveMinutes, Daily, Start, Start, At(2026, 3, 12, 10, 0)),
         At(2026, 3, 12, 7, 55), true},
        {"daily, past MaxTime", Entry(FiveMinutes, Daily, Start, Start, At(2026, 3, 12, 10, 0)), At(2026, 3, 13, 7, 55),
         false},
        {"yearly, past MaxTime", Entry(OneDay, Yearly, Start, Start, At(2026, 12, 31, 0, 0)), At(2027, 3, 9, 8, 0),
         false},
        // A range end at the first occurrence's end is how the calendar and
        // upgraded files keep a series without an end.
        {"yearly, MaxTime at the first end", Entry(OneDay, Yearly, Start, Start, Start + 2.0 / 24),
         At(2027, 3, 9, 8, 0), true},
        {"daily, MaxTime at the first end", Entry(FiveMinutes, Daily, Start, Start, Start + 2.0 / 24),
         At(2026, 3, 11, 7, 55), true},
        {"daily, MaxTime before the first end", Entry(FiveMinutes, Daily, Start, Start, Start + 1.0 / 24),
         At(2026, 3, 11, 7, 55), true},
        {"daily, MaxTime at the next start", Entry(FiveMinutes, Daily, Start, Start, Start + 1), At(2026, 3, 11, 7, 55),
         false},
    };
    // Each case ticks once, with the previous tick a minute before now.
    for (const DueCase &c : cases)
        EXPECT_EQ(DueAt(c.info, c.now), c.due) << c.what;
}

TEST(Reminders, EachOccurrenceRemindsOnce)
{
    SGLList<TAlarmInfo> list;
    list.Add(Entry(FiveMinutes, Daily, Start));
    list.Add(Entry(TwelveHours, Once, At(2026, 3, 11, 9, 0)));
    // Entry always sets ID 1; Get returns a reference, so the second entry is renumbered in place.
    list.Get(1).ID = 2;
    std::vector<std::pair<int32_t, TDateTime>> shown;
    TDateTime previous = At(2026, 3, 9, 12, 0);
    // Ticks every minute from midday 9 March to midday 12 March. The daily entry falls due on 10,
    // 11 and 12 March at 07:55. The one-off entry falls due twelve hours before 11 March 09:00, at
    // 21:00 on the 10th. That makes four reminders, each at the first tick inside its window.
    for (TDateTime now = previous + Minute; now < At(2026, 3, 12, 12, 0); now += Minute) {
        for (TAlarmInfo *info : TakeDueReminders(list, now, previous))
            shown.emplace_back(info->ID, now);
        previous = now;
    }
    ASSERT_EQ(shown.size(), 4u);
    const std::pair<int, TDateTime> expected[] = {{1, At(2026, 3, 10, 7, 55)},
                                                  {2, At(2026, 3, 10, 21, 0)},
                                                  {1, At(2026, 3, 11, 7, 55)},
                                                  {1, At(2026, 3, 12, 7, 55)}};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].first, expected[i].first) << i;
        // Adding a minute as a double on each step drifts slightly, so times are compared within a
        // hundredth of a minute.
        EXPECT_NEAR(shown[i].second, expected[i].second, Minute / 100) << i;
    }
}

// A tick passes over entries that cannot be due yet; over a year of ticks
// that must change nothing against looking at every entry every time.
TEST(Reminders, PassingOverEntriesThatCannotBeDueMissesNothing)
{
    // The entries cover moments far ahead, series with MinTime or MaxTime, a month end, a leap
    // day, and an index one past OneWeek.
    const TAlarmInfo kinds[] = {
        Entry(FiveMinutes, Once, Start + 40),
        Entry(OneWeek, Once, Start + 100),
        Entry(TwelveHours, Daily, Start, 0, Start + 20),
        Entry(TwoDays, Daily, Start + 0.3),
        Entry(NoLead, Weekly, Start + 1),
        Entry(OneWeek, Weekly, Start),
        Entry(OneDay, Monthly, At(2026, 1, 31, 23, 30)),
        Entry(OneWeek + 1, Monthly, At(2026, 3, 29, 6, 0), At(2026, 6, 1, 0, 0)),
        Entry(FiveMinutes, Yearly, At(2024, 2, 29, 9, 0)),
        Entry(OneDay, Yearly, Start, 0, At(2027, 12, 31, 0, 0)),
    };
    SGLList<TAlarmInfo> passing, looking;
    for (int32_t id = 0; id < int32_t(std::size(kinds)); ++id) {
        TAlarmInfo info = kinds[id];
        info.ID = id;
        passing.Add(info);
        looking.Add(info);
    }
    auto shown = [](const std::vector<TAlarmInfo *> &due) {
        std::vector<std::pair<int32_t, TDateTime>> result;
        for (const TAlarmInfo *info : due)
            result.emplace_back(info->ID, info->ShownStart);
        return result;
    };
    size_t total = 0;
    TDateTime previous = Start - 30;
    // Ticks every seven minutes, from 30 days before Start to 400 days after it.
    for (TDateTime now = previous; now < Start + 400; now += 7 * Minute) {
        // Setting NextCheck to 0 makes every entry in the looking list be examined. The passing
        // list keeps its NextCheck values between ticks.
        for (uint32_t i = 0; i < looking.Count(); ++i)
            looking.Get(i).NextCheck = 0;
        const auto expected = shown(TakeDueReminders(looking, now, previous));
        ASSERT_EQ(shown(TakeDueReminders(passing, now, previous)), expected) << now;
        total += expected.size();
        previous = now;
    }
    // Needing more than 400 reminders keeps the comparison from passing on empty results.
    EXPECT_GT(total, 400u);
}

TEST(Reminders, AMomentMissedBetweenTicksIsShownOnceAtTheNextTick)
{
    // Asleep (or ticks skipped) from 07:00 to 09:00: the 07:55 reminder of the
    // 08:00 appointment comes at 09:00, after its start, and only then.
    SGLList<TAlarmInfo> list;
    // Its 07:55 moment and 08:00 start both fall inside the gap, so it is shown at 09:00.
    list.Add(Entry(FiveMinutes, Once, Start));
    // Its occurrence on the waking day falls inside the gap and counts.
    list.Add(Entry(FiveMinutes, Daily, Start - 3));
    list.Add(Entry(FiveMinutes, Once, Start - 1));  // moment before the last tick: not again
    const TDateTime woke = At(2026, 3, 10, 9, 0);
    // The first two entries are due; the third entry's occurrence on 9 March ended before the
    // 07:00 tick.
    EXPECT_EQ(TakeDueReminders(list, woke, At(2026, 3, 10, 7, 0)).size(), 2u);
    // Shown once, they are not due again at the next tick.
    EXPECT_TRUE(TakeDueReminders(list, woke + Minute, woke).empty());

    // Three days asleep: three occurrences passed, one reminder.
    SGLList<TAlarmInfo> daily;
    daily.Add(Entry(FiveMinutes, Daily, Start - 10));
    // Three daily occurrences fell inside the gap, but only one reminder comes.
    EXPECT_EQ(TakeDueReminders(daily, woke, woke - 3).size(), 1u);
    EXPECT_TRUE(TakeDueReminders(daily, woke + Minute, woke).empty());
}

TEST(Reminders, FirstCheckCatchesUpFromEachEntrysStamp)
{
    const TDateTime closed = At(2026, 3, 9, 18, 0);
    const TDateTime opened = At(2026, 3, 10, 9, 0);
    SGLList<TAlarmInfo> list;
    auto add = [&list](int32_t id, TAlarmInfo info, TDateTime lastCheck) {
        info.ID = id;
        info.LastCheck = lastCheck;
        list.Add(info);
    };
    add(1, Entry(FiveMinutes, Once, Start), closed);                 // moment while closed
    add(2, Entry(OneDay, Once, Start), closed);                      // moment before the close: shown then
    add(3, Entry(FiveMinutes, Daily, Start), closed);                // latest occurrence while closed
    add(4, Entry(FiveMinutes, Once, Start), opened);                 // no readable stamp: read as the open
    add(5, Entry(FiveMinutes, Once, Start), 0);                      // added since the open
    add(6, Entry(FiveMinutes, Once, Start), At(2026, 3, 11, 0, 0));  // stamp from the future
    add(7, Entry(NoRemind, Once, Start), closed);
    std::vector<int32_t> ids;
    // With no previous tick, each entry is checked from its own LastCheck. An entry whose reminder
    // moment came before its stamp counts as shown at that check. A stamp of 0, the open time
    // itself, or a time in the future makes nothing due. Only entries 1 and 3 remain, and they are
    // not due again a minute later.
    for (TAlarmInfo *info : TakeDueReminders(list, opened, std::nullopt))
        ids.push_back(info->ID);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(TakeDueReminders(list, opened + Minute, opened).empty());
}

TEST(Reminders, CheckStampIsWrittenAndReadByItsPlaces)
{
    const TDateTime moment = At(2026, 3, 5, 17, 4, 9);
    // Stamps are year, month, day, hour, minute and second joined by hyphens, each zero-padded,
    // with a four-digit year.
    EXPECT_EQ(FormatCheckStamp(moment), "2026-03-05-17-04-09");
    EXPECT_EQ(FormatCheckStamp(At(987, 11, 30, 0, 0, 0)), "0987-11-30-00-00-00");
    const std::optional<TDateTime> read = ParseCheckStamp(QStringLiteral("2026-03-05-17-04-09"));
    ASSERT_TRUE(read);
    EXPECT_NEAR(*read, moment, 1e-9);
    // Parsing rejects the wrong length, unpadded fields, dates or times that do not exist, a sign
    // or space in a field, year 0, and non-digits.
    for (const char *bad : {"", "2026-03-05", "2026-3-5-17-4-9", "2026-13-05-17-04-09", "2026-02-29-17-04-09",
                            "2026-03-05-24-00-00", "2026-03-05-17-60-09", "+026-03-05-17-04-09", "2026-03-05-17-04- 9",
                            "0000-01-01-00-00-00", "abcd-ef-gh-ij-kl-mn"})
        EXPECT_FALSE(ParseCheckStamp(QString::fromLatin1(bad))) << bad;
}

// FakeClock has no state of its own. The time it returns lives in the static ClockValue, which
// SetUp sets and tests move forward; TearDown gives the real clock back.
class ReminderListTest : public ::testing::Test {
protected:
    static QDateTime ClockValue;
    static QDateTime FakeClock() { return ClockValue; }

    void SetUp() override
    {
        OpenNewDatabase(Module, Path, QStringLiteral("reminder key"));
        Module.PlansTable.Open();
        ClockValue = QDateTime(QDate(2026, 3, 5), QTime(17, 4, 9));
        DateTime::SetClock(FakeClock);
    }
    void TearDown() override { DateTime::SetClock(nullptr); }

    db::Field *Plans(const char *name) { return Module.PlansTable.FieldByName(QString::fromLatin1(name)); }

    // Color holds the reminder index and Subject the check stamp text; a null subject leaves
    // Subject unset. Returns the ID of the posted row.
    int32_t AddPlan(int32_t color, const char *subject, const QString &recurrency = QString())
    {
        Module.PlansTable.Append();
        Plans("Color")->SetAsInteger(color);
        Plans("Recurrency")->SetAsString(recurrency);
        Plans("StartTime")->SetAsDateTime(Start);
        if (subject)
            Plans("Subject")->SetAsString(QString::fromLatin1(subject));
        Module.PlansTable.Post();
        return Plans("ID")->AsInteger();
    }

    QString SubjectOf(int32_t id)
    {
        // EXPECT rather than ASSERT: if the row is missing, the failure is reported and whatever
        // row is current gives the subject.
        EXPECT_TRUE(Module.PlansTable.Locate(QStringLiteral("ID"), id));
        return Plans("Subject")->AsString();
    }

    QTemporaryDir Dir;
    // Members are built in declaration order, so Dir exists by the time Path is built from it.
    QString Path = Dir.filePath(QStringLiteral("reminders.mdb"));
    TDM Module;
    SGLList<TAlarmInfo> AlarmInfos;
};
QDateTime ReminderListTest::ClockValue;

TEST_F(ReminderListTest, LoadReadsStampsAndCloseWritesThemToRowsWithAReminder)
{
    const int32_t stamped = AddPlan(FiveMinutes, "2026-03-01-12-30-00");
    const int32_t badStamp = AddPlan(OneDay, "2026-03-01");
    const int32_t none = AddPlan(NoRemind, "2026-03-01-12-30-00");
    const int32_t outOfRange = AddPlan(99, "kept");
    const int32_t deleted = AddPlan(TwelveHours, nullptr);
    const TDateTime now = DateTime::Now();
    // Five rows give five entries. A valid stamp sets LastCheck. A malformed stamp, or a row with
    // no reminder, gets the load time. Colour 99 is out of range and loads as index 0. A row with
    // no subject still gets its lead of half a day.
    LoadAlarmInfos(AlarmInfos, Module.PlansTable, StandardLeadTimes, now);
    ASSERT_EQ(AlarmInfos.Count(), 5u);
    EXPECT_EQ(AlarmInfos.Get(0).ID, stamped);
    EXPECT_NEAR(AlarmInfos.Get(0).LastCheck, At(2026, 3, 1, 12, 30), 1e-9);
    EXPECT_EQ(AlarmInfos.Get(1).LastCheck, now);
    EXPECT_EQ(AlarmInfos.Get(2).LastCheck, now);
    EXPECT_EQ(AlarmInfos.Get(3).RemindIndex, 0);
    EXPECT_DOUBLE_EQ(AlarmInfos.Get(4).Lead, 0.5);

    // With the list and lead times handed to the module, deleting the row below removes its entry
    // too.
    Module.AlarmInfos = &AlarmInfos;
    Module.LeadTimes = StandardLeadTimes;
    ASSERT_TRUE(Module.PlansTable.Locate(QStringLiteral("ID"), deleted));
    Module.PlansTable.Delete();
    ASSERT_EQ(AlarmInfos.Count(), 4u);  // the deleted row's entry went with it
    for (uint32_t i = 0; i < AlarmInfos.Count(); ++i)
        EXPECT_NE(AlarmInfos.Get(i).ID, deleted);

    AlarmInfos.Get(0).Shown = true;
    // The clock moves a minute, so the written stamps, 17:05:09, differ from the load time.
    ClockValue = ClockValue.addSecs(60);
    WriteCheckStamps(AlarmInfos, Module.PlansTable, DateTime::Now());
    // Only rows with a reminder index in range get the new stamp; the NoRemind row and the
    // colour-99 row keep their text.
    EXPECT_EQ(SubjectOf(stamped), "2026-03-05-17-05-09");
    EXPECT_EQ(SubjectOf(badStamp), "2026-03-05-17-05-09");
    EXPECT_EQ(SubjectOf(none), "2026-03-01-12-30-00");
    EXPECT_EQ(SubjectOf(outOfRange), "kept");
    // Each stamp is a post of its row: the entry is refreshed, its stamp
    // from the open kept, and no entry is added.
    ASSERT_EQ(AlarmInfos.Count(), 4u);
    EXPECT_FALSE(AlarmInfos.Get(0).Shown);
    EXPECT_NEAR(AlarmInfos.Get(0).LastCheck, At(2026, 3, 1, 12, 30), 1e-9);
}

// Rows with and without a reminder, interleaved in a file of thousands:
// each row with a reminder gets the stamp of the close, and the others keep
// what they held, as the file itself says.
TEST_F(ReminderListTest, TheCloseStampsEveryReminderRowOfALargeFile)
{
    Module.AlarmInfos = &AlarmInfos;
    Module.LeadTimes = StandardLeadTimes;
    {
        db::Transaction transaction(Module.Connection);
        // Every third row is NoRemind, FiveMinutes or 99 in turn, 1000 of each, written in one
        // transaction.
        for (int i = 0; i < 3000; ++i)
            Module.Connection.Execute(
                QStringLiteral("INSERT INTO Plans (StartTime, Subject, Color) VALUES (?, '2001-01-01-00-00-00', ?)"),
                {Start, i % 3 == 0 ? NoRemind : (i % 3 == 1 ? FiveMinutes : 99)});
        transaction.Commit();
    }
    Module.PlansTable.Close();  // opened again by the load, with the rows just written
    LoadAlarmInfos(AlarmInfos, Module.PlansTable, StandardLeadTimes, DateTime::Now());
    ClockValue = ClockValue.addSecs(60);
    // Closing writes the close time into Subject only for the 1000 FiveMinutes rows, which show as
    // colour 2.
    CloseDatabaseTables(Module, AlarmInfos);
    EXPECT_EQ(QueryRows(Module.Connection, "SELECT Color, Subject, count(*) FROM Plans GROUP BY Color, Subject "
                                           "ORDER BY Color"),
              (QList<QStringList>{{"0", "2001-01-01-00-00-00", "1000"},
                                  {"2", "2026-03-05-17-05-09", "1000"},
                                  {"99", "2001-01-01-00-00-00", "1000"}}));
}

TEST_F(ReminderListTest, APostMakesTheReminderDueAgainWhileItsWindowHolds)
{
    Module.AlarmInfos = &AlarmInfos;
    Module.LeadTimes = StandardLeadTimes;
    // One daily series, from its recurrence rule text, and one single appointment, both starting
    // at Start.
    AddPlan(FiveMinutes, nullptr, QStringLiteral("RRULE:FREQ=DAILY"));
    AddPlan(FiveMinutes, nullptr);
    const TDateTime now = At(2026, 3, 10, 7, 57);
    // 07:57 is inside both 07:55 to 08:00 windows, so both are due once, and nothing is due at the
    // next tick.
    ASSERT_EQ(TakeDueReminders(AlarmInfos, now, now - Minute).size(), 2u);
    EXPECT_TRUE(TakeDueReminders(AlarmInfos, now + Minute, now).empty());

    Module.PlansTable.First();
    Module.PlansTable.Edit();
    Plans("Notes")->SetAsString(QStringLiteral("moved to room 4"));
    Module.PlansTable.Post();
    // After the post, the edited entry is due again because its window still holds, and it carries
    // the new Notes. The second entry stays shown.
    const std::vector<TAlarmInfo *> again = TakeDueReminders(AlarmInfos, now + 2 * Minute, now + Minute);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->Notes, "moved to room 4");
    EXPECT_TRUE(TakeDueReminders(AlarmInfos, now + 3 * Minute, now + 2 * Minute).empty());

    // Deleted, it reminds no more, not even of its next day.
    Module.PlansTable.First();
    Module.PlansTable.Delete();
    EXPECT_TRUE(TakeDueReminders(AlarmInfos, At(2026, 3, 11, 7, 57), now + 3 * Minute).empty());
}

}  // namespace
