// Opening and closing database files through the main window.
#include "app/MainFormFixture.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "store/Schema.h"
#include "support/EarlierFormat.h"
#include "support/Files.h"
#include "support/FixedClock.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTreeWidget>
#include <unistd.h>

namespace {

// Fixed moment for the fixture's clock; the stamp test expects closing to write it and reopening
// to read it back as LastCheck.
const QDateTime FixedNow(QDate(2026, 12, 12), QTime(9, 30, 5));
// Each test starts the main form on settings that list no databases and turn off the startup tips,
// so the form opens no file of its own and Messages begins empty.
class OpenDatabaseTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Written before Start, because the start reads the settings only then.
        WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=0\n");
        Start();
    }

    // Holds FixedNow for the fixture's life, so the check stamp written on closing is known in
    // advance.
    FixedClock Clock{FixedNow};

    // Creates an empty database under the settings folder and returns its full path without
    // opening it; OpenDatabase must be called separately.
    QString NewFile(const QString &name)
    {
        const QString path = SettingsDir + name;
        Form->CreateDatabaseFile(path);
        return path;
    }

    // A Plans row with a reminder, added through the open database.
    int AddReminder()
    {
        db::Table &plans = DM->PlansTable;
        plans.Append();
        plans.FieldByName("Color")->SetAsInteger(3);
        plans.Post();
        // Read after Post, once the row has been stored, so the caller gets the ID the row was
        // saved under.
        return plans.FieldByName("ID")->AsInteger();
    }

    // Moves the Plans cursor to the row and returns its Subject, which is where closing writes the
    // check stamp.
    QString StampOf(int id)
    {
        DM->PlansTable.Locate("ID", id, 0);
        return DM->PlansTable.FieldByName("Subject")->AsString();
    }
};

