// The main window's part in a search, on a real database file: the Find
// command, the results dropped as the database closes, and a result opened
// in the tree and the pane, through the password gate.
#include "app/MainFormFixture.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/ui_Contacts.h"
#include "platform/core/PasswordHash.h"
#include "store/ItemKinds.h"
#include "store/Schema.h"
#include "support/SearchFile.h"
#include "tools/Search.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

class SearchCommandsTest : public MainFormTest, protected SearchWindowUser {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        SetModalScript([this](QDialog *dialog) {
            if (auto *prompt = qobject_cast<TPasswordForm *>(dialog)) {
                ++Prompts;
                prompt->PasswordEdit->setText(Typed);
            }
            return int(QDialog::Accepted);
        });
        WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=0\n");
        Make();
        new TContactsForm(*Session, *Form);
        new TPasswordForm;
        new TSearchForm(*Session, *Form);
        Form->show();
        MakeFile();
        Form->Session.ActiveDatabasePath = Path;
        Form->OpenDatabase(Path);
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }

    void TearDown() override
    {
        delete SearchForm;
        delete PasswordForm;
        PasswordForm = nullptr;
        Form.reset();
        delete ContactsForm;
        MainFormTest::TearDown();
    }

    void MakeFile()
    {
        Path = SettingsDir + QStringLiteral("search.mdb");
        Form->CreateDatabaseFile(Path);
        Write(FillSearchFile);
    }

    // Fills the file with the database closed.
    void Write(void (*fill)(db::Connection &writer))
    {
        db::Connection writer;
        writer.SetConnectionString(DatabaseConnectionString(Path));
        writer.SetKey(Form->Session.Settings.DatabaseKey);
        writer.Open();
        fill(writer);
        writer.Close();
    }

    QString SelectedCaption() const
    {
        return Form->TreeView->Selected() ? Form->TreeView->Selected()->text(0) : QString();
    }
    int ItemsRowID() const { return DM->ItemsTable.FieldByName(QStringLiteral("ID"))->AsInteger(); }
    Ui::TContactsForm &Card() const { return ContactsForm->ui(); }

    QString Path;
    QString Typed;
    int Prompts = 0;
};

TEST_F(SearchCommandsTest, ClosingTheDatabaseEmptiesTheResults)
{
    Search(QStringLiteral("harbour"));
    ASSERT_FALSE(Titles().isEmpty());
    Form->CloseDatabase();
    EXPECT_TRUE(Titles().isEmpty());
    EXPECT_TRUE(SearchForm->Results.empty());
}

TEST_F(SearchCommandsTest, TheFindCommandOpensTheWindowOnlyWhileADatabaseIsOpen)
{
    ASSERT_TRUE(Form->Commands.FindAction->isEnabled());
    Form->Commands.FindAction->trigger();
    EXPECT_TRUE(SearchForm->isVisible());
    SearchForm->CloseButton->click();
    EXPECT_FALSE(SearchForm->isVisible());

    Form->CloseDatabase();
    Form->Commands.FindAction->trigger();
    EXPECT_FALSE(SearchForm->isVisible());
}

TEST_F(SearchCommandsTest, OpeningAResultSelectsItsItemAndTheMatchOnItsPage)
{
    Search(QStringLiteral("harbour"));
    Card().PageControl->setCurrentWidget(Card().PersonalTabSheet);
    Form->TreeView->setFocus();
    SearchForm->show();

    Open(FirstName);
    EXPECT_FALSE(SearchForm->isVisible());
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(Card().PageControl->currentWidget(), Card().GeneralTabSheet);
    EXPECT_EQ(Card().FirstNameDBEdit->text(), QStringLiteral("Harbourmaster"));
    EXPECT_EQ(Card().FirstNameDBEdit->selectionStart(), 0);
    EXPECT_EQ(Card().FirstNameDBEdit->selectedText(), QStringLiteral("Harbour"));

    // A column without its own control only selects the contact.
    Card().PageControl->setCurrentWidget(Card().PersonalTabSheet);
    Card().FirstNameDBEdit->deselect();
    Open(Nickname);
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(Card().PageControl->currentWidget(), Card().PersonalTabSheet);
    EXPECT_FALSE(Card().FirstNameDBEdit->hasSelectedText());

    // A bookmark has no place in the tree: nothing opens.
    Open(LinkAddress);
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ItemsRowID(), 2);
    EXPECT_EQ(Prompts, 0);
}

