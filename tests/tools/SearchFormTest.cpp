// The search window on a real database file, with a fake main window: what
// a search lists, and what it asks of the main window as a result opens.
#include "app/Session.h"
#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "editors/ui_Contacts.h"
#include "platform/core/PasswordHash.h"
#include "platform/richtext/RichText.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "store/Items.h"
#include "store/Schema.h"
#include "store/Search.h"
#include "support/FakeMainWindow.h"
#include "support/NewDatabase.h"
#include "support/RecordedDesktop.h"
#include "support/SearchFile.h"
#include "tools/Search.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SearchFormTest : public ::testing::Test, protected RecordedDesktop, protected SearchWindowUser {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        Path = Home.filePath(QStringLiteral("search.mdb"));
        DM = new TDM;
        DM->DatabaseKey = Key;
        CreateDatabaseFile(DM->TempConnection, DM->TempCommand, Path, Key);
        {
            db::Connection writer;
            ConnectTo(writer, Path, Key);
            FillSearchFile(writer);
            writer.Close();
        }
        OpenFile();
        new TContactsForm(Session, MainWindow);
        new TSearchForm(Session, MainWindow);
        MainWindow.OnShowNode = [this](QTreeWidgetItem *node) { ShowInPane(*TTreeView::Data(node)); };
    }

    void TearDown() override
    {
        delete SearchForm;
        delete ContactsForm;
        delete DM;
        DM = nullptr;
    }

    // The data module on the file with the tables the main window opens, and
    // the tree's entries, each under its owner, as the main window builds them.
    void OpenFile()
    {
        ConnectTo(DM->Connection, Path, Key);
        DM->ItemsTable.Open();
        DM->ContactsTable.Open();
        Session.DatabaseOpen = true;
        ReadTreeRows(*DM, Session.NodeInfos);
        for (uint32_t i = 0; i < Session.NodeInfos.Count(); ++i) {
            TTreeNodeInfo &info = Session.NodeInfos.Get(i);
            info.Node = TTreeView::NewNode(info.Title, &info);
            if (QTreeWidgetItem *owner = Node(info.OwnerID))
                owner->addChild(info.Node);
            else
                MainWindow.Tree.addTopLevelItem(info.Node);
        }
    }

    QTreeWidgetItem *Node(int32_t id)
    {
        for (uint32_t i = 0; i < Session.NodeInfos.Count(); ++i)
            if (Session.NodeInfos.Get(i).ID == id)
                return Session.NodeInfos.Get(i).Node;
        return nullptr;
    }

    // What the main window's pane does as an item is shown: its rows made
    // current and, for a contact, the card filled and shown.
    void ShowInPane(const TTreeNodeInfo &info)
    {
        ASSERT_TRUE(DM->ItemsTable.Locate(QStringLiteral("ID"), info.ID));
        const bool contact = !IsFolder(info) && KindOfMode(info.Mode) == ikContact;
        if (contact) {
            ASSERT_TRUE(DM->ContactsTable.Locate(QStringLiteral("ID"), info.LinkID));
            ContactsForm->FillFromCurrentRow(info.Title);
            ContactsForm->show();
        } else {
            ContactsForm->hide();
        }
        MainWindow.Page = contact ? ContactsForm : nullptr;
    }

    QImage RowImage(int row) const { return SearchForm->ListView->topLevelItem(row)->icon(0).pixmap(16).toImage(); }
    QImage KindImage(int index) const
    {
        return MainWindow.Images()->Icon(MainWindow.KindImage(index)).pixmap(16).toImage();
    }

    QString SelectedCaption() const
    {
        return MainWindow.Tree.currentItem() ? MainWindow.Tree.currentItem()->text(0) : QString();
    }
    int ItemsRowID() const { return DM->ItemsTable.FieldByName(QStringLiteral("ID"))->AsInteger(); }
    Ui::TContactsForm &Card() const { return ContactsForm->ui(); }

    const QString Key = QStringLiteral("search key");
    QTemporaryDir Home;
    QString Path;
    TSession Session;
    FakeMainWindow MainWindow;
};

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
    EXPECT_NE(KindImage(ikContact), KindImage(ikLink));
    EXPECT_EQ(SearchForm->ProgressBar->value(), SearchForm->ProgressBar->maximum());
    EXPECT_EQ(SearchForm->ProgressBar->maximum(), 5 + 3 + 1);

    // Typing empties the list; an empty text finds nothing and keeps it so.
    QTest::keyClick(SearchForm->TextToFindEdit, Qt::Key_X);
    EXPECT_TRUE(Titles().isEmpty());
    EXPECT_EQ(SearchForm->ProgressBar->value(), 0);
    SearchForm->TextToFindEdit->clear();
    SearchForm->FindButton->click();
    EXPECT_TRUE(Titles().isEmpty());

    // Nothing is searched while no database is open.
    Session.DatabaseOpen = false;
    Search(QStringLiteral("harbour"));
    EXPECT_TRUE(Titles().isEmpty());
}