TEST_F(OpenDatabaseTest, FailuresToConnectSayWhichFileAndCreateNothing)
{
    QFile text(SettingsDir + "notes.mdb");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("just some text, not a database\n");
    text.close();
    // A real database made with another key, so it must fail with the same reason as a text file
    // or a damaged one.
    db::Connection other;
    other.SetConnectionString(DatabaseConnectionString(SettingsDir + "other-key.mdb"));
    other.SetKey("another key");
    other.CreateDatabase();
    other.Close();

    CopyTestData("databases/damaged.mdb", SettingsDir + "damaged.mdb");
    const QString notThisProgram =
        "The file is damaged, is not a database of this program, or was made with another key.";
    std::vector<std::pair<QString, QString>> cases{
        {"missing.mdb", "The file does not exist."},
        {"notes.mdb", notThisProgram},
        {"other-key.mdb", notThisProgram},
        {"damaged.mdb", notThisProgram},
    };
    // As root the permission cases would open without error, so they are added only for other
    // users.
    if (geteuid() != 0) {  // the superuser writes anywhere
        QFile::copy(SettingsDir + "other-key.mdb", SettingsDir + "read-only.mdb");
        QFile::setPermissions(SettingsDir + "read-only.mdb", QFile::ReadOwner);
        cases.emplace_back("read-only.mdb", "The file is read-only, so no change could be saved.");
        QDir().mkpath(SettingsDir + "locked");
        QFile::copy(SettingsDir + "other-key.mdb", SettingsDir + "locked/in-locked-folder.mdb");
        // Read and execute only: the file inside can still be read, but nothing can be written in
        // the folder.
        QFile::setPermissions(SettingsDir + "locked", QFile::ReadOwner | QFile::ExeOwner);
        cases.emplace_back("locked/in-locked-folder.mdb", "Its folder is read-only, so no change could be saved.");
    }

    for (const auto &[name, reason] : cases) {
        SCOPED_TRACE(name.toStdString());
        // Cleared on each turn, so the size check sees only this file's message.
        Messages.clear();
        // A bare name is a file of the settings folder.
        Form->OpenDatabase(name.contains('/') ? SettingsDir + name : name);
        EXPECT_FALSE(Form->Session.DatabaseOpen);
        ASSERT_EQ(Messages.size(), 1u);
        // The message names the file; the reason follows on its own line.
        EXPECT_EQ(Messages[0].Text, "Cannot connect to \"" + SettingsDir + name + "\"\n" + reason);
        EXPECT_EQ(Messages[0].Caption, "Error");
        EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);
    }
    // A failed open must not create the missing file.
    EXPECT_FALSE(QFileInfo::exists(SettingsDir + "missing.mdb"));
    EXPECT_EQ(Form->TreeView->topLevelItemCount(), 0);
    // Write permission is given back so the folder can be removed again.
    QFile::setPermissions(SettingsDir + "locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Read back out of a connection string, these would name "a" and the decoy.
TEST_F(OpenDatabaseTest, PathsThatLookLikePropertiesOpenThemselves)
{
    // With the path split at ';', the decoy would be a real database to connect to; only the
    // DataSource check tells the two apart.
    const QString decoy = NewFile("evil.mdb");
    NewFile("a");
    for (const QString &name : {QStringLiteral("a;b=c.mdb"), "x;Data Source=" + decoy}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = SettingsDir + name;
        // The decoy is an absolute path, so the second name holds slashes and its parent folders
        // must be made first.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        Form->CreateDatabaseFile(path);
        Form->OpenDatabase(path);
        EXPECT_TRUE(Form->Session.DatabaseOpen);
        // The whole path must come back unsplit, including ';' and '='.
        EXPECT_EQ(DM->Connection.DataSource(), path);
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(OpenDatabaseTest, EmptyPathClosesTheOpenDatabase)
{
    Form->OpenDatabase(NewFile("a.mdb"));
    ASSERT_TRUE(Form->Session.DatabaseOpen);
    // An empty path closes the open file and shows no error.
    Form->OpenDatabase(QString());
    EXPECT_FALSE(Form->Session.DatabaseOpen);
    EXPECT_FALSE(DM->Connection.Connected());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(OpenDatabaseTest, ClosingWritesCheckStampsOnceAndReopeningReadsThem)
{
    const QString path = NewFile("stamps.mdb");
    Form->OpenDatabase(path);
    const int id = AddReminder();
    DM->PlansTable.Append();  // no reminder: never stamped
    DM->PlansTable.Post();
    const int silent = DM->PlansTable.FieldByName("ID")->AsInteger();
    // Both rows are listed, including the one without a reminder.
    ASSERT_EQ(Form->Session.AlarmInfos.Count(), 2u);

    Form->OpenDatabase(path);  // the open file: closed (stamped) and opened again
    EXPECT_EQ(StampOf(id), "2026-12-12-09-30-05");
    // The row without a reminder keeps an empty Subject.
    EXPECT_EQ(StampOf(silent), "");
    ASSERT_EQ(Form->Session.AlarmInfos.Count(), 2u);
    // The stamp read back on reopening gives the clock's fixed moment.
    EXPECT_EQ(DateTime::ToDateTime(Form->Session.AlarmInfos.Get(0).LastCheck), FixedNow);

    // Closed through the form, then edited over a bare connection, so this close writes no stamp
    // and the hand-written Subject stays.
    Form->CloseDatabase();
    DM->Connection.SetConnectionString(DatabaseConnectionString(path));
    DM->Connection.Open();
    DM->PlansTable.Open();
    DM->PlansTable.Locate("ID", id, 0);
    DM->PlansTable.Edit();
    DM->PlansTable.FieldByName("Subject")->SetAsString("untouched");
    DM->PlansTable.Post();
    DM->PlansTable.Close();
    DM->Connection.Close();
    Form->CloseDatabase();  // closed already: writes nothing
    Form->OpenDatabase(path);
    EXPECT_EQ(StampOf(id), "untouched");
    EXPECT_EQ(Form->Session.AlarmInfos.Get(0).LastCheck, DateTime::Now());  // not a stamp: now
}

TEST_F(OpenDatabaseTest, EarlierFormatIsUpgradedOnOpenAndAFailedUpgradeLeavesItClosed)
{
    const QString old = SettingsDir + "old.mdb";
    // An earlier-format file under the current key: opening upgrades it and keeps a copy beside it
    // with ".bak" appended.
    MakeEarlierFormatFile(old, Form->Session.Settings.DatabaseKey);
    Form->OpenDatabase(old);
    EXPECT_TRUE(Form->Session.DatabaseOpen);
    EXPECT_TRUE(DM->Connection.GetTableNames().contains("Plans"));
    EXPECT_TRUE(QFileInfo::exists(old + ".bak"));

    const QString odd = SettingsDir + "odd.mdb";
    // An earlier-format file holding a plans table made by this statement; the upgrade throws on
    // it, and the form must be left closed.
    MakeEarlierFormatFile(odd, Form->Session.Settings.DatabaseKey,
                          {QStringLiteral("create table plans([ID] counter)")});
    EXPECT_THROW(Form->OpenDatabase(odd), Exception);
    EXPECT_FALSE(Form->Session.DatabaseOpen);
    // Closing after the failed open must not throw and leaves the connection disconnected.
    Form->CloseDatabase();
    EXPECT_FALSE(DM->Connection.Connected());
}

TEST_F(OpenDatabaseTest, AnUpgradeThatHashesPasswordsSaysTheSafetyCopyStillHoldsThem)
{
    const QString old = SettingsDir + "passwords.mdb";
    CopyFilledEarlierFormatFile(old);
    // Opening needs the current key to match the filled file's key, or it would fail with the key
    // error instead.
    ASSERT_EQ(Form->Session.Settings.DatabaseKey, EarlierFormatKey);
    Form->OpenDatabase(old);
    ASSERT_TRUE(Form->Session.DatabaseOpen);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtInformation);
    // The message names the safety copy in quotes and says the passwords are still in clear text
    // there.
    EXPECT_TRUE(Messages[0].Text.contains("\"" + old + ".bak\"")) << Messages[0].Text.toStdString();
    EXPECT_TRUE(Messages[0].Text.contains("clear text"));

    Messages.clear();
    Form->OpenDatabase(old);  // upgraded once: nothing more to say
    EXPECT_TRUE(Messages.empty());
}

}  // namespace
