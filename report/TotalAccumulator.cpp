/*
 * Folds a stream of values into one total. Add updates the count, the sum and both extremes as
 * values arrive, and Value picks the result for the chosen function, so it can be read at any
 * point without ending the run. The kind of a sum follows from the values added, by way of Plus.
 */
#include "TotalAccumulator.h"

namespace report {

TTotalAccumulator::Function TTotalAccumulator::FunctionFromName(const QString &name)
{
    if (name == QLatin1String("count")) {
        return Function::Count;
    }
    if (name == QLatin1String("avg")) {
        return Function::Average;
    }
    if (name == QLatin1String("min")) {
        return Function::Min;
    }
    if (name == QLatin1String("max")) {
        return Function::Max;
    }
    // Any other name, an empty one or one in different case included, means a sum.
    return Function::Sum;
}

namespace {

bool Less(const TValue &a, const TValue &b)
{
    if (a.ValueKind() == TValue::Kind::DateTime && b.ValueKind() == TValue::Kind::DateTime) {
        return a.AsDateTime() < b.AsDateTime();
    }
    if (a.IsNumeric() && b.IsNumeric()) {
        return a.AsDouble() < b.AsDouble();
    }
    // Mixed kinds and plain texts compare as printed text, so the text "10" comes before "9".
    return a.ToText() < b.ToText();
}

// The null start value gives way to the first value added, which keeps its kind. Integer 2 plus
// money 1.5 is 20000 + 15000 = 35000 raw, that is 3.5 as money.
TValue Plus(const TValue &a, const TValue &b)
{
    using K = TValue::Kind;
    if (a.IsNull()) {
        return b;
    }
    // Money and integers stay exact; anything else becomes a real number.
    if (a.ValueKind() == K::Integer && b.ValueKind() == K::Integer) {
        return TValue::Integer(a.AsInteger() + b.AsInteger());
    }
    if ((a.ValueKind() == K::Money || a.ValueKind() == K::Integer)
        && (b.ValueKind() == K::Money || b.ValueKind() == K::Integer)) {
        return TValue::Money(a.AsMoneyRaw() + b.AsMoneyRaw());
    }
    return TValue::Real(a.AsDouble() + b.AsDouble());
}

} // namespace

void TTotalAccumulator::Add(const TValue &value)
{
    if (value.IsNull()) {
        return;
    }
    ++m_count;
    if (m_function == Function::Sum || m_function == Function::Average) {
        // Text is turned into a number first, because Plus returns the first value unchanged and
        // the sum would otherwise begin as text.
        m_sum = Plus(m_sum, value.ValueKind() == TValue::Kind::Text ? TValue::Real(value.AsDouble()) : value);
    }
    if (m_min.IsNull() || Less(value, m_min)) {
        m_min = value;
    }
    if (m_max.IsNull() || Less(m_max, value)) {
        m_max = value;
    }
}

TValue TTotalAccumulator::Value() const
{
    switch (m_function) {
    case Function::Sum:
        return m_sum.IsNull() ? TValue::Integer(0) : m_sum;
    case Function::Count:
        return TValue::Integer(m_count);
    case Function::Average:
        // With nothing counted the average is null, whereas an empty sum is integer 0.
        return m_count ? TValue::Real(m_sum.AsDouble() / static_cast<double>(m_count)) : TValue();
    case Function::Min:
        return m_min;
    case Function::Max:
        return m_max;
    }
    return TValue();
}

} // namespace report
