// The contact card on a real database file: bound fields, the unbound lists
// that write through, the display name, the birthday, the quick commands and
// the active page.
#include "app/Session.h"
#include "app/TreeView.h"
#include "editors/Contacts.h"
#include "editors/ContactsReport.h"
#include "editors/ui_Contacts.h"
#include "platform/core/DateTime.h"
#include "platform/forms/Actions.h"
#include "platform/forms/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/richtext/RichText.h"
#include "platform/shell/Shell.h"
#include "platform/theme/ImageList.h"
#include "store/Datamodule.h"
#include "store/Schema.h"
#include "support/FakeMainWindow.h"
#include "support/FixedClock.h"
#include "support/PrivateHome.h"
#include "support/RecordedDesktop.h"
#include "support/Typing.h"
#include "support/Watchdog.h"

#include <QAbstractTextDocumentLayout>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The fixed moment Clock is built with; the birthday tests expect a picker with no stored birthday
// to show this date.
const QDateTime Today(QDate(2026, 3, 5), QTime(17, 4, 9));
// Reads a control's text whether it is a one-line edit or a plain-text memo, the two kinds the
// bound-field table holds.
QString TextOf(QWidget *control)
{
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    return qobject_cast<QPlainTextEdit *>(control)->toPlainText();
}

// Builds its own data module over a newly created database file in a private home folder, then the
// card with a session and a fake main window standing for the program's main window.
class ContactsFormTest : public ::testing::Test, protected RecordedDesktop {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        ASSERT_TRUE(QDir().mkpath(Home.SettingsDir()));
        // The settings file lives in the private home, so the active-page test reads and writes
        // only this test's file.
        Session.Program.IniFile = std::make_unique<TIniFile>(Home.SettingsDir() + QStringLiteral("Tandrel.ini"));
        DM = new TDM;
        // DM is given the same key the file was created with before the connection is opened.
        CreateDatabaseFile(DM->TempConnection, DM->TempCommand, Path, QStringLiteral("card key"));
        DM->DatabaseKey = QStringLiteral("card key");
        DM->Connection.SetConnectionString(DatabaseConnectionString(Path));
        OpenDatabase();
        Card = std::make_unique<TContactsForm>(Session, MainWindow);
        Card->resize(582, 489);
    }

    void TearDown() override
    {
        // The card is destroyed while DM still exists; DM is then deleted and set to null.
        Card.reset();
        delete DM;
        DM = nullptr;
    }

    void OpenDatabase()
    {
        // The connection is opened before the two tables that read through it.
        DM->Connection.Open();
        DM->ItemsTable.Open();
        DM->ContactsTable.Open();
    }

    // Closes the tables and connection in reverse order and opens them again, so the checks that
    // follow read the file rather than rows held by the open tables.
    void Reopen()
    {
        DM->ContactsTable.Close();
        DM->ItemsTable.Close();
        DM->Connection.Close();
        OpenDatabase();
    }

    db::Field *Contact(const QString &column) { return DM->ContactsTable.FieldByName(column); }
    db::Field *Item(const char *column) { return DM->ItemsTable.FieldByName(QString::fromLatin1(column)); }

    // A contact item under the root with its Contacts row; returns the item ID.
    int32_t AddContact(const QString &title)
    {
        // An empty Contacts row is posted first to get its ID, which the item row then stores as
        // LinkID.
        DM->ContactsTable.Append();
        DM->ContactsTable.Post();
        const int32_t link = Contact(QStringLiteral("ID"))->AsInteger();
        DM->ItemsTable.Append();
        Item("Title")->SetAsString(title);
        Item("Mode")->SetAsInteger(ikContact);
        Item("LinkID")->SetAsInteger(link);
        DM->ItemsTable.Post();
        const int32_t id = Item("ID")->AsInteger();
        // Mirrors what the main window keeps for a contact: a node info in the session list and a
        // tree node pointing back at it, added to the fake window's tree.
        Session.NodeInfos.Add(TTreeNodeInfo{.ID = id, .LinkID = link, .Mode = ikContact, .Title = title});
        // The node is given the info as stored in the list, not the temporary passed to Add, so
        // the node points at the list's element.
        TTreeNodeInfo &info = Session.NodeInfos.Get(Session.NodeInfos.Count() - 1);
        info.Node = TTreeView::NewNode(title, &info);
        MainWindow.Tree.addTopLevelItem(info.Node);
        return id;
    }

    TTreeNodeInfo &Entry(int32_t id)
    {
        for (uint32_t i = 0; i < Session.NodeInfos.Count(); ++i)
            if (Session.NodeInfos.Get(i).ID == id)
                return Session.NodeInfos.Get(i);
        throw std::out_of_range("no tree entry for ID " + std::to_string(id));
    }

    // What the main window does when a contact is selected.
    void Select(int32_t id)
    {
        TTreeNodeInfo &info = Entry(id);
        MainWindow.Tree.setCurrentItem(info.Node);
        // The linked Contacts row must be current before the card fills from it; the tree node's
        // text is passed in as the name to show.
        ASSERT_TRUE(DM->ContactsTable.Locate(QStringLiteral("ID"), info.LinkID));
        Card->FillFromCurrentRow(info.Node->text(0));
    }

    // Every stored value of the current Contacts row, as text.
    QStringList RowValues()
    {
        QStringList values;
        for (int i = 0; i < DM->ContactsTable.FieldCount(); ++i)
            values << DM->ContactsTable.Fields(i)->AsString();
        return values;
    }

    void SetColumns(const std::vector<std::pair<QString, QVariant>> &values)
    {
        // Writes to whichever Contacts row is current and posts at once.
        DM->ContactsTable.Edit();
        for (const auto &[column, value] : values)
            Contact(column)->SetValue(value);
        DM->ContactsTable.Post();
    }

    FixedClock Clock{Today};
    PrivateHome Home;
    // Built from Home, which is declared just above it; members are constructed in declaration
    // order, so Home must stay before Path.
    QString Path = Home.filePath(QStringLiteral("card.mdb"));
    TSession Session;
    FakeMainWindow MainWindow;
    std::unique_ptr<TContactsForm> Card;
};

