/*
 * Checks that TDateTime, a day count held in a double, converts to and from QDateTime, QDate and
 * QTime. A parameterized table decodes each value, and encodes it back where the value is the one
 * FromDateTime produces. Separate tests cover FromDate and FromTime alone, and the clock that Now
 * reads, which SetClock replaces and nullptr restores.
 */
#include "platform/core/DateTime.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace {
struct DateCase {
    TDateTime Value;
    QDateTime Expected;
    bool Canonical;  // the value FromDateTime gives back for Expected
};

void PrintTo(const DateCase &c, std::ostream *out)
{
    *out << c.Value << " = " << c.Expected.toString(Qt::ISODateWithMs).toStdString();
}

class DateTimeTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateTimeTable, DecodesAndEncodes)
{
    const DateCase &c = GetParam();
    EXPECT_EQ(DateTime::ToDateTime(c.Value), c.Expected);
    EXPECT_EQ(DateTime::ToDate(c.Value), c.Expected.date());
    EXPECT_EQ(DateTime::ToTime(c.Value), c.Expected.time());
    if (c.Canonical) {
        EXPECT_DOUBLE_EQ(DateTime::FromDateTime(c.Expected), c.Value);
    }
}

QDateTime At(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

// Day 0 is 1899-12-30 and the fraction is the share of a day, so 36526.5 is noon 36526 days later.
// For -1.25 the whole part -1 picks 1899-12-29 and .25 adds 6 hours. -0.5 reads as noon of day 0,
// which encodes as 0.5, so it is not canonical. 45296789 ms is 12:34:56.789.
INSTANTIATE_TEST_SUITE_P(
    Values, DateTimeTable,
    ::testing::Values(DateCase{0, At(1899, 12, 30), true}, DateCase{1, At(1899, 12, 31), true},
                      DateCase{36526.5, At(2000, 1, 1, 12), true},
                      // Before the epoch the fraction still counts forward from midnight.
                      DateCase{-1.25, At(1899, 12, 29, 6), true}, DateCase{-0.5, At(1899, 12, 30, 12), false},
                      DateCase{-36522.75, At(1800, 1, 1, 18), true},
                      // A hair before midnight rounds to the next day, not to 24:00.
                      DateCase{2.9999999999, At(1900, 1, 2), false},
                      DateCase{45000 + (45296789.0 / 86400000), At(2023, 3, 15, 12, 34, 56, 789), true}),
    [](const auto &info) {
        return CaseName(info.index, info.param.Expected.toString(Qt::ISODateWithMs).toStdString());
    });

TEST(DateTime, DateAndTimeAlone)
{
    EXPECT_DOUBLE_EQ(DateTime::FromDate(QDate(2000, 1, 1)), 36526);
    EXPECT_DOUBLE_EQ(DateTime::FromDate(QDate(1800, 1, 1)), -36522);
    EXPECT_DOUBLE_EQ(DateTime::FromTime(QTime(18, 0)), 0.75);
}

TEST(DateTime, NowReadsTheInjectedClock)
{
    DateTime::SetClock([] { return At(2024, 2, 29, 23, 59, 59, 999); });
    EXPECT_EQ(DateTime::ToDateTime(DateTime::Now()), At(2024, 2, 29, 23, 59, 59, 999));

    // With the injected clock removed, Now follows the system clock again, within 5 seconds.
    DateTime::SetClock(nullptr);
    const qint64 drift = DateTime::ToDateTime(DateTime::Now()).msecsTo(QDateTime::currentDateTime());
    EXPECT_LT(std::abs(drift), 5000);
}
}  // namespace
