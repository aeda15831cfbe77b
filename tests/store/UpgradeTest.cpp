/*
 * Tests the upgrade of a database file from the earlier format. Each test builds or copies an
 * earlier-format file in a temporary folder, connects the fixture's data module to it and calls
 * UpgradeDatabase. It then checks the migrated tables, the safety copy beside the file, and what
 * remains after a failure. SetUp gives the module the key the file is encrypted with, so Connect
 * must come after the file is made, and a test using another key sets DatabaseKey again before
 * connecting. AddAlarms needs an open connection and writes rows in the old Alarms layout before
 * the upgrade runs.
 */
#include "store/Upgrade.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/PasswordHash.h"
#include "store/Database.h"
#include "store/Datamodule.h"
#include "store/Schema.h"
#include "support/EarlierFormat.h"
#include "support/Files.h"
#include "support/FixedClock.h"
#include "support/NewDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The fixed current time for every test; alarms without a start date are expected on this day.
const QDateTime FixedNow(QDate(2026, 12, 12), QTime(15, 0));

// One row of the earlier Alarms table, which holds dates and times in separate columns.
struct AlarmRow {
    int ID;
    int OwnerID;
    QDate StartDate;  // null: empty
    QTime StartTime;
    QDate FinishDate;
    QTime FinishTime;
    const char *Memo;
};

// What the Plans row migrated from the matching AlarmRow should hold; Start and End are also
// expected in MinTime and MaxTime.
struct Expected {
    QDateTime Start;
    QDateTime End;
    const char *Recurrency;
    QString Notes;
};

class UpgradeTest : public ::testing::Test {
protected:
    // Every connection opened by Connect uses this key, so it must match the key the file was made
    // with.
    void SetUp() override { Module.DatabaseKey = Key; }

    void Connect()
    {
        Module.Connection.SetConnectionString(DatabaseConnectionString(Path));
        Module.Connection.Open();
    }

    // Writes rows straight into Alarms through the module's table, so it needs an open connection;
    // null dates and times go in as 0.0 instead of a converted value.
    void AddAlarms(const std::vector<AlarmRow> &rows)
    {
        db::Table &alarms = Module.AlarmsTable;
        alarms.Open();
        auto date = [](const QDate &d) { return d.isNull() ? 0.0 : DateTime::FromDate(d); };
        auto time = [](const QTime &t) { return t.isNull() ? 0.0 : DateTime::FromTime(t); };
        for (const AlarmRow &row : rows) {
            alarms.Append();
            alarms.FieldByName("ID")->SetAsInteger(row.ID);
            alarms.FieldByName("OwnerID")->SetAsInteger(row.OwnerID);
            alarms.FieldByName("StartDate")->SetAsDateTime(date(row.StartDate));
            alarms.FieldByName("StartTime")->SetAsDateTime(time(row.StartTime));
            alarms.FieldByName("FinishDate")->SetAsDateTime(date(row.FinishDate));
            alarms.FieldByName("FinishTime")->SetAsDateTime(time(row.FinishTime));
            alarms.FieldByName("Memo")->SetAsString(QString::fromUtf8(row.Memo));
            alarms.Post();
        }
        alarms.Close();
    }

    // Constructed with FixedNow, which the expected dates of the undated alarms rely on.
    FixedClock Clock{FixedNow};
    QTemporaryDir Dir;
    // The file lives in Dir, so it and its .bak copies are removed together with the temporary
    // folder.
    QString Path = Dir.filePath(QStringLiteral("old.mdb"));
    QString Key = QStringLiteral("upgrade key");
    TDM Module;
};

