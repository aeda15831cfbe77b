/*
 * Checks db::Table on the sample People table, opened on the fixture's connection before each
 * test. The tests cover storing and reading every column kind, refusing values that do not fit,
 * navigation, insert, delete and post, Locate, filters, events, and DataSource signals. They also
 * cover two cursors on one table, a read-only db::Query, and RecNosMeeting. Reopen closes the
 * table and the connection and opens both again, so any check made after it sees what the file
 * holds rather than what the cursor kept.
 */
#include "support/PeopleTable.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QRandomGenerator>
#include <sqlcipher/sqlite3.h>

namespace {

class TableTest : public DbFixture {
protected:
    void SetUp() override
    {
        CreateSampleFile();
        People.SetConnection(&Conn);
        People.SetTableName(QStringLiteral("People"));
        People.Open();
    }

    // Looks up a field of People by name; FieldByName throws for an unknown name, as
    // ValuesThatDoNotFitAreRefusedWhenSet shows.
    db::Field *F(const char *name) { return People.FieldByName(QString::fromLatin1(name)); }

    // Closes the table before the connection it uses, then connects to the same path and reopens
    // People, so later reads come from the file rather than from the cursor.
    void Reopen()
    {
        People.Close();
        Conn.Close();
        Connect(Conn, Path);
        People.Open();
    }

    db::Table People;
};

TEST_F(TableTest, EveryKindRoundTripsThroughAReopen)
{
    // Five mebibytes of random bytes, so any truncation, text conversion or changed byte on the
    // way through the blob column would show.
    QByteArray photo(5 * 1024 * 1024, Qt::Uninitialized);
    for (char &byte : photo)
        byte = char(QRandomGenerator::global()->generate());
    // Ten characters fill Name's text(10) limit exactly while taking thirteen bytes in UTF-8, so
    // the limit counts characters, not bytes.
    const QString atLimit = QStringLiteral("Ærøskøbing");  // ten characters, non-ASCII
    const QString remarks = QStringLiteral("Ünïcödé 日本語 — ") + QString(5000, u'x');

    People.Append();
    F("Name")->SetAsString(atLimit);
    // The smallest 32-bit int, spelled this way because 2147483648 does not fit an int, so a plain
    // -2147483648 would not have type int.
    F("Age")->SetAsInteger(-2147483647 - 1);
    F("Born")->SetAsDateTime(45356.75);
    F("Day")->SetAsDateTime(-18335.0);  // 1849-10-23, before the epoch
    F("At")->SetAsDateTime(0.5);
    F("Active")->SetAsBoolean(true);
    F("Photo")->SetAsBytes(photo);
    F("Score")->SetAsFloat(3.25);
    F("Remarks")->SetAsString(remarks);
    People.Post();
    const int id = F("ID")->AsInteger();
    EXPECT_GT(id, 0);
    People.Append();
    // Only Append and Post are called, so every column except the counter stays null.
    People.Post();  // an all-empty row

    Reopen();
    ASSERT_TRUE(People.Locate(QStringLiteral("ID"), id));
    EXPECT_EQ(F("Name")->AsString(), atLimit);
    EXPECT_EQ(F("Age")->AsInteger(), -2147483647 - 1);
    EXPECT_EQ(F("Born")->AsDateTime(), 45356.75);
    EXPECT_EQ(F("Day")->AsDateTime(), -18335.0);
    EXPECT_EQ(F("At")->AsDateTime(), 0.5);
    EXPECT_TRUE(F("Active")->AsBoolean());
    EXPECT_EQ(F("Active")->AsString(), QStringLiteral("True"));
    EXPECT_EQ(F("Photo")->AsBytes(), photo);
    EXPECT_EQ(F("Score")->AsFloat(), 3.25);
    EXPECT_EQ(F("Remarks")->AsString(), remarks);

    People.Next();
    // Starts at 1 to skip the ID counter, which is given a value even in an empty row.
    for (int i = 1; i < People.FieldCount(); ++i)
        EXPECT_TRUE(People.Fields(i)->IsNull()) << People.Fields(i)->FieldName().toStdString();
    // Null fields read as empty text, zero and false; a null yes/no field gives empty text where a
    // true one gave "True".
    EXPECT_EQ(F("Name")->AsString(), QString());
    EXPECT_EQ(F("Age")->AsInteger(), 0);
    EXPECT_FALSE(F("Active")->AsBoolean());
    EXPECT_EQ(F("Active")->AsString(), QString());
}

TEST_F(TableTest, TextOverItsLimitIsRefusedAndNothingChanges)
{
    AddPeople(People, {QStringLiteral("Short")});
    People.Edit();
    F("Age")->SetAsInteger(7);
    // Eleven characters for a text(10) column. Age is changed as well, to show that the refused
    // post stores nothing of the row.
    F("Name")->SetAsString(QStringLiteral("Elevenchars"));
    try {
        People.Post();
        FAIL() << "posted a text over its limit";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("Name is too long"))) << error.what();
    }
    // The row stays in Edit, so the caller can correct it or cancel.
    EXPECT_EQ(People.State(), db::DataSetState::Edit);
    People.Cancel();
    People.Append();
    // Eleven characters again, this time in a new row.
    F("Name")->SetAsString(QString(11, u'é'));
    EXPECT_THROW(People.Post(), Exception);
    People.Cancel();

    Reopen();
    EXPECT_EQ(People.RecordCount(), 1);
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("Short"));
    // The 7 set alongside the refused name was not stored either.
    EXPECT_TRUE(F("Age")->IsNull());
}