// Types a distinct value into every bound control, posts, reopens the file and checks each value
// is both stored and shown again.
TEST_F(ContactsFormTest, EveryBoundFieldRoundTripsThroughPostCloseAndReopen)
{
    const int32_t id = AddContact(QStringLiteral("Ann"));
    Select(id);
    Ui::TContactsForm &c = Card->ui();
    const std::vector<std::pair<QWidget *, const char *>> fields{
        {c.FirstNameDBEdit, "FirstName"},
        {c.MiddleNameDBEdit, "MiddleName"},
        {c.LastNameDBEdit, "LastName"},
        {c.NicknameDBEdit, "Nickname"},
        {c.PersonalAddressDBMemo, "PersonalAddress"},
        {c.PersonalCityDBEdit, "PersonalCity"},
        {c.PersonalStateDBEdit, "PersonalState"},
        {c.PersonalZIPDBEdit, "PersonalZIP"},
        {c.PersonalCountryDBEdit, "PersonalCountry"},
        {c.SmallPersonalPhoneDBEdit, "PersonalPhone"},
        {c.PersonalMobileDBEdit, "PersonalMobile"},
        {c.PersonalICQDBEdit, "PersonalICQ"},
        {c.SmallPersonalEmailDBEdit, "PersonalEmail"},
        {c.PersonalWebDBEdit, "PersonalWeb"},
        {c.FamilyDBMemo, "Family"},
        {c.SpouseDBEdit, "Spouse"},
        {c.ChildrenDBEdit, "Children"},
        {c.Personal01DBEdit, "Personal01"},
        {c.Personal02DBEdit, "Personal02"},
        {c.Personal03DBEdit, "Personal03"},
        {c.Personal04DBEdit, "Personal04"},
        {c.PersonalDBMemo, "PersonalMemo"},
        {c.BusinessAddressDBMemo, "BusinessAddress"},
        {c.BusinessCityDBEdit, "BusinessCity"},
        {c.BusinessStateDBEdit, "BusinessState"},
        {c.BusinessZIPDBEdit, "BusinessZIP"},
        {c.BusinessCountryDBEdit, "BusinessCountry"},
        {c.BusinessPhoneDBEdit, "BusinessPhone"},
        {c.SmallBusinessMobileDBEdit, "BusinessMobile"},
        {c.BusinessFaxDBEdit, "BusinessFax"},
        {c.BusinessEmailDBEdit, "BusinessEmail"},
        {c.SmallBusinessWebDBEdit, "BusinessWeb"},
        {c.CompanyDBMemo, "Company"},
        {c.DepartmentDBEdit, "Department"},
        {c.PositionDBEdit, "Position"},
        {c.Business01DBEdit, "Business01"},
        {c.Business02DBEdit, "Business02"},
        {c.Business03DBEdit, "Business03"},
        {c.Business04DBEdit, "Business04"},
        {c.BusinessDBMemo, "BusinessMemo"},
    };
    // Address and memo columns get multi-line text with non-ASCII letters; every other column gets
    // the first nine letters of its name followed by non-ASCII letters, so PersonalCity gives
    // "PersonalC" and then those letters.
    auto valueFor = [](const QString &column) {
        if (column.endsWith(QLatin1String("Address")) || column.endsWith(QLatin1String("Memo")))
            return column + QString::fromUtf8(": Hauptstraße 5\nHinterhaus, 2. OG\n10115 Berlin");
        return column.left(9) + QString::fromUtf8(" Zoë ß 東京");
    };
    for (const auto &[control, column] : fields)
        TypeText(control, valueFor(QString::fromLatin1(column)));
    // Ticks the birthday flag and types a note, so the flag and the note go through the same post
    // and reopen as the text fields.
    c.BirthdayDBCheckBox->click();
    TypeText(c.DBRichViewEdit, QStringLiteral("Note ü"));
    // Controls on one column keep in step before anything is posted.
    EXPECT_EQ(c.PersonalPhoneDBEdit->text(), valueFor(QStringLiteral("PersonalPhone")));
    // These controls sit on other pages over the same columns as controls typed into above, so
    // they must show the same text before any post.
    EXPECT_EQ(c.Zip2DBEdit->text(), valueFor(QStringLiteral("BusinessZIP")));
    EXPECT_EQ(c.Address2DBMemo->toPlainText(), valueFor(QStringLiteral("BusinessAddress")));
    EXPECT_EQ(c.CustomDBEdit->text(), valueFor(QStringLiteral("Business01")));
    // The note goes to its other editor once its editor is left.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    // A focus-out event sent by hand, as leaving the note's editor would send.
    QApplication::sendEvent(c.DBRichViewEdit, &leave);
    EXPECT_EQ(c.GeneralDBRichViewEdit->toPlainText(), QString::fromUtf8("Note ü"));

    // Leaving the card posts the pending edit, so the table is back in Browse.
    Card->FormDeactivate();
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Browse);
    Reopen();
    ASSERT_TRUE(DM->ContactsTable.Locate(QStringLiteral("ID"), Entry(id).LinkID));
    for (const auto &[control, column] : fields) {
        SCOPED_TRACE(column);
        EXPECT_EQ(Contact(QString::fromLatin1(column))->AsString(), valueFor(QString::fromLatin1(column)));
        EXPECT_EQ(TextOf(control), valueFor(QString::fromLatin1(column)));
    }
    EXPECT_TRUE(Contact(QStringLiteral("BirthdayFlag"))->AsBoolean());
    EXPECT_TRUE(c.BirthdayDBCheckBox->isChecked());
    EXPECT_EQ(c.DBRichViewEdit->toPlainText(), QString::fromUtf8("Note ü"));
    // The note is stored as HTML even though the typed text has no formatting.
    EXPECT_EQ(RichText::DetectFormat(Contact(QStringLiteral("Memo"))->AsBytes()), RichText::Format::Html);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ContactsFormTest, FillingTheCardWritesNothing)
{
    const int32_t other = AddContact(QStringLiteral("Other"));
    const int32_t id = AddContact(QStringLiteral("Ann Lee"));
    // The values the card must show; the Memo bytes are plain text, not a rich-text document.
    SetColumns({{QStringLiteral("FirstName"), QStringLiteral("Ann")},
                {QStringLiteral("Saluation"), 2},
                {QStringLiteral("Personal03Type"), 14},
                {QStringLiteral("Business02Type"), 99},  // outside the list: shown as no choice
                {QStringLiteral("Memo"), QByteArray("imported plain note")},
                {QStringLiteral("BirthdayFlag"), true},
                {QStringLiteral("Birthday"), DateTime::FromDate(QDate(1980, 5, 17))}});
    // Taken before any select, so filling the card twice, for another contact and then this one,
    // must leave every stored value as it was.
    const QStringList before = RowValues();
    Select(other);
    Select(id);
    EXPECT_EQ(RowValues(), before);
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Browse);
    // The display name shown is the tree title, "Ann Lee", not the first name.
    EXPECT_EQ(Card->ui().DisplayAsComboBox->currentText(), "Ann Lee");
    EXPECT_EQ(Card->ui().SalutationComboBox->currentText(), "Mrs.");
    EXPECT_EQ(Card->ui().Personal03ComboBox->currentText(), "MSN Messenger");
    // 99 is outside the list, so no entry is chosen.
    EXPECT_EQ(Card->ui().Business02ComboBox->currentIndex(), -1);
    EXPECT_EQ(Card->ui().FirstNameDBEdit->text(), "Ann");
    EXPECT_EQ(Card->ui().GeneralDBRichViewEdit->toPlainText(), "imported plain note");
    EXPECT_TRUE(Card->ui().BirthdayDateTimePicker->isEnabled());
    EXPECT_EQ(Card->ui().BirthdayDateTimePicker->date(), QDate(1980, 5, 17));
    // No photo is stored, so no picture is shown.
    EXPECT_TRUE(Card->ui().PhotoImage->pixmap().isNull());
}

