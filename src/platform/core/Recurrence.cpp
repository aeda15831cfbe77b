/*
 * Converts between fractional-day TDateTime values, millisecond wall times counted from
 * 1899-12-30, and QDates, and maps the four recurrence rule texts to a Frequency. OccurrencesOn
 * ties these together: it turns the stored start and end into a wall-time span, reads the
 * frequency and the series end, walks candidate days back from the asked day, keeps those that
 * match the first day by weekday, day of month or date, and tests each shifted span against the
 * day.
 */
#include "platform/core/Recurrence.h"

#include <algorithm>
#include <cmath>

namespace planner {
namespace {

const QDate &Epoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

qint64 FloorDiv(qint64 value, qint64 divisor)
{
    // Rounds toward minus infinity for a positive divisor, where plain division truncates toward
    // zero: FloorDiv(-1, 86400000) gives -((1 + 86399999) / 86400000) = -1, the day before the
    // epoch.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

bool Matches(Frequency frequency, const QDate &first, const QDate &day)
{
    switch (frequency) {
    case Frequency::None:
        return day == first;
    case Frequency::Daily:
        return true;
    case Frequency::Weekly:
        return day.dayOfWeek() == first.dayOfWeek();
    case Frequency::Monthly:
        // A series begun on the 31st shows only in months that have a 31st.
        return day.day() == first.day();
    case Frequency::Yearly:
        return day.month() == first.month() && day.day() == first.day();
    }
    return false;
}

bool Overlaps(const Span &span, WallTime dayStart)
{
    const WallTime dayEnd = dayStart + MSecsPerDay;
    if (span.End <= span.Start)
        return span.Start >= dayStart && span.Start < dayEnd;
    return span.Start < dayEnd && span.End > dayStart;
}

}  // namespace

WallTime ToWall(TDateTime value)
{
    if (!std::isfinite(value))
        return 0;
    // The whole days, then the time of day counted forward from that midnight
    // whatever the sign, rounded to the millisecond.
    const double days = std::trunc(value);
    // The fraction is read from its absolute value: -1.25 gives -86400000 + 0.25 * 86400000 =
    // -64800000, 06:00 on the day before the epoch.
    return qint64(days) * MSecsPerDay + std::llround(std::fabs(value - days) * MSecsPerDay);
}

TDateTime FromWall(WallTime value)
{
    const qint64 days = FloorDiv(value, MSecsPerDay);
    // For -64800000, days is FloorDiv(-64800000, 86400000) = -1 and time is 21600000 / 86400000 =
    // 0.25, so -1 - 0.25 gives back -1.25.
    const TDateTime time = TDateTime(value - days * MSecsPerDay) / MSecsPerDay;
    // Before the epoch the day counts back while the time still counts forward.
    return days < 0 ? TDateTime(days) - time : TDateTime(days) + time;
}

WallTime WallOf(const QDate &day)
{
    return Epoch().daysTo(day) * MSecsPerDay;
}

QDate DateOf(WallTime value)
{
    return Epoch().addDays(FloorDiv(value, MSecsPerDay));
}

const QString &RecurrencyText(Frequency frequency)
{
    static const QString texts[] = {QString(), QStringLiteral("RRULE:FREQ=DAILY"), QStringLiteral("RRULE:FREQ=WEEKLY"),
                                    QStringLiteral("RRULE:FREQ=MONTHLY"), QStringLiteral("RRULE:FREQ=YEARLY")};
    // The array is indexed by the enum's value, so its order must follow the enum: None, Daily,
    // Weekly, Monthly, Yearly.
    return texts[int(frequency)];
}

Frequency FrequencyOf(const QString &recurrency)
{
    for (Frequency frequency : {Frequency::Daily, Frequency::Weekly, Frequency::Monthly, Frequency::Yearly})
        if (recurrency == RecurrencyText(frequency))
            return frequency;
    return Frequency::None;
}

std::optional<WallTime> SeriesEnd(TDateTime start, TDateTime end, TDateTime maxTime)
{
    const WallTime firstEnd = std::max(ToWall(start), ToWall(end));
    const WallTime limit = ToWall(maxTime);
    // A zero range end means none. With start 45000.5 and end 45000.75, a maxTime of 45000.75
    // equals the first end and gives an open series.
    if (maxTime == 0 || limit <= firstEnd)
        return std::nullopt;
    return limit;
}

std::vector<Span> OccurrencesOn(const QDate &day, TDateTime start, TDateTime end, const QString &recurrency,
                                TDateTime maxTime)
{
    std::vector<Span> found;
    // End is raised to start when stored before it, so a span is never inverted and at worst has
    // zero length.
    const Span first{ToWall(start), std::max(ToWall(start), ToWall(end))};
    const WallTime dayStart = WallOf(day);
    const Frequency frequency = FrequencyOf(recurrency);
    if (frequency == Frequency::None) {
        if (Overlaps(first, dayStart))
            found.push_back(first);
        return found;
    }
    const std::optional<WallTime> rangeEnd = SeriesEnd(start, end, maxTime);
    const QDate firstDay = DateOf(first.Start);
    const WallTime timeOfDay = first.Start - WallOf(firstDay);
    const WallTime length = first.End - first.Start;
    // An occurrence that starts on an earlier day may still run into this one.
    const qint64 daysBack = std::min<qint64>(FloorDiv(timeOfDay + length, MSecsPerDay), 366);
    // daysBack counts the whole days a span reaches past its own midnight: a 22:00 start lasting
    // four hours gives FloorDiv(79200000 + 14400000, 86400000) = 1, so yesterday's occurrence is
    // also tried; the lookback is capped at 366 days.
    for (QDate candidate = day.addDays(-daysBack); candidate <= day; candidate = candidate.addDays(1)) {
        // Candidates before the series' first day are skipped, so a series never shows before it
        // began.
        if (candidate < firstDay || !Matches(frequency, firstDay, candidate))
            continue;
        const Span occurrence{WallOf(candidate) + timeOfDay, WallOf(candidate) + timeOfDay + length};
        // An occurrence starting at or after the series end is dropped, even when it would overlap
        // the day.
        if (rangeEnd && occurrence.Start >= *rangeEnd)
            continue;
        if (Overlaps(occurrence, dayStart))
            found.push_back(occurrence);
    }
    return found;
}

}  // namespace planner
