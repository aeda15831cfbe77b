// The birthday check of an opening database, through the main window: which
// contacts come up, what the window shows of each, and that what is typed in
// it is kept.
#include "app/Birthday.h"
#include "app/MainFormFixture.h"
#include "platform/core/DateTime.h"
#include "platform/forms/DBControls.h"
#include "support/FixedClock.h"

#include <QBuffer>
#include <QDateEdit>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

namespace {

// The last day of the year, so a reminder window of a few days reaches into the next year. Clock
// pins the time to this day.
const QDate Today(2026, 12, 31);
// Photo bytes that the window must show as no photo, without raising a message.
const char NotAJpeg[] = "\xFF\xD8\xFF\xE0 not really a JPEG";
// Note bytes used to check that the window still opens with no message.
const char BrokenNote[] = "{\\rtf1{\\fonttbl\x00\x01\xFE";

// A snapshot of the reused window, taken at each showing, because its controls change with the
// next contact.
struct Shown {
    QString Name;
    QDate Birthday;
    bool DateShown;
    bool NoteShown;
    bool NameEditable;
    QRect Photo;  // empty when no photo shows
};

class BirthdayWindowTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // With RemindBirthday=2, contacts due today or in the next two days come up, as the first
        // test shows.
        WriteSettings("[General]\nLanguage=English\n[Options]\nShowTipsOnStartup=0\nRemindBirthday=2\n"
                      "[Databases]\nDatabaseCount=0\n");
        Start();
        Window = std::make_unique<TBirthdayForm>();
        Path = SettingsDir + "people.mdb";
        Form->CreateDatabaseFile(Path);
        Form->OpenDatabase(Path);
        // Stands in for the modal showing: it records what the window shows, runs Typing while the
        // window is up, then returns Accepted as OK would.
        SetModalScript([this](QDialog *dialog) {
            // Every modal showing must be of this one window.
            EXPECT_EQ(dialog, Window.get());
            const QLabel *photo = Window->PhotoImage;
            Seen.push_back(
                {(Window->FirstNameDBEdit->text() + " " + Window->LastNameDBEdit->text()).trimmed(),
                 Window->BirthdayDateTimePicker->date(), Window->BirthdayDateTimePicker->isVisibleTo(Window.get()),
                 Window->GeneralDBRichViewEdit->isVisibleTo(Window.get()), !Window->FirstNameDBEdit->isReadOnly(),
                 photo->isVisibleTo(Window.get()) && !photo->pixmap().isNull() ? photo->geometry() : QRect()});
            // Typing runs during the showing, so the keys reach the live controls.
            if (Typing)
                Typing();
            return int(QDialog::Accepted);
        });
    }

    void TearDown() override
    {
        Window.reset();
        MainFormTest::TearDown();
    }

    int AddContact(const QString &first, const QDate &birthday, bool flag, int ownerId = 0)
    {
        // Appends and posts one contact, and returns its ID for later lookups.
        db::Table &contacts = DM->ContactsTable;
        contacts.Append();
        contacts.FieldByName("FirstName")->SetAsString(first);
        contacts.FieldByName("LastName")->SetAsString("Smith");
        contacts.FieldByName("Birthday")->SetAsDateTime(DateTime::FromDate(birthday));
        contacts.FieldByName("BirthdayFlag")->SetAsBoolean(flag);
        contacts.FieldByName("OwnerID")->SetAsInteger(ownerId);
        contacts.FieldByName("Memo")->SetAsString("Likes tea");
        contacts.Post();
        return contacts.FieldByName("ID")->AsInteger();
    }

    void SetPhoto(int id, int type, const QByteArray &bytes)
    {
        // On failure ASSERT_TRUE returns only from this helper.
        ASSERT_TRUE(DM->ContactsTable.Locate("ID", id));
        DM->ContactsTable.Edit();
        DM->ContactsTable.FieldByName("PhotoType")->SetAsInteger(type);
        DM->ContactsTable.FieldByName("Photo")->SetAsBytes(bytes);
        DM->ContactsTable.Post();
    }

    QString Field(int id, const char *name)
    {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(DM->ContactsTable.Locate("ID", id));
        return DM->ContactsTable.FieldByName(name)->AsString();
    }

    // Clears the snapshots, then opens the database again so the birthday check runs afresh.
    void Reopen()
    {
        Seen.clear();
        Form->OpenDatabase(Path);
        ASSERT_TRUE(Form->Session.DatabaseOpen);
    }

    // Fixes the time at 9:00 on Today for the life of the fixture.
    FixedClock Clock{QDateTime(Today, QTime(9, 0))};
    std::unique_ptr<TBirthdayForm> Window;
    QString Path;
    std::vector<Shown> Seen;
    std::function<void()> Typing;
};

TEST_F(BirthdayWindowTest, DueContactsComeUpOnceEachInTableOrder)
{
    AddContact("Today", QDate(1990, 12, 31), true);
    // Same day, but the flag is off, so it never comes up.
    AddContact("FlagOff", QDate(1990, 12, 31), false);
    AddContact("NewYear", QDate(1985, 1, 2), true);  // two days ahead, next year
    // Three days ahead, one past the window of two.
    AddContact("TooFar", QDate(1985, 1, 3), true);
    Reopen();
    // Two of the four come up, in the order they were added.
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Name, "Today Smith");
    EXPECT_EQ(Seen[0].Birthday, QDate(1990, 12, 31));
    EXPECT_TRUE(Seen[0].DateShown);
    EXPECT_TRUE(Seen[0].NoteShown);
    EXPECT_TRUE(Seen[0].NameEditable);
    EXPECT_EQ(Seen[1].Name, "NewYear Smith");
    EXPECT_EQ(Window->windowTitle(), "Happy Birthday!");

    // Setting both the file and the session copy gives a window of 0 days, so only today's contact
    // comes up.
    Form->Session.Program.IniFile->WriteInteger("Options", "RemindBirthday", 0);
    Form->Session.Settings.RemindBirthday = 0;
    Reopen();
    ASSERT_EQ(Seen.size(), 1u);
}

