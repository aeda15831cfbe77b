// The search window on a real database file, driven through the main window:
// what a search lists and what opening a result shows.
#include "app/MainFormFixture.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/ui_Contacts.h"
#include "platform/core/PasswordHash.h"
#include "platform/richtext/RichText.h"
#include "platform/theme/ImageList.h"
#include "store/Schema.h"
#include "tools/Search.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

// A note as the card stores it: plain text, optionally in a named font.
QByteArray StoredNote(const QString &text, const QString &fontFamily = {})
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    if (!fontFamily.isEmpty())
        format.setFontFamilies({fontFamily});
    cursor.insertText(text, format);
    return RichText::SaveDocument(document);
}

class SearchFormTest : public MainFormTest {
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
        Form = std::make_unique<TMainForm>();
        new TContactsForm;
        new TPasswordForm;
        new TSearchForm;
        Form->show();
        MakeFile();
        Form->ActiveDatabasePath = Path;
        Form->OpenDatabase(Path);
        ASSERT_TRUE(Form->DatabaseOpen);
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
        db::Connection writer;
        writer.SetConnectionString(DatabaseConnectionString(Path));
        writer.SetKey(Form->DatabaseKey);
        writer.Open();
        auto item = [&writer](int id, int mode, const char *title, const QVariant &comment = {},
                              const QString &password = {}, int link = 0) {
            writer.Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Comment, Password, LinkID, "
                                          "Flags) VALUES (?, 0, ?, ?, ?, ?, ?, ?)"),
                           {id, mode, QString::fromUtf8(title), comment, password, link, id});
        };
        item(1, ItemFolderFlag, "Harbour folder");
        item(2, ikContact, "Ann Lee", QByteArray("Met at the harbour"), {}, 20);
        item(3, ikContact, "Bob", {}, {}, 30);
        item(4, ikLink, "Port site", {}, {}, 40);
        item(5, ikContact, "Locked Carl", {}, HashPassword(QStringLiteral("sesame")), 50);
        auto contact = [&writer](int id, int owner, const char *first, const char *nickname, const QByteArray &memo) {
            writer.Execute(
                QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, Nickname, Memo) VALUES (?, ?, ?, ?, ?)"),
                {id, owner, QString::fromUtf8(first), QString::fromUtf8(nickname), memo});
        };
        contact(20, 2, "Harbourmaster", "the harbour man", StoredNote(QStringLiteral("Lives by the harbour")));
        // The word is in the note's markup (its font), not in its text.
        contact(30, 3, "Bob", "", StoredNote(QStringLiteral("Plain words"), QStringLiteral("Harbour")));
        contact(50, 5, "Harbour Carl", "", {});
        writer.Execute(
            QStringLiteral("INSERT INTO Links (ID, OwnerID, Link) VALUES (40, 4, 'https://harbour.example')"));
        writer.Close();
    }

    void Search(const QString &text)
    {
        SearchForm->TextToFindEdit->setText(text);
        SearchForm->FindButton->click();
    }

    QStringList Titles() const
    {
        QStringList titles;
        for (int i = 0; i < SearchForm->ListView->topLevelItemCount(); ++i)
            titles.append(SearchForm->ListView->topLevelItem(i)->text(0));
        return titles;
    }

    QImage RowImage(int row) const { return SearchForm->ListView->topLevelItem(row)->icon(0).pixmap(16).toImage(); }
    QImage KindImage(int index) const { return Form->ImageList->Icon(Form->KindImages[index]).pixmap(16).toImage(); }

    void Open(int row)
    {
        SearchForm->ListView->setCurrentItem(SearchForm->ListView->topLevelItem(row));
        SearchForm->ListViewDblClick();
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

// Rows of the list for "harbour", in the order they are found.
enum Row { FolderTitle, ItemComment, FirstName, ContactNote, Nickname, LockedFirstName, LinkAddress };

TEST_F(SearchFormTest, ListsEveryMatchingColumnWithItsItemsTitleAndImageInTableOrder)
{
    Search(QStringLiteral("harbour"));
    EXPECT_EQ(Titles(),
              (QStringList{"Harbour folder", "Ann Lee", "Ann Lee", "Ann Lee", "Ann Lee", "Locked Carl", "Port site"}));
    ASSERT_EQ(SearchForm->Results.size(), 7u);
    // Ann's note matched on its text; Bob's, which names the word only in its
    // markup, did not.
    EXPECT_EQ(SearchForm->Results[ContactNote].Field, 16);
    EXPECT_EQ(RowImage(FolderTitle), KindImage(5));
    EXPECT_EQ(RowImage(ItemComment), KindImage(ikContact));
    EXPECT_EQ(RowImage(LinkAddress), KindImage(ikLink));
    EXPECT_EQ(SearchForm->ProgressBar->value(), SearchForm->ProgressBar->maximum());
    EXPECT_EQ(SearchForm->ProgressBar->maximum(), 5 + 3 + 1);

    // Typing empties the list; an empty text finds nothing and keeps it so.
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_X);
    EXPECT_TRUE(Titles().isEmpty());
    EXPECT_EQ(SearchForm->ProgressBar->value(), 0);
    Search(QStringLiteral("harbour"));
    Form->CloseDatabase();
    EXPECT_TRUE(Titles().isEmpty());
    EXPECT_TRUE(SearchForm->Results.empty());
}

TEST_F(SearchFormTest, TheFindCommandOpensTheWindowOnlyWhileADatabaseIsOpen)
{
    ASSERT_TRUE(Form->FindAction->isEnabled());
    Form->FindAction->trigger();
    EXPECT_TRUE(SearchForm->isVisible());
    SearchForm->CloseButton->click();
    EXPECT_FALSE(SearchForm->isVisible());

    Form->CloseDatabase();
    Form->FindAction->trigger();
    EXPECT_FALSE(SearchForm->isVisible());
}

TEST_F(SearchFormTest, OpeningAResultSelectsItsItemAndTheMatchOnItsPage)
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

TEST_F(SearchFormTest, ALockedResultOpensOnlyWithItsPasswordAndStaysUnlocked)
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
    EXPECT_EQ(Form->ActivePasswords.Count(), 0u);

    Typed = QStringLiteral("sesame");
    Open(LockedFirstName);
    EXPECT_EQ(Prompts, 3);  // the tree did not ask again
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Locked Carl"));
    EXPECT_EQ(ItemsRowID(), 5);
    EXPECT_EQ(Card().FirstNameDBEdit->selectedText(), QStringLiteral("Harbour"));
    ASSERT_EQ(Form->ActivePasswords.Count(), 1u);
    EXPECT_EQ(Form->ActivePasswords.Get(0).ItemID, 5);
    EXPECT_EQ(Form->ActivePasswords.Get(0).LinkID, 50);

    // Unlocked for the rest of the run: no prompt from the search or the tree.
    Open(FirstName);
    Open(LockedFirstName);
    EXPECT_EQ(Prompts, 3);
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Locked Carl"));
}

}  // namespace