TEST_F(TableTest, ValuesThatDoNotFitAreRefusedWhenSet)
{
    People.Append();
    EXPECT_THROW(F("Age")->SetAsString(QStringLiteral("twelve")), Exception);
    // 2^40 cannot fit the 32-bit Age column, so the set itself throws instead of the later post.
    EXPECT_THROW(F("Age")->SetValue(qint64(1) << 40), Exception);
    EXPECT_THROW(F("Nothing"), Exception);
    People.Cancel();
    // Setting a field outside Edit or Insert is refused.
    EXPECT_THROW(F("Age")->SetAsInteger(1), Exception);  // not in edit state
}

// A damaged file: text, and a number too large, where numbers belong.
TEST_F(TableTest, StoredValuesThatAreNotTheirTypeReadAsEmpty)
{
    // Raw SQL bypasses the field checks and lets text land in number, date and yes/no columns.
    Conn.Execute(QStringLiteral("INSERT INTO People(Name, Age, Born, Active, Score) "
                                "VALUES ('Bad', 'twelve', 'yesterday', 'maybe', 'x')"));
    Conn.Execute(QStringLiteral("INSERT INTO People(Name, Age) VALUES ('Huge', ?)"), {qint64(1) << 40});
    // Numeric text, and 1 in a yes/no column, are read as their values, unlike the cases above.
    Conn.Execute(QStringLiteral("INSERT INTO People(Name, Age, Active) VALUES ('Good', '42', 1)"));
    Reopen();

    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Bad")));
    for (const char *name : {"Age", "Born", "Active", "Score"}) {
        EXPECT_TRUE(F(name)->IsNull()) << name;
        EXPECT_EQ(F(name)->AsString(), QString()) << name;
    }
    EXPECT_EQ(F("Age")->AsInteger(), 0);
    EXPECT_EQ(F("Born")->AsDateTime(), 0.0);
    EXPECT_FALSE(F("Active")->AsBoolean());
    EXPECT_EQ(F("Score")->AsFloat(), 0.0);
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Huge")));
    // Too large for 32 bits, so it reads as null rather than being cut down.
    EXPECT_TRUE(F("Age")->IsNull());
    EXPECT_EQ(F("Age")->AsInteger(), 0);
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Good")));
    EXPECT_EQ(F("Age")->AsInteger(), 42);
    EXPECT_TRUE(F("Active")->AsBoolean());

    // The bad cell can be written over.
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Bad")));
    People.Edit();
    F("Age")->SetAsInteger(12);
    People.Post();
    Reopen();
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Bad")));
    EXPECT_EQ(F("Age")->AsInteger(), 12);
}