TEST_F(ContactsFormTest, TypingTheDisplayNameRetitlesTheSelectedItemWhateverRowIsCurrent)
{
    const int32_t id = AddContact(QStringLiteral("Ann"));
    const int32_t other = AddContact(QStringLiteral("Other"));
    Select(id);
    // Another Items row is made current on purpose: the rename must find the selected item by its
    // ID rather than write to the current row.
    ASSERT_TRUE(DM->ItemsTable.Locate(QStringLiteral("ID"), other));  // another row is current
    QLineEdit *box = Card->ui().DisplayAsComboBox->lineEdit();
    box->selectAll();
    // One letter at a time: after each letter the session entry, the tree node, the main window
    // caption and the item's stored Title all carry the text so far, while the other item keeps
    // its Title.
    for (const QString &typed : {QStringLiteral("B"), QStringLiteral("Bo"), QStringLiteral("Bob")}) {
        TypeText(box, typed.right(1));
        EXPECT_EQ(Entry(id).Title, typed);
        EXPECT_EQ(Entry(id).Node->text(0), typed);
        EXPECT_EQ(MainWindow.Caption, typed);
        ASSERT_TRUE(DM->ItemsTable.Locate(QStringLiteral("ID"), id));
        EXPECT_EQ(Item("Title")->AsString(), typed);
        ASSERT_TRUE(DM->ItemsTable.Locate(QStringLiteral("ID"), other));
        EXPECT_EQ(Item("Title")->AsString(), "Other");
    }
}

TEST_F(ContactsFormTest, DisplayNameListOffersTheNamesComposed)
{
    Select(AddContact(QStringLiteral("Ann Lee")));
    struct Case {
        QString First, Middle, Last;
        QStringList Offered;
    };
    // The list starts with the current display name; first and last give four more, and a middle
    // name adds two more forms. With only a last name, only that name is added; with only a middle
    // name, nothing is. The shown text stays the current name each time.
    const Case cases[] = {
        {"Ann", "", "Lee", {"Ann Lee", "Lee Ann", "Ann Lee", "Ann", "Lee"}},
        {"Ann", "May", "Lee", {"Ann Lee", "Lee Ann", "Ann Lee", "Ann May Lee", "Lee Ann May", "Ann", "Lee"}},
        {"", "", "Lee", {"Ann Lee", "Lee"}},
        {"", "May", "", {"Ann Lee"}},
    };
    for (const Case &c : cases) {
        Card->ui().FirstNameDBEdit->setText(c.First);
        Card->ui().MiddleNameDBEdit->setText(c.Middle);
        Card->ui().LastNameDBEdit->setText(c.Last);
        Card->DisplayAsComboBoxDropDown();
        QStringList offered;
        for (int i = 0; i < Card->ui().DisplayAsComboBox->count(); ++i)
            offered << Card->ui().DisplayAsComboBox->itemText(i);
        EXPECT_EQ(offered, c.Offered);
        EXPECT_EQ(Card->ui().DisplayAsComboBox->currentText(), "Ann Lee");
    }
}

