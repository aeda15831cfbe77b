/*
 * Tests that CreateDatabaseFile builds a new keyed database file through the module's temporary
 * connection and command, and that the file then opens only with that key. A separate connection
 * reopens the file to check its tables, each table's columns (flattened to text by Describe),
 * their single primary index and that they hold no rows. Other checks cover a wrong or empty key
 * and show that making a file neither disturbs the module's open main connection nor overwrites a
 * file already on disk. Each test gets its own temporary directory, path and module.
 */
#include "store/Schema.h"
#include "platform/core/Exception.h"
#include "store/Datamodule.h"
#include "support/Files.h"
#include "support/NewDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Default key for creating and reopening files here; a test may pass another key through Connect
// to check that a wrong one is refused.
const QString Key = QStringLiteral("schema test key");

// Flattens field definitions into one comparable string, in the order GetFieldDefs returns them: a
// counter ID and an integer OwnerID give "ID counter, OwnerID integer". An empty list gives an
// empty string.
QString Describe(const db::FieldDefs &defs)
{
    QStringList columns;
    for (const db::FieldDef &def : defs)
        columns.append(def.Name + u' ' + db::TypeName(def));
    return columns.join(QStringLiteral(", "));
}

class SchemaTest : public ::testing::Test {
protected:
    // Connecting goes through ConnectTo with the shared key by default, so only the wrong-key
    // check has to name a key.
    void Connect(db::Connection &connection, const QString &path, const QString &key = Key)
    {
        ConnectTo(connection, path, key);
    }

    // Dir is declared before Path because members initialise in declaration order, and Path is
    // built from Dir.
    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("new.mdb"));
    // A fresh module per test, so each test starts with the main and temporary connections closed.
    TDM Module;
};

TEST_F(SchemaTest, NewFileHoldsExactlyTheSixEmptyTablesWithTheirKeys)
{
    CreateDatabaseFile(Module.TempConnection, Module.TempCommand, Path, Key);
    // Creating the file must close the temporary connection again, or it would keep hold of the
    // new file.
    EXPECT_FALSE(Module.TempConnection.Connected());

    // A connection of its own reads the file as written, independent of any state left in the
    // module.
    db::Connection c;
    Connect(c, Path);
    const QStringList tables{"Items", "Notes", "Contacts", "Alarms", "Links", "Plans"};
    // ASSERT rather than EXPECT: the loop below pairs tables and expected by position, so a
    // different list or order would only produce misleading failures.
    ASSERT_EQ(c.GetTableNames(), tables);
    const QString contacts = QStringLiteral(
        "ID counter, FirstName text(255), MiddleName text(255), LastName text(255), Nickname text(255), "
        "Gender integer, Birthday date, Family text(255), Saluation integer, Suffix integer, PhotoType integer, "
        "Photo longbinary, Memo longbinary, PersonalAddress text(255), PersonalPhone text(255), "
        "PersonalMobile text(255), PersonalWeb text(255), PersonalEmail text(255), PersonalICQ text(255), "
        "PersonalMemo longbinary, Company text(255), Department text(255), Position text(255), "
        "BusinessAddress text(255), BusinessPhone text(255), BusinessMobile text(255), BusinessWeb text(255), "
        "BusinessEmail text(255), BusinessFax text(255), BusinessMemo longbinary, Personal01 text(255), "
        "Personal02 text(255), Personal01Type integer, Personal02Type integer, Business01 text(255), "
        "Business02 text(255), Business01Type integer, Business02Type integer, NamePrefix text(32), "
        "NameSuffix text(32), BirthdayFlag yesno, PersonalCity text(64), PersonalState text(64), "
        "PersonalZIP text(32), PersonalCountry text(64), BusinessCity text(64), BusinessState text(64), "
        "BusinessZIP text(32), BusinessCountry text(64), Personal03 text(255), Personal04 text(255), "
        "Personal03Type integer, Personal04Type integer, Business03 text(255), Business04 text(255), "
        "Business03Type integer, Business04Type integer, ContactType integer, Spouse text(128), "
        "Children text(128), Anniversary date, OwnerID integer");
    // One entry per table, in the same order as tables.
    const QStringList expected{
        "ID counter, Password text(255), Title text(255), CreationDate datetime, ModificationDate datetime, "
        "Comment longbinary, Mode integer, State integer, Flags integer, FileName text(255), File longbinary, "
        "OwnerID integer, LinkID integer",
        "ID counter, Memo longbinary, OwnerID integer",
        contacts,
        "ID counter, On yesno, StartDate date, FinishDate date, StartTime time, FinishTime time, "
        "Interval integer, Before integer, Days integer, ActionType integer, ActionTarget text(255), "
        "Memo longbinary, OwnerID integer",
        "ID counter, Link text(2047), Memo longbinary, OwnerID integer",
        "ID counter, OwnerID integer, Key text(40), StartTime date, EndTime date, Notes longbinary, "
        "Subject text(255), Color integer, Image longbinary, Caption yesno, Recurrency text(255), "
        "Resource longbinary, MinTime date, MaxTime date",
    };
    for (int i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].toStdString());
        EXPECT_EQ(Describe(c.GetFieldDefs(tables[i])), expected[i]);
        // Each table has exactly one index, named PrimaryIndex, and that index is the primary one.
        EXPECT_EQ(c.GetIndexNames(tables[i]), QStringList{QStringLiteral("PrimaryIndex")});
        EXPECT_TRUE(c.IsPrimaryIndex(tables[i], QStringLiteral("PrimaryIndex")));
        // Opening each table shows that a new file starts with no rows.
        db::Table table(&c);
        table.SetTableName(tables[i]);
        table.Open();
        EXPECT_EQ(table.RecordCount(), 0);
    }
    // Contacts has 62 columns, which also checks the count behind the long contacts string.
    EXPECT_EQ(c.GetFieldDefs(QStringLiteral("Contacts")).size(), 62);
}

