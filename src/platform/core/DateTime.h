#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// TDateTime: days since 1899-12-30 as a double, the time of day as the
// fraction. Before 1899-12-30 the integral part is negative and the fraction
// still counts forward from midnight (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

namespace DateTime {
TDateTime FromDate(const QDate &date);
TDateTime FromTime(const QTime &time);  // the fraction alone
TDateTime FromDateTime(const QDateTime &dateTime);
QDate ToDate(TDateTime value);
QTime ToTime(TDateTime value);          // rounded to the millisecond
QDateTime ToDateTime(TDateTime value);  // local time
TDateTime Now();                        // from the clock below

// The clock the program reads; tests replace it.
using Clock = QDateTime (*)();
void SetClock(Clock clock);  // nullptr restores the system clock
}  // namespace DateTime