TEST_F(ContactsFormTest, EachListWritesItsIndexAndPostsPendingTyping)
{
    const int32_t id = AddContact(QStringLiteral("Ann"));
    Select(id);
    // Typing leaves an edit pending; the Browse check after the first list choice shows the choice
    // posted it.
    TypeText(Card->ui().FirstNameDBEdit, QStringLiteral("Ann"));
    const std::vector<std::tuple<QComboBox *, const char *, int>> lists{
        {Card->ui().SalutationComboBox, "Saluation", 4},       {Card->ui().Personal01ComboBox, "Personal01Type", 1},
        {Card->ui().Personal02ComboBox, "Personal02Type", 2},  {Card->ui().Personal03ComboBox, "Personal03Type", 3},
        {Card->ui().Personal04ComboBox, "Personal04Type", 14}, {Card->ui().Business01ComboBox, "Business01Type", 5},
        {Card->ui().Business02ComboBox, "Business02Type", 6},  {Card->ui().Business03ComboBox, "Business03Type", 7},
        {Card->ui().Business04ComboBox, "Business04Type", 8},
    };
    for (const auto &[list, column, index] : lists) {
        SCOPED_TRACE(column);
        // One Down press per entry, from entry 0, so index presses reach that index.
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);  // each choice writes through at once
        EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Browse);
        EXPECT_EQ(Contact(QString::fromLatin1(column))->AsInteger(), index);
        // Down on the last entry must not store an index past the list.
        QTest::keyClick(list, Qt::Key_Down);  // past the last entry: no index outside the list
        EXPECT_LT(Contact(QString::fromLatin1(column))->AsInteger(), list->count());
    }
    // Typed by hand: a kind's exact name stores its index, any other text -1,
    // and the box keeps what was typed.
    const std::vector<std::tuple<QString, int>> typed{{"Pager", 6}, {"Pager 3", -1}, {"Mr.", -1}, {"", 0}};
    for (const auto &[text, index] : typed) {
        SCOPED_TRACE(text.toStdString());
        QLineEdit *box = Card->ui().Personal02ComboBox->lineEdit();
        box->selectAll();
        // Clears the box before typing; in the empty case it stays empty, which stores 0.
        QTest::keyClick(box, Qt::Key_Backspace);
        TypeText(box, text);
        EXPECT_EQ(Contact(QStringLiteral("Personal02Type"))->AsInteger(), index);
        EXPECT_EQ(Card->ui().Personal02ComboBox->currentText(), text);
    }
    TypeText(Card->ui().SalutationComboBox->lineEdit(), QStringLiteral("Dr."));
    EXPECT_EQ(Contact(QStringLiteral("Saluation"))->AsInteger(), -1);
    // The company page's lists share the Work columns.
    Card->ui().CustomComboBox->setCurrentIndex(9);
    // The handler is called directly after the index is set.
    Card->ListComboBoxChange(Card->ui().CustomComboBox);
    Card->ui().Custom2ComboBox->setCurrentIndex(10);
    Card->ListComboBoxChange(Card->ui().Custom2ComboBox);
    // After reopening, the typed first name, both company-page indexes in the Work columns, and 0
    // for Personal02Type are all read back from the file.
    Reopen();
    ASSERT_TRUE(DM->ContactsTable.Locate(QStringLiteral("ID"), Entry(id).LinkID));
    EXPECT_EQ(Contact(QStringLiteral("FirstName"))->AsString(), "Ann");
    EXPECT_EQ(Contact(QStringLiteral("Business01Type"))->AsInteger(), 9);
    EXPECT_EQ(Contact(QStringLiteral("Business02Type"))->AsInteger(), 10);
    EXPECT_EQ(Contact(QStringLiteral("Personal02Type"))->AsInteger(), 0);
}

TEST_F(ContactsFormTest, BirthdayShowsTodayWhenOffAndTickingStoresTheShownDate)
{
    const int32_t id = AddContact(QStringLiteral("Ann"));
    DM->ContactsTable.Locate(QStringLiteral("ID"), Entry(id).LinkID);
    // A stored date while the flag is still off.
    SetColumns({{QStringLiteral("Birthday"), DateTime::FromDate(QDate(1980, 5, 17))}});
    const QStringList before = RowValues();
    Select(id);
    // With the flag off, the picker is disabled and shows today instead of the stored date, and
    // filling writes nothing.
    EXPECT_FALSE(Card->ui().BirthdayDateTimePicker->isEnabled());
    EXPECT_EQ(Card->ui().BirthdayDateTimePicker->date(), Today.date());
    EXPECT_EQ(RowValues(), before);

    // Ticking writes through at once: the flag is on, the date shown, today's, is stored, and the
    // table is back in Browse.
    Card->ui().BirthdayDBCheckBox->click();
    EXPECT_TRUE(Card->ui().BirthdayDateTimePicker->isEnabled());
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Browse);
    EXPECT_TRUE(Contact(QStringLiteral("BirthdayFlag"))->AsBoolean());
    EXPECT_EQ(Contact(QStringLiteral("Birthday"))->AsDateTime(), DateTime::FromDate(Today.date()));

    // A date set in the picker is in the file after reopening and shows again on the next select.
    Card->ui().BirthdayDateTimePicker->setDate(QDate(1990, 1, 2));
    Reopen();
    ASSERT_TRUE(DM->ContactsTable.Locate(QStringLiteral("ID"), Entry(id).LinkID));
    EXPECT_EQ(Contact(QStringLiteral("Birthday"))->AsDateTime(), DateTime::FromDate(QDate(1990, 1, 2)));
    Select(id);
    EXPECT_EQ(Card->ui().BirthdayDateTimePicker->date(), QDate(1990, 1, 2));

    Card->ui().BirthdayDBCheckBox->click();  // off again: pending until the card is left
    EXPECT_FALSE(Card->ui().BirthdayDateTimePicker->isEnabled());
    Card->FormDeactivate();
    EXPECT_FALSE(Contact(QStringLiteral("BirthdayFlag"))->AsBoolean());
}

