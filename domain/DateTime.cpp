#include "DateTime.h"

#include "Exceptions.h"

#include <cmath>

namespace quorvan {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
}

std::optional<QDateTime> Clock::s_fixed;

TDateTime DateToDateTime(const QDate &date)
{
    return static_cast<TDateTime>(kEpoch.daysTo(date));
}

TDateTime QDateTimeToDateTime(const QDateTime &dateTime)
{
    const qint64 days = kEpoch.daysTo(dateTime.date());
    const qint64 ms = dateTime.time().msecsSinceStartOfDay();
    return static_cast<TDateTime>(days) + static_cast<double>(ms) / kMsPerDay;
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const qint64 total = std::llround(value * kMsPerDay);
    qint64 days = total / kMsPerDay;
    qint64 ms = total % kMsPerDay;
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QDate DateTimeToDate(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}

TDateTime DateOf(TDateTime value)
{
    return DateToDateTime(DateTimeToDate(value));
}

TDateTime IncMonth(TDateTime value, int months)
{
    const QDateTime dt = DateTimeToQDateTime(value);
    // QDate::addMonths clamps to the last day of a shorter month.
    return QDateTimeToDateTime(QDateTime(dt.date().addMonths(months), dt.time()));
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

QDateTime Clock::now()
{
    return s_fixed ? *s_fixed : QDateTime::currentDateTime();
}

void Clock::setNow(const std::optional<QDateTime> &moment)
{
    s_fixed = moment;
}

void Clock::advanceSeconds(qint64 seconds)
{
    s_fixed = now().addSecs(seconds);
}

} // namespace quorvan
