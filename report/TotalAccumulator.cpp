#include "TotalAccumulator.h"

namespace report {

TTotalAccumulator::Function TTotalAccumulator::functionFromName(const QString &name)
{
    if (name == QLatin1String("count"))
        return Function::Count;
    if (name == QLatin1String("avg"))
        return Function::Average;
    if (name == QLatin1String("min"))
        return Function::Min;
    if (name == QLatin1String("max"))
        return Function::Max;
    return Function::Sum;
}

namespace {

bool less(const TValue &a, const TValue &b)
{
    if (a.kind() == TValue::Kind::DateTime && b.kind() == TValue::Kind::DateTime)
        return a.asDateTime() < b.asDateTime();
    if (a.isNumeric() && b.isNumeric())
        return a.asDouble() < b.asDouble();
    return a.toText() < b.toText();
}

TValue plus(const TValue &a, const TValue &b)
{
    using K = TValue::Kind;
    if (a.isNull())
        return b;
    // Money and integers stay exact; anything else becomes a real number.
    if (a.kind() == K::Integer && b.kind() == K::Integer)
        return TValue::integer(a.asInteger() + b.asInteger());
    if ((a.kind() == K::Money || a.kind() == K::Integer) && (b.kind() == K::Money || b.kind() == K::Integer))
        return TValue::money(a.asMoneyRaw() + b.asMoneyRaw());
    return TValue::real(a.asDouble() + b.asDouble());
}

} // namespace

void TTotalAccumulator::add(const TValue &value)
{
    if (value.isNull())
        return;
    ++m_count;
    if (m_function == Function::Sum || m_function == Function::Average)
        m_sum = plus(m_sum, value.kind() == TValue::Kind::Text ? TValue::real(value.asDouble()) : value);
    if (m_min.isNull() || less(value, m_min))
        m_min = value;
    if (m_max.isNull() || less(m_max, value))
        m_max = value;
}

TValue TTotalAccumulator::value() const
{
    switch (m_function) {
    case Function::Sum:
        return m_sum.isNull() ? TValue::integer(0) : m_sum;
    case Function::Count:
        return TValue::integer(m_count);
    case Function::Average:
        return m_count ? TValue::real(m_sum.asDouble() / static_cast<double>(m_count)) : TValue();
    case Function::Min:
        return m_min;
    case Function::Max:
        return m_max;
    }
    return TValue();
}

} // namespace report