TEST_F(SearchCommandsTest, ALockedResultOpensOnlyWithItsPasswordAndStaysUnlocked)
{
    Search(QStringLiteral("harbour"));
    Open(FirstName);
    ASSERT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));

    Typed.clear();  // the prompt closed without a text
    Open(LockedFirstName);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ItemsRowID(), 2);

    Typed = QStringLiteral("Sesame");
    Open(LockedFirstName);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Access denied"));
    EXPECT_EQ(Messages[0].Caption, QStringLiteral("Warning"));
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ItemsRowID(), 2);
    EXPECT_EQ(Form->Session.ActivePasswords.Count(), 0u);

    Typed = QStringLiteral("sesame");
    Open(LockedFirstName);
    EXPECT_EQ(Prompts, 3);  // the tree did not ask again
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Locked Carl"));
    EXPECT_EQ(ItemsRowID(), 5);
    EXPECT_EQ(Card().FirstNameDBEdit->selectedText(), QStringLiteral("Harbour"));
    ASSERT_EQ(Form->Session.ActivePasswords.Count(), 1u);
    EXPECT_EQ(Form->Session.ActivePasswords.Get(0).ItemID, 5);
    EXPECT_EQ(Form->Session.ActivePasswords.Get(0).LinkID, 50);

    // Unlocked for the rest of the run: no prompt from the search or the tree.
    Open(FirstName);
    Open(LockedFirstName);
    EXPECT_EQ(Prompts, 3);
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Locked Carl"));
}

class LockedFolderSearchCommandsTest : public SearchCommandsTest {
protected:
    // The locked folder's rows added and the database opened again.
    void AddLockedFolder()
    {
        Form->CloseDatabase();
        Write(FillLockedFolder);
        Form->OpenDatabase(Path);
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }
};

TEST_F(LockedFolderSearchCommandsTest, AResultUnderALockedFolderIsListedByTitleAndOpensOnlyWithItsPassword)
{
    AddLockedFolder();
    Search(QStringLiteral("harbour"));
    // What is listed while the folder is shut is the search window's own
    // test; here the main window's gate opens the result.
    const int dora = RowOf(QStringLiteral("Harbour Dora"));
    ASSERT_GE(dora, 0);
    const QString before = SelectedCaption();

    Typed.clear();
    Open(dora);
    EXPECT_EQ(Prompts, 1);
    EXPECT_EQ(SelectedCaption(), before);
    EXPECT_FALSE(ContactsForm->isVisible() && Card().FirstNameDBEdit->text() == QStringLiteral("Harbourmistress"));

    Typed = QStringLiteral("wrong");
    Open(dora);
    EXPECT_EQ(Prompts, 2);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Access denied"));
    EXPECT_EQ(SelectedCaption(), before);

    Typed = QStringLiteral("sesame");
    Open(dora);
    EXPECT_EQ(Prompts, 3);
    ASSERT_EQ(SelectedCaption(), QStringLiteral("Harbour Dora"));
    EXPECT_EQ(Card().FirstNameDBEdit->text(), QStringLiteral("Harbourmistress"));
    // Selected where it can be seen: every folder above it is open.
    QTreeWidgetItem *node = Form->TreeView->Selected();
    for (QTreeWidgetItem *parent = node->parent(); parent; parent = parent->parent())
        EXPECT_TRUE(parent->isExpanded()) << parent->text(0).toStdString();
    EXPECT_FALSE(Form->TreeView->visualItemRect(node).isEmpty());

    // Unlocked for the rest of the run: the card and the note are searched.
    Search(QStringLiteral("harbour"));
    EXPECT_EQ(Titles().count(QStringLiteral("Harbour Dora")), 3);
    Open(RowOf(QStringLiteral("Harbour Dora")));
    EXPECT_EQ(Prompts, 3);
}

}  // namespace
