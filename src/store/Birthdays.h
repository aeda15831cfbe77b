#pragma once

// Which contacts' birthdays come up when a database opens.
#include "store/UnlockedItems.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

namespace db {
class Connection;
}

// One contact whose birthday is near.
struct TDueBirthday {
    int32_t ContactID = 0;
    // Its item, or a folder above it, has a password not given yet: the
    // birthday window shows the item's title alone, as the tree does.
    bool Locked = false;
    QString Title;  // the item's title, read for a locked contact only
};

// The first birthday on or after today: this year's, or next year's once
// this year's has passed. A 29 February birthday falls on 28 February in
// years without that day.
QDate NextBirthday(const QDate &birthday, const QDate &today);

// Due when the next birthday lies at most remindBirthday days ahead, counted
// in calendar days across the turn of the year; 0 means today only.
bool BirthdayDue(const QDate &birthday, const QDate &today, int32_t remindBirthday);

// The contacts with their birthday reminder on whose birthday is due, in
// table order, whether their item is in the tree or in the recycle bin. A
// contact without a birthday date is never due. unlocked holds the passwords
// given so far; none are when a file has just opened.
std::vector<TDueBirthday> DueBirthdays(db::Connection &connection, const QDate &today, int32_t remindBirthday,
                                       const TUnlockedItems &unlocked = TUnlockedItems());