TEST_F(TableTest, NavigationFollowsTheStaticCursor)
{
    // An empty table is at both ends at once, with record number 0.
    EXPECT_TRUE(People.Bof());
    EXPECT_TRUE(People.Eof());
    EXPECT_EQ(People.RecNo(), 0);
    AddPeople(People, {"A", "B", "C"});
    People.First();
    // Bof holds on the first row itself, not only after trying to move before it.
    EXPECT_TRUE(People.Bof());
    EXPECT_FALSE(People.Eof());
    People.Prior();
    EXPECT_TRUE(People.Bof());
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("A"));
    People.Next();
    EXPECT_FALSE(People.Bof());
    EXPECT_EQ(People.RecNo(), 2);
    People.Last();
    // Eof likewise holds on the last row, and Next there stays on C.
    EXPECT_TRUE(People.Eof());
    People.Next();
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("C"));
    // From row 3, only two steps back are possible; MoveBy returns the distance it actually moved.
    EXPECT_EQ(People.MoveBy(-5), -2);
    EXPECT_TRUE(People.Bof());
    EXPECT_EQ(People.RecordCount(), 3);
}

TEST_F(TableTest, InsertPlacesTheRowBeforeTheCurrentOneAndKeepsItCurrent)
{
    AddPeople(People, {"A", "C"});
    People.Last();
    // The cursor is on the last row, C, so B goes between A and C.
    People.Insert();
    F("Name")->SetAsString(QStringLiteral("B"));
    People.Post();
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("B"));
    EXPECT_EQ(People.RecNo(), 2);
    // The counter gives the next ID, 3, whatever position the row takes.
    EXPECT_EQ(F("ID")->AsInteger(), 3);
    EXPECT_EQ(NamesInOrder(People), (QStringList{"A", "B", "C"}));
    People.Requery();  // a new snapshot comes in key order
    EXPECT_EQ(NamesInOrder(People), (QStringList{"A", "C", "B"}));
}

TEST_F(TableTest, MovingTheCursorPostsAPendingEditAndDropsAnUntouchedInsert)
{
    AddPeople(People, {"A", "B"});
    People.First();
    People.Edit();
    F("Name")->SetAsString(QStringLiteral("A2"));
    // Moving away posts the edit, as the reopen at the end confirms by finding A2.
    People.Next();
    EXPECT_EQ(People.State(), db::DataSetState::Browse);
    People.Append();
    People.First();  // nothing was set: the new row is dropped
    EXPECT_EQ(People.RecordCount(), 2);
    People.Edit();
    F("Name")->SetAsString(QStringLiteral("lost"));
    People.Close();  // closing discards the edit
    Reopen();
    EXPECT_EQ(NamesInOrder(People), (QStringList{"A2", "B"}));
}

TEST_F(TableTest, PostingAPendingEditPostsOnlyAnEditAndLeavesAnInsertToItsOwner)
{
    AddPeople(People, {"A"});
    struct Case {
        const char *what;
        void (*begin)(db::Table &);
        db::DataSetState after;
        QStringList stored;
    };
    // Each case leaves other in a different state before PostPendingEdit. A pending edit is posted
    // and other returns to Browse. A pending insert is left as it is and stores nothing, and
    // Browse does nothing.
    const Case cases[] = {
        {"edit", [](db::Table &t) { t.Edit(); }, db::DataSetState::Browse, {"changed"}},
        {"insert", [](db::Table &t) { t.Append(); }, db::DataSetState::Insert, {"A"}},
        {"browse", [](db::Table &) {}, db::DataSetState::Browse, {"A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::Table other;
        other.SetConnection(&Conn);
        other.SetTableName(QStringLiteral("People"));
        other.Open();
        c.begin(other);
        if (other.State() != db::DataSetState::Browse)
            other.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
        other.PostPendingEdit();
        EXPECT_EQ(other.State(), c.after);
        People.Requery();
        EXPECT_EQ(NamesInOrder(People), c.stored);
        other.Cancel();
        other.First();  // back to the one row as it was, for the next case
        other.Edit();
        other.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
        other.Post();
    }
    People.Close();
    People.PostPendingEdit();  // a closed table has nothing to post
}

TEST_F(TableTest, LocateFindsExactValuesIgnoringCase)
{
    AddPeople(People, {"Anna", "Åsa", "Bob", "anna"});
    People.Last();
    // The cursor is on the last row, itself a match, yet the search lands on row 1: Locate starts
    // from the first row, not the current one.
    EXPECT_TRUE(People.Locate(QStringLiteral("name"), QStringLiteral("ANNA")));
    EXPECT_EQ(People.RecNo(), 1);
    // Case is ignored beyond ASCII too: åSA finds Åsa.
    EXPECT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("åSA")));
    EXPECT_EQ(People.RecNo(), 2);
    // Without loPartialKey, only the whole value matches.
    EXPECT_FALSE(People.Locate(QStringLiteral("Name"), QStringLiteral("An")));
    EXPECT_EQ(People.RecNo(), 2);  // a miss leaves the cursor where it was
    EXPECT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Bo"), db::loPartialKey));
    EXPECT_TRUE(People.Locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("anna"));
    EXPECT_FALSE(People.Locate(QStringLiteral("ID"), 99));
}

