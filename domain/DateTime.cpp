#include "DateTime.h"

#include "Exceptions.h"

#include <cmath>

namespace quorvan {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

std::optional<QDateTime> Clock::s_fixed;
std::optional<QDateTime> Clock::s_machine;

TDateTime DateToDateTime(const QDate &date)
{
    return static_cast<TDateTime>(kEpoch.daysTo(date));
}

TDateTime QDateTimeToDateTime(const QDateTime &dateTime)
{
    return DateAndTimeToDateTime(dateTime.date(), dateTime.time());
}

TDateTime DateAndTimeToDateTime(const QDate &date, const QTime &time)
{
    return DateToDateTime(date) + static_cast<double>(time.msecsSinceStartOfDay()) / kMsPerDay;
}

namespace {

// Whole days since the epoch and the milliseconds of the day, the time rounded to the millisecond.
void splitDateTime(TDateTime value, qint64 &days, qint64 &ms)
{
    const qint64 total = std::llround(value * kMsPerDay);
    days = total / kMsPerDay;
    ms = total % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
}

} // namespace

QDateTime DateTimeToQDateTime(TDateTime value)
{
    qint64 days = 0;
    qint64 ms = 0;
    splitDateTime(value, days, ms);
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

// Date arithmetic stays clear of QDateTime: a local QDateTime asks the time-zone database on
// every construction, which made building a long schedule cost milliseconds.
QDate DateTimeToDate(TDateTime value)
{
    qint64 days = 0;
    qint64 ms = 0;
    splitDateTime(value, days, ms);
    return kEpoch.addDays(days);
}

TDateTime DateOf(TDateTime value)
{
    return DateToDateTime(DateTimeToDate(value));
}

TDateTime IncMonth(TDateTime value, int months)
{
    qint64 days = 0;
    qint64 ms = 0;
    splitDateTime(value, days, ms);
    // QDate::addMonths clamps to the last day of a shorter month.
    return DateToDateTime(kEpoch.addDays(days).addMonths(months)) + static_cast<double>(ms) / kMsPerDay;
}

qint64 HoursBetween(TDateTime later, TDateTime earlier)
{
    const qint64 diffMs = std::llround(later * kMsPerDay) - std::llround(earlier * kMsPerDay);
    return diffMs / (kMsPerDay / 24);
}

TDateTime EncodeDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid()) {
        throw Exception(QStringLiteral("Недопустимая дата: %1.%2.%3")
                            .arg(day, 2, 10, QLatin1Char('0'))
                            .arg(month, 2, 10, QLatin1Char('0'))
                            .arg(year));
    }
    return DateToDateTime(date);
}

QDateTime Clock::Moment()
{
    return s_fixed ? *s_fixed : QDateTime::currentDateTime();
}

QDateTime Clock::MachineMoment()
{
    return s_machine ? *s_machine : QDateTime::currentDateTime();
}

TDateTime Clock::NowUtc()
{
    return QDateTimeToDateTime(s_machine ? s_machine->toUTC() : QDateTime::currentDateTimeUtc());
}

void Clock::SetNow(const std::optional<QDateTime> &moment)
{
    s_fixed = moment;
    s_machine = moment;
}

void Clock::SetStatedNow(const std::optional<QDateTime> &moment)
{
    s_fixed = moment;
}

void Clock::advanceSeconds(qint64 seconds)
{
    s_fixed = Moment().addSecs(seconds);
    if (s_machine) {
        s_machine = s_machine->addSecs(seconds);
    }
}

} // namespace quorvan
