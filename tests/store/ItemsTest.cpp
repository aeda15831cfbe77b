/*
 * Checks the store's item functions against a new database per test, with every table open. Items
 * are added with InsertItem and the results are read back through raw SQL by Ids. The tests cover:
 * an item linked to its kind's row, deletes that take a whole subtree and nothing more, a stop
 * asked for mid-delete and taken back by the enclosing transaction, and adds refused once a
 * table's sqlite_sequence counter is at 2147483647.
 */
#include "store/Items.h"
#include "platform/core/Exception.h"
#include "platform/core/StopRequest.h"
#include "platform/db/Statement.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "support/NewDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Dir.filePath(QStringLiteral("items.mdb")), QStringLiteral("items key"));
        // Every table the module lists is opened before a test starts.
        for (db::Table *table : Module.Tables())
            table->Open();
    }

    // Runs sql on the module's connection and gathers column 0 of each row, narrowed to int; no
    // rows give an empty list, and a count(*) gives a one-element list.
    QList<int> Ids(const char *sql)
    {
        db::Statement query(Module.Connection.Handle(), QString::fromLatin1(sql));
        QList<int> ids;
        while (query.Step())
            ids.append(int(query.ColumnInt64(0)));
        return ids;
    }

    // Declared before Module, so Module is destroyed first and the database is closed before the
    // temporary folder is removed.
    QTemporaryDir Dir;
    TDM Module;
};

TEST_F(ItemsTest, AnItemOfAKindIsLinkedBothWaysToItsRowAndAFolderHasNone)
{
    const TNewItem contact = InsertItem(Module, ikContact, RootItemID, 0);
    const TNewItem folder = InsertItem(Module, FolderMode(ikContact), RootItemID, 1);
    EXPECT_EQ(Ids("SELECT LinkID FROM Items WHERE Mode = 2"), QList<int>{contact.LinkID});
    EXPECT_EQ(Ids("SELECT OwnerID FROM Contacts"), QList<int>{contact.ID});
    EXPECT_EQ(folder.LinkID, 0);
    // Only one Contacts row exists, so adding the folder made none.
    EXPECT_EQ(Ids("SELECT ID FROM Contacts").size(), 1);
}

TEST_F(ItemsTest, DeletingAnItemTakesEveryRowBelowItAndTheirKindsRowsAndNothingElse)
{
    const TNewItem folder = InsertItem(Module, FolderMode(ikNote), RootItemID, 0);
    const TNewItem note = InsertItem(Module, ikNote, folder.ID, 0);  // the tree never loads notes
    const TNewItem inner = InsertItem(Module, ItemFolderFlag, folder.ID, 1);
    const TNewItem contact = InsertItem(Module, ikContact, inner.ID, 0);
    const TNewItem kept = InsertItem(Module, ikContact, RootItemID, 1);
    const TNewItem binned = InsertItem(Module, ikLink, RecycleBinItemID, 0);
    ASSERT_NE(note.LinkID, 0);
    ASSERT_NE(contact.LinkID, 0);

    DeleteItemWithDescendants(Module, folder.ID);
    // Folder, note, inner folder and the contact inside it are gone; kept under the root and
    // binned in the recycle bin stay, so the delete kept to the folder's subtree.
    EXPECT_EQ(Ids("SELECT ID FROM Items ORDER BY ID"), (QList<int>{kept.ID, binned.ID}));
    EXPECT_EQ(Ids("SELECT ID FROM Notes"), QList<int>{});
    EXPECT_EQ(Ids("SELECT ID FROM Contacts"), QList<int>{kept.LinkID});

    // The bin's descendants go along with their Links rows, while the contact under the root
    // stays.
    DeleteDescendants(Module, RecycleBinItemID);
    EXPECT_EQ(Ids("SELECT ID FROM Items"), QList<int>{kept.ID});
    EXPECT_EQ(Ids("SELECT ID FROM Links"), QList<int>{});
}

