// The main window after things go wrong with its database: a failed open, a
// failed write, an interrupted first run.
#include "app/MainFormFixture.h"
#include "store/Schema.h"
#include "support/Files.h"
#include "support/NewDatabase.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace {

// Builds its own database so that tests can point at known items and contacts.
class DatabaseRecoveryTest : public MainFormTest {
protected:
    void StartWithFile()
    {
        // With a count of 0, Start opens no database, which leaves the test free to create and
        // open recovery.mdb itself.
        WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=0\n");
        Start();
        Path = SettingsDir + QStringLiteral("recovery.mdb");
        Form->CreateDatabaseFile(Path);
        db::Connection writer;
        // The writer uses the session's key, so the form can open the file afterwards.
        ConnectTo(writer, Path, Form->Session.Settings.DatabaseKey);
        writer.Execute(
            QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Flags) VALUES (1, 0, ?, 'Folder', 0)"),
            {int(ItemFolderFlag)});
        // Items 2 to 4 sit under folder 1 as Contact1 to Contact3. Each has LinkID equal to its
        // own ID and a Contacts row with that ID owned back by the item, so Contact3 is item 4 and
        // contact 4.
        for (int id = 2; id <= 4; ++id) {
            writer.Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Flags, LinkID) "
                                          "VALUES (?, 1, 2, ?, ?, ?)"),
                           {id, QStringLiteral("Contact%1").arg(id - 1), id, id});
            writer.Execute(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (?, ?, ?)"),
                           {id, id, QStringLiteral("Contact%1").arg(id - 1)});
        }
        // The writer is closed before the form opens the same file.
        writer.Close();
        Form->Session.ActiveDatabasePath = Path;
        Form->OpenDatabase(Path);
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }

    QTreeWidgetItem *Node(const QString &caption) const
    {
        // Finds the first exact caption at any depth, or returns null.
        const auto found = Form->TreeView->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Every write to Items fails from now on, as on a full disk.
    void BreakItemWrites()
    {
        // The triggers are TEMP on the form's own connection, so only its writes fail and the
        // file's schema stays unchanged.
        for (const char *event : {"INSERT", "UPDATE", "DELETE"})
            DM->Connection.Execute(QStringLiteral("CREATE TEMP TRIGGER Broken%1 BEFORE %1 ON Items "
                                                  "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                                       .arg(QLatin1String(event)));
    }

    QString Path;
};

TEST_F(DatabaseRecoveryTest, AfterAClosePointsNothingAtTheFreedTreeAndEveryCommandIsSafe)
{
    StartWithFile();
    Form->TreeView->Select(Node(QStringLiteral("Contact2")));
    Form->OpenDatabase(SettingsDir + QStringLiteral("missing.mdb"));  // closes, then fails
    ASSERT_FALSE(Form->Session.DatabaseOpen);
    EXPECT_EQ(Form->Session.RootInfo.Node, nullptr);
    EXPECT_EQ(Form->Session.RecycleBinInfo.Node, nullptr);
    // No node info may keep a pointer into the tree items that the close freed.
    for (uint32_t i = 0; i < Form->Session.NodeInfos.Count(); ++i)
        EXPECT_EQ(Form->Session.NodeInfos.Get(i).Node, nullptr) << Form->Session.NodeInfos.Get(i).Title.toStdString();

    Messages.clear();
    for (TAction *command : {Form->Commands.CollapseAction, Form->Commands.ExpandAction, Form->Commands.AutosortAction,
                             Form->Commands.AutosortAction, Form->Commands.EmptyRecycleBinAction})
        command->trigger();
    Form->CloseDatabase();
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0].Text.toStdString());

    Form->OpenDatabase(Path);  // and open again
    ASSERT_TRUE(Form->Session.DatabaseOpen);
    EXPECT_NE(Node(QStringLiteral("Contact3")), nullptr);
}

TEST_F(DatabaseRecoveryTest, AFailedWriteLeavesTheTablesOnTheSelectedItemsRows)
{
    StartWithFile();
    Form->TreeView->Select(Node(QStringLiteral("Contact3")));
    // ID 4 is Contact3, from the rows inserted in StartWithFile.
    ASSERT_EQ(DM->ContactsTable.FieldByName("ID")->AsInteger(), 4);
    BreakItemWrites();
    for (TAction *command :
         {Form->Commands.AddContactAction, Form->Commands.AddFolderAction, Form->Commands.DeleteAction}) {
        SCOPED_TRACE(command->objectName().toStdString());
        Messages.clear();
        command->trigger();
        EXPECT_EQ(Messages.size(), 1u);  // the failure is reported
        // Both tables must still rest on item and contact 4 after each failed command, not on a
        // half-made or moved row.
        EXPECT_EQ(DM->ItemsTable.FieldByName("ID")->AsInteger(), 4);
        EXPECT_EQ(DM->ContactsTable.FieldByName("ID")->AsInteger(), 4);
        EXPECT_EQ(DM->ContactsTable.FieldByName("FirstName")->AsString(), "Contact3");
    }
}

TEST_F(DatabaseRecoveryTest, AFirstRunCutShortIsFinishedByTheNextStart)
{
    // Killed after writing its settings, while the default database was
    // being made: only the half-made file and its journal are there.
    WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n");
    const QString sample = SettingsDir + "sample.mdb";
    // Only junk stands where the default database was being built. The next start must discard it
    // and make sample.mdb fresh, without a message.
    for (const QString &leftOver : {PartialDatabaseName(sample), PartialDatabaseName(sample) + "-journal"})
        ASSERT_TRUE(WriteFileBytes(leftOver, "half made"));
    Start();
    EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0].Text.toStdString());
    EXPECT_TRUE(Form->Session.DatabaseOpen);
    EXPECT_TRUE(QFileInfo::exists(sample));
    EXPECT_FALSE(QFileInfo::exists(PartialDatabaseName(sample)));
    EXPECT_FALSE(QFileInfo::exists(PartialDatabaseName(sample) + "-journal"));
}

}  // namespace