TEST_F(UpgradeTest, MigratesEveryAlarmsRowAndKeepsASafetyCopy)
{
    MakeEarlierFormatFile(Path, Key);
    Connect();
    const QDate today = FixedNow.date();
    // The rows cover an old date with times, a date alone, nothing at all, a time alone, a finish
    // without a start, and a full range.
    AddAlarms({
        {1, 10, QDate(1850, 7, 4), QTime(13, 0), {}, QTime(14, 0), "Grandfather"},
        {2, 11, QDate(2003, 12, 24), {}, {}, {}, "Christmas"},
        {3, 12, {}, {}, {}, {}, "Dentist"},
        {4, 13, {}, QTime(14, 30), {}, {}, "Call Ann"},
        {5, 14, {}, {}, QDate(2005, 5, 5), QTime(9, 0), "Orphan finish"},
        {6, 15, QDate(2004, 1, 10), QTime(9, 0), QDate(2004, 1, 11), QTime(11, 0), "Conference"},
    });
    // Closed so that before holds the file's complete contents as they stand when the upgrade
    // starts.
    Module.Connection.Close();
    const QByteArray before = FileBytes(Path);
    ASSERT_TRUE(WriteFileBytes(Path + ".bak", "an older copy"));  // the new one goes to .bak2

    Connect();
    // The upgrade runs on the reopened connection; its safety copy must equal the bytes read while
    // the file was closed.
    UpgradeDatabase(Module, Path);
    EXPECT_EQ(FileBytes(Path + ".bak2"), before);

    // The original date of a yearly row is put in front of its notes in the locale's short date
    // format, so the expected text is built the same way.
    const QString shortDate = FormatSettings().ShortDateFormat;
    // The 1850 row becomes a yearly plan in the year 2000, 8:00 to 10:00, with its own times
    // dropped and its old date kept in the notes. The 2003 row keeps its year. Rows without a
    // start date fall on today, 8:00 to 10:00, or run from a lone start time until 20:00 as the
    // fourth row does. The last row keeps its full range and gets no recurrence.
    const Expected expected[] = {
        {QDateTime(QDate(2000, 7, 4), QTime(8, 0)), QDateTime(QDate(2000, 7, 4), QTime(10, 0)), "RRULE:FREQ=YEARLY",
         QDate(1850, 7, 4).toString(shortDate) + ": Grandfather"},
        {QDateTime(QDate(2003, 12, 24), QTime(8, 0)), QDateTime(QDate(2003, 12, 24), QTime(10, 0)), "RRULE:FREQ=YEARLY",
         QDate(2003, 12, 24).toString(shortDate) + ": Christmas"},
        {QDateTime(today, QTime(8, 0)), QDateTime(today, QTime(10, 0)), "", "Dentist"},
        {QDateTime(today, QTime(14, 30)), QDateTime(today, QTime(20, 0)), "", "Call Ann"},
        {QDateTime(today, QTime(8, 0)), QDateTime(today, QTime(10, 0)), "", "Orphan finish"},
        {QDateTime(QDate(2004, 1, 10), QTime(9, 0)), QDateTime(QDate(2004, 1, 11), QTime(11, 0)), "", "Conference"},
    };
    db::Table &plans = Module.PlansTable;
    plans.Open();
    plans.First();
    // Rows are read in table order and must carry IDs 1 to 6 with OwnerIDs 10 to 15 in step.
    ASSERT_EQ(plans.RecordCount(), 6);
    for (int row = 0; row < 6; ++row, plans.Next()) {
        SCOPED_TRACE(row + 1);
        const Expected &e = expected[row];
        EXPECT_EQ(plans.FieldByName("ID")->AsInteger(), row + 1);
        EXPECT_EQ(plans.FieldByName("OwnerID")->AsInteger(), row + 10);
        // Each row gets a generated key; only its length of 38 is checked, never its value.
        EXPECT_EQ(plans.FieldByName("Key")->AsString().size(), 38);
        EXPECT_EQ(DateTime::ToDateTime(plans.FieldByName("StartTime")->AsDateTime()), e.Start);
        EXPECT_EQ(DateTime::ToDateTime(plans.FieldByName("MinTime")->AsDateTime()), e.Start);
        EXPECT_EQ(DateTime::ToDateTime(plans.FieldByName("EndTime")->AsDateTime()), e.End);
        EXPECT_EQ(DateTime::ToDateTime(plans.FieldByName("MaxTime")->AsDateTime()), e.End);
        EXPECT_EQ(plans.FieldByName("Recurrency")->AsString(), e.Recurrency);
        EXPECT_EQ(plans.FieldByName("Notes")->AsString(), e.Notes);
        EXPECT_EQ(plans.FieldByName("Color")->AsInteger(), 0);
    }
    // Besides filling Plans, the upgrade must have extended Contacts with Anniversary, given Plans
    // its primary index, and left all six Alarms rows in place.
    EXPECT_NE(Module.Connection.GetFieldDefs("Contacts").size(), 0u);
    Module.ContactsTable.Open();
    EXPECT_NE(Module.ContactsTable.FindField("Anniversary"), nullptr);
    EXPECT_TRUE(Module.Connection.IsPrimaryIndex("Plans", "PrimaryIndex"));
    Module.AlarmsTable.Open();
    EXPECT_EQ(Module.AlarmsTable.RecordCount(), 6);
}

