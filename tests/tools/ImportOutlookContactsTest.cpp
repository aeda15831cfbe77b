// The contact import window driven through the main window on its default
// database: pairing columns with fields, and contacts stored where the
// selection says, the last one selected.
#include "tools/ImportOutlookContacts.h"
#include "app/MainFormFixture.h"
#include "platform/core/FormatSettings.h"
#include "store/ItemKinds.h"
#include "store/Items.h"
#include "support/Files.h"
#include "support/NewDatabase.h"
#include "tools/Wait.h"

#include <QEvent>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <functional>

namespace {

// TANDREL_FIXTURES is a compile-time string literal, joined here to the import subfolder.
QString Fixture(const char *name)
{
    return QStringLiteral(TANDREL_FIXTURES "/import/") + QLatin1String(name);
}

QStringList Texts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// Exactly one item must match. ASSERT_EQ in a void helper returns only from this helper, so the
// calling test goes on after recording the failure.
void Select(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    found.constFirst()->setSelected(true);
}

// Main window tests in which each test gets fresh wait and import windows, tips switched off at
// start, and a short date format fixed at M/d/yyyy, which is restored afterwards.
class ImportContactsTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        WriteSettings("[Options]\nShowTipsOnStartup=0\n");
        WaitForm = new TWaitForm;
        ImportOutlookContactsForm = new TImportOutlookContactsForm;
        SavedDateFormat = FormatSettings().ShortDateFormat;
        // The format setting is global, so TearDown puts the saved one back before anything else.
        FormatSettings().ShortDateFormat = QStringLiteral("M/d/yyyy");
    }
    void TearDown() override
    {
        FormatSettings().ShortDateFormat = SavedDateFormat;
        MainFormTest::TearDown();
        delete ImportOutlookContactsForm;
        ImportOutlookContactsForm = nullptr;
        delete WaitForm;
        WaitForm = nullptr;
    }

    // Runs the command with path chosen; steps, when given, work the import
    // window while it is shown.
    void Import(const QString &path, const std::function<void(TImportOutlookContactsForm &)> &steps = {})
    {
        // Every modal dialog goes through this script. A file dialog gets path selected and is
        // accepted. Any other dialog is taken to be the import window: it is counted in
        // WindowShown, worked by steps, and answered with whatever result its own buttons left.
        SetModalScript([this, path, steps](QDialog *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                files->selectFile(path);
                return int(QDialog::Accepted);
            }
            ++WindowShown;
            if (steps)
                steps(*ImportOutlookContactsForm);
            return ImportOutlookContactsForm->result();
        });
        // The whole command runs inside this call, dialogs included, so the caller can check its
        // effects right after.
        Form->Commands.ImportOutlookContactsAction->trigger();
    }
    static void AutoAndOK(TImportOutlookContactsForm &window)
    {
        window.AutoButton->click();
        window.OKButton->click();
    }

    QList<QStringList> ContactRows()
    {
        // Contact items (Mode 2) joined to their contact rows in item order; c.OwnerID = i.ID
        // reads "1" when the contact row points back at its item.
        return QueryRows(DM->Connection,
                         "SELECT i.Title, i.OwnerID, i.Flags, c.OwnerID = i.ID, c.FirstName, c.LastName, "
                         "c.BirthdayFlag, c.Company, c.Memo FROM Items i JOIN Contacts c ON c.ID = i.LinkID "
                         "WHERE i.Mode = 2 ORDER BY i.ID");
    }

    QString SavedDateFormat;
    // Counts showings of the import window across Import calls until a test resets it.
    int WindowShown = 0;
};