// A damaged file: text where the card's numbers belong.
TEST_F(ContactsFormTest, ARowWithUnreadableNumbersStillFillsTheWholeCard)
{
    const int32_t ann = AddContact(QStringLiteral("Ann"));
    DM->ContactsTable.Locate(QStringLiteral("ID"), Entry(ann).LinkID);
    SetColumns({{QStringLiteral("FirstName"), QStringLiteral("Ann")},
                {QStringLiteral("Saluation"), 3},
                {QStringLiteral("Business01Type"), 4},
                {QStringLiteral("BirthdayFlag"), true},
                {QStringLiteral("Birthday"), DateTime::FromDate(QDate(1980, 5, 17))}});
    const int32_t bob = AddContact(QStringLiteral("Bob"));
    // Raw SQL puts text into the number, flag and date columns of the second contact's row,
    // bypassing the typed field setters.
    DM->Connection.Execute(QStringLiteral("UPDATE Contacts SET FirstName = 'Bob', ContactType = 'x', Saluation = 'x', "
                                          "Business01Type = 'x', BirthdayFlag = 'x', Birthday = 'x' WHERE ID = ?"),
                           {Entry(bob).LinkID});
    // Selecting Ann first shows salutation 3, so the 0 expected for Bob shows the card reset the
    // list instead of keeping Ann's choice.
    Select(ann);
    ASSERT_EQ(Card->ui().SalutationComboBox->currentIndex(), 3);
    Select(bob);
    EXPECT_EQ(Card->ui().FirstNameDBEdit->text(), QStringLiteral("Bob"));
    EXPECT_EQ(Card->ui().DisplayAsComboBox->currentText(), QStringLiteral("Bob"));
    EXPECT_EQ(Card->ui().SalutationComboBox->currentIndex(), 0);
    EXPECT_EQ(Card->ui().Business01ComboBox->currentIndex(), 0);
    // The unreadable flag counts as off: the picker is disabled and shows today, and no message is
    // shown.
    EXPECT_FALSE(Card->ui().BirthdayDateTimePicker->isEnabled());
    EXPECT_EQ(Card->ui().BirthdayDateTimePicker->date(), Today.date());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ContactsFormTest, ActivePageIsKeptAcrossRuns)
{
    // Each case: the page shown when the card closes, the text stored for it, and the page shown
    // when the card reopens; the note page is stored as an empty text and reopens on General.
    const std::vector<std::tuple<QWidget * Ui::TContactsForm::*, QString, QWidget * Ui::TContactsForm::*>> cases{
        {&Ui::TContactsForm::GeneralTabSheet, "General", &Ui::TContactsForm::GeneralTabSheet},
        {&Ui::TContactsForm::PersonalTabSheet, "Personal", &Ui::TContactsForm::PersonalTabSheet},
        {&Ui::TContactsForm::BusinessTabSheet, "Work", &Ui::TContactsForm::BusinessTabSheet},
        {&Ui::TContactsForm::CommentTabSheet, "", &Ui::TContactsForm::GeneralTabSheet},
    };
    for (const auto &[page, stored, reopened] : cases) {
        SCOPED_TRACE(stored.toStdString());
        Card->ui().PageControl->setCurrentWidget(Card->ui().*page);
        // Destroying the card writes the page to the settings file, and the fake main window
        // counts one more write.
        const int exitWrites = MainWindow.ExitWrites;
        Card.reset();
        EXPECT_EQ(MainWindow.ExitWrites, exitWrites + 1);  // among what is written as the program ends
        EXPECT_EQ(Session.Program.IniFile->ReadString("ContactsForm", "ActivePage", "<missing>"), stored);
        Card = std::make_unique<TContactsForm>(Session, MainWindow);
        EXPECT_EQ(Card->ui().PageControl->currentWidget(), Card->ui().*reopened);
    }
    // Stored names matching no page, including one in the wrong letter case, open on General.
    for (const char *garbage : {"Home", "general", "Note"}) {
        Session.Program.IniFile->WriteString("ContactsForm", "ActivePage", garbage);
        Card = std::make_unique<TContactsForm>(Session, MainWindow);
        EXPECT_EQ(Card->ui().PageControl->currentWidget(), Card->ui().GeneralTabSheet) << garbage;
    }
    // The company page is kept out of the tab row.
    EXPECT_FALSE(Card->ui().PageControl->isTabVisible(Card->ui().PageControl->indexOf(Card->ui().CompanyTabSheet)));
}