TEST_F(TableTest, LocateByKeyFindsEveryRowWhateverTheirOrder)
{
    AddPeople(People, {"A", "B", "C", "D"});
    People.First();
    People.Next();
    People.Delete();  // IDs 1, 3, 4: a gap where 2 was
    // IDs 0 and 5 lie outside the stored keys, and 2 lies in the gap.
    EXPECT_FALSE(People.Locate(QStringLiteral("ID"), 2));
    EXPECT_FALSE(People.Locate(QStringLiteral("ID"), 0));
    EXPECT_FALSE(People.Locate(QStringLiteral("ID"), 5));
    People.First();
    People.Insert();  // ID 5 before ID 1: the keys are no longer ascending
    F("Name")->SetAsString(QStringLiteral("E"));
    People.Post();
    // Every row, the inserted one included, is found by its ID, although the keys now run 5, 1, 3,
    // 4 in cursor order.
    const std::pair<int, const char *> rows[] = {{1, "A"}, {3, "C"}, {4, "D"}, {5, "E"}};
    for (const auto &[id, name] : rows) {
        ASSERT_TRUE(People.Locate(QStringLiteral("ID"), id)) << id;
        EXPECT_EQ(F("Name")->AsString(), QString::fromLatin1(name));
    }
    EXPECT_FALSE(People.Locate(QStringLiteral("ID"), 2));
}

TEST_F(TableTest, DeleteMakesTheNextRowCurrentAndCountersAreNeverReused)
{
    AddPeople(People, {"A", "B", "C"});
    std::vector<std::string> events;
    // Both handlers read the current row's name, so the log records which row is current before
    // and after each delete.
    People.BeforeDelete = [&](db::DataSet &) { events.push_back("before " + F("Name")->AsString().toStdString()); };
    People.AfterDelete = [&](db::DataSet &) { events.push_back("after " + F("Name")->AsString().toStdString()); };
    People.First();
    People.Next();
    People.Delete();
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("C"));
    EXPECT_FALSE(People.Eof());
    People.Delete();  // the last row: the new last row is current
    EXPECT_EQ(F("Name")->AsString(), QStringLiteral("A"));
    EXPECT_TRUE(People.Eof());
    // Deleting B makes C current; deleting C, then the last row, makes A current.
    EXPECT_EQ(events, (std::vector<std::string>{"before B", "after C", "before C", "after A"}));

    Reopen();
    // C's ID 3 is not handed out again, even after a reopen.
    AddPeople(People, {"D"});
    EXPECT_EQ(F("ID")->AsInteger(), 4);
    People.Delete();
    People.Delete();
    EXPECT_TRUE(People.IsEmpty());
    EXPECT_THROW(People.Delete(), Exception);
    // With every row deleted, the counter still goes on from 4.
    AddPeople(People, {"E"});
    EXPECT_EQ(F("ID")->AsInteger(), 5);
}

TEST_F(TableTest, AnExplicitCounterValueIsKept)
{
    People.Append();
    F("ID")->SetAsInteger(40);
    F("Name")->SetAsString(QStringLiteral("Forty"));
    People.Post();
    EXPECT_EQ(F("ID")->AsInteger(), 40);
    AddPeople(People, {"Next"});
    // The counter continues from the explicit 40.
    EXPECT_EQ(F("ID")->AsInteger(), 41);
    People.Append();
    F("ID")->SetAsInteger(40);  // taken
    // A duplicate ID is refused at Post, when the row is stored.
    EXPECT_THROW(People.Post(), Exception);
    People.Cancel();
    People.Edit();
    // The ID of a stored row cannot be changed.
    EXPECT_THROW(F("ID")->SetAsInteger(7), Exception);
}

