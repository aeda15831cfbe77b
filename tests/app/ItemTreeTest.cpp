// The item tree driven through the main window on real database files:
// building, selecting, the password gate, and the item commands.
#include "app/FolderList.h"
#include "app/MainFormFixture.h"
#include "editors/Contacts.h"
#include "editors/Password.h"
#include "editors/ui_Contacts.h"
#include "platform/core/PasswordHash.h"
#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/theme/ImageList.h"
#include "store/Schema.h"
#include "support/EventCounter.h"
#include "support/Faults.h"
#include "tools/Wait.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QTest>

namespace {

// Fixture that writes rows into a fresh database file through its own connection and then opens
// that file in the main window; tests call StartWith, then Row, Contact or Folder for each row,
// then Open, in that order.
class ItemTreeTest : public MainFormTest {
protected:
    // Every modal dialog is answered with Accepted. A password prompt is counted in Prompts and
    // gets whatever Typed holds at the moment it shows, so a test sets Typed before the selection
    // that raises the prompt.
    void SetUp() override
    {
        MainFormTest::SetUp();
        PasswordForm = new TPasswordForm;
        SetModalScript([this](QDialog *dialog) {
            if (auto *prompt = qobject_cast<TPasswordForm *>(dialog)) {
                ++Prompts;
                prompt->PasswordEdit->setText(Typed);
            }
            return int(QDialog::Accepted);
        });
    }
    // The password form is deleted only after the base teardown has run.
    void TearDown() override
    {
        MainFormTest::TearDown();
        delete PasswordForm;
        PasswordForm = nullptr;
    }

    // The settings file is English, with the given Autosort, no startup tips and no listed
    // databases. Rows written afterwards go through Writer, which opens the new file with the same
    // connection string and database key the window uses.
    void StartWith(bool autosort, const QString &fileName = QStringLiteral("tree.mdb"))
    {
        WriteSettings(QByteArray("[General]\nLanguage=English\nAutosort=") + (autosort ? "1" : "0") +
                      "\n[Options]\nShowTipsOnStartup=0\n[Databases]\nDatabaseCount=0\n");
        // WithCard must be set before this call, because the contact card is created while the
        // window is built and before it is shown.
        if (WithCard) {
            // The window docks the card as it is shown, and deletes it with itself.
            Make();
            new TContactsForm(*Session, *Form);
            Form->show();
        } else {
            Start();
        }
        Path = SettingsDir + fileName;
        Form->CreateDatabaseFile(Path);
        Writer = std::make_unique<db::Connection>();
        Writer->SetConnectionString(DatabaseConnectionString(Path));
        Writer->SetKey(Form->Session.Settings.DatabaseKey);
        Writer->Open();
    }

