#include "platform/core/DateTime.h"

#include <cmath>
#include <utility>

namespace {
constexpr qint64 MSecsPerDay = 86400000;

const QDate &Epoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

DateTime::Clock CurrentClock = nullptr;

// The calendar day and the time of day of a value, the time rounded to the
// millisecond; a time that rounds up to midnight belongs to the next day.
std::pair<QDate, int> Split(TDateTime value)
{
    if (!std::isfinite(value))
        return {QDate(), 0};
    const double days = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - days) * MSecsPerDay);
    QDate date = Epoch().addDays(static_cast<qint64>(days));
    if (msecs == MSecsPerDay) {
        date = date.addDays(1);
        msecs = 0;
    }
    return {date, static_cast<int>(msecs)};
}
}  // namespace

namespace DateTime {
TDateTime FromDate(const QDate &date)
{
    return date.isValid() ? static_cast<TDateTime>(Epoch().daysTo(date)) : 0.0;
}

TDateTime FromTime(const QTime &time)
{
    return time.isValid() ? static_cast<TDateTime>(time.msecsSinceStartOfDay()) / MSecsPerDay : 0.0;
}

TDateTime FromDateTime(const QDateTime &dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    const TDateTime days = FromDate(local.date());
    const TDateTime time = FromTime(local.time());
    // Before the epoch the day counts back while the time still counts forward.
    return days < 0 ? days - time : days + time;
}

QDate ToDate(TDateTime value)
{
    return Split(value).first;
}

QTime ToTime(TDateTime value)
{
    return QTime::fromMSecsSinceStartOfDay(Split(value).second);
}

QDateTime ToDateTime(TDateTime value)
{
    const auto [date, msecs] = Split(value);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs));
}

TDateTime Now()
{
    return FromDateTime(CurrentClock ? CurrentClock() : QDateTime::currentDateTime());
}

void SetClock(Clock clock)
{
    CurrentClock = clock;
}
}  // namespace DateTime
