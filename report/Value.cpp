/*
 * Holds one report value as a kind tag plus one field for its content, and converts it on request.
 * Integers, flags and money share the integer field, money as ten-thousandths, so the kind must be
 * checked before that field is read. The factories fill only what their kind needs and leave the
 * rest at defaults, which equality relies on. Conversions that find no meaning yield zero, an
 * empty text or an invalid date instead of failing.
 */
#include "Value.h"

#include "PrintedNumber.h"

#include <QLocale>
#include <cmath>

namespace report {

TValue TValue::Integer(qint64 v)
{
    TValue r;
    r.m_kind = Kind::Integer;
    r.m_int = v;
    return r;
}

TValue TValue::Money(qint64 tenThousandths)
{
    TValue r;
    r.m_kind = Kind::Money;
    r.m_int = tenThousandths;
    return r;
}

TValue TValue::Real(double v)
{
    TValue r;
    r.m_kind = Kind::Real;
    r.m_real = v;
    return r;
}

TValue TValue::DateTime(const QDateTime &v)
{
    TValue r;
    // An invalid date becomes null here, so a value of the date kind holds a valid date when
    // built.
    r.m_kind = v.isValid() ? Kind::DateTime : Kind::Null;
    r.m_date = v;
    return r;
}

TValue TValue::Flag(bool v)
{
    TValue r;
    r.m_kind = Kind::Flag;
    r.m_int = v ? 1 : 0;
    return r;
}

TValue TValue::Text(const QString &v)
{
    TValue r;
    r.m_kind = Kind::Text;
    r.m_text = v;
    return r;
}

qint64 TValue::AsInteger() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Flag:
        return m_int;
    case Kind::Money:
        // Integer division drops the fraction toward zero: 19999 (1.9999) gives 1, and -19999
        // gives -1.
        return m_int / 10000;
    case Kind::Real:
        return static_cast<qint64>(m_real);
    case Kind::Text:
        // Text that is not a whole number gives 0, so "12.5" is 0 here but 12.5 through AsDouble.
        return m_text.trimmed().toLongLong();
    default:
        return 0;
    }
}

qint64 TValue::AsMoneyRaw() const
{
    if (m_kind == Kind::Money) {
        return m_int;
    }
    if (m_kind == Kind::Integer || m_kind == Kind::Flag) {
        // Scaled as integers, because a double cannot hold every whole number above 2^53.
        return m_int * 10000;
    }
    return static_cast<qint64>(std::llround(AsDouble() * 10000.0));
}

double TValue::AsDouble() const
{
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Flag:
        return static_cast<double>(m_int);
    case Kind::Money:
        return static_cast<double>(m_int) / 10000.0;
    case Kind::Real:
        return m_real;
    case Kind::Text: {
        QString t = m_text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    }
    default:
        return 0;
    }
}

bool TValue::AsBool() const
{
    switch (m_kind) {
    case Kind::Text:
        // Text is not parsed: "0" counts as true.
        return !m_text.isEmpty();
    case Kind::DateTime:
        return true;
    case Kind::Null:
        return false;
    default:
        return AsDouble() != 0.0;
    }
}

QDateTime TValue::AsDateTime() const
{
    return m_kind == Kind::DateTime ? m_date : QDateTime();
}

double TValue::RoundedMoney(qint64 raw, int decimals)
{
    if (decimals >= 4) {
        return static_cast<double>(raw) / 10000.0;
    }
    qint64 step = 1;
    for (int i = decimals; i < 4; ++i) {
        step *= 10;
    }
    const qint64 half = step / 2;
    // The sign is taken off before half a step is added, since division truncates toward zero.
    // With 2 decimals the step is 100: -12350 becomes -((12350 + 50) / 100) * 100 = -12400, that
    // is -1.24.
    const qint64 rounded = (raw >= 0 ? (raw + half) / step : -((-raw + half) / step)) * step;
    return static_cast<double>(rounded) / 10000.0;
}

QString TValue::ToText() const
{
    switch (m_kind) {
    case Kind::Null:
        return QString();
    case Kind::Integer:
        return QString::number(m_int);
    // Money prints the same wherever it goes, joined into a text included.
    case Kind::Money:
        return GroupedNumber(RoundedMoney(m_int, 2), 2);
    case Kind::Real: {
        const QLocale locale = PrintLocale();
        QString s = locale.toString(m_real, 'g', 15);
        return s.remove(locale.groupSeparator());
    }
    case Kind::DateTime:
        // A time of exactly midnight is taken as a date alone and is not printed.
        return m_date.time() == QTime(0, 0) ? m_date.toString(QStringLiteral("dd.MM.yyyy"))
                                            : m_date.toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    case Kind::Flag:
        return m_int ? QStringLiteral("Да") : QStringLiteral("Нет");
    case Kind::Text:
        return m_text;
    }
    return QString();
}

bool TValue::operator==(const TValue &other) const
{
    // Kinds must match too, so Integer(1) and Money(10000) differ although both are one.
    return m_kind == other.m_kind && m_int == other.m_int && m_real == other.m_real && m_date == other.m_date
           && m_text == other.m_text;
}

} // namespace report