TEST_F(ContactsFormTest, QuickButtonsDialMailAndOpenOnlyWebAddresses)
{
    Select(AddContact(QStringLiteral("Ann")));
    struct Case {
        QLineEdit *Field;
        QToolButton *Button;
        QString Text;
        QByteArray Opened;  // empty: nothing is opened
    };
    const Case cases[] = {
        {Card->ui().PersonalPhoneDBEdit, Card->ui().SmallPersonalPhoneSpeedButton, "+49 30 1234",
         "tel:+49%2030%201234"},
        {Card->ui().BusinessMobileDBEdit, Card->ui().SmallBusinessMobileSpeedButton, "0171 555", "tel:0171%20555"},
        {Card->ui().PersonalMobileDBEdit, Card->ui().SmallPersonalMobileSpeedButton, "", ""},
        {Card->ui().PersonalEmailDBEdit, Card->ui().SmallPersonalEmailSpeedButton, "ann@example.org",
         "mailto:ann@example.org"},
        {Card->ui().BusinessEmailDBEdit, Card->ui().SpeedButtonSmallBusinessEmail, "a b@x.org?cc=evil@x.org&body=hi",
         "mailto:a%20b@x.org%3Fcc=evil@x.org&body=hi"},
        {Card->ui().PersonalWebDBEdit, Card->ui().SmallPersonalWebSpeedButton, "https://example.org/a?b=c",
         "https://example.org/a?b=c"},
        {Card->ui().PersonalWebDBEdit, Card->ui().SmallPersonalWebSpeedButton, "www.example.org",
         "http://www.example.org"},
        {Card->ui().BusinessWebDBEdit, Card->ui().SpeedButtonSmallBusinessWeb, "ftp://files.example.org/x",
         "ftp://files.example.org/x"},
        {Card->ui().BusinessWebDBEdit, Card->ui().SpeedButtonSmallBusinessWeb, "/usr/bin/xterm", ""},
        {Card->ui().BusinessWebDBEdit, Card->ui().SpeedButtonSmallBusinessWeb, "file:///etc/passwd", ""},
        {Card->ui().BusinessWebDBEdit, Card->ui().SpeedButtonSmallBusinessWeb, "C:\\Windows\\calc.exe", ""},
        {Card->ui().PersonalWebDBEdit, Card->ui().SmallPersonalWebSpeedButton, "javascript:alert(1)", ""},
        {Card->ui().PersonalWebDBEdit, Card->ui().SmallPersonalWebSpeedButton, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // Cleared for each case, so exactly the click's own requests are counted.
        Opened.clear();
        c.Field->setText(c.Text);
        c.Button->click();
        if (c.Opened.isEmpty()) {
            EXPECT_TRUE(Opened.empty());
        } else {
            ASSERT_EQ(Opened.size(), 1u);
            EXPECT_EQ(Opened[0].toEncoded(), c.Opened);
        }
    }
}

// An address is opened as written or refused with a message: never turned
// into another scheme or host, never prefixed twice.
TEST_F(ContactsFormTest, QuickButtonsNeverRewriteAnAddress)
{
    Select(AddContact(QStringLiteral("Ann")));
    struct Case {
        QLineEdit *Field;
        QToolButton *Button;
        QString Text;
        QByteArray Opened;  // empty: refused with a message
    };
    // A port above 65535, a scheme with no colon and an smb address are refused with the message;
    // addresses already starting with tel: or mailto: are opened without a second prefix.
    const Case cases[] = {
        {Card->ui().PersonalWebDBEdit, Card->ui().SmallPersonalWebSpeedButton, "https://example.com:99999/", ""},
        {Card->ui().BusinessWebDBEdit, Card->ui().SpeedButtonSmallBusinessWeb, "https//example.com", ""},
        {Card->ui().PersonalWebDBEdit, Card->ui().SmallPersonalWebSpeedButton, "smb://server/share", ""},
        {Card->ui().PersonalPhoneDBEdit, Card->ui().SmallPersonalPhoneSpeedButton, "tel:+49 30 1234",
         "tel:+49%2030%201234"},
        {Card->ui().PersonalEmailDBEdit, Card->ui().SmallPersonalEmailSpeedButton, "mailto:ann@example.org",
         "mailto:ann@example.org"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Opened.clear();
        Messages.clear();
        c.Field->setText(c.Text);
        c.Button->click();
        if (c.Opened.isEmpty()) {
            EXPECT_TRUE(Opened.empty()) << Opened[0].toString().toStdString();
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_EQ(Messages[0].Text, QStringLiteral("\"%1\" is not a valid web address.").arg(c.Text));
        } else {
            ASSERT_EQ(Opened.size(), 1u);
            EXPECT_EQ(Opened[0].toEncoded(), c.Opened);
            EXPECT_TRUE(Messages.empty());
        }
    }
}

TEST_F(ContactsFormTest, NoteEditorsShareTheNoteAndKeepBold)
{
    const int32_t id = AddContact(QStringLiteral("Ann"));
    Select(id);
    TypeText(Card->ui().GeneralDBRichViewEdit, QStringLiteral("plain "));
    // Ctrl+B turns bold on for the text typed after it, so "bold" is bold and "plain " is not.
    QTest::keyClick(Card->ui().GeneralDBRichViewEdit, Qt::Key_B, Qt::ControlModifier);
    TypeText(Card->ui().GeneralDBRichViewEdit, QStringLiteral("bold"));
    // The Note page's editor shows it once its page shows: the General
    // page's editor, hidden with its page, writes what was typed.
    db::Field *memo = DM->ContactsTable.FieldByName(QStringLiteral("Memo"));
    // The card is shown so that switching pages shows the note page and hides the General page.
    Card->show();
    Card->ui().PageControl->setCurrentWidget(Card->ui().CommentTabSheet);
    EXPECT_FALSE(memo->AsBytes().isEmpty());
    EXPECT_EQ(Card->ui().DBRichViewEdit->toPlainText(), "plain bold");
    Card->FormDeactivate();
    Reopen();
    ASSERT_TRUE(DM->ContactsTable.Locate(QStringLiteral("ID"), Entry(id).LinkID));
    // charFormat reads the character before the cursor: position 8 reads the character at index 7,
    // inside "bold" (indexes 6 to 9), and position 3 reads index 2, inside "plain".
    QTextCursor probe(Card->ui().DBRichViewEdit->document());
    probe.setPosition(8);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(3);
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(ContactsFormTest, ANoteOfOneLongLineShowsAtOnceAndIsStoredAsItWas)
{
    // As an import of contacts stores it: a megabyte with nowhere to break.
    const QByteArray line(1024 * 1024, 'y');
    const int32_t id = AddContact(QStringLiteral("Ann"));
    SetColumns({{QStringLiteral("Memo"), line}});
    Card->show();
    QTextEdit *general = Card->ui().GeneralDBRichViewEdit;
    {
        // The select and both layouts below must finish within the 30 seconds given.
        const Watchdog watchdog("Showing a note of one long line", std::chrono::seconds(30));
        Select(id);
        QApplication::processEvents();
        // documentSize makes the layout finish, so laying out the long line happens inside the
        // watched block.
        general->document()->documentLayout()->documentSize();
        Card->ui().PageControl->setCurrentWidget(Card->ui().CommentTabSheet);
        QApplication::processEvents();
        Card->ui().DBRichViewEdit->document()->documentLayout()->documentSize();
    }
    // Line breaks are removed before comparing, so only the characters are checked against the
    // stored line.
    EXPECT_TRUE(general->toPlainText().remove(u'\n') == QString::fromLatin1(line));
    Card->FormDeactivate();
    // Leaving the unchanged card stores back exactly the original bytes.
    EXPECT_TRUE(Contact(QStringLiteral("Memo"))->AsBytes() == line);

    // Typed into, it is stored as the one paragraph it was.
    Card->ui().PageControl->setCurrentWidget(Card->ui().GeneralTabSheet);
    general->moveCursor(QTextCursor::Start);
    TypeText(general, QStringLiteral("a"));
    general->moveCursor(QTextCursor::End);
    TypeText(general, QStringLiteral("z"));
    Card->FormDeactivate();
    QTextDocument stored;
    RichText::LoadDocument(stored, Contact(QStringLiteral("Memo"))->AsBytes());
    // One block: typing at both ends added no paragraph break, and the text is the line with "a"
    // before it and "z" after it.
    EXPECT_EQ(stored.blockCount(), 1);
    EXPECT_TRUE(stored.toPlainText() == QStringLiteral("a") + QString::fromLatin1(line) + QStringLiteral("z"));
}

TEST_F(ContactsFormTest, FocusLeavingTheCardPostsItsEdit)
{
    Select(AddContact(QStringLiteral("Ann")));
    QLineEdit outside;
    Card->show();
    outside.show();
    // The card is made the active window, so that focus can later leave it for another window.
    QApplication::setActiveWindow(Card.get());
    Card->ui().PageControl->setCurrentWidget(Card->ui().GeneralTabSheet);
    Card->ui().NicknameDBEdit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Card->ui().NicknameDBEdit->hasFocus(); }));
    TypeText(Card->ui().NicknameDBEdit, QStringLiteral("Annie"));
    // The typed nickname leaves the row in Edit until focus leaves the card.
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Edit);
    // Moving the active window and focus to the other edit posts the row.
    QApplication::setActiveWindow(&outside);
    outside.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside.hasFocus(); }));
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Browse);
    EXPECT_EQ(Contact(QStringLiteral("Nickname"))->AsString(), "Annie");
}

