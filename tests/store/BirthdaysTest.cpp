#include "store/Birthdays.h"
#include "platform/core/DateTime.h"
#include "store/Datamodule.h"
#include "store/ItemKinds.h"
#include "support/NewDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Birthdays, DueWithinTheDaysAheadAcrossTheYearAndOn28FebruaryInOtherYears)
{
    struct Case {
        QDate today;
        QDate birthday;
        int32_t ahead;
        bool due;
    };
    const Case cases[] = {
        {{2026, 3, 5}, {1970, 3, 5}, 0, true},       // today, days ahead 0
        {{2026, 3, 5}, {1970, 3, 6}, 0, false},      // tomorrow, days ahead 0
        {{2026, 3, 5}, {1970, 3, 7}, 2, true},       // in two days
        {{2026, 3, 5}, {1970, 3, 8}, 2, false},      // in three
        {{2026, 3, 5}, {1970, 3, 4}, 2, false},      // yesterday: a year ahead
        {{2026, 12, 30}, {1980, 1, 1}, 2, true},     // across the new year
        {{2026, 12, 30}, {1980, 1, 1}, 1, false},    // two days, not one
        {{2026, 12, 31}, {1990, 12, 31}, 0, true},   // the last day of the year
        {{2027, 2, 27}, {2000, 2, 29}, 1, true},     // falls on 28 February
        {{2027, 2, 28}, {2000, 2, 29}, 0, true},     // on 28 February itself
        {{2028, 2, 28}, {2000, 2, 29}, 0, false},    // a leap year keeps the 29th
        {{2028, 2, 29}, {2000, 2, 29}, 0, true},     // and it is due then
        {{2027, 3, 1}, {2000, 2, 29}, 2, false},     // passed this year
        {{2026, 12, 31}, {2000, 2, 29}, 59, true},   // next year's 28 February, 59 days on
        {{2027, 12, 31}, {2000, 2, 29}, 59, false},  // 2028 has its 29th: 60 days on
        {{2026, 3, 5}, {1970, 3, 5}, -1, false},     // a negative setting: never
        {{2026, 3, 5}, {2030, 3, 6}, 1, true},       // a date in a later year counts by month and day
        {{2026, 3, 5}, QDate(), 365, false},         // no date
    };
    for (const Case &c : cases)
        EXPECT_EQ(BirthdayDue(c.birthday, c.today, c.ahead), c.due)
            << c.today.toString(Qt::ISODate).toStdString() << " " << c.birthday.toString(Qt::ISODate).toStdString()
            << " " << c.ahead;
}

class DueBirthdaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OpenNewDatabase(Module, Path, QStringLiteral("birthday key"));
        Module.ItemsTable.Open();
        Module.ContactsTable.Open();
    }

    int32_t AddItem(int32_t ownerId, const char *password)
    {
        db::Table &items = Module.ItemsTable;
        items.Append();
        items.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(ownerId);
        if (password)
            items.FieldByName(QStringLiteral("Password"))->SetAsString(QString::fromLatin1(password));
        items.Post();
        return items.FieldByName(QStringLiteral("ID"))->AsInteger();
    }

    void SetMode(int32_t itemId, int32_t mode)
    {
        db::Table &items = Module.ItemsTable;
        ASSERT_TRUE(items.Locate(QStringLiteral("ID"), itemId));
        items.Edit();
        items.FieldByName(QStringLiteral("Mode"))->SetAsInteger(mode);
        items.Post();
    }

    // A contact filed under its own item, below ownerId.
    int32_t AddContact(bool flag, const QVariant &birthday, int32_t ownerId = 0, const char *password = nullptr)
    {
        db::Table &contacts = Module.ContactsTable;
        contacts.Append();
        contacts.FieldByName(QStringLiteral("BirthdayFlag"))->SetAsBoolean(flag);
        contacts.FieldByName(QStringLiteral("Birthday"))->SetValue(birthday);
        contacts.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(AddItem(ownerId, password));
        contacts.Post();
        return contacts.FieldByName(QStringLiteral("ID"))->AsInteger();
    }

    static QVariant Born(int year, int month, int day) { return DateTime::FromDate(QDate(year, month, day)); }

    QTemporaryDir Dir;
    QString Path = Dir.filePath(QStringLiteral("birthdays.mdb"));
    TDM Module;
};