// IDs are 32 bits wide: a counter that would pass 2147483647 must refuse the
// row, never store one whose ID reads back as 0.
TEST_F(TableTest, ARowWhoseCounterWouldPassTheIdRangeIsRefusedAndNotStored)
{
    AddPeople(People, {"Kept"});
    // Moves the counter so that the next row gets 2147483647, the largest 32-bit ID.
    Conn.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 2147483646 WHERE name = 'People'"));
    AddPeople(People, {"Last"});
    EXPECT_EQ(F("ID")->AsInteger(), 2147483647);

    People.Append();
    F("Name")->SetAsString(QStringLiteral("Over"));
    // The next row would need ID 2147483648, so Post refuses it.
    EXPECT_THROW(People.Post(), Exception);
    People.Cancel();
    EXPECT_EQ(People.RecordCount(), 2);
    Reopen();
    // Counted again after a reopen, so the refused row is absent from the file and not only from
    // the cursor.
    EXPECT_EQ(People.RecordCount(), 2);
    EXPECT_FALSE(People.Locate(QStringLiteral("Name"), QStringLiteral("Over")));
}

// A value the file cannot hold is refused with what went wrong, and a file
// too large for it is refused before it is read.
TEST_F(TableTest, AValueTooLargeToStoreIsRefusedWithItsOwnReason)
{
    // Lowers SQLite's largest string or blob on this connection to 4096 bytes, below the 5000
    // bytes set next.
    sqlite3_limit(Conn.Handle(), SQLITE_LIMIT_LENGTH, 4096);
    People.Append();
    F("Photo")->SetAsBytes(QByteArray(5000, 'x'));
    try {
        People.Post();
        ADD_FAILURE() << "stored";
    } catch (const Exception &error) {
        // SQLite's own message reaches the caller unchanged.
        EXPECT_EQ(error.message(), QStringLiteral("string or blob too big"));
    }
    People.Cancel();
    EXPECT_TRUE(People.IsEmpty());

    QFile big(PathOf(QStringLiteral("big.bin")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // An 8192-byte file, twice the lowered limit.
    ASSERT_TRUE(big.resize(8192));
    big.close();
    People.Append();
    try {
        F("Photo")->LoadFromFile(big.fileName());
        ADD_FAILURE() << "read";
    } catch (const Exception &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("too large"))) << error.message().toStdString();
    }
    // The failed load leaves the field as it was, null.
    EXPECT_TRUE(F("Photo")->IsNull());
    People.Cancel();
}

TEST_F(TableTest, FilterNarrowsTheRowsUntilSwitchedOff)
{
    AddPeople(People, {"Ann", "Bob", "Cid", "Dan"});
    People.First();
    People.Edit();
    F("Age")->SetAsInteger(30);
    People.Post();
    People.Last();
    People.Edit();
    F("Age")->SetAsInteger(30);
    People.Post();

    People.SetFilter(QStringLiteral("ID=2"));
    EXPECT_EQ(People.RecordCount(), 4);  // not yet switched on
    People.SetFiltered(true);
    EXPECT_EQ(NamesInOrder(People), QStringList{QStringLiteral("Bob")});
    People.SetFilter(QStringLiteral("Age = 30 AND (Name='dan' OR Name = 'x')"));
    // Text comparisons in a filter ignore case: 'dan' matches Dan.
    EXPECT_EQ(NamesInOrder(People), QStringList{QStringLiteral("Dan")});
    // In a filter, * is the LIKE wildcard, so 'A*' matches Ann; Bob and Cid match through their
    // null Age.
    People.SetFilter(QStringLiteral("Age IS NULL OR Name LIKE 'A*'"));
    EXPECT_EQ(NamesInOrder(People), (QStringList{"Ann", "Bob", "Cid"}));
    // An unknown column and a second statement are both refused, and the filter in force stays as
    // it was.
    EXPECT_THROW(People.SetFilter(QStringLiteral("Nope=1")), Exception);
    EXPECT_THROW(People.SetFilter(QStringLiteral("Name='x'; drop table People")), Exception);
    EXPECT_EQ(People.Filter(), QStringLiteral("Age IS NULL OR Name LIKE 'A*'"));
    // Two quotes stand for one quote inside a quoted value.
    People.SetFilter(QStringLiteral("Name = 'it''s'"));
    EXPECT_EQ(People.RecordCount(), 0);
    People.SetFiltered(false);
    EXPECT_EQ(People.RecordCount(), 4);
    // The table still exists, so the drop in the refused filter never ran.
    EXPECT_EQ(Conn.GetTableNames(), QStringList{QStringLiteral("People")});
}

