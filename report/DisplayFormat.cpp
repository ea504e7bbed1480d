/*
 * Reads a template's format word into a kind and a count of decimals, then prints values by those
 * two fields. Parse() does the checking, so Format() can switch on the kind without meeting a bad
 * one. Money is rounded as whole ten-thousandths before it becomes a double, except under percent,
 * where it goes through double like other numbers.
 */
#include "DisplayFormat.h"

#include "EReportError.h"
#include "PrintedNumber.h"

#include <QLocale>

namespace report {

namespace {

// Russian dates put the month in the genitive. Calendar order matters, because Format() indexes
// this by month number minus one.
const char *const monthsGenitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                      "июля",   "августа", "сентября", "октября", "ноября", "декабря"};

} // namespace

QLocale TDisplayFormat::PrintLocale()
{
    return report::PrintLocale();
}

QString TDisplayFormat::GroupedNumber(double value, int decimals)
{
    return report::GroupedNumber(value, decimals);
}

QString TDisplayFormat::GroupedMoney(qint64 tenThousandths, int decimals)
{
    return GroupedNumber(TValue::RoundedMoney(tenThousandths, decimals), decimals);
}

TDisplayFormat TDisplayFormat::Parse(const QString &text)
{
    TDisplayFormat f;
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        return f;
    }
    const QString word = s.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString digits = s.section(QLatin1Char(':'), 1).trimmed();
    // A colon promises decimals, so "number:" fails in toInt() on the empty rest and is refused.
    // Without a colon, -1 lets each word pick its own default.
    bool hasDigits = s.contains(QLatin1Char(':'));
    bool ok = true;
    int decimals = hasDigits ? digits.toInt(&ok) : -1;
    if (!ok || (hasDigits && (decimals < 0 || decimals > 10))) {
        throw EReportError(QStringLiteral("Неверное число знаков в формате «%1».").arg(text));
    }
    if (word == QLatin1String("number")) {
        f.m_kind = Kind::Number;
        f.m_decimals = decimals < 0 ? 0 : decimals;
    } else if (word == QLatin1String("money")) {
        f.m_kind = Kind::Money;
        f.m_decimals = decimals < 0 ? 2 : decimals;
    } else if (word == QLatin1String("percent")) {
        f.m_kind = Kind::Percent;
        // A date word with decimals, such as "date:2", matches no branch from here on and ends as
        // an unknown format.
        f.m_decimals = decimals < 0 ? 0 : decimals;
    } else if (word == QLatin1String("date") && !hasDigits) {
        f.m_kind = Kind::Date;
    } else if (word == QLatin1String("dateLong") && !hasDigits) {
        f.m_kind = Kind::DateLong;
    } else if (word == QLatin1String("general") && !hasDigits) {
        f.m_kind = Kind::General;
    } else {
        throw EReportError(QStringLiteral("Неизвестный формат «%1»: допустимы number, money, date, dateLong, "
                                          "percent.")
                               .arg(text));
    }
    return f;
}

bool TDisplayFormat::IsValid(const QString &text)
{
    try {
        Parse(text);
        return true;
    } catch (const EReportError &) {
        return false;
    }
}

QString TDisplayFormat::Format(const TValue &value, bool hideZeros, const QString &nullText) const
{
    if (value.IsNull()) {
        return nullText;
    }
    // The test is on the exact value, not the printed one: 0.004 under "number:2" is not hidden
    // and prints as zero with two decimals.
    if (hideZeros && value.IsNumeric() && value.AsDouble() == 0.0) {
        return QString();
    }
    switch (m_kind) {
    case Kind::General:
        return value.ValueKind() == TValue::Kind::Money ? GroupedMoney(value.AsMoneyRaw()) : value.ToText();
    case Kind::Number:
    case Kind::Money:
        if (!value.IsNumeric() && value.ValueKind() != TValue::Kind::Text) {
            return value.ToText();
        }
        if (value.ValueKind() == TValue::Kind::Money) {
            return GroupedMoney(value.AsMoneyRaw(), m_decimals);
        }
        return GroupedNumber(value.AsDouble(), m_decimals);
    case Kind::Percent:
        // The value is taken as percent already, with no scaling: 12.5 under "percent:1" prints
        // 12,5 % in the Russian locale.
        return GroupedNumber(value.AsDouble(), m_decimals) + QStringLiteral(" %");
    case Kind::Date: {
        const QDateTime d = value.AsDateTime();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : value.ToText();
    }
    case Kind::DateLong: {
        const QDateTime d = value.AsDateTime();
        // This check also guards the month index below, since an invalid date has month 0.
        if (!d.isValid()) {
            return value.ToText();
        }
        return QStringLiteral("%1 %2 %3 г.")
            .arg(d.date().day())
            .arg(QString::fromUtf8(monthsGenitive[d.date().month() - 1]))
            .arg(d.date().year());
    }
    }
    return value.ToText();
}

} // namespace report