TEST_F(SearchFormTest, OpeningAResultShowsItsItemAndSelectsTheMatchOnItsPage)
{
    Search(QStringLiteral("harbour"));
    Card().PageControl->setCurrentWidget(Card().PersonalTabSheet);
    SearchForm->show();

    Open(FirstName);
    EXPECT_FALSE(SearchForm->isVisible());
    EXPECT_EQ(MainWindow.UnlockAsked, std::vector<int32_t>{2});
    ASSERT_EQ(MainWindow.ShownNodes.size(), 1u);
    EXPECT_EQ(MainWindow.ShownNodes[0], Node(2));
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(Card().PageControl->currentWidget(), Card().GeneralTabSheet);
    EXPECT_EQ(Card().FirstNameDBEdit->text(), QStringLiteral("Harbourmaster"));
    EXPECT_EQ(Card().FirstNameDBEdit->selectionStart(), 0);
    EXPECT_EQ(Card().FirstNameDBEdit->selectedText(), QStringLiteral("Harbour"));
    EXPECT_EQ(MainWindow.TreeFocused, 0);  // the focus stays on the card

    // A column without its own control only selects the contact.
    Card().PageControl->setCurrentWidget(Card().PersonalTabSheet);
    Card().FirstNameDBEdit->deselect();
    Open(Nickname);
    EXPECT_EQ(MainWindow.ShownNodes.size(), 2u);
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(Card().PageControl->currentWidget(), Card().PersonalTabSheet);
    EXPECT_FALSE(Card().FirstNameDBEdit->hasSelectedText());

    // A match in the item's own row shows the item with the focus in the tree.
    Open(ItemComment);
    EXPECT_EQ(MainWindow.ShownNodes.size(), 3u);
    EXPECT_EQ(MainWindow.TreeFocused, 1);

    // A bookmark has no place in the tree: nothing opens, nothing is asked.
    Open(LinkAddress);
    EXPECT_EQ(MainWindow.ShownNodes.size(), 3u);
    EXPECT_EQ(MainWindow.UnlockAsked.size(), 3u);
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ItemsRowID(), 2);
}

TEST_F(SearchFormTest, AResultIsShownOnlyWhenTheMainWindowUnlocksIt)
{
    Search(QStringLiteral("harbour"));
    Open(FirstName);
    ASSERT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));

    MainWindow.Unlock = [](int32_t) { return false; };  // the password was not given
    SearchForm->show();
    Open(LockedFirstName);
    EXPECT_EQ(MainWindow.UnlockAsked, (std::vector<int32_t>{2, 5}));
    EXPECT_TRUE(SearchForm->isVisible());
    EXPECT_EQ(MainWindow.ShownNodes.size(), 1u);
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(ItemsRowID(), 2);  // the items stand on the selected one again

    MainWindow.Unlock = {};
    Open(LockedFirstName);
    EXPECT_FALSE(SearchForm->isVisible());
    EXPECT_EQ(SelectedCaption(), QStringLiteral("Locked Carl"));
    EXPECT_EQ(ItemsRowID(), 5);
    EXPECT_EQ(Card().FirstNameDBEdit->selectedText(), QStringLiteral("Harbour"));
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
    // The locked folder's rows added and the file opened again.
    void AddLockedFolder()
    {
        DM->ContactsTable.Close();
        DM->ItemsTable.Close();
        DM->Connection.Close();
        Session.NodeInfos.Clear();
        MainWindow.Tree.clear();
        {
            db::Connection writer;
            ConnectTo(writer, Path, Key);
            FillLockedFolder(writer);
            writer.Close();
        }
        OpenFile();
    }
};

TEST_F(LockedFolderSearchFormTest, AResultUnderALockedFolderIsListedByTitleAndOpensThroughTheMainWindow)
{
    AddLockedFolder();
    Search(QStringLiteral("harbour"));
    // Only Dora's title: her card and note stay unread while the folder is shut.
    EXPECT_EQ(Titles().count(QStringLiteral("Harbour Dora")), 1);
    const int dora = RowOf(QStringLiteral("Harbour Dora"));
    ASSERT_GE(dora, 0);
    EXPECT_EQ(SearchForm->Results[size_t(dora)].Table, stItems);

    // The main window is asked to unlock the item; the folders above it are
    // its to ask for.
    MainWindow.Unlock = [](int32_t) { return false; };
    Open(dora);
    EXPECT_EQ(MainWindow.UnlockAsked, std::vector<int32_t>{12});
    EXPECT_TRUE(MainWindow.ShownNodes.empty());
    MainWindow.Unlock = [this](int32_t) {
        Session.ActivePasswords.Add(TActivePassword{PaneKindOfMode(FolderMode(ikContact)), 10, 0});
        return true;
    };
    Open(dora);
    ASSERT_EQ(MainWindow.ShownNodes.size(), 1u);
    EXPECT_EQ(MainWindow.ShownNodes[0], Node(12));

    // Unlocked for the rest of the run: the card and the note are searched.
    Search(QStringLiteral("harbour"));
    EXPECT_EQ(Titles().count(QStringLiteral("Harbour Dora")), 3);
}

}  // namespace