TEST_F(TableTest, EventsRunInTheOrderTheProgramRelies)
{
    std::vector<std::string> events;
    People.AfterInsert = [&](db::DataSet &set) {
        events.push_back("insert");
        // These defaults apply to each new row; the first row's Name is then overwritten with
        // "mine", while the second row keeps "default".
        set.FieldByName(QStringLiteral("Age"))->SetAsInteger(1);
        set.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("default"));
    };
    People.AfterPost = [&](db::DataSet &set) {
        events.push_back("post " + set.FieldByName(QStringLiteral("ID"))->AsString().toStdString());
    };
    People.Append();
    F("Name")->SetAsString(QStringLiteral("mine"));
    People.Append();  // the first row was modified by its defaults: it is posted
    People.Post();
    // Posting the first row comes before the second insert: its AfterPost falls between the two
    // AfterInsert calls.
    EXPECT_EQ(events, (std::vector<std::string>{"insert", "post 1", "insert", "post 2"}));
    EXPECT_EQ(NamesInOrder(People), (QStringList{"mine", "default"}));
}

TEST_F(TableTest, DataSourceFollowsTheCursorAndTheState)
{
    db::DataSource source(&People);
    int rows = 0, states = 0, fields = 0;
    QObject::connect(&source, &db::DataSource::DataChanged, [&] { ++rows; });
    QObject::connect(&source, &db::DataSource::StateChanged, [&] { ++states; });
    QObject::connect(&source, &db::DataSource::FieldChanged, [&] { ++fields; });
    AddPeople(People, {"A", "B"});
    rows = states = fields = 0;
    People.First();
    // One DataChanged for the move to the first row.
    EXPECT_EQ(rows, 1);
    People.Edit();
    F("Name")->SetAsString(QStringLiteral("Z"));
    // Edit changes the state once, and setting a field signals FieldChanged once.
    EXPECT_EQ(states, 1);
    EXPECT_EQ(fields, 1);
    EXPECT_EQ(source.State(), db::DataSetState::Edit);
    People.DisableControls();
    People.Next();
    People.Prior();
    // DisableControls holds back the row signals of Next and Prior; EnableControls then sends a
    // single DataChanged.
    EXPECT_EQ(rows, 1);
    People.EnableControls();
    EXPECT_EQ(rows, 2);
}

TEST_F(TableTest, TwoCursorsOnOneTableSeeEachOthersWrites)
{
    AddPeople(People, {"A"});
    db::Table other(&Conn);
    other.SetTableName(QStringLiteral("People"));
    other.Open();
    EXPECT_EQ(other.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("A"));
    People.Edit();
    F("Name")->SetAsString(QStringLiteral("B"));
    People.Post();
    // other sees the new name without a Requery.
    EXPECT_EQ(other.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("B"));
}

// A row deleted behind the cursor's back (another connection, a statement of
// the program's own) is not brought back by an edit: the post says so.
TEST_F(TableTest, PostingAnEditOfARowThatVanishedIsReportedAndStoresNothing)
{
    AddPeople(People, {"A", "B"});
    People.First();
    // Deleted through SQLite directly, so the table's cursor still shows A.
    ASSERT_EQ(sqlite3_exec(Conn.Handle(), "DELETE FROM People WHERE Name = 'A'", nullptr, nullptr, nullptr), SQLITE_OK);
    People.Edit();
    F("Name")->SetAsString(QStringLiteral("C"));
    EXPECT_THROW(People.Post(), Exception);

    sqlite3_stmt *names = nullptr;
    // Read through SQLite directly, so the check does not depend on what either cursor shows.
    ASSERT_EQ(sqlite3_prepare_v2(Conn.Handle(), "SELECT Name FROM People", -1, &names, nullptr), SQLITE_OK);
    std::vector<std::string> stored;
    while (sqlite3_step(names) == SQLITE_ROW)
        stored.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(names, 0)));
    sqlite3_finalize(names);
    EXPECT_EQ(stored, std::vector<std::string>{"B"});
}