TEST_F(BirthdayWindowTest, PhotosFitThePanelAndOneThatCannotBeDecodedShowsEmpty)
{
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    // A 100x50 image saved as a BMP into the byte array.
    QImage(100, 50, QImage::Format_RGB32).save(&buffer, "BMP");
    SetPhoto(AddContact("Fitted", Today, true), 1, bitmap);
    SetPhoto(AddContact("Broken", Today, true), 2, QByteArray::fromRawData(NotAJpeg, sizeof NotAJpeg - 1));
    const int garbled = AddContact("Garbled", Today, true);
    // Only the first 40 bytes of the valid bitmap are stored.
    SetPhoto(garbled, 1, bitmap.left(40));
    ASSERT_TRUE(DM->ContactsTable.Locate("ID", garbled));
    DM->ContactsTable.Edit();
    DM->ContactsTable.FieldByName("Memo")->SetAsBytes(QByteArray::fromRawData(BrokenNote, sizeof BrokenNote - 1));
    DM->ContactsTable.Post();
    Reopen();
    ASSERT_EQ(Seen.size(), 3u);
    // 134x67 keeps the 2:1 shape of the 100x50 image.
    EXPECT_EQ(Seen[0].Photo, QRect(2, 51, 134, 67));
    EXPECT_TRUE(Seen[1].Photo.isEmpty());
    EXPECT_TRUE(Seen[2].Photo.isEmpty());
    // None of the unreadable photos or notes leads to a message.
    EXPECT_TRUE(Messages.empty());
}

// Below a folder with a password, a contact is known by its title alone,
// as the tree shows it: neither its names nor its birth date show.
TEST_F(BirthdayWindowTest, ALockedContactShowsItsTitleOnly)
{
    db::Table &items = DM->ItemsTable;
    items.Append();
    items.FieldByName("Title")->SetAsString("Private");
    items.FieldByName("Password")->SetAsString("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
    items.FieldByName("Mode")->SetAsInteger(0x8000);
    items.Post();
    const int folder = items.FieldByName("ID")->AsInteger();
    items.Append();
    items.FieldByName("Title")->SetAsString("Card 7");
    items.FieldByName("Mode")->SetAsInteger(2);
    items.FieldByName("OwnerID")->SetAsInteger(folder);
    items.Post();
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    QImage(40, 40, QImage::Format_RGB32).save(&buffer, "BMP");
    // The contact is owned by the card below the protected folder.
    const int id = AddContact("Secret", Today, true, items.FieldByName("ID")->AsInteger());
    SetPhoto(id, 1, bitmap);
    // An attempt to type, to check that the name field does not take it.
    Typing = [this] { QTest::keyClicks(Window->FirstNameDBEdit, "X"); };
    Reopen();
    ASSERT_EQ(Seen.size(), 1u);
    EXPECT_EQ(Seen[0].Name, "Card 7");
    EXPECT_FALSE(Seen[0].DateShown);
    // The date picker is not set to the contact's birth date.
    EXPECT_NE(Seen[0].Birthday, Today);
    EXPECT_FALSE(Seen[0].NoteShown);
    EXPECT_FALSE(Seen[0].NameEditable);
    EXPECT_TRUE(Seen[0].Photo.isEmpty());
    EXPECT_TRUE(Window->GeneralDBRichViewEdit->document()->isEmpty());
    // The typed "X" never reaches the stored name.
    EXPECT_EQ(Field(id, "FirstName"), "Secret");
}

TEST_F(BirthdayWindowTest, WhatIsTypedIsKeptForEachContactTheLastIncluded)
{
    const int first = AddContact("Ann", Today, true);
    const int last = AddContact("Bob", Today, true);
    const QString noteBefore = Field(first, "Memo");
    int shown = 0;
    // Types only at the second showing, so the first contact is left untouched.
    Typing = [&] {
        if (++shown == 2) {
            QTest::keyClicks(Window->FirstNameDBEdit, "by");
            // The focus moves from the name edit to the note before the note is typed into.
            Window->GeneralDBRichViewEdit->setFocus();
            QTest::keyClicks(Window->GeneralDBRichViewEdit, "Birthday cake. ");
        }
    };
    Reopen();
    ASSERT_EQ(shown, 2);
    // The last contact's edits are posted even though no later contact follows.
    EXPECT_EQ(DM->ContactsTable.State(), db::DataSetState::Browse);
    EXPECT_EQ(Field(first, "FirstName"), "Ann");
    EXPECT_EQ(Field(first, "Memo"), noteBefore);  // shown, not touched, not rewritten
    EXPECT_EQ(Field(last, "FirstName"), "Bobby");
    EXPECT_TRUE(Field(last, "Memo").contains("Birthday cake"));
    // Closing and reopening shows the change was stored in the file, not only held in the table.
    Form->CloseDatabase();
    Reopen();
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[1].Name, "Bobby Smith");
}

}  // namespace
