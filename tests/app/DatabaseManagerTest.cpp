/*
 * Drives the database manager dialog on top of a started main window. Each test gets a fresh
 * manager built with the fixture's form, scripts the next file dialog through Choose, and calls
 * the manager's New, Add, Delete, OK and Cancel methods directly. It then checks three views of
 * the result: the rows the dialog shows, the session's database list, and the values written to
 * the settings file. SetUp must start the form before the manager is made from it, and TearDown
 * drops the manager before the base fixture tears the form down.
 */
#include "app/DatabaseManager.h"
#include "app/MainFormFixture.h"
#include "platform/core/Exception.h"
#include "support/Files.h"

#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QTreeWidget>

namespace {

class DatabaseManagerTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // Start comes before the manager is made, because the manager is constructed with
        // Form.get().
        Start();
        Manager = std::make_unique<TDatabaseManagerForm>(Form.get());
        Manager->show();
    }
    void TearDown() override
    {
        // The manager goes first, so it never outlives the form it was built with.
        Manager.reset();
        MainFormTest::TearDown();
    }

    // The next file dialog answers with path, or is cancelled when empty.
    void Choose(const QString &path)
    {
        SetModalScript([path](QDialog *dialog) {
            if (path.isEmpty())
                return int(QDialog::Rejected);
            // Choosing the file and accepting lets the manager read the path back from the dialog,
            // as if the user had picked it.
            static_cast<QFileDialog *>(dialog)->selectFile(path);
            return int(QDialog::Accepted);
        });
    }

    // Each row becomes "name|second column", for example "sample.mdb|" followed by a size that
    // ends in " Kb".
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < Manager->ListView->topLevelItemCount(); ++i)
            rows.append(Manager->ListView->topLevelItem(i)->text(0) + u'|' +
                        Manager->ListView->topLevelItem(i)->text(1));
        return rows;
    }
    QString Selected() const
    {
        const QTreeWidgetItem *row = Manager->ListView->currentItem();
        // A row that is current but not selected gives an empty string. Tests use this to tell
        // "nothing selected" apart from a selected first row.
        return row && row->isSelected() ? row->text(0) : QString();
    }
    // Reads the session's list rather than the dialog, so it shows only what OK or Cancel has
    // committed.
    QStringList ListPaths() const
    {
        QStringList paths;
        for (uint32_t i = 0; i < Form->Session.DatabaseList.Count(); ++i)
            paths.append(Form->Session.DatabaseList.Get(i).Path);
        return paths;
    }

    std::unique_ptr<TDatabaseManagerForm> Manager;
};

}  // namespace

TEST_F(DatabaseManagerTest, NewAddAndOkStoreTheListAndTheActiveFile)
{
    ASSERT_EQ(Rows().size(), 1);
    EXPECT_TRUE(Rows()[0].startsWith("sample.mdb|"));
    EXPECT_EQ(Selected(), "sample.mdb");

    // The name is given without an extension, and the manager adds ".mdb".
    Choose(SettingsDir + "work");
    Manager->NewDatabase();
    EXPECT_TRUE(QFile::exists(SettingsDir + "work.mdb"));
    EXPECT_EQ(Selected(), "work.mdb");
    EXPECT_TRUE(Rows()[1].endsWith(" Kb"));

    const QString elsewhere = Home.filePath("elsewhere.mdb");
    QFile::copy(SettingsDir + "work.mdb", elsewhere);
    Choose(elsewhere);
    Manager->AddDatabase();
    Choose(SettingsDir + "work.mdb");  // already listed: only selected
    Manager->AddDatabase();
    Choose(Home.filePath("missing.mdb"));  // not there: nothing added
    Manager->AddDatabase();
    // The later adds of an already listed file and of a missing one leave the selection on
    // work.mdb.
    EXPECT_EQ(Selected(), "work.mdb");
    ASSERT_EQ(Rows().size(), 3);

    Manager->OKButtonClick();
    EXPECT_EQ(Setting("Databases", "DatabaseCount"), "3");
    // Settings indices count from 0, so "1" is work.mdb and Database2 is the third entry.
    EXPECT_EQ(Setting("Databases", "ActiveDatabase"), "1");
    EXPECT_EQ(Setting("Databases", "Database2"), elsewhere);
    EXPECT_EQ(ListPaths(), (QStringList{"sample.mdb", "work.mdb", elsewhere}));
    EXPECT_EQ(Form->Session.ActiveDatabasePath, "work.mdb");
}

