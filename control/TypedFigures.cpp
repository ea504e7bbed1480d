#include "TypedFigures.h"

#include <QDate>

namespace quorvan {

std::optional<std::int64_t> ParseFixed(QString text, int decimals)
{
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty() || whole.size() > 6 || fraction.size() > decimals) {
        return std::nullopt;
    }
    for (const QChar c : whole + fraction) {
        if (!c.isDigit() || c.unicode() > '9') {
            return std::nullopt;
        }
    }
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    return (whole + fraction).toLongLong();
}

QString FixedText(std::int64_t units, int decimals, const QLocale &locale)
{
    std::int64_t scale = 1;
    for (int d = 0; d < decimals; ++d) {
        scale *= 10;
    }
    return QString::number(units / scale) + locale.decimalPoint()
           + QStringLiteral("%1").arg(units % scale, decimals, 10, QLatin1Char('0'));
}

std::optional<TDateTime> ParseDay(const QString &text)
{
    const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid()) {
        return std::nullopt;
    }
    return DateToDateTime(day);
}

QString DayText(TDateTime day)
{
    return DateTimeToDate(day).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace quorvan
