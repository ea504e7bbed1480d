#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace quorvan {

// Days since 1899-12-30; the fraction is the time of day. Due dates sit at midnight,
// payment moments carry the time.
using TDateTime = double;

TDateTime DateToDateTime(const QDate &date);
TDateTime QDateTimeToDateTime(const QDateTime &dateTime);
// A day and a time of day as they are, never moved by a clock change (a local QDateTime would be,
// and asks the time-zone database each time it is made).
TDateTime DateAndTimeToDateTime(const QDate &date, const QTime &time);
// Whole milliseconds, as far as a double of this size can hold them.
QDateTime DateTimeToQDateTime(TDateTime value);
QDate DateTimeToDate(TDateTime value);
// Midnight of the day the value falls on.
TDateTime DateOf(TDateTime value);
// Same day of the month Months later, lowered to the last day of a shorter month; time kept.
TDateTime IncMonth(TDateTime value, int months = 1);
// Whole hours from Earlier to Later (truncated toward zero), on the millisecond values.
qint64 HoursBetween(TDateTime later, TDateTime earlier);
// Throws when the day does not exist in that month.
TDateTime EncodeDate(int year, int month, int day);

// The single source of "now": every rule that depends on today asks it, and tests set it.
class Clock {
public:
    // The same moment as Now(), as Qt's date and time (file names, Qt's own date arithmetic).
    static QDateTime Moment();
    static TDateTime Now() { return QDateTimeToDateTime(Moment()); }
    static TDateTime Today() { return DateToDateTime(Moment().date()); }
    // The same moment in UTC: what must not move with a workstation's time zone (a sign-in lock).
    static TDateTime NowUtc();
    // Fixes the clock at a moment (tests); std::nullopt returns to the system clock.
    static void SetNow(const std::optional<QDateTime> &moment);
    static void advanceSeconds(qint64 seconds);
    // The moment the clock is fixed at; empty while it follows the system clock.
    static std::optional<QDateTime> FixedNow() { return s_fixed; }

private:
    static std::optional<QDateTime> s_fixed;
};

// Fixes the clock for a scope and puts back what was there before (a fixed moment or the system
// clock) when the scope is left, also by an exception: a tool that judges delays "as of" a day
// must not leave the whole process living on that day.
class TClockScope {
public:
    explicit TClockScope(const QDateTime &moment) : m_saved(Clock::FixedNow()) { Clock::SetNow(moment); }
    ~TClockScope() { Clock::SetNow(m_saved); }
    TClockScope(const TClockScope &) = delete;
    TClockScope &operator=(const TClockScope &) = delete;

private:
    std::optional<QDateTime> m_saved;
};

} // namespace quorvan