TEST_F(SchemaTest, NewFileNeedsItsKey)
{
    CreateDatabaseFile(Module.TempConnection, Module.TempCommand, Path, Key);
    // The raw bytes must not contain a table name as plain text.
    EXPECT_FALSE(FileBytes(Path).contains("Contacts"));
    db::Connection wrong;
    // Opening with a key other than the one used at creation throws.
    EXPECT_THROW(Connect(wrong, Path, QStringLiteral("guess")), Exception);
    EXPECT_THROW(CreateDatabaseFile(Module.TempConnection, Module.TempCommand, Dir.filePath("x.mdb"), QString()),
                 Exception);
    EXPECT_FALSE(QFile::exists(Dir.filePath("x.mdb")));
}

// The open database stays open and unchanged while another file is made, and
// making a file over an existing one changes nothing.
TEST_F(SchemaTest, CreatingLeavesTheOpenDatabaseAndExistingFilesAlone)
{
    CreateDatabaseFile(Module.TempConnection, Module.TempCommand, Path, Key);
    // The main connection reads the key from the module, so it is set before the connection string
    // and Open.
    Module.DatabaseKey = Key;
    Module.Connection.SetConnectionString(DatabaseConnectionString(Path));
    Module.Connection.Open();
    Module.ItemsTable.Open();
    Module.ItemsTable.Append();
    Module.ItemsTable.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("kept"));
    // A posted row gives the later checks a value that would be lost if the main connection or
    // table were reset.
    Module.ItemsTable.Post();

    const QString second = Dir.filePath(QStringLiteral("second.mdb"));
    // The second file is made through the temporary connection while the main one is still open on
    // the first file.
    CreateDatabaseFile(Module.TempConnection, Module.TempCommand, second, Key);
    EXPECT_TRUE(Module.Connection.Connected());
    EXPECT_TRUE(Module.ItemsTable.Active());
    EXPECT_EQ(Module.ItemsTable.FieldByName(QStringLiteral("Title"))->AsString(), QStringLiteral("kept"));
    // Closed so that the loop below tries to overwrite files that nothing holds open.
    Module.Connection.Close();

    for (const QString &existing : {Path, second}) {
        // Snapshot of the bytes, so the check after the refused creation can show that nothing was
        // written.
        const QByteArray before = FileBytes(existing);
        EXPECT_THROW(CreateDatabaseFile(Module.TempConnection, Module.TempCommand, existing, Key), Exception);
        EXPECT_EQ(FileBytes(existing), before);
        // Even a failed creation leaves the temporary connection closed.
        EXPECT_FALSE(Module.TempConnection.Connected());
    }
}

}  // namespace