TEST_F(DueBirthdaysTest, ListsDueContactsInTableOrderAndFlagsLockedOnes)
{
    const QDate today(2026, 12, 30);
    const int32_t lockedFolder = AddItem(0, "folder secret");
    const int32_t inner = AddItem(lockedFolder, nullptr);
    const int32_t plain = AddContact(true, Born(1980, 1, 1));
    AddContact(false, Born(1980, 12, 30));  // reminder off
    const int32_t ownPassword = AddContact(true, Born(1975, 12, 31), 0, "own secret");
    const int32_t belowLocked = AddContact(true, Born(1990, 12, 30), inner);
    AddContact(true, QVariant());  // no birthday
    AddContact(true, 0.0);         // an empty date
    AddContact(true, Born(1980, 1, 2));

    std::vector<std::pair<int32_t, bool>> due;
    for (const TDueBirthday &each : DueBirthdays(Module.Connection, today, 2))
        due.emplace_back(each.ContactID, each.Locked);
    EXPECT_EQ(due, (std::vector<std::pair<int32_t, bool>>{{plain, false}, {ownPassword, true}, {belowLocked, true}}));
    EXPECT_EQ(DueBirthdays(Module.Connection, today, 0).size(), 1u);
}

// A contact a folder's password keeps shut carries its item's title, which
// the window shows instead of the row; once the folder is unlocked in the
// session, the contact is due as any other.
TEST_F(DueBirthdaysTest, ALockedContactCarriesItsTitleUntilItsFolderIsUnlocked)
{
    const QDate today(2026, 12, 30);
    const int32_t folder = AddItem(0, "folder secret");
    SetMode(folder, ItemFolderFlag);
    AddContact(true, Born(1990, 12, 30), folder);
    const int32_t item = Module.ContactsTable.FieldByName(QStringLiteral("OwnerID"))->AsInteger();
    ASSERT_TRUE(Module.ItemsTable.Locate(QStringLiteral("ID"), item));
    Module.ItemsTable.Edit();
    Module.ItemsTable.FieldByName(QStringLiteral("Title"))->SetAsString(QStringLiteral("Card 7"));
    Module.ItemsTable.Post();

    std::vector<TDueBirthday> due = DueBirthdays(Module.Connection, today, 2);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_TRUE(due[0].Locked);
    EXPECT_EQ(due[0].Title, "Card 7");

    TUnlockedItems unlocked;
    unlocked.Add(TActivePassword{PaneKindOfMode(ItemFolderFlag), folder, 0});
    due = DueBirthdays(Module.Connection, today, 2, unlocked);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_FALSE(due[0].Locked);
    EXPECT_EQ(due[0].Title, QString());
}

TEST_F(DueBirthdaysTest, AnItemLoopOrAMissingItemEndsTheWalk)
{
    const int32_t first = AddItem(0, nullptr);
    const int32_t second = AddItem(first, nullptr);
    Module.ItemsTable.Locate(QStringLiteral("ID"), first);
    Module.ItemsTable.Edit();
    Module.ItemsTable.FieldByName(QStringLiteral("OwnerID"))->SetAsInteger(second);
    Module.ItemsTable.Post();
    AddContact(true, Born(1980, 3, 5), second);
    AddContact(true, Born(1980, 3, 5), 9999);
    const std::vector<TDueBirthday> due = DueBirthdays(Module.Connection, QDate(2026, 3, 5), 2);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_FALSE(due[0].Locked);
    EXPECT_FALSE(due[1].Locked);
}

// A password given in the session opens the item and what lies below it,
// under the kind of pane it shows in.
TEST_F(DueBirthdaysTest, PasswordsGivenUnlockTheirItemsAndWhatLiesBelow)
{
    const QDate today(2026, 12, 30);
    const int32_t folder = AddItem(0, "folder secret");
    SetMode(folder, FolderMode(ikContact));
    const int32_t belowFolder = AddContact(true, Born(1990, 12, 30), folder);
    const int32_t ownPassword = AddContact(true, Born(1975, 12, 31), 0, "own secret");
    const int32_t ownItem = Module.ContactsTable.FieldByName(QStringLiteral("OwnerID"))->AsInteger();
    SetMode(ownItem, ikContact);

    TUnlockedItems unlocked;
    unlocked.Add({ikFolder, folder, 0});
    unlocked.Add({ikNote, ownItem, ownPassword});
    std::vector<std::pair<int32_t, bool>> due;
    for (const TDueBirthday &each : DueBirthdays(Module.Connection, today, 2, unlocked))
        due.emplace_back(each.ContactID, each.Locked);
    EXPECT_EQ(due, (std::vector<std::pair<int32_t, bool>>{{belowFolder, false}, {ownPassword, true}}));

    unlocked.Add({ikContact, ownItem, ownPassword});
    EXPECT_FALSE(DueBirthdays(Module.Connection, today, 2, unlocked).at(1).Locked);
}

}  // namespace
