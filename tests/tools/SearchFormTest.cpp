// The search window on a real database file, driven through the main window:
// what a search lists and what opening a result shows.
#include "app/MainFormFixture.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/ui_Contacts.h"
#include "platform/core/PasswordHash.h"
#include "platform/richtext/RichText.h"
#include "platform/theme/ImageList.h"
#include "store/ItemKinds.h"
#include "store/Schema.h"
#include "store/Search.h"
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
        db::Connection writer;
        writer.SetConnectionString(DatabaseConnectionString(Path));
        writer.SetKey(Form->Session.Settings.DatabaseKey);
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
    QImage KindImage(int index) const { return Form->ImageList->Icon(Form->KindImage(index)).pixmap(16).toImage(); }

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
    ASSERT_TRUE(Form->Commands.FindAction->isEnabled());
    Form->Commands.FindAction->trigger();
    EXPECT_TRUE(SearchForm->isVisible());
    SearchForm->CloseButton->click();
    EXPECT_FALSE(SearchForm->isVisible());

    Form->CloseDatabase();
    Form->Commands.FindAction->trigger();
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

// Notes stored as the program and imports store them, formatted in ways that
// put markup, entities and line breaks inside the words.
QByteArray FormattedNote(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return RichText::SaveDocument(document);
}

TEST(NoteMayHoldTest, NeverRulesOutANeedleThatTheReadNoteHolds)
{
    const QByteArray notes[] = {
        FormattedNote(QStringLiteral("<p>Walk to the <b>harb</b>our, <i>tw</i>ice</p><p>R&amp;D &lt;lab&gt;</p>")),
        FormattedNote(QStringLiteral("<p>a&nbsp;&nbsp;b  c\td</p><ul><li>one</li><li>two</li></ul>")),
        FormattedNote(QStringLiteral("<p>\u0412\u0441\u0442\u0440\u0435\u0447\u0430 \u0441 <b>\u041f\u0435\u0442</b>"
                                     "\u0440\u043e\u0432\u044b\u043c</p><p>line<br />break &#233;t&#xE9;</p>")),
        FormattedNote(QStringLiteral("<table><tr><td>cell one</td><td>cell two</td></tr></table>")),
        QByteArray("\xEF\xBB\xBF  <HTML><body>Caf&eacute; &amp; bar&#8217;s</body></HTML>"),
        QByteArray("{\\rtf1\\ansi Caf\\'e9 \\b bold\\b0  text}"),
        QByteArray("plain caf\xE9 in Windows-1252"),
        QByteArray("<p>not html, tags <b>shown</b></p>"),
        QByteArray(70, ' ') + "<html><body>html too late, tags <b>shown</b></body></html>",  // read as plain text
    };
    const QString needles[] = {
        QStringLiteral("harbour"),
        QStringLiteral("our, tw"),
        QStringLiteral("twice"),
        QStringLiteral("r&d <lab>"),
        QStringLiteral("a b"),
        QStringLiteral("a  b c"),
        QStringLiteral("b c d"),
        QStringLiteral("one"),
        QStringLiteral("\u043f\u0435\u0442\u0440\u043e\u0432"),
        QStringLiteral("\u00c9T\u00c9"),
        QStringLiteral("line"),
        QStringLiteral("cell two"),
        QStringLiteral("caf\u00e9"),
        QStringLiteral("bar\u2019s"),
        QStringLiteral("bold"),
        QStringLiteral("<b>shown"),
        QStringLiteral("Windows"),
        QStringLiteral("e t"),
    };
    int held = 0;
    for (const QByteArray &note : notes) {
        const QString text = NotePlainText(note);
        for (const QString &needle : needles) {
            if (FindMatches(text, needle).empty())
                continue;
            ++held;
            EXPECT_TRUE(NoteMayHold(note, needle)) << note.toStdString() << " / " << needle.toStdString();
        }
    }
    EXPECT_GE(held, 15);  // the table exercises the test, not only its misses
    // What the test is for: a note that does not hold the word is passed
    // over without being read, markup that names it included.
    EXPECT_FALSE(NoteMayHold(notes[0], QStringLiteral("verdana")));
    EXPECT_FALSE(NoteMayHold(FormattedNote(QStringLiteral("<p style=\"font-family:Verdana\">x</p>")),
                             QStringLiteral("verdana")));
    EXPECT_FALSE(NoteMayHold(notes[2], QStringLiteral("\u0438\u0432\u0430\u043d")));
}

class LockedFolderSearchFormTest : public SearchFormTest {
protected:
    // Vault (password "sesame") > Inner > Dora, whose card names the harbour,
    // all folded shut as the last run left them.
    void AddLockedFolder()
    {
        Form->CloseDatabase();
        db::Connection writer;
        writer.SetConnectionString(DatabaseConnectionString(Path));
        writer.SetKey(Form->Session.Settings.DatabaseKey);
        writer.Open();
        const auto item = [&writer](int id, int owner, int mode, const char *title, const QString &password, int link) {
            writer.Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Password, LinkID, Flags, "
                                          "State) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                           {id, owner, mode, QString::fromUtf8(title), password, link, id});
        };
        item(10, 0, FolderMode(ikContact), "Vault", HashPassword(QStringLiteral("sesame")), 0);
        item(11, 10, FolderMode(ikContact), "Inner", {}, 0);
        item(12, 11, ikContact, "Harbour Dora", {}, 60);
        writer.Execute(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName, Memo) VALUES (60, 12, "
                                      "'Harbourmistress', ?)"),
                       {StoredNote(QStringLiteral("Keeps the harbour keys"))});
        writer.Close();
        Form->OpenDatabase(Path);
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }

    int RowOf(const QString &title) const { return int(Titles().indexOf(title)); }
};

TEST_F(LockedFolderSearchFormTest, AResultUnderALockedFolderIsListedByTitleAndOpensOnlyWithItsPassword)
{
    AddLockedFolder();
    Search(QStringLiteral("harbour"));
    // Only Dora's title: her card and note stay unread while the folder is shut.
    EXPECT_EQ(Titles().count(QStringLiteral("Harbour Dora")), 1);
    const int dora = RowOf(QStringLiteral("Harbour Dora"));
    ASSERT_GE(dora, 0);
    EXPECT_EQ(SearchForm->Results[size_t(dora)].Table, stItems);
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