    // Parameters bind in the column order of the statement. The defaults give Flags 0, State 0, an
    // empty password and LinkID 0.
    void Row(int id, int owner, int mode, const char *title, int flags = 0, int state = 0, const QString &password = {},
             int link = 0)
    {
        Writer->Execute(QStringLiteral("INSERT INTO Items (ID, OwnerID, Mode, Title, Flags, State, Password, LinkID) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, owner, mode, QString::fromUtf8(title), flags, state, password, link});
    }
    // A contact item with its Contacts row (same ID on both sides).
    void Contact(int id, int owner, const char *title, int flags = 0, int state = 0, const QString &password = {})
    {
        // LinkID is the item's own ID, so the Items row points at the Contacts row inserted next.
        // That Contacts row also stores the item ID as its OwnerID.
        Row(id, owner, ikContact, title, flags, state, password, id);
        Writer->Execute(QStringLiteral("INSERT INTO Contacts (ID, OwnerID, FirstName) VALUES (?, ?, ?)"),
                        {id, id, QString::fromUtf8(title)});
    }
    void Folder(int id, int owner, const char *title, int flags = 0, int state = 0, const QString &password = {})
    {
        // A folder row has the folder flag alone as its Mode and no linked row.
        Row(id, owner, ItemFolderFlag, title, flags, state, password);
    }

    // As the start does: the path names the file, then it is opened.
    void OpenFile(const QString &path)
    {
        Form->Session.ActiveDatabasePath = path;
        Form->OpenDatabase(path);
    }

    void Open()
    {
        // Writer is closed first, so the window's connection is the only one open on the file
        // while it loads.
        Writer->Close();
        OpenFile(Path);
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }

    // Returns the first exact caption match at any depth, or nullptr; tests keep captions unique
    // so that this finds the intended node.
    QTreeWidgetItem *Node(const QString &caption) const
    {
        const auto found = Form->TreeView->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // A null node yields an empty list, because the loop condition checks the node first.
    static QStringList Children(QTreeWidgetItem *node)
    {
        QStringList captions;
        for (int i = 0; node && i < node->childCount(); ++i)
            captions << node->child(i)->text(0);
        return captions;
    }
    QStringList TopLevel() const
    {
        QStringList captions;
        for (int i = 0; i < Form->TreeView->topLevelItemCount(); ++i)
            captions << Form->TreeView->topLevelItem(i)->text(0);
        return captions;
    }
    // Selects without modifiers; tests that build a multiple selection pass Qt::ControlModifier
    // for the further nodes.
    void Select(const QString &caption)
    {
        QTreeWidgetItem *node = Node(caption);
        ASSERT_NE(node, nullptr) << caption.toStdString();
        Form->TreeView->Select(node);
    }
    // Captions of the folder list in row order; in these tests the first row is always "..".
    QStringList FolderList() const
    {
        QStringList captions;
        for (int i = 0; i < Form->ListView->RowCount(); ++i)
            captions << Form->ListView->Caption(i);
        return captions;
    }
    // A column of an Items row; "<gone>" when the row is not there.
    QString Item(int id, const char *column)
    {
        if (!DM->ItemsTable.Locate("ID", id, 0))
            return QStringLiteral("<gone>");
        return DM->ItemsTable.FieldByName(QString::fromLatin1(column))->AsString();
    }
    // The table name is spliced into the SQL text; it is only called with fixed names.
    int Count(const char *table)
    {
        db::Query query(&DM->Connection);
        query.SetSQL(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)));
        query.Open();
        return query.Fields(0)->AsInteger();
    }

    // A column of a stored Contacts row, read past the tables.
    QString Stored(int id, const char *column)
    {
        db::Query query(&DM->Connection);
        query.SetSQL(QStringLiteral("SELECT %1 FROM Contacts WHERE ID = %2").arg(QLatin1String(column)).arg(id));
        query.Open();
        return query.Fields(0)->AsString();
    }
    // Every text of a contact the card's controls hold, as a screen reader
    // reads them.
    QStringList CardTexts() const
    {
        // The display-as combo comes first, then every data edit, memo and rich edit on the card.
        // Empty strings are dropped, so a card holding no contact gives an empty list.
        QStringList texts{ContactsForm->ui().DisplayAsComboBox->currentText()};
        for (const TDBEdit *edit : ContactsForm->findChildren<TDBEdit *>())
            texts << edit->text();
        for (const TDBMemo *memo : ContactsForm->findChildren<TDBMemo *>())
            texts << memo->toPlainText();
        for (const TDBRichEdit *rich : ContactsForm->findChildren<TDBRichEdit *>())
            texts << rich->toPlainText();
        texts.removeAll(QString());
        return texts;
    }
    // ShownPage may be null, which counts as not shown.
    bool PageShown() const { return Form->ShownPage() && Form->ShownPage()->isVisibleTo(Form->DockPanel); }

    // File written by StartWith and opened by Open.
    QString Path;
    std::unique_ptr<db::Connection> Writer;
    // Text the password prompt is given the next time it shows.
    QString Typed;
    // Number of password prompts raised since SetUp.
    int Prompts = 0;
    // When true, StartWith builds the window with the contact card docked.
    bool WithCard = false;
};

TEST_F(ItemTreeTest, RootCaptionDropsOnlyTheMdbExtension)
{
    // Only a final ".mdb" in any case is dropped. "Contacts.MDB" gives "Contacts" and ".mdb" gives
    // an empty caption, while "notes.mdb.bak" and "a.mdbx" stay whole.
    const std::pair<const char *, const char *> cases[] = {
        {"Contacts.MDB", "Contacts"}, {"notes.mdb.bak", "notes.mdb.bak"}, {".mdb", ""}, {"a.mdbx", "a.mdbx"}};
    StartWith(true);
    // These files get no rows, so the writer is not needed.
    Writer->Close();
    // Each case opens another new file in the same window, and the tree must again hold just the
    // root and the bin.
    for (const auto &[file, caption] : cases) {
        const QString path = SettingsDir + QString::fromLatin1(file);
        Form->CreateDatabaseFile(path);
        OpenFile(path);
        ASSERT_EQ(TopLevel().size(), 2) << file;
        EXPECT_EQ(TopLevel()[0], caption) << file;
        EXPECT_EQ(TopLevel()[1], "Recycle Bin");
    }
}

TEST_F(ItemTreeTest, AutosortOrdersCaptionsBelowTheTopLevel)
{
    StartWith(true, QStringLiteral("zebra.mdb"));  // the root would sort after "Recycle Bin"
    // Stored Flags 0, 1 and 2 give the order bob, Anna, Carl. Autosort must yield Anna, bob, Carl,
    // so case is ignored and the folder Carl is sorted among the contacts rather than ahead of
    // them.
    Contact(1, 0, "bob", 0);
    Contact(2, 0, "Anna", 1);
    Folder(3, 0, "Carl", 2);
    Open();
    EXPECT_EQ(TopLevel(), QStringList({"zebra", "Recycle Bin"}));
    EXPECT_EQ(Children(Form->TreeView->topLevelItem(0)), QStringList({"Anna", "bob", "Carl"}));
    // With autosort on, moving an item by hand is not offered.
    EXPECT_FALSE(Form->Commands.MoveUpAction->isEnabled());
}

TEST_F(ItemTreeTest, RowsHangUnderTheirParentsInFlagsOrder)
{
    StartWith(false);
    Contact(1, 7, "Early child", 0);  // its folder comes later in Flags order
    // Root children come in Flags order: Two (2), Made beside a card (4), Five (5), Late folder
    // (9).
    Folder(5, 0, "Five", 5);
    Folder(6, 0, "Two", 2);
    Folder(7, 0, "Late folder", 9);
    Row(8, 0, ikNote, "A note", 3);  // notes are not loaded
    Contact(9, 8, "Under a note", 1);
    // A row with both the folder flag and the contact kind still takes children.
    Row(10, 0, ItemFolderFlag + ikContact, "Made beside a card", 4);
    Contact(11, 10, "Filed there", 0);
    // OwnerID -1 places a row under the Recycle Bin.
    Contact(12, -1, "Binned", 0);
    Open();
    QTreeWidgetItem *root = Form->TreeView->topLevelItem(0);
    EXPECT_EQ(TopLevel(), QStringList({"tree", "Recycle Bin"}));
    EXPECT_EQ(Children(root), QStringList({"Two", "Made beside a card", "Five", "Late folder"}));
    EXPECT_EQ(Children(Node("Late folder")), QStringList({"Early child"}));
    EXPECT_EQ(Children(Node("Made beside a card")), QStringList({"Filed there"}));
    EXPECT_EQ(Node("Under a note"), nullptr);
    EXPECT_EQ(Children(Node("Recycle Bin")), QStringList({"Binned"}));
    EXPECT_TRUE(root->isExpanded());
    // With no stored selection, the root is selected.
    EXPECT_EQ(Form->TreeView->Selected(), root);  // nothing stored as selected
}

TEST_F(ItemTreeTest, ChainsStoredChildFirstHangAndLoopsStayOut)
{
    StartWith(false);
    // IDs far apart and alike in their low bits, children before parents.
    Contact(3 << 20, 2 << 20, "Leaf", 0);
    Folder(2 << 20, 1 << 20, "Middle", 1, 1);  // stored expanded
    Folder(1 << 20, 0, "Top", 2, 1);
    // Loop A and Loop B own each other, and Own parent owns itself; none of them reaches the root,
    // so none is shown.
    Folder(11, 12, "Loop A", 3);
    Folder(12, 11, "Loop B", 4);
    Folder(13, 13, "Own parent", 5);
    // No row has ID -5, so this contact has no parent to hang under.
    Contact(14, -5, "Lost", 6);
    Contact(15, 0, "Last", 7);
    Open();
    EXPECT_EQ(Children(Form->TreeView->topLevelItem(0)), QStringList({"Top", "Last"}));
    EXPECT_EQ(Children(Node("Top")), QStringList({"Middle"}));
    EXPECT_EQ(Children(Node("Middle")), QStringList({"Leaf"}));
    for (const char *absent : {"Loop A", "Loop B", "Own parent", "Lost"})
        EXPECT_EQ(Node(absent), nullptr) << absent;
    EXPECT_TRUE(Node("Top")->isExpanded());
    EXPECT_TRUE(Node("Middle")->isExpanded());
    // The bin has no stored state, so it stays folded.
    EXPECT_FALSE(Node("Recycle Bin")->isExpanded());
}

// Peak resident memory of this process, in KB, since the last ResetPeak.
qint64 PeakKb()
{
    // Linux only: VmHWM is the peak resident set size, given in kB after the six-character label.
    // The function gives 0 when the file or the line cannot be read.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

void ResetPeak()
{
    // On Linux, writing "5" to clear_refs resets the peak resident size to the current size.
    // Nothing happens if the file cannot be opened.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

TEST_F(ItemTreeTest, HugeIdsCostNoMoreThanSmallOnes)
{
    StartWith(false);
    // The IDs are near 400 million: a folder, a contact inside it, and a contact hanging under
    // that contact.
    Folder(399999999, 0, "Far folder", 1);
    Contact(400000000, 399999999, "Far contact");
    Contact(2, 400000000, "Under the far contact");
    Contact(1, 0, "Near", 0);
    ResetPeak();
    const qint64 before = PeakKb();
    Open();
    // Near has Flags 0 and Far folder has Flags 1.
    EXPECT_EQ(Children(Form->TreeView->topLevelItem(0)), QStringList({"Near", "Far folder"}));
    EXPECT_EQ(Children(Node("Far folder")), QStringList({"Far contact"}));
    EXPECT_EQ(Children(Node("Far contact")), QStringList({"Under the far contact"}));
    // 64 * 1024 kB is 64 MB allowed for loading these four rows.
    EXPECT_LT(PeakKb() - before, 64 * 1024);  // a table by ID would take 1.6 GB
}

TEST_F(ItemTreeTest, LockedFoldersAreSelectedInsteadAndStayShut)
{
    StartWith(true);
    // State 3 has both the expanded bit (1) and the selected bit (2), as the saved states are read
    // further down.
    Folder(1, 0, "Vault", 0, 3, HashPassword("secret"));
    Contact(2, 1, "Inside", 0);
    Folder(3, 0, "Safe", 1, 1, HashPassword("other"));
    Contact(4, 3, "Deep", 0, 2);  // stored as selected, inside a locked folder
    Open();
    // The last stored selection wins, and its locked folder takes its place.
    EXPECT_EQ(Form->TreeView->Selected(), Node("Safe"));
    EXPECT_FALSE(Node("Safe")->isExpanded());
    EXPECT_FALSE(Node("Vault")->isExpanded());
    // Expanding everything leaves locked folders shut.
    Form->Commands.ExpandAction->trigger();
    EXPECT_FALSE(Node("Vault")->isExpanded());
    EXPECT_FALSE(Node("Safe")->isExpanded());
    // Typed is empty, so that one prompt did not unlock Safe.
    EXPECT_EQ(Prompts, 1);  // selecting the locked folder asked once
}

TEST_F(ItemTreeTest, SaveTreeStateWritesOnlyRowsThatChanged)
{
    StartWith(false);
    Folder(1, 0, "A", 0);
    Folder(2, 0, "B", 1);
    Folder(3, 0, "C", 2);
    Contact(4, 3, "In C", 0);
    Open();
    QList<int> written;
    // Each posted Items row records its ID.
    DM->ItemsTable.AfterPost = [&written](db::DataSet &set) { written << set.FieldByName("ID")->AsInteger(); };
    Form->SaveTreeState();
    // Nothing changed since loading, so saving posts no row.
    EXPECT_TRUE(written.isEmpty());

    Select("B");
    // After this move B has Flags 0 and A has Flags 1. Expanding C sets its State to 1, and B,
    // being selected, gets State 2.
    Form->Commands.MoveUpAction->trigger();  // B before A
    Node("C")->setExpanded(true);
    Form->SaveTreeState();
    // Posts may come in any order, so they are sorted before comparing. Row 4 is unchanged and is
    // not written.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, QList<int>({1, 2, 3}));
    DM->ItemsTable.AfterPost = nullptr;
    EXPECT_EQ(Item(2, "Flags"), "0");
    EXPECT_EQ(Item(2, "State"), "2");
    EXPECT_EQ(Item(1, "Flags"), "1");
    EXPECT_EQ(Item(3, "State"), "1");

    // Reopening the path closes the file first, which saves the state.
    OpenFile(Path);  // closing saves, opening shows the new order
    EXPECT_EQ(Children(Form->TreeView->topLevelItem(0)), QStringList({"B", "A", "C"}));
    EXPECT_EQ(Form->TreeView->Selected(), Node("B"));
    EXPECT_TRUE(Node("C")->isExpanded());
}

TEST_F(ItemTreeTest, SelectingTheRootAndTheBinSetsTheFolderListAndCommands)
{
    StartWith(true);
    Folder(1, 0, "Friends", 0);
    Contact(2, 1, "Ann", 0);
    Open();
    Select("tree");
    // The folder list shows only the root's direct children; Ann sits inside Friends.
    EXPECT_EQ(FolderList(), QStringList({"..", "Friends"}));
    EXPECT_FALSE(Form->Commands.DeleteAction->isEnabled());
    EXPECT_FALSE(Form->Commands.RenameAction->isEnabled());
    EXPECT_FALSE(Form->Commands.PropertiesAction->isEnabled());
    EXPECT_TRUE(Form->Commands.AddContactAction->isEnabled());

    // The empty-bin command is visible only while the bin is selected, and it is disabled while
    // the bin is empty.
    EXPECT_FALSE(Form->Commands.EmptyRecycleBinAction->isVisible());
    Select("Recycle Bin");
    EXPECT_TRUE(Form->Commands.EmptyRecycleBinAction->isVisible());
    EXPECT_FALSE(Form->Commands.EmptyRecycleBinAction->isEnabled());
    EXPECT_FALSE(Form->Commands.AddContactAction->isEnabled());

    Select("Ann");
    // A first delete moves Ann to the bin.
    Form->Commands.DeleteAction->trigger();
    Select("Recycle Bin");
    EXPECT_TRUE(Form->Commands.EmptyRecycleBinAction->isEnabled());
    EXPECT_EQ(FolderList(), QStringList({"..", "Ann"}));

    // Double-clicking a row of the folder list opens it in the tree.
    Select("tree");
    // Row 1 is Friends, after "..".
    Form->ListView->setCurrentIndex(Form->ListView->model()->index(1, 0));
    Form->ListViewDblClick(Form->ListView);
    EXPECT_EQ(Form->TreeView->Selected(), Node("Friends"));
    // The slice leaves only "..", since Ann has left Friends for the bin.
    EXPECT_EQ(FolderList(), QStringList({"..", "Ann"}).mid(0, 1));
}

TEST_F(ItemTreeTest, FolderListRowsShowTheirImagesAndOpenOnDoubleClick)
{
    StartWith(false);
    Folder(1, 0, "Friends", 0);
    Contact(2, 1, "Ann", 0);
    Contact(3, 1, "Bob", 1);
    Open();
    Select("Friends");
    ASSERT_EQ(FolderList(), QStringList({"..", "Ann", "Bob"}));
    QTreeView *list = Form->ListView;
    EXPECT_FALSE(list->currentIndex().isValid());
    // With no current row, the double-click keeps the selection.
    Form->ListViewDblClick(list);  // no current row: nothing happens
    EXPECT_EQ(Form->TreeView->Selected(), Node("Friends"));

    const QModelIndex bob = list->model()->index(2, 0);
    const QIcon shown = bob.data(Qt::DecorationRole).value<QIcon>();
    // The row's icon must be the same cached icon the image list gives for the tree node's image.
    EXPECT_EQ(shown.cacheKey(), Form->ImageList->Icon(TTreeView::ImageIndex(Node("Bob"))).cacheKey());
    list->setCurrentIndex(bob);
    // The view's own signal reaches the same handler as a real double-click.
    emit list->doubleClicked(bob);  // as the view raises it for a double-click on the row
    EXPECT_EQ(Form->TreeView->Selected(), Node("Bob"));
}

TEST_F(ItemTreeTest, LockedContactAsksOnceForTheRightPassword)
{
    StartWith(true);
    Contact(1, 0, "Secret", 0, 0, HashPassword("sesame"));
    Contact(2, 0, "Plain", 1);
    Open();
    struct Attempt {
        const char *Typed;
        bool Shown;
        bool Message;
    };
    // An empty password shows nothing and raises no message, a wrong one says "Access denied", and
    // the right one shows the page.
    for (const Attempt &attempt :
         {Attempt{"", false, false}, Attempt{"wrong", false, true}, Attempt{"sesame", true, false}}) {
        SCOPED_TRACE(attempt.Typed);
        // Plain is selected first so that selecting Secret is a change each time.
        Select("Plain");
        Messages.clear();
        Typed = QString::fromLatin1(attempt.Typed);
        Select("Secret");
        EXPECT_EQ(Form->ShownPage() && Form->ShownPage()->isVisibleTo(Form->DockPanel), attempt.Shown);
        if (attempt.Message) {
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_EQ(Messages[0].Text, "Access denied");
        } else {
            EXPECT_TRUE(Messages.empty());
        }
        // Rename and add-folder follow whether the contact was unlocked.
        EXPECT_EQ(Form->Commands.RenameAction->isEnabled(), attempt.Shown);
        EXPECT_EQ(Form->Commands.AddFolderAction->isEnabled(), attempt.Shown);
    }
    const int asked = Prompts;
    Select("Plain");
    Select("Secret");
    EXPECT_EQ(Prompts, asked);  // unlocked until the database is opened again
}

// The card holds a contact only once its password check is passed: not at
// the start, where the tables stand on their first rows, and not after a
// refused check, whichever folder above the contact holds the password.
TEST_F(ItemTreeTest, TheCardHoldsNothingOfAContactItsPasswordKeepsShut)
{
    WithCard = true;
    StartWith(true);
    Folder(1, 0, "Vault", 0, 0, HashPassword("secret"));
    Folder(2, 1, "Inner", 0, 1);
    // As the first Contacts row, this contact is where the table stands before any selection, so
    // an empty card at the start shows it was not bound then.
    Contact(3, 2, "Hidden", 0);  // the first Contacts row
    Contact(4, 0, "Plain", 1);
    Open();
    EXPECT_EQ(CardTexts(), QStringList());

    Select("Plain");
    EXPECT_TRUE(CardTexts().contains("Plain"));
    // An empty password refuses the check.
    Typed.clear();
    Select("Hidden");
    EXPECT_EQ(Prompts, 1);  // the folder two levels up locks it
    EXPECT_FALSE(PageShown());
    EXPECT_EQ(CardTexts(), QStringList());
    EXPECT_FALSE(Form->Commands.AddContactAction->isEnabled());
    // The caption names no more than the tree shows: the locked folder.
    EXPECT_EQ(Form->windowTitle(), Form->ItemCaption("Vault"));

    // After a refusal, a second selection asks again.
    Typed = "secret";
    Select("Plain");
    Select("Hidden");
    EXPECT_EQ(Prompts, 2);
    EXPECT_TRUE(PageShown());
    EXPECT_TRUE(CardTexts().contains("Hidden"));
    EXPECT_EQ(Form->windowTitle(), Form->ItemCaption("Hidden"));
}

// The main window's quick commands act on the card's fields through the
// same opener; its desktop commands open the home folder and the dialer.
TEST_F(ItemTreeTest, QuickCommandsUseTheCardsFields)
{
    WithCard = true;
    StartWith(true);
    Contact(1, 0, "Ann");
    Open();
    Select("Ann");
    ASSERT_TRUE(CardTexts().contains("Ann"));
    Ui::TContactsForm &card = ContactsForm->ui();
    // Text typed into the card's edits is what the quick commands read.
    card.BusinessEmailDBEdit->setText("ann@example.org");
    card.PersonalPhoneDBEdit->setText("555 0100");
    card.PersonalWebDBEdit->setText("/usr/bin/xterm");
    for (TAction *command :
         {Form->Commands.QuickBusinessEmailAction, Form->Commands.QuickPersonalPhoneAction,
          Form->Commands.QuickPersonalWebAction, Form->Commands.ExplorerAction, Form->Commands.DialerAction})
        command->trigger();
    // Five commands open four URLs. The web field holding a local program path opens nothing, and
    // the folder and dialer commands fill the third and fourth places.
    ASSERT_EQ(Opened.size(), 4u);
    EXPECT_EQ(Opened[0].toEncoded(), "mailto:ann@example.org");
    // The space in the phone number is percent-encoded.
    EXPECT_EQ(Opened[1].toEncoded(), "tel:555%200100");
    EXPECT_EQ(Opened[2], QUrl::fromLocalFile(QDir::homePath()));
    // The dialer opens a bare tel: with no number.
    EXPECT_EQ(Opened[3].toEncoded(), "tel:");
}

// A drop into a folder with a password selects the moved item through the
// same check as any selection; once the file is opened again the folder is
// locked again, and the caption shows no more than the tree.
TEST_F(ItemTreeTest, ADropIntoALockedFolderAsksForItsPassword)
{
    StartWith(true);
    Folder(1, 0, "Vault", 0, 0, HashPassword("secret"));
    Contact(2, 0, "Ann", 1);
    Contact(3, 0, "Bob", 2);
    Open();
    const struct {
        const char *Dragged;
        const char *Typed;
        bool Shown;
    } drops[] = {{"Ann", "", false}, {"Bob", "secret", true}};
    for (const auto &drop : drops) {
        SCOPED_TRACE(drop.Dragged);
        Select(QString::fromLatin1(drop.Dragged));
        ASSERT_TRUE(PageShown());
        const int asked = Prompts;
        Typed = QString::fromLatin1(drop.Typed);
        // With Shift not held at mouse down, the drop moves the item into the target.
        TMainFormProbe{*Form}.ShiftAtMouseDown() = false;
        Form->TreeViewStartDrag();
        Form->TreeViewDragDrop(Node("Vault"));
        EXPECT_EQ(Node(QString::fromLatin1(drop.Dragged))->parent(), Node("Vault"));
        // The drag is still running its loop: the item shows as shut, and
        // the prompt comes once the drop is through.
        EXPECT_EQ(Prompts, asked);
        EXPECT_FALSE(PageShown());
        EXPECT_FALSE(Form->Commands.RenameAction->isEnabled());
        // Waits up to 3000 ms for the prompt that comes once the drop is finished.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Prompts > asked; }, 3000));
        EXPECT_EQ(Prompts, asked + 1);
        EXPECT_EQ(PageShown(), drop.Shown);
        // Every item command is enabled only when the password check passed.
        for (TAction *command :
             {Form->Commands.AddFolderAction, Form->Commands.AddContactAction, Form->Commands.DeleteAction,
              Form->Commands.RenameAction, Form->Commands.SetPasswordAction, Form->Commands.PropertiesAction})
            EXPECT_EQ(command->isEnabled(), drop.Shown) << command->objectName().toStdString();
    }
    // The last drop leaves Bob unlocked, selected and named in the caption.
    EXPECT_EQ(Form->windowTitle(), Form->ItemCaption("Bob"));

    Typed.clear();
    // Reopening locks Vault again, and with Typed empty its prompt fails, so the stored selection
    // inside it falls back to the folder.
    OpenFile(Path);
    ASSERT_EQ(Form->TreeView->Selected(), Node("Vault"));
    EXPECT_EQ(Form->windowTitle(), Form->ItemCaption("Vault"));
}

// A card edit that cannot be stored (a full disk) keeps the selection on the
// contact the card shows: tree, card, caption and table row stay together,
// and the typing is stored once the disk takes it.
TEST_F(ItemTreeTest, ASelectionThatCannotStoreTheCardStaysWhereItWas)
{
    WithCard = true;
    StartWith(true);
    Contact(1, 0, "Ann", 0);
    Contact(2, 0, "Bob", 1);
    Open();
    Select("Ann");
    QLineEdit *firstName = ContactsForm->ui().FirstNameDBEdit;
    // The typed X lands after the text, so the edit holds "AnnX".
    QTest::keyClicks(firstName, "X");
    Messages.clear();
    {
        // While this object lives, writes to the journal file fail, so storing the card edit
        // fails.
        SqliteWriteFault full("-journal", 0, SqliteWriteFault::Fail);
        Select("Bob");
        Select("Bob");  // a second try changes nothing either
    }
    ASSERT_FALSE(Messages.empty());
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);
    // After the failed stores, the tree still has exactly Ann selected, the caption names Ann,
    // ContactsTable stays on row 1 and the edit keeps the typing.
    EXPECT_EQ(Form->TreeView->Selected(), Node("Ann"));
    EXPECT_EQ(Form->TreeView->SelectionList(), QList<QTreeWidgetItem *>{Node("Ann")});
    EXPECT_EQ(Form->windowTitle(), Form->ItemCaption("Ann"));
    EXPECT_EQ(DM->ContactsTable.FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(firstName->text(), "AnnX");

    // With the fault gone, the same selection stores AnnX and then loads Bob into the card.
    Select("Bob");
    EXPECT_EQ(Form->TreeView->Selected(), Node("Bob"));
    EXPECT_EQ(firstName->text(), "Bob");
    EXPECT_EQ(Stored(1, "FirstName"), "AnnX");
}

TEST_F(ItemTreeTest, MissingContactsRowSaysBadRecord)
{
    StartWith(true);
    // LinkID 99 has no Contacts row.
    Row(1, 0, ikContact, "Ghost", 0, 0, {}, 99);
    Open();
    Select("Ghost");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "Bad record!");
    EXPECT_EQ(Messages[0].Caption, "Error");
    // The card page is hidden after the error.
    EXPECT_FALSE(Form->ShownPage()->isVisibleTo(Form->DockPanel));
}

TEST_F(ItemTreeTest, NewItemsGoIntoFoldersOrNextToItems)
{
    StartWith(false);
    Folder(1, 0, "Folder", 0);
    Contact(2, 1, "Ann", 0);
    Open();
    struct Case {
        const char *Selected;
        int Owner;
    };
    // A selected folder receives the new item; a selected contact gets a sibling under the same
    // owner, here Folder; the root receives it directly with owner 0.
    for (const Case &c : {Case{"Folder", 1}, Case{"Ann", 1}, Case{"tree", 0}}) {
        SCOPED_TRACE(c.Selected);
        Select(QString::fromLatin1(c.Selected));
        Form->Commands.AddContactAction->trigger();
        QTreeWidgetItem *added = Form->TreeView->Selected();
        const TTreeNodeInfo &info = *TTreeView::Data(added);
        EXPECT_EQ(added->text(0), "New");
        EXPECT_EQ(info.OwnerID, c.Owner);
        EXPECT_EQ(Item(info.ID, "OwnerID").toInt(), c.Owner);
        // The new item's Flags equals its place among its siblings.
        EXPECT_EQ(Item(info.ID, "Flags").toInt(), TTreeView::SiblingIndex(added));
        EXPECT_TRUE(added->parent()->isExpanded());
        // The new contact's Contacts row must exist and hold the item's ID as its OwnerID.
        ASSERT_TRUE(DM->ContactsTable.Locate("ID", info.LinkID, 0));
        EXPECT_EQ(DM->ContactsTable.FieldByName("OwnerID")->AsInteger(), info.ID);
        // Closes any editor open on the new node before the next case.
        Form->TreeView->closePersistentEditor(added);
    }
    EXPECT_EQ(Form->Commands.AddContactAction->shortcut(), QKeySequence(Qt::Key_Insert));
    EXPECT_TRUE(Form->Commands.AddNoteAction->shortcut().isEmpty());

    Select("Ann");
    Form->Commands.AddFolderAction->trigger();
    // A folder added with a contact selected gets Mode 0x8002; one added with a folder selected
    // gets 0x8000.
    EXPECT_EQ(Item(TTreeView::Data(Form->TreeView->Selected())->ID, "Mode").toInt(), 0x8002);
    Select("Folder");
    Form->Commands.AddFolderAction->trigger();
    EXPECT_EQ(Item(TTreeView::Data(Form->TreeView->Selected())->ID, "Mode").toInt(), 0x8000);
}

TEST_F(ItemTreeTest, RenameWritesTheEditedItemsRow)
{
    StartWith(true);
    Contact(1, 0, "Ann", 0);
    Contact(2, 0, "Bob", 1);
    Open();
    Select("Ann");
    // Row 2 is made current, so the rename must write the edited node's row rather than the
    // current one.
    DM->ItemsTable.Locate("ID", 2, 0);  // another row made current meanwhile
    QString text = QStringLiteral("Smith");
    ASSERT_TRUE(Form->TreeViewEditing(Node("Ann")));
    Form->TreeViewEdited(Node("Ann"), text);
    EXPECT_EQ(Item(1, "Title"), "Smith");
    EXPECT_EQ(Item(2, "Title"), "Bob");
    // The caption follows the new title.
    EXPECT_EQ(Form->windowTitle(), "Smith - Tandrel");
    EXPECT_EQ(Form->Commands.DeleteAction->shortcut(), QKeySequence(Qt::Key_Delete));
    // The root has no Items row, so editing it is refused.
    EXPECT_FALSE(Form->TreeViewEditing(Node("tree")));  // the root has no row to rename
}

// A caption being typed, the tree focused, and then the window goes: closed,
// the caption is kept; destroyed without a close, nothing of the window is
// called on its way out (its entries and actions are gone by then).
TEST_F(ItemTreeTest, CaptionBeingTypedIsKeptByCloseAndIgnoredByDestruction)
{
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "closed" : "destroyed");
        // Each pass uses its own file and a new window.
        StartWith(true, close ? QStringLiteral("closed.mdb") : QStringLiteral("destroyed.mdb"));
        Contact(1, 0, "Ann", 0);
        Open();
        // The window must be active for the inline editor to take focus.
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Form->TreeView->setFocus();
        ASSERT_TRUE(Form->TreeView->StartEdit(Node("Ann")));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // Select-all makes the typing replace "Ann".
        editor->selectAll();
        QTest::keyClicks(editor, "Smith");
        if (close)
            ExitAndDestroy();
        else
            Form.reset();
        // The writer reads the file after the window is gone.
        Writer->Open();
        db::Query title(Writer.get());
        title.SetSQL(QStringLiteral("SELECT Title FROM Items WHERE ID = 1"));
        title.Open();
        EXPECT_EQ(title.Fields(0)->AsString(), close ? "Smith" : "Ann");
        Writer->Close();
    }
    // Neither way out raises a message.
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ItemTreeTest, DeletingMovesToTheBinThenDeletesWholeSubtrees)
{
    StartWith(true);
    Folder(1, 0, "Folder", 0);
    Contact(2, 1, "Ann", 0);
    Contact(3, 1, "Bob", 1);
    Row(4, 1, ikNote, "Hidden note", 2, 0, {}, 0);
    Folder(5, 0, "Other", 1);
    Open();
    const int items = Count("Items");
    Select("Folder");
    Form->Commands.DeleteAction->trigger();
    // A first delete moves only the folder row to the bin; its children keep OwnerID 1 and travel
    // with it.
    EXPECT_EQ(Children(Node("Recycle Bin")), QStringList({"Folder"}));
    EXPECT_EQ(Item(1, "OwnerID"), "-1");
    EXPECT_EQ(Item(2, "OwnerID"), "1");
    // Selection moves on to the next root item, Other.
    EXPECT_EQ(Form->TreeView->Selected(), Node("Other"));

    Select("Folder");
    Form->Commands.DeleteAction->trigger();
    // Deleting from the bin removes four rows: the folder, both contacts and the note, which the
    // tree never showed, along with every Contacts row.
    EXPECT_EQ(Count("Items"), items - 4);
    EXPECT_EQ(Count("Contacts"), 0);
    EXPECT_EQ(Children(Node("Recycle Bin")), QStringList());
    ASSERT_NE(Form->TreeView->Selected(), nullptr);
    // Node records for the deleted rows with IDs 1 to 3 must no longer point at tree items.
    for (uint32_t i = 0; i < Form->Session.NodeInfos.Count(); ++i)
        if (Form->Session.NodeInfos.Get(i).ID <= 3) {
            EXPECT_EQ(Form->Session.NodeInfos.Get(i).Node, nullptr);
        }
}

TEST_F(ItemTreeTest, EmptyRecycleBinLeavesNoOrphans)
{
    StartWith(true);
    // Old sits in the bin and holds a nested folder and two contacts; only Kept is outside the
    // bin.
    Folder(1, -1, "Old", 0);
    Contact(2, 1, "Gone", 0);
    Folder(3, 1, "Nested", 1);
    Contact(4, 3, "Deeper", 0);
    Contact(5, 0, "Kept", 0);
    Open();
    Select("Recycle Bin");
    Form->Commands.EmptyRecycleBinAction->trigger();
    // Only Kept's Items row and its Contacts row remain.
    EXPECT_EQ(Count("Items"), 1);
    EXPECT_EQ(Count("Contacts"), 1);
    EXPECT_EQ(Children(Node("Recycle Bin")), QStringList());
    EXPECT_EQ(FolderList(), QStringList({".."}));
    EXPECT_EQ(Form->TreeView->Selected(), Node("Recycle Bin"));
}

// Deleting a whole folder for good may take long on a large file: the wait
// window shows meanwhile and goes when the work is done.
TEST_F(ItemTreeTest, DeletingAFolderForGoodShowsTheWaitWindow)
{
    const struct {
        const char *Selected;
        // Pointer to the command member to trigger for this case.
        TAction *TMainCommands::*Command;
        const char *File;
    } cases[] = {
        {"Old", &TMainCommands::DeleteAction, "delete.mdb"},
        {"Recycle Bin", &TMainCommands::EmptyRecycleBinAction, "empty.mdb"},
    };
    for (const auto &[selected, command, file] : cases) {
        SCOPED_TRACE(selected);
        // Each case builds its own window on its own file.
        StartWith(true, QString::fromLatin1(file));
        Folder(1, -1, "Old", 0);
        Contact(2, 1, "Gone", 0);
        Open();
        auto wait = std::make_unique<TWaitForm>();
        // The window shows the wait window that WaitForm points to; its Show events are counted.
        WaitForm = wait.get();
        TEventCounter shows(WaitForm, QEvent::Show);
        Select(selected);
        (Form->Commands.*command)->trigger();
        EXPECT_EQ(Count("Items"), 0);
        // The wait window is shown once and hidden again when the work is done.
        EXPECT_EQ(shows.Count, 1);
        EXPECT_FALSE(WaitForm->isVisible());
        // WaitForm is cleared before the window goes; the wait window itself is destroyed at the
        // end of the pass.
        WaitForm = nullptr;
        Form.reset();
    }
}

// The wait cursor is up for every row deleted, and a failure part way deletes
// nothing.
TEST_F(ItemTreeTest, DeletingForGoodShowsTheWaitCursorAndAFailureDeletesNothing)
{
    struct Case {
        const char *what;
        bool emptyTheBin;
        bool fails;
    };
    const Case cases[] = {
        {"delete a folder in the bin", false, false},
        {"empty the bin", true, false},
        {"delete a folder in the bin, failing", false, true},
        {"empty the bin, failing", true, true},
    };
    for (const Case &c : cases) {
        // The case description also names the file.
        StartWith(true, QString::fromLatin1(c.what) + QStringLiteral(".mdb"));
        Folder(1, -1, "Old", 0);
        Contact(2, 1, "Gone", 0);
        Contact(3, 1, "Also gone", 1);
        Open();
        const int items = Count("Items");
        Select(c.emptyTheBin ? "Recycle Bin" : "Old");
        std::vector<int> cursors;  // the override cursor's shape at each row deleted; -1 for none
        // Runs before each Items row is deleted. It records the override cursor, and in a failing
        // case throws on the second row.
        DM->ItemsTable.BeforeDelete = [&cursors, &c](db::DataSet &) {
            const QCursor *cursor = QApplication::overrideCursor();
            cursors.push_back(cursor ? int(cursor->shape()) : -1);
            if (c.fails && cursors.size() == 2)
                throw std::runtime_error("disk I/O error");
        };
        Messages.clear();
        (c.emptyTheBin ? Form->Commands.EmptyRecycleBinAction : Form->Commands.DeleteAction)->trigger();
        DM->ItemsTable.BeforeDelete = nullptr;

        // At least one row deletion must have been attempted, each under the wait cursor, and no
        // override cursor may be left afterwards.
        ASSERT_FALSE(cursors.empty()) << c.what;
        for (int shape : cursors)
            EXPECT_EQ(shape, int(Qt::WaitCursor)) << c.what;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        // Without a failure, the three rows Old, Gone and Also gone are deleted; with one, all of
        // them remain.
        EXPECT_EQ(Count("Items"), c.fails ? items : items - 3) << c.what;
        EXPECT_EQ(Messages.size(), c.fails ? 1u : 0u) << c.what;
        // The database is closed before the window is destroyed.
        Form->CloseDatabase();
        Form.reset();
    }
}

TEST_F(ItemTreeTest, DropsAreAcceptedOnlyWhereNothingBreaks)
{
    StartWith(true);
    Folder(1, 0, "Parent", 0, 1);  // expanded: only shown nodes join a selection
    Contact(2, 1, "Ann", 0);
    Contact(3, 1, "Bob", 1);
    Folder(4, 1, "Sub", 2);
    Folder(5, 4, "SubSub", 0);
    Open();
    struct Case {
        QStringList Dragged;
        const char *Target;
        bool Shift;
        bool Accepted;
    };
    const Case cases[] = {
        {{"Ann"}, "Bob", false, false},                                               // onto a contact
        {{"Ann"}, "Parent", false, false},                                            // onto its own parent
        {{"Ann"}, "Parent", true, true},                                              // ... unless Shift was held
        {{"Ann"}, "Recycle Bin", false, true},    {{"Sub"}, "SubSub", false, false},  // into its own subfolder
        {{"Ann", "Sub"}, "Sub", false, false},  // the target is one of the dragged nodes
        {{"Ann", "Sub"}, "SubSub", false, false}, {{"Ann", "Bob"}, "Sub", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Target);
        Select(c.Dragged[0]);
        for (int i = 1; i < c.Dragged.size(); ++i)
            Form->TreeView->Select(Node(c.Dragged[i]), Qt::ControlModifier);
        TMainFormProbe{*Form}.ShiftAtMouseDown() = c.Shift;
        Form->TreeViewStartDrag();
        EXPECT_EQ(Form->TreeViewDragOver(Node(QString::fromLatin1(c.Target))), c.Accepted);
    }
    Select("Ann");
    Form->TreeView->Select(Node("Bob"), Qt::ControlModifier);
    TMainFormProbe{*Form}.ShiftAtMouseDown() = false;
    Form->TreeViewStartDrag();
    // Both selected contacts are moved to the bin together.
    Form->TreeViewDragDrop(Node("Recycle Bin"));
    EXPECT_EQ(Children(Node("Recycle Bin")), QStringList({"Ann", "Bob"}));
    EXPECT_EQ(Item(2, "OwnerID"), "-1");
    EXPECT_EQ(Item(3, "OwnerID"), "-1");
}

}  // namespace