// New never replaces a file that is there; Cancel forgets every change.
TEST_F(DatabaseManagerTest, NewRefusesAnExistingFileAndCancelKeepsEverything)
{
    const QByteArray sample = FileBytes(SettingsDir + "sample.mdb");
    Choose(SettingsDir + "sample.mdb");
    // The existing file must make New throw, and the byte comparison after it proves nothing was
    // written.
    EXPECT_THROW(Manager->NewDatabase(), Exception);
    EXPECT_EQ(FileBytes(SettingsDir + "sample.mdb"), sample);
    EXPECT_EQ(Rows().size(), 1);

    // The settings file is snapshotted here, so that Cancel can be shown to leave it byte for byte
    // as it was.
    const QString ini = QString::fromUtf8(FileBytes(IniPath()));
    Choose(SettingsDir + "second.mdb");
    Manager->NewDatabase();
    Manager->ListView->setCurrentItem(Manager->ListView->topLevelItem(0));
    // Row 0 is sample.mdb, so only the new second.mdb row remains.
    Manager->DeleteDatabase();
    EXPECT_EQ(Rows().size(), 1);
    Manager->CancelButtonClick();
    EXPECT_EQ(QString::fromUtf8(FileBytes(IniPath())), ini);
    EXPECT_EQ(ListPaths(), QStringList{"sample.mdb"});
    EXPECT_TRUE(QFile::exists(SettingsDir + "sample.mdb"));
    // The file New made goes with the list that named it.
    EXPECT_FALSE(QFile::exists(SettingsDir + "second.mdb"));

    // Shown again, the manager rebuilds its rows from the session, which Cancel left with one
    // entry.
    Manager->show();
    EXPECT_EQ(Rows().size(), 1);
    Choose(SettingsDir + "second.mdb");
    Manager->NewDatabase();
    EXPECT_EQ(Selected(), "second.mdb");
}

TEST_F(DatabaseManagerTest, DialogsStartInTheSettingsFolder)
{
    QStringList folders;
    SetModalScript([&folders](QDialog *dialog) {
        folders.append(static_cast<QFileDialog *>(dialog)->directory().absolutePath());
        return int(QDialog::Rejected);
    });
    // Both dialogs are pointed elsewhere first, so the check proves the manager moves them to the
    // settings folder itself.
    Manager->SaveDialog->setDirectory(Home.path());
    Manager->OpenDialog->setDirectory(Home.path());
    Manager->NewDatabase();
    Manager->AddDatabase();
    // Both dialogs are rejected, so each adds nothing and only records its folder.
    EXPECT_EQ(folders, QStringList(2, QDir(SettingsDir).absolutePath()));
}

// OK makes the selected row active, also when a screen reader selected it
// without moving the current row.
TEST_F(DatabaseManagerTest, OkTakesARowSelectedThroughAccessibility)
{
    Choose(SettingsDir + "second.mdb");
    Manager->NewDatabase();
    Manager->ListView->setCurrentItem(Manager->ListView->topLevelItem(0));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(Manager->ListView);
    ASSERT_TRUE(list && list->tableInterface());
    // This selects row 1 through the accessibility table, while the current row stays row 0.
    ASSERT_TRUE(list->tableInterface()->selectRow(1));
    ASSERT_EQ(Manager->ListView->selectedItems().value(0), Manager->ListView->topLevelItem(1));
    Manager->OKButtonClick();
    // OK follows the selection, not the current row.
    EXPECT_EQ(Form->Session.ActiveDatabasePath, "second.mdb");
    EXPECT_EQ(Setting("Databases", "ActiveDatabase"), "1");
}

TEST_F(DatabaseManagerTest, OkWithoutSelectionOrRows)
{
    Choose(SettingsDir + "second.mdb");
    Manager->NewDatabase();
    Manager->ListView->clearSelection();
    Manager->OKButtonClick();
    // With no selection, OK stores the first row as active.
    EXPECT_EQ(Setting("Databases", "ActiveDatabase"), "0");
    EXPECT_EQ(Form->Session.ActiveDatabasePath, "sample.mdb");

    Manager->show();
    while (Manager->ListView->topLevelItemCount() > 0) {
        Manager->ListView->setCurrentItem(Manager->ListView->topLevelItem(0));
        Manager->DeleteDatabase();
    }
    Manager->OKButtonClick();
    EXPECT_EQ(Setting("Databases", "DatabaseCount"), "0");
    EXPECT_EQ(Form->Session.ActiveDatabasePath, "");
    // The file survives here, unlike after Cancel, because the first OK stored a list that named
    // it.
    EXPECT_TRUE(QFile::exists(SettingsDir + "second.mdb"));
}

// The session ends while the manager is open: the program closes as Exit
// does, with the database closed, no box shown, and the file New made gone
// with the list that was never stored.
TEST_F(DatabaseManagerTest, EndOfSessionWhileOpenEndsAsExitDoes)
{
    Manager->hide();
    // The action works on the global manager, so the test's own instance is swapped in and the old
    // one restored afterwards.
    TDatabaseManagerForm *global = std::exchange(DatabaseManagerForm, Manager.get());
    const QString created = SettingsDir + "second.mdb";
    SetModalScript([&](QDialog *dialog) {
        // Only file dialogs are answered with a path. Any other dialog is the manager itself, run
        // modally by the action.
        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
            files->selectFile(created);
            return int(QDialog::Accepted);
        }
        Manager->NewDatabase();
        // As the end of the session does: open windows are rejected first.
        Manager->reject();
        Form->WMQueryEndSession();
        return int(QDialog::Rejected);
    });
    Form->Commands.DatabaseManagerAction->trigger();
    DatabaseManagerForm = global;
    EXPECT_FALSE(Form->isVisible());
    EXPECT_FALSE(Form->Session.DatabaseOpen);
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(QFile::exists(created));
    EXPECT_EQ(ListPaths(), QStringList{"sample.mdb"});
}