TEST_F(ImportContactsTest, PairingByHandAndByEqualNames)
{
    Start();
    Import(Fixture("outlook-cp1252.csv"));
    // The file dialog is not counted, so this is one showing of the import window.
    ASSERT_EQ(WindowShown, 1);
    TImportOutlookContactsForm &window = *ImportOutlookContactsForm;
    EXPECT_EQ(window.windowTitle(), "Importing Contacts");
    EXPECT_EQ(Texts(window.InputListBox).size(), 16);
    EXPECT_EQ(Texts(window.InputListBox).value(1), QStringLiteral("First Name"));
    ASSERT_EQ(window.OutputListBox->count(), 32);

    // By hand: the Company column into the Notes field.
    Select(window.InputListBox, "Company");
    Select(window.OutputListBox, "Notes");
    window.AddButton->click();
    EXPECT_EQ(Texts(window.PairListBox), QStringList{"Company -> Notes"});

    // Auto pairs equal names, passing over the Company column and the Notes
    // field taken already: the Notes column stays unpaired.
    window.AutoButton->click();
    const QStringList automatic = {"First Name", "Middle Name",     "Last Name",     "Department",
                                   "Job Title",  "Business Street", "Business City", "Home Street",
                                   "Home Phone", "Mobile Phone",    "Birthday",      "E-mail Address"};
    QStringList expected = {"Company -> Notes"};
    for (const QString &name : automatic)
        expected.append(name + " -> " + name);
    EXPECT_EQ(Texts(window.PairListBox), expected);
    // 16 columns less the 13 paired leaves three, still in file order.
    EXPECT_EQ(Texts(window.InputListBox), QStringList({"Title", "Suffix", "Notes"}));
    // 13 fields are taken, 12 by Auto and Notes by hand, so 32 - 13 = 19 remain; Company is among
    // them because its column went to Notes.
    EXPECT_EQ(window.OutputListBox->count(), 32 - 13);
    EXPECT_TRUE(Texts(window.OutputListBox).contains("Company"));

    // Undoing a pair puts its column and field at the ends of their lists;
    // Auto then pairs both by name.
    Select(window.PairListBox, "Company -> Notes");
    window.DeleteButton->click();
    // Company comes back after Notes, at the end, not at its old place.
    EXPECT_EQ(Texts(window.InputListBox), QStringList({"Title", "Suffix", "Notes", "Company"}));
    EXPECT_EQ(Texts(window.OutputListBox).constLast(), "Notes");
    window.AutoButton->click();
    // After the delete, the 12 automatic pairs sit at indexes 0 to 11, so the two new pairs are
    // the entries from 12 on.
    EXPECT_EQ(Texts(window.PairListBox).mid(12), QStringList({"Company -> Company", "Notes -> Notes"}));
    EXPECT_EQ(Texts(window.InputListBox), QStringList({"Title", "Suffix"}));

    // Nothing selected on one side: nothing is paired.
    window.OutputListBox->clearSelection();
    Select(window.InputListBox, "Title");
    window.AddButton->click();
    // Still 14 pairs: with no field selected, Add changes nothing.
    EXPECT_EQ(window.PairListBox->count(), 14);

    // A new showing starts afresh from the file chosen then.
    Import(Fixture("semicolon.csv"));
    // The same window object is refilled from the new file: its three columns, no pairs, and all
    // 32 fields again.
    EXPECT_EQ(Texts(window.InputListBox), QStringList({"First Name", "Last Name", "E-mail Address"}));
    EXPECT_EQ(window.PairListBox->count(), 0);
    EXPECT_EQ(window.OutputListBox->count(), 32);
}

