#include "store/Birthdays.h"

#include "platform/core/DateTime.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"

#include <cmath>

namespace {
// Where a birthday on the 29th of February falls in other years.
constexpr int LastFebruaryDayInCommonYear = 28;

// The day of the month and the month of birth in the given year.
QDate BirthdayIn(const QDate &birthday, int year)
{
    const QDate date(year, birthday.month(), birthday.day());
    return date.isValid() ? date : QDate(year, 2, LastFebruaryDayInCommonYear);
}

// A stored birth date; day number 0 is how an empty date reads.
QDate StoredDate(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (value.isNull() || !ok || !std::isfinite(number) || std::trunc(number) == 0)
        return {};
    return DateTime::ToDate(number);
}

}  // namespace

QDate NextBirthday(const QDate &birthday, const QDate &today)
{
    if (!birthday.isValid() || !today.isValid())
        return {};
    const QDate thisYear = BirthdayIn(birthday, today.year());
    return thisYear >= today ? thisYear : BirthdayIn(birthday, today.year() + 1);
}

bool BirthdayDue(const QDate &birthday, const QDate &today, int32_t remindBirthday)
{
    const QDate next = NextBirthday(birthday, today);
    return next.isValid() && today.daysTo(next) <= remindBirthday;
}

std::vector<TDueBirthday> DueBirthdays(db::Connection &connection, const QDate &today, int32_t remindBirthday,
                                       const TUnlockedItems &unlocked)
{
    // The flag and the owner lie behind the photo and the notes in each row,
    // the date in front of them: test the date first and read the rest of
    // the few rows it lets through, so the scan never reads the photos.
    std::vector<TDueBirthday> due;
    db::Statement contacts(connection.Handle(), QStringLiteral("SELECT ID, Birthday FROM Contacts ORDER BY ID"));
    db::Statement flag(connection.Handle(), QStringLiteral("SELECT BirthdayFlag, OwnerID FROM Contacts WHERE ID = ?"));
    db::Statement title(connection.Handle(), QStringLiteral("SELECT Title FROM Items WHERE ID = ?"));
    while (contacts.Step()) {
        if (!BirthdayDue(StoredDate(contacts.Column(1)), today, remindBirthday))
            continue;
        const int32_t contactId = int32_t(contacts.ColumnInt64(0));
        flag.Bind(1, contactId);
        const bool on = flag.Step() && flag.ColumnInt64(0) != 0;
        const int32_t ownerId = on ? int32_t(flag.ColumnInt64(1)) : 0;
        flag.Reset();
        if (!on)
            continue;
        TDueBirthday birthday{contactId, unlocked.LockedOnTheWay(connection, ownerId), {}};
        if (birthday.Locked) {
            title.Bind(1, ownerId);
            if (title.Step())
                birthday.Title = title.ColumnText(0);
            title.Reset();
        }
        due.push_back(birthday);
    }
    return due;
}