TEST_F(UpgradeTest, FailureHalfWayLeavesTheFileAsItWas)
{
    // A table "plans" in another case is not the Plans table, so the file is
    // upgraded; creating Plans then fails after the Contacts columns were added.
    MakeEarlierFormatFile(Path, Key, {QStringLiteral("create table plans([ID] counter, [Note] text(10))")});
    Connect();
    AddAlarms({{1, 2, {}, {}, {}, {}, "kept"}});
    // Counted before the upgrade, so an equal count after the throw shows that the Contacts
    // columns added before the failure were undone.
    const auto contactColumns = Module.Connection.GetFieldDefs("Contacts").size();
    EXPECT_THROW(UpgradeDatabase(Module, Path), Exception);
    EXPECT_EQ(Module.Connection.GetFieldDefs("Contacts").size(), contactColumns);
    // QStringList::contains compares case-sensitively here, so the file's lowercase plans table
    // does not match.
    EXPECT_FALSE(Module.Connection.GetTableNames().contains("Plans"));
    Module.AlarmsTable.Open();
    EXPECT_EQ(Module.AlarmsTable.RecordCount(), 1);
    // The safety copy is written before the failing step and stays after the rollback.
    EXPECT_TRUE(QFile::exists(Path + ".bak"));
}

// The copy is the user's data, even when the file it copies is readable by others.
TEST_F(UpgradeTest, SafetyCopyIsTheOwnersAlone)
{
    MakeEarlierFormatFile(Path, Key);
    ASSERT_TRUE(QFile::setPermissions(Path, QFileDevice::Permissions(0x6644)));  // rw-r--r--
    Connect();
    UpgradeDatabase(Module, Path);
    // Only the permission bits are compared: the copy must be readable and writable by its owner
    // alone, whatever the source file allows.
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(Path + ".bak").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UpgradeTest, NoSafetyCopyNoUpgrade)
{
    MakeEarlierFormatFile(Path, Key);
    // A dangling link where the copy would go: the copy cannot be written.
    ASSERT_TRUE(QFile::link(Dir.filePath("missing/folder/x"), Path + ".bak"));
    Connect();
    try {
        UpgradeDatabase(Module, Path);
        // Reaching this line means UpgradeDatabase returned normally, which counts as a failure.
        FAIL() << "the upgrade went on without a safety copy";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains("safety copy"));
    }
    // Without a copy no part of the upgrade may happen, so Plans must not exist.
    EXPECT_FALSE(Module.Connection.GetTableNames().contains("Plans"));
}

TEST_F(UpgradeTest, AFileOfAnotherProgramIsRefusedAndNotCopied)
{
    // A file with the same key and encryption but none of the program's tables, so only its
    // contents can set it apart.
    db::Connection foreign;
    foreign.SetConnectionString(DatabaseConnectionString(Path));
    foreign.SetKey(Key);
    foreign.CreateDatabase();
    foreign.Execute(QStringLiteral("CREATE TABLE People(Name TEXT)"));
    foreign.Close();
    const QByteArray before = FileBytes(Path);
    Connect();
    try {
        UpgradeDatabase(Module, Path);
        FAIL() << "a foreign file was upgraded";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains("not a database of this program")) << e.message().toStdString();
    }
    Module.Connection.Close();
    // The connection is closed before comparing, so the file is read as the refused upgrade left
    // it: unchanged, and with no copy made.
    EXPECT_EQ(FileBytes(Path), before);
    EXPECT_FALSE(QFile::exists(Path + ".bak"));
}

TEST_F(UpgradeTest, AnUpgradeThatKeepsFailingIsCopiedOnce)
{
    MakeEarlierFormatFile(Path, Key, {QStringLiteral("create table plans([ID] counter, [Note] text(10))")});
    const QByteArray before = FileBytes(Path);
    // Three starts in a row, each reconnecting and failing at the same point; only one copy may
    // result, so .bak keeps the original bytes and no .bak2 appears.
    for (int start = 0; start < 3; ++start) {
        Connect();
        EXPECT_THROW(UpgradeDatabase(Module, Path), Exception);
        Module.Connection.Close();
    }
    EXPECT_EQ(FileBytes(Path + ".bak"), before);
    EXPECT_FALSE(QFile::exists(Path + ".bak2"));
}

