/*
 * Tests the data module's Items, Contacts and Plans tables under a fixed clock: the defaults new
 * rows get, how posting a plan updates an attached reminder list, and that the connection uses the
 * module's key. The fixture opens a fresh keyed database, then the three tables, and fills the
 * lead-time table that the reminder test reads.
 */
#include "store/Datamodule.h"
#include "platform/core/DateTime.h"
#include "store/Schema.h"
#include "support/FixedClock.h"
#include "support/NewDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DatamoduleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Path, QStringLiteral("module key"));
        for (db::Table *table : {&Module.ItemsTable, &Module.ContactsTable, &Module.PlansTable})
            table->Open();
        // Index i holds i * 60 seconds, so a plan whose Color is 5 later gets 300 seconds, which
        // is 300/86400 of a day.
        for (int i = 0; i < LeadTimeIndexCount; ++i)
            LeadTimes[i] = i * 60;
    }

    db::Field *Items(const char *name) { return Module.ItemsTable.FieldByName(QString::fromLatin1(name)); }
    db::Field *Contacts(const char *name) { return Module.ContactsTable.FieldByName(QString::fromLatin1(name)); }
    db::Field *Plans(const char *name) { return Module.PlansTable.FieldByName(QString::fromLatin1(name)); }

    // Appends a Plans row with a reminder and returns its ID.
    int32_t AddPlan(int32_t color, const QString &recurrency)
    {
        Module.PlansTable.Append();
        Plans("Color")->SetAsInteger(color);
        Plans("Recurrency")->SetAsString(recurrency);
        // Times are day numbers whose fraction is the part of the day, so .5 is half a day in. The
        // reminder test compares each one with the entry field by field.
        Plans("StartTime")->SetAsDateTime(46000.5);
        Plans("EndTime")->SetAsDateTime(46000.75);
        Plans("MinTime")->SetAsDateTime(46000.25);
        Plans("MaxTime")->SetAsDateTime(46001.0);
        Plans("Notes")->SetAsString(QStringLiteral("Zahnärzt"));
        Module.PlansTable.Post();
        // Read after Post, so the ID is the one the table assigned.
        return Plans("ID")->AsInteger();
    }

    // Row defaults come from this clock, as the first test shows, so expected values can be
    // computed from Clock.Now().
    FixedClock Clock{QDateTime(QDate(2026, 3, 5), QTime(17, 4, 9))};
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("module.mdb"));
    TDM Module;
    SGLList<TAlarmInfo> AlarmInfos;
    int32_t LeadTimes[LeadTimeIndexCount] = {};
};

TEST_F(DatamoduleTest, NewRowsGetTheirDefaultsFromOneClockReading)
{
    // The creation and modification dates must both equal this one reading.
    const TDateTime now = DateTime::FromDateTime(Clock.Now());
    Module.ItemsTable.Append();
    EXPECT_EQ(Items("CreationDate")->AsDateTime(), now);
    EXPECT_EQ(Items("ModificationDate")->AsDateTime(), now);
    Module.ItemsTable.Post();
    // The clock moves a day on before the edit, to show that ModificationDate keeps the value it
    // got at Append.
    Clock.Set(Clock.Now().addDays(1));
    Module.ItemsTable.Edit();
    Items("Title")->SetAsString(QStringLiteral("renamed"));
    Module.ItemsTable.Post();
    EXPECT_EQ(Items("ModificationDate")->AsDateTime(), now);  // never updated later

    Module.ContactsTable.Insert();
    Module.ContactsTable.Post();
    EXPECT_FALSE(Contacts("BirthdayFlag")->IsNull());
    EXPECT_FALSE(Contacts("BirthdayFlag")->AsBoolean());
    // Birthday takes the clock's current value, now one day after the first reading, with the time
    // of day included.
    EXPECT_EQ(Contacts("Birthday")->AsDateTime(), DateTime::FromDateTime(Clock.Now()));
    EXPECT_EQ(DateTime::ToTime(Contacts("Birthday")->AsDateTime()), QTime(17, 4, 9));

    Module.PlansTable.Append();
    EXPECT_FALSE(Plans("Caption")->AsBoolean());
    EXPECT_FALSE(Plans("Caption")->IsNull());
    EXPECT_EQ(Plans("Color")->AsInteger(), 0);
    Plans("Color")->SetAsInteger(6);  // the caller's value wins
    Module.PlansTable.Post();
    EXPECT_EQ(Plans("Color")->AsInteger(), 6);
    // Subject has no default and stays null.
    EXPECT_TRUE(Plans("Subject")->IsNull());  // nothing else gets a default
}

