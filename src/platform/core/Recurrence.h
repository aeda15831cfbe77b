#pragma once

#include "platform/core/DateTime.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// Where a stored appointment falls on the calendar. Times are handled as wall
// clock milliseconds since 1899-12-30 00:00, so that half-hour arithmetic is
// exact and never shifted by a change of daylight saving.
namespace planner {

constexpr qint64 MSecsPerDay = 86400000;
constexpr qint64 MSecsPerCell = 1800000;  // one half-hour row
constexpr int CellsPerDay = 48;

using WallTime = qint64;

WallTime ToWall(TDateTime value);
TDateTime FromWall(WallTime value);
WallTime WallOf(const QDate &day);  // midnight at the start of the day
QDate DateOf(WallTime value);

// The five recurrence texts the calendar stores; they are compared exactly.
enum class Frequency { None, Daily, Weekly, Monthly, Yearly };
const QString &RecurrencyText(Frequency frequency);
// Any text other than the four rules (another case, extra parts) is a one-off.
Frequency FrequencyOf(const QString &recurrency);

// The end of a series stored with this start, end and range end: its
// occurrences start before it. A range end counts only when it lies after the
// first occurrence's end; at or before it the series is open-ended, as the
// planner and upgraded files keep a series without an end (range end = first
// end). None for an open series.
std::optional<WallTime> SeriesEnd(TDateTime start, TDateTime end, TDateTime maxTime);

struct Span {
    WallTime Start = 0;
    WallTime End = 0;
};

// The occurrences of an appointment stored as start, end, recurrence text and
// range end that show on the day: those that overlap it, or a zero-length one
// inside it. The first occurrence is the stored start; the range end is read
// by SeriesEnd.
std::vector<Span> OccurrencesOn(const QDate &day, TDateTime start, TDateTime end, const QString &recurrency,
                                TDateTime maxTime);

}  // namespace planner
