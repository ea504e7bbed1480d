/*
 * Checks dates held as a floating-point count of days from 30 December 1899, with the time of day
 * as the fraction, and the clock the program reads. Calendar steps and conversions are compared
 * with QDate and QDateTime. The clock is shared state: a test that fixes it has to hand it back to
 * the system clock before it ends, or later tests would run at the fixed moment.
 */
#include "DateTime.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvan;

TEST(DateTimeTest, DaysSinceEpochBothWays)
{
    EXPECT_EQ(DateToDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(DateToDateTime(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(DateToDateTime(QDate(2026, 12, 15)), 46371.0);
    // The half second checks that milliseconds survive the trip through a fraction of a day.
    const QDateTime moment(QDate(2026, 12, 15), QTime(23, 59, 59, 500));
    const TDateTime value = QDateTimeToDateTime(moment);
    EXPECT_EQ(DateTimeToQDateTime(value), moment);
    EXPECT_EQ(DateOf(value), 46371.0);
    EXPECT_EQ(DateTimeToQDateTime(46371.5).time(), QTime(12, 0));
}

// A day the target month lacks becomes its last day, in leap years and when stepping backwards
// too; 31 March less one month is 28 February.
TEST(DateTimeTest, IncMonthLowersToLastDayAndKeepsTime)
{
    const struct {
        QDate from;
        int months;
        QDate to;
    } cases[] = {
        {QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},  {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},
        {QDate(2026, 3, 31), 1, QDate(2026, 4, 30)},  {QDate(2026, 12, 15), 1, QDate(2027, 1, 15)},
        {QDate(2026, 3, 31), -1, QDate(2026, 2, 28)}, {QDate(2026, 5, 15), 12, QDate(2027, 5, 15)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateTimeToDate(IncMonth(DateToDateTime(c.from), c.months)), c.to) << c.from.toString().toStdString();
    }
    const TDateTime withTime = QDateTimeToDateTime(QDateTime(QDate(2026, 1, 31), QTime(10, 30)));
    EXPECT_EQ(DateTimeToQDateTime(IncMonth(withTime)), QDateTime(QDate(2026, 2, 28), QTime(10, 30)));
}

// Part hours are dropped: 24 hours 59 minutes count as 24. But 25/24 of a day has no exact binary
// form, so a plain cut of the difference could lose an hour. The sign is negative when the first
// moment is the earlier.
TEST(DateTimeTest, WholeHoursBetween)
{
    const TDateTime start = QDateTimeToDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    EXPECT_EQ(HoursBetween(start + 1.0 + 59.0 / 1440.0, start), 24);
    EXPECT_EQ(HoursBetween(start + 25.0 / 24.0, start), 25);
    EXPECT_EQ(HoursBetween(start, start + 25.0 / 24.0), -25);
}

TEST(DateTimeTest, InvalidDateIsRefused)
{
    EXPECT_THROW(EncodeDate(2026, 2, 30), Exception);
    EXPECT_EQ(EncodeDate(2026, 2, 28), DateToDateTime(QDate(2026, 2, 28)));
}

TEST(DateTimeTest, ClockCanBeSetAndAdvanced)
{
    const QDateTime fixed(QDate(2026, 12, 15), QTime(9, 0));
    Clock::SetNow(fixed);
    EXPECT_EQ(Clock::Moment(), fixed);
    EXPECT_EQ(Clock::Today(), DateToDateTime(QDate(2026, 12, 15)));
    Clock::advanceSeconds(3600);
    EXPECT_EQ(Clock::Moment(), fixed.addSecs(3600));
    // An empty value returns to the system clock. The two seconds allow for the time between the
    // two readings.
    Clock::SetNow(std::nullopt);
    EXPECT_LE(qAbs(Clock::Moment().secsTo(QDateTime::currentDateTime())), 2);
}

TEST(DateTimeTest, ClockScopePutsBackWhatWasThere)
{
    // Nested in a fixed moment and left by an exception: the outer moment comes back.
    const QDateTime outer(QDate(2026, 12, 15), QTime(9, 0));
    Clock::SetNow(outer);
    try {
        TClockScope scope(QDateTime(QDate(2009, 3, 10), QTime(0, 0)));
        EXPECT_EQ(Clock::Today(), DateToDateTime(QDate(2009, 3, 10)));
        throw Exception(QStringLiteral("сбой"));
    } catch (const Exception &) {
    }
    EXPECT_EQ(Clock::FixedNow(), outer);

    // Over the system clock: it follows the system clock again afterwards.
    Clock::SetNow(std::nullopt);
    {
        TClockScope scope(outer);
        EXPECT_EQ(Clock::Moment(), outer);
    }
    EXPECT_FALSE(Clock::FixedNow().has_value());
}