TEST_F(DatamoduleTest, PostingAPlanKeepsTheReminderListUpToDate)
{
    // No reminder list is attached yet, so posting this plan adds no entry; only the next plan
    // shows up in the list.
    AddPlan(3, QStringLiteral("RRULE:FREQ=WEEKLY"));  // before the list is attached: ignored
    Module.AlarmInfos = &AlarmInfos;
    Module.LeadTimes = LeadTimes;
    // Color 5 selects lead index 5, and the yearly rule gives recurrence code 5.
    const int32_t id = AddPlan(5, QStringLiteral("RRULE:FREQ=YEARLY"));
    ASSERT_EQ(AlarmInfos.Count(), 1u);
    TAlarmInfo &info = AlarmInfos.Get(0);
    EXPECT_EQ(info.ID, id);
    EXPECT_EQ(info.RemindIndex, 5);
    EXPECT_DOUBLE_EQ(info.Lead, 300 / 86400.0);
    EXPECT_EQ(info.Recurrence, 5);
    EXPECT_EQ(info.StartTime, 46000.5);
    EXPECT_EQ(info.EndTime, 46000.75);
    EXPECT_EQ(info.MinTime, 46000.25);
    EXPECT_EQ(info.MaxTime, 46001.0);
    EXPECT_EQ(info.Notes, QStringLiteral("Zahnärzt"));
    EXPECT_EQ(info.LastCheck, 0);

    // Shown and LastCheck are set by hand to see what a later post resets: Shown is cleared and
    // LastCheck is kept.
    info.Shown = true;
    info.LastCheck = 45000;
    Module.PlansTable.Edit();
    // Color 99 has no slot in the lead-time table, so the index and the lead both drop to 0.
    Plans("Color")->SetAsInteger(99);                                       // no lead time: no reminder
    Plans("Recurrency")->SetAsString(QStringLiteral("RRULE:FREQ=HOURLY"));  // unknown: code kept
    Module.PlansTable.Post();
    ASSERT_EQ(AlarmInfos.Count(), 1u);
    EXPECT_EQ(info.RemindIndex, 0);
    EXPECT_EQ(info.Lead, 0);
    EXPECT_FALSE(info.Shown);
    EXPECT_EQ(info.Recurrence, 5);
    EXPECT_EQ(info.LastCheck, 45000);

    // An empty rule gives recurrence code 0, and the new plan is appended as a second entry.
    AddPlan(1, QString());
    ASSERT_EQ(AlarmInfos.Count(), 2u);
    EXPECT_EQ(AlarmInfos.Get(1).Recurrence, 0);
    EXPECT_EQ(AlarmInfos.Get(1).RemindIndex, 1);
}

TEST_F(DatamoduleTest, ConnectionTakesTheKeyFromTheSetting)
{
    // The connection is closed first so that Open reads DatabaseKey again; the wrong key makes
    // Open throw, and the right one connects.
    Module.Connection.Close();
    Module.DatabaseKey = QStringLiteral("not the key");
    EXPECT_ANY_THROW(Module.Connection.Open());
    Module.DatabaseKey = QStringLiteral("module key");
    Module.Connection.Open();
    EXPECT_TRUE(Module.Connection.Connected());
}

}  // namespace