TEST_F(ImportContactsTest, ContactsGoIntoTheSelectedFolderAndTheLastIsSelected)
{
    TMainForm &form = Start();
    // A new folder is stored, the tree is rebuilt, and that folder, the root's first child, is
    // selected as the target.
    const int folderId = InsertItem(*DM, ItemFolderFlag, 0, 0).ID;
    form.BuildTree();
    QTreeWidgetItem *folder = form.Session.RootInfo.Node->child(0);
    ASSERT_TRUE(folder);
    form.TreeView->Select(folder);

    Import(Fixture("outlook-utf8-bom.csv"), AutoAndOK);
    EXPECT_FALSE(ImportOutlookContactsForm->isVisible());
    EXPECT_FALSE(WaitForm->isVisible());
    const QString id = QString::number(folderId);
    // Each row holds title, owner, Flags, back-link, first and last name, BirthdayFlag, company
    // and memo; quotes, commas and CRLF breaks inside fields come through from the CSV.
    EXPECT_EQ(ContactRows(),
              QList<QStringList>({
                  {"François Dupré", id, "0", "1", "François", "Dupré", "1", "Acme, Inc.", "Says \"hi\", twice"},
                  {"Anna Smith", id, "1", "1", "Anna", "Smith", "0", "", "Line one\r\nLine two"},
              }));
    ASSERT_EQ(folder->childCount(), 2);
    EXPECT_TRUE(folder->isExpanded());
    // The last record's contact is selected, wherever the tree's order put it.
    QTreeWidgetItem *last = form.TreeView->Selected();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->parent(), folder);
    EXPECT_EQ(last->text(0), "Anna Smith");
    EXPECT_EQ(TTreeView::Data(last)->OwnerID, folderId);
    EXPECT_EQ(TTreeView::Data(last)->Title, "Anna Smith");
    EXPECT_EQ(TTreeView::ImageIndex(last), form.KindImage(ikContact));
    // The card's rows are the last contact's.
    EXPECT_EQ(form.ShownKind(), ikContact);
    EXPECT_EQ(DM->ContactsTable.FieldByName("FirstName")->AsString(), "Anna");
    EXPECT_EQ(DM->ItemsTable.FieldByName("Title")->AsString(), "Anna Smith");

    // With a contact selected, the next file's contacts go beside it; what
    // was typed on the card is kept, though the import reads the tables again.
    DM->ContactsTable.Edit();
    DM->ContactsTable.FieldByName("Company")->SetAsString("Typed");
    Import(Fixture("semicolon.csv"), AutoAndOK);
    // Row 1 is Anna Smith's, the contact being edited, and index 7 is Company.
    EXPECT_EQ(ContactRows()[1][7], "Typed");
    // The semicolon file adds two contacts beside the selected one, in the same folder.
    ASSERT_EQ(folder->childCount(), 4);
    ASSERT_TRUE(form.TreeView->Selected());
    EXPECT_EQ(form.TreeView->Selected()->parent(), folder);
    EXPECT_EQ(form.TreeView->Selected()->text(0), "Jane Roe, Jr.");
    // The fourth stored contact is owned by the folder, and its Flags reads 3.
    EXPECT_EQ(ContactRows().constLast().mid(1, 2), QStringList({id, "3"}));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ImportContactsTest, HeaderOnlyFileStoresNothingAndTooManyColumnsAreRefused)
{
    TMainForm &form = Start();
    form.TreeView->Select(form.Session.RootInfo.Node);
    // A header with no data rows: the window still shows, OK stores nothing, and the root stays
    // selected.
    Import(Fixture("header-only.csv"), AutoAndOK);
    EXPECT_EQ(WindowShown, 1);
    EXPECT_TRUE(ContactRows().isEmpty());
    EXPECT_EQ(form.Session.RootInfo.Node->childCount(), 0);
    EXPECT_EQ(form.TreeView->Selected(), form.Session.RootInfo.Node);

    QStringList columns;
    // 201 headers c0..c200 and a data row of 200 commas, which is 201 empty fields, so only the
    // column count is out of range.
    for (int i = 0; i < 201; ++i)
        columns.append(QStringLiteral("c%1").arg(i));
    const QString wide = Home.filePath("wide.csv");
    ASSERT_TRUE(WriteFileBytes(wide, columns.join(u',').toUtf8() + "\r\n" + QByteArray(200, ',') + "\r\n"));
    Import(wide, AutoAndOK);
    EXPECT_EQ(WindowShown, 1);  // refused before the window shows
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Messages[0].Text.contains("201 columns")) << Messages[0].Text.toStdString();
    EXPECT_TRUE(ContactRows().isEmpty());
}