// A stop asked for while a folder is deleted for good, at the first row, in
// the middle or at the last, leaves every row in place once the transaction
// the delete runs in is taken back.
TEST_F(ItemsTest, AStoppedDeleteLeavesEveryRow)
{
    // The bin then holds seven rows below it: this folder and its six contacts.
    const TNewItem folder = InsertItem(Module, ItemFolderFlag, RecycleBinItemID, 0);
    for (int i = 0; i < 6; ++i)
        InsertItem(Module, ikContact, folder.ID, i);
    const QList<int> items = Ids("SELECT ID FROM Items ORDER BY ID");
    const QList<int> contacts = Ids("SELECT ID FROM Contacts ORDER BY ID");
    // Looks 1, 4 and 7 are the first, middle and last of the seven rows.
    for (const int stopAt : {1, 4, 7}) {
        SCOPED_TRACE(stopAt);
        int looks = 0;
        StopRequest::Clear();
        // Counts every look at the stop request and asks for the stop at look stopAt; the later
        // check that looks equals stopAt shows the delete stopped at that same look and made no
        // further one.
        StopRequest::SetCheckObserver([&looks, stopAt] {
            if (++looks == stopAt)
                StopRequest::Request();
        });
        {
            // The block ends without a commit, and the checks below rely on that to bring back the
            // rows deleted before the stop.
            db::Transaction transaction(Module.Connection);
            EXPECT_THROW(DeleteDescendants(Module, RecycleBinItemID), WorkStopped);
        }
        // Observer and request are cleared before the queries, so neither they nor the next round
        // meet a pending stop.
        StopRequest::SetCheckObserver({});
        StopRequest::Clear();
        EXPECT_EQ(looks, stopAt);
        EXPECT_EQ(Ids("SELECT ID FROM Items ORDER BY ID"), items);
        EXPECT_EQ(Ids("SELECT ID FROM Contacts ORDER BY ID"), contacts);
    }
}

// Once a table's counter is spent, adding an item is refused as a whole:
// neither its Items row nor its kind's row is left behind with a link of 0.
TEST_F(ItemsTest, AddingAnItemPastTheLastIdStoresNothing)
{
    const TNewItem before = InsertItem(Module, ikContact, RootItemID, 0);
    for (const char *table : {"Items", "Contacts"}) {
        SCOPED_TRACE(table);
        // The test expects the add that follows to throw once this table's counter reaches
        // 2147483647; going through Items, then Contacts, covers a refusal at each of the add's
        // two inserts.
        Module.Connection.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 2147483647 WHERE name = ?"),
                                  {QString::fromLatin1(table)});
        EXPECT_THROW(WriteInTransaction(
                         Module, TShownRows{before.ID, &Module.ContactsTable, before.LinkID},
                         [&] { InsertItem(Module, ikContact, RootItemID, 1); }, nullptr),
                     Exception);
        EXPECT_EQ(Ids("SELECT ID FROM Items WHERE Mode = 2"), QList<int>{before.ID});
        EXPECT_EQ(Ids("SELECT ID FROM Contacts"), QList<int>{before.LinkID});
        // count(*) returns one row, so {0} means no contact item was left with a link of 0.
        EXPECT_EQ(Ids("SELECT count(*) FROM Items WHERE LinkID = 0 AND Mode = 2"), QList<int>{0});
        // Setting the counter back to 100 lets the next round's add get past this table again.
        Module.Connection.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 100 WHERE name = ?"),
                                  {QString::fromLatin1(table)});
    }
}

// An add refused because the Items counter is spent keeps what was typed
// into the shown contact: the typing is stored, and the table stays on it.
TEST_F(ItemsTest, ARefusedAddKeepsTheTypedTextOfTheShownRow)
{
    const TNewItem shown = InsertItem(Module, ikContact, RootItemID, 0);
    const struct {
        const char *Adding;
        int32_t Mode;
    } cases[] = {{"folder", FolderMode(ikContact)}, {"contact", ikContact}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Adding);
        const QString typed = QStringLiteral("Typed before a %1").arg(QString::fromLatin1(c.Adding));
        ASSERT_TRUE(Module.ContactsTable.Locate(QStringLiteral("ID"), shown.LinkID));
        // The shown contact is put in edit with typed text that has not been posted yet.
        Module.ContactsTable.Edit();
        Module.ContactsTable.FieldByName(QStringLiteral("FirstName"))->SetAsString(typed);
        Module.Connection.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 2147483647 WHERE name = 'Items'"));
        EXPECT_THROW(WriteInTransaction(
                         Module, TShownRows{shown.ID, &Module.ContactsTable, shown.LinkID},
                         [&] { InsertItem(Module, c.Mode, RootItemID, 1); }, nullptr),
                     Exception);
        Module.Connection.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = 100 WHERE name = 'Items'"));
        // After the refusal the table still stands on the shown row and still holds the typed
        // text.
        EXPECT_EQ(Module.ContactsTable.FieldByName(QStringLiteral("ID"))->AsInteger(), shown.LinkID);
        EXPECT_EQ(Module.ContactsTable.FieldByName(QStringLiteral("FirstName"))->AsString(), typed);
        // The typed text also reached the stored Contacts row.
        db::Statement stored(Module.Connection.Handle(), QStringLiteral("SELECT FirstName FROM Contacts WHERE ID = ?"));
        stored.Bind(1, shown.LinkID);
        ASSERT_TRUE(stored.Step());
        EXPECT_EQ(stored.ColumnText(0), typed);
    }
}

}  // namespace
