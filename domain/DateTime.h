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
    static QDateTime now();
    static TDateTime Now() { return QDateTimeToDateTime(now()); }
    static TDateTime Today() { return DateToDateTime(now().date()); }
    // Fixes the clock at a moment (tests); std::nullopt returns to the system clock.
    static void setNow(const std::optional<QDateTime> &moment);
    static void advanceSeconds(qint64 seconds);

private:
    static std::optional<QDateTime> s_fixed;
};

} // namespace quorvan