TEST_F(ContactsFormTest, PagesSplitIntoTwoEqualColumns)
{
    // Pages 574 wide: the expected numbers put each column 270 wide, the left one at 8 and the
    // right one at 296, so 8 + 270 + 18 = 296 and 296 + 270 + 8 = 574.
    for (QWidget *page : {Card->ui().GeneralTabSheet, Card->ui().PersonalTabSheet, Card->ui().BusinessTabSheet})
        page->resize(574, 430);
    Card->GeneralTabSheetResize();
    Card->PersonalTabSheetResize();
    Card->BusinessTabSheetResize();
    EXPECT_EQ(Card->ui().SmallPersonalPanel->geometry().left(), 8);
    EXPECT_EQ(Card->ui().SmallPersonalPanel->width(), 270);
    EXPECT_EQ(Card->ui().SmallBusinessPanel->geometry().left(), 296);
    EXPECT_EQ(Card->ui().PersonalInfoGroup->geometry().left(), 296);
    EXPECT_EQ(Card->ui().CustomPersonalPanel->geometry().left(), 296);
    EXPECT_EQ(Card->ui().CompanyAddressGroup->width(), 270);
    EXPECT_EQ(Card->ui().CustomBusinessPanel->geometry().left(), 296);
    EXPECT_EQ(Card->ui().PhotoPanel->geometry().left(), 428);
    Card->ui().PersonalTabSheet->setMinimumSize(0, 0);  // below the narrowest the card allows
    Card->ui().PersonalTabSheet->resize(30, 100);
    Card->PersonalTabSheetResize();
    // At 30 wide, the phone panel's width is expected to be 0.
    EXPECT_EQ(Card->ui().PhonePanel->width(), 0);
}

TEST_F(ContactsFormTest, BirthdayShowsAndReadsAFourDigitYearInTheLocalesOrder)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // short dates end in a two-digit year
    // The card is rebuilt while that locale is the default, and the default is restored before it
    // is used; the picker keeps the format it was built with.
    Card = std::make_unique<TContactsForm>(Session, MainWindow);
    QLocale::setDefault(before);
    const int32_t id = AddContact(QStringLiteral("Ann"));
    Select(id);
    Card->ui().BirthdayDBCheckBox->click();
    QDateEdit *picker = Card->ui().BirthdayDateTimePicker;
    picker->setDate(QDate(1980, 5, 17));
    // The locale's month/day/year order, but with four digits for the year.
    EXPECT_EQ(picker->text(), "5/17/1980");
    // The user types a year of four digits into the year's place.
    picker->setFocus();
    // End puts the cursor after the year, and four Backspaces clear it before 1975 is typed.
    QTest::keyClick(picker, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(picker, Qt::Key_Backspace);
    QTest::keyClicks(picker, QStringLiteral("1975"));
    EXPECT_EQ(picker->text(), "5/17/1975");
    // The typed year is written through to the row at once.
    EXPECT_EQ(Contact(QStringLiteral("Birthday"))->AsDateTime(), DateTime::FromDate(QDate(1975, 5, 17)));
}