TEST_F(TableTest, QueryReadsRowsWithBoundParameters)
{
    AddPeople(People, {"Ann", "Bob", "Cid"});
    db::Query query(&Conn);
    // :skip is a named parameter, bound below by its name without the colon.
    query.SetSQL(QStringLiteral("SELECT ID, Name FROM People WHERE Name <> :skip ORDER BY Name DESC"));
    query.SetParameter(QStringLiteral("skip"), QStringLiteral("Bob"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    // Sorted by name descending, so Cid comes first, with ID 3.
    EXPECT_EQ(query.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Cid"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
    EXPECT_TRUE(query.Locate(QStringLiteral("Name"), QStringLiteral("ann")));
    // A query's rows cannot be edited.
    EXPECT_THROW(query.Edit(), Exception);
    query.SetFilter(QStringLiteral("ID=1"));
    query.SetFiltered(true);
    EXPECT_EQ(query.RecordCount(), 1);
    Conn.Close();
    // Closing the connection deactivates both the query and the table.
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(People.Active());
}

}  // namespace

namespace {

// The rows a condition finds are read with it and kept for the reader: what
// the cursor then shows on them, short and long binary values alike, is what
// the file holds, after the cursor's own writes and a statement's too.
TEST_F(TableTest, RowsMeetingAConditionReadWhatTheFileHoldsAfterWrites)
{
    AddPeople(People, {"Ann", "Bob", "Cid", "Dan"});
    const QByteArray shortPhoto("short photo");
    const QByteArray longPhoto(4096, 'p');
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Bob")));
    People.Edit();
    F("Photo")->SetAsBytes(shortPhoto);
    F("Age")->SetAsInteger(30);
    People.Post();
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Dan")));
    People.Edit();
    F("Photo")->SetAsBytes(longPhoto);
    F("Age")->SetAsInteger(40);
    People.Post();
    // The ? placeholder is bound to 18, so Ann and Cid, whose Age is null, do not meet the
    // condition.
    const db::jet::Condition adults{QStringLiteral("Age >= ?"), {18}};

    const auto namesAndPhotos = [&] {
        QStringList seen;
        // RecNosMeeting gives cursor record numbers, and SetRecNo moves to each one, so the name
        // and photo come from the cursor's own row.
        for (const int recNo : People.RecNosMeeting(adults)) {
            People.SetRecNo(recNo);
            seen.append(F("Name")->AsString() + u'=' + QString::number(F("Photo")->AsBytes().size()));
        }
        return seen;
    };
    // "short photo" is 11 bytes, and the long photo is 4096.
    EXPECT_EQ(namesAndPhotos(), (QStringList{"Bob=11", "Dan=4096"}));
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Bob")));
    EXPECT_EQ(F("Photo")->AsBytes(), shortPhoto);
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Dan")));
    EXPECT_EQ(F("Photo")->AsBytes(), longPhoto);

    // The cursor's own write, then a statement behind its back.
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Ann")));
    People.Edit();
    F("Age")->SetAsInteger(20);
    F("Photo")->SetAsBytes("ann");
    People.Post();
    Run(QStringLiteral("UPDATE People SET Age = 10, Photo = NULL WHERE Name = 'Bob'"));
    // Bob leaves the answer because his Age is now 10, and Ann joins with Age 20 and her 3-byte
    // photo.
    EXPECT_EQ(namesAndPhotos(), (QStringList{"Ann=3", "Dan=4096"}));
    ASSERT_TRUE(People.Locate(QStringLiteral("Name"), QStringLiteral("Bob")));
    EXPECT_TRUE(F("Photo")->IsNull());

    // A row added by a statement is not in the snapshot, nor in the answer.
    Run(QStringLiteral("INSERT INTO People(Name, Age) VALUES ('Eve', 50)"));
    EXPECT_EQ(namesAndPhotos(), (QStringList{"Ann=3", "Dan=4096"}));
    People.Requery();
    // Eve has no photo, so hers reads as 0 bytes.
    EXPECT_EQ(namesAndPhotos(), (QStringList{"Ann=3", "Dan=4096", "Eve=0"}));
}

}  // namespace