TEST_F(ImportContactsTest, ExportsOfOtherProgramsArriveExactly)
{
    TMainForm &form = Start();
    form.TreeView->Select(form.Session.RootInfo.Node);
    const QList<QStringList> outlook = {
        {"François", "Dupré", "f@example.com", "555-1234", "", "Says \"hi\", twice"},
        {"Anna", "Smith", "", "", "555-9", "Line one\r\nLine two"},
    };
    const QList<QStringList> semicolon = {
        {"Luca", "Bianchi; Jr", "luca@example.it", "+39 06 1234", "", "Says \"ciao\""},
        {"Jürgen", "Groß", "jg@example.de", "", "", "Line one\r\nLine two"},
        {"Marco", "Neri", "marco@example.it", "555 0101", "", "12\" ruler"},
    };
    // The two Outlook files hold the same two contacts, one in cp1252 and one in UTF-8 with a BOM,
    // so their rows must come out identical.
    for (const char *name : {"outlook-cp1252.csv", "outlook-utf8-bom.csv", "semicolon-quoted-fields.csv"})
        Import(Fixture(name), AutoAndOK);
    // The columns Auto pairs by name, in ID order; a field with no value reads as empty text.
    EXPECT_EQ(QueryRows(DM->Connection, "SELECT FirstName, LastName, PersonalEmail, PersonalPhone, "
                                        "PersonalMobile, Memo FROM Contacts ORDER BY ID"),
              outlook + outlook + semicolon);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ImportContactsTest, OKWithNothingPairedImportsNothing)
{
    TMainForm &form = Start();
    form.TreeView->Select(form.Session.RootInfo.Node);
    bool stayedOpen = false;
    // OK with nothing paired must warn and leave the window open, so result() is not Accepted
    // right after the click.
    Import(Fixture("semicolon.csv"), [&stayedOpen](TImportOutlookContactsForm &window) {
        window.OKButton->click();
        stayedOpen = window.result() != QDialog::Accepted;
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(ContactRows().isEmpty());
    EXPECT_EQ(form.Session.RootInfo.Node->childCount(), 0);
}

TEST_F(ImportContactsTest, TheFileIsReadUnderTheWaitWindowAndBadFilesAreRefused)
{
    Start();
    // The wait window shows while the file is read, and is gone when the import window shows.
    struct ShowCounter : QObject {
        int Shown = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            Shown += event->type() == QEvent::Show;
            return false;
        }
    } counter;
    WaitForm->installEventFilter(&counter);
    bool waitShownBefore = false;
    // This runs while the import window is up: the wait window must have shown at least once and
    // be hidden again.
    Import(Fixture("semicolon.csv"),
           [&](TImportOutlookContactsForm &) { waitShownBefore = counter.Shown > 0 && !WaitForm->isVisible(); });
    EXPECT_TRUE(waitShownBefore);
    WaitForm->removeEventFilter(&counter);

    // Refused before the window shows, and nothing stored.
    for (const QString &path : {Fixture("not-text.csv"), Fixture("unclosed-quote.csv"), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        // Reset for each path, so every pass counts only its own import.
        WindowShown = 0;
        Messages.clear();
        Import(path, AutoAndOK);
        EXPECT_EQ(WindowShown, 0);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0].Type, TMsgDlgType::mtError);
        EXPECT_FALSE(WaitForm->isVisible());
    }
    EXPECT_TRUE(ContactRows().isEmpty());
}

TEST_F(ImportContactsTest, NothingHappensWithNoDatabaseOpen)
{
    TMainForm &form = Start();
    form.CloseDatabase();
    int dialogs = 0;
    // Counts every modal dialog and accepts it, so a wrongly shown one would let the command go on
    // and be seen.
    SetModalScript([&dialogs](QDialog *) {
        ++dialogs;
        return int(QDialog::Accepted);
    });
    form.Commands.ImportOutlookContactsAction->trigger();
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(Messages.empty());
}

}  // namespace