// The darkest grey of a picture drawn on white, 0 to 255: a picture without
// dark outlines looks disabled.
int Darkest(const QIcon &icon)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    painter.end();
    // Starts at 255, the value returned for an icon that draws nothing dark.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

TEST_F(ContactsFormTest, ToolbarAndQuickButtonsShowTheirOwnPicturesAndTheReportIsThere)
{
    // The card has the pictures as installed, from the main window's list.
    EXPECT_TRUE(Card->PreviewReportAction->isEnabled());
    // Each command must have a picture that differs in pixels from the Search picture and a cache
    // key none of the other two commands has.
    EXPECT_TRUE(Card->PrintReportAction->isEnabled());
    // Preview is not Find, and no two toolbar commands share a picture.
    const QIcon find = MainWindow.Images()->Icon(Img::Search);
    QSet<qint64> pictures;
    for (TAction *command : {Card->ViewPhotoAction, Card->PreviewReportAction, Card->PrintReportAction}) {
        SCOPED_TRACE(command->objectName().toStdString());
        ASSERT_FALSE(command->icon().isNull());
        EXPECT_NE(command->icon().pixmap(16).toImage(), find.pixmap(16).toImage());
        EXPECT_FALSE(pictures.contains(command->icon().cacheKey()));
        pictures.insert(command->icon().cacheKey());
    }
    // Working commands are drawn with firm outlines, not washed out as a
    // disabled one is.
    for (TAction *command : {Card->ViewPhotoAction, Card->PersonalEmailAction, Card->BusinessEmailAction,
                             Card->PersonalPhoneAction, Card->PersonalWebAction})
        EXPECT_LT(Darkest(command->icon()), 128) << command->objectName().toStdString();
}

TEST_F(ContactsFormTest, BackgroundSymbolsAreLightGreyOneGlyphPerCode)
{
    // Panels that share a symbol code show the same glyph.
    const std::vector<std::vector<QLabel *>> sameCode{
        {Card->GeneralPanelBackgroundLabel, Card->CompanyAddressBackgroundLabel},
        {Card->SmallPersonalBackgroundLabel, Card->PhoneBackgroundLabel, Card->CustomPersonalBackgroundLabel},
        {Card->SmallBusinessBackgroundLabel, Card->BusinessBackgroundLabel, Card->CustomBusinessBackgroundLabel}};
    QSet<QString> glyphs;
    for (const auto &labels : sameCode) {
        for (QLabel *label : labels)
            EXPECT_EQ(label->text(), labels.front()->text()) << label->objectName().toStdString();
        glyphs.insert(labels.front()->text());
    }
    // Three groups, three different glyphs.
    EXPECT_EQ(glyphs.size(), 3);
    // Every label whose name ends in BackgroundLabel or GroupLabel is drawn in #CCCCCC.
    for (QLabel *label : Card->findChildren<QLabel *>(QRegularExpression(QStringLiteral("(Background|Group)Label$"))))
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xCC, 0xCC, 0xCC))
            << label->objectName().toStdString();
}

TEST_F(ContactsFormTest, PhotoPanelBevelShowsOnAllFourSides)
{
    Card->show();
    // The middle of each edge is sampled; a colour that is neither white nor the window colour
    // means the bevel is drawn on that side.
    const QImage panel = Card->ui().PhotoPanel->grab().toImage();
    const QColor white(Qt::white);
    const QPoint middle(panel.width() / 2, panel.height() / 2);
    for (const QPoint edge : {QPoint(middle.x(), 0), QPoint(middle.x(), panel.height() - 1), QPoint(0, middle.y()),
                              QPoint(panel.width() - 1, middle.y())}) {
        EXPECT_NE(panel.pixelColor(edge), white) << edge.x() << "," << edge.y();
        EXPECT_NE(panel.pixelColor(edge), Card->palette().color(QPalette::Window)) << edge.x() << "," << edge.y();
    }
}

}  // namespace

// The report runs over the contact shown and leaves the table where it was:
// not filtered, on the same row, with nothing pending.
TEST_F(ContactsFormTest, PreviewReportShowsTheContactAndLeavesTheTableAlone)
{
    // The report form the preview uses, created for this test and deleted at its end.
    ContactsReportForm = new TContactsReportForm;
    const int32_t ann = AddContact(QStringLiteral("Ann Lee"));
    AddContact(QStringLiteral("Bob"));
    Select(ann);
    const QStringList before = RowValues();
    bool previewShown = false;
    // Answers the modal dialog the preview opens, notes whether it was a print preview, and
    // accepts it.
    SetModalScript([&](QDialog *dialog) {
        previewShown = qobject_cast<QPrintPreviewDialog *>(dialog) != nullptr;
        return int(QDialog::Accepted);
    });
    Card->PreviewReportAction->trigger();
    EXPECT_TRUE(previewShown);
    // After the preview the table is not filtered, holds the same values on the same row, and is
    // in Browse.
    EXPECT_FALSE(DM->ContactsTable.Filtered());
    EXPECT_EQ(RowValues(), before);
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Browse);
    delete ContactsReportForm;
    ContactsReportForm = nullptr;
}