TEST_F(UpgradeTest, PasswordsAreWidenedAndHashedAndTheMemoIsCopiedByteForByte)
{
    // The filled frozen file is encrypted with EarlierFormatKey, so the module is given that key
    // before connecting.
    CopyFilledEarlierFormatFile(Path);
    const QByteArray before = FileBytes(Path);
    Module.DatabaseKey = EarlierFormatKey;
    Connect();
    const TUpgradeResult result = UpgradeDatabase(Module, Path);
    EXPECT_EQ(result.SafetyCopy, Path + ".bak");
    // Only Ann's item has a password, so exactly one is hashed; Bob's empty password stays empty.
    EXPECT_EQ(result.PasswordsHashed, 1);
    EXPECT_EQ(FileBytes(Path + ".bak"), before);  // the user's old file, passwords and all

    db::Table &items = Module.ItemsTable;
    items.Open();
    // The Password column must now hold at least 100 characters, where the earlier one held 32.
    EXPECT_GE(items.FieldByName("Password")->Size(), 100);
    ASSERT_TRUE(items.Locate("ID", 2));
    const QString stored = items.FieldByName("Password")->AsString();
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(CheckPassword(stored, "ann-secret"));
    ASSERT_TRUE(items.Locate("ID", 3));
    EXPECT_EQ(items.FieldByName("Password")->AsString(), "");
    EXPECT_EQ(items.RecordCount(), 3);
    items.Edit();  // a hash fits now
    items.FieldByName("Password")->SetAsString(HashPassword("another"));
    items.Post();

    Module.PlansTable.Open();
    ASSERT_TRUE(Module.PlansTable.Locate("ID", 1));
    // The notes are compared as bytes with the Windows-1252 original, so no text conversion may
    // touch the memo on its way from Alarms to Plans.
    EXPECT_EQ(Module.PlansTable.FieldByName("Notes")->AsBytes(), EarlierFormatMemo);
}

TEST_F(UpgradeTest, AddressesAreWidenedKeepingTheirRowsAndNumbers)
{
    MakeEarlierFormatFile(Path, Key);
    Connect();
    // Two rows with the second deleted: the highest number given so far is 2, while only one row
    // remains.
    Module.Connection.Execute("INSERT INTO Links(Link, OwnerID) VALUES ('http://kept.example/', 7)");
    Module.Connection.Execute("INSERT INTO Links(Link, OwnerID) VALUES ('http://deleted.example/', 8)");
    Module.Connection.Execute("DELETE FROM Links WHERE OwnerID = 8");
    UpgradeDatabase(Module, Path);

    db::Table &links = Module.LinksTable;
    links.Open();
    // 2047 is the widened length of Link.
    EXPECT_EQ(links.FieldByName("Link")->Size(), 2047);
    ASSERT_EQ(links.RecordCount(), 1);
    EXPECT_EQ(links.FieldByName("Link")->AsString(), "http://kept.example/");
    links.Append();
    // 20 characters of prefix plus 2027 letters make 2047, exactly the widened size.
    const QString longest = "http://long.example/" + QString(2027, u'a');
    links.FieldByName("Link")->SetAsString(longest);
    links.Post();
    // The number of the deleted row is not given again.
    EXPECT_EQ(links.FieldByName("ID")->AsInteger(), 3);
    links.Close();
    // Read back through a query after the table is closed, so the full length must have reached
    // the file.
    EXPECT_EQ(QueryRows(Module.Connection, "SELECT Link FROM Links WHERE ID = 3"), QList<QStringList>{{longest}});
    EXPECT_TRUE(Module.Connection.IsPrimaryIndex("Links", "PrimaryIndex"));
}

TEST_F(UpgradeTest, AFileOfTodaysFormatWithNarrowAddressesIsWidenedWhenOpened)
{
    // A file of today's format whose Links table is then replaced by one with a 255-character Link
    // column and one row.
    OpenNewDatabase(Module, Path, Key);
    Module.Connection.Execute("DROP TABLE Links");
    Module.Connection.Execute("CREATE TABLE Links(\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Link\" TEXT(255), "
                              "\"Memo\" BLOB LONGBINARY, \"OwnerID\" INTEGER)");
    Module.Connection.Execute("INSERT INTO Links(Link, OwnerID) VALUES ('http://kept.example/', 7)");
    SGLList<TAlarmInfo> alarms;
    // OpenDatabaseTables is handed a zero-filled array of lead times.
    const std::vector<int32_t> leadTimes(64, 0);
    // Opening the tables, not UpgradeDatabase, must widen Link here, keeping the row's ID, text
    // and OwnerID.
    OpenDatabaseTables(Module, Path, alarms, leadTimes.data());
    EXPECT_EQ(Module.LinksTable.FieldByName("Link")->Size(), 2047);
    EXPECT_EQ(QueryRows(Module.Connection, "SELECT ID, Link, OwnerID FROM Links"),
              (QList<QStringList>{{"1", "http://kept.example/", "7"}}));
    // Closed with the same alarm list that was passed to OpenDatabaseTables.
    CloseDatabaseTables(Module, alarms);
}

}  // namespace