// Whatever selects a node, the user sees it: every folder above it opens.
TEST_F(ItemTreeTest, ANodeSelectedInsideFoldedFoldersIsShown)
{
    StartWith(false);
    // Outer and Inner are stored folded, with Hal stored as selected inside them.
    Folder(1, 0, "Outer", 0, 0);
    Folder(2, 1, "Inner", 0, 0);
    Contact(3, 2, "Hidden Hal", 0, 2);  // stored as selected
    Contact(4, -1, "Binned Bea", 0);
    Open();
    // A node counts as shown when every ancestor is expanded and the view gives it a non-empty
    // rectangle.
    const auto shown = [this](QTreeWidgetItem *node) {
        for (QTreeWidgetItem *parent = node->parent(); parent; parent = parent->parent())
            if (!parent->isExpanded())
                return false;
        return !Form->TreeView->visualItemRect(node).isEmpty();
    };
    ASSERT_EQ(Form->TreeView->Selected(), Node("Hidden Hal"));
    EXPECT_TRUE(shown(Node("Hidden Hal")));

    QTreeWidgetItem *bin = Form->Session.RecycleBinInfo.Node;
    // Folding the bin first shows that selecting Bea opens it.
    bin->setExpanded(false);
    Form->TreeView->Select(Node("Binned Bea"));
    EXPECT_TRUE(bin->isExpanded());
    EXPECT_TRUE(shown(Node("Binned Bea")));
}
