#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

// A typed value as a report sees it: what a data source column, the host callback, a total or an
// expression yields. Money is kept exact as ten-thousandths of a ruble so that totals never drift.
class TValue {
public:
    enum class Kind { Null, Integer, Money, Real, DateTime, Flag, Text };

    TValue() = default;
    static TValue Integer(qint64 v);
    static TValue Money(qint64 tenThousandths);
    static TValue Real(double v);
    static TValue DateTime(const QDateTime &v);
    static TValue Flag(bool v);
    static TValue Text(const QString &v);

    Kind ValueKind() const { return m_kind; }
    bool IsNull() const { return m_kind == Kind::Null; }
    bool IsNumeric() const { return m_kind == Kind::Integer || m_kind == Kind::Money || m_kind == Kind::Real; }

    qint64 AsInteger() const;
    // Raw ten-thousandths for money; other numbers are converted.
    qint64 AsMoneyRaw() const;
    double AsDouble() const;
    bool AsBool() const;
    QDateTime AsDateTime() const;
    // A money amount rounded half away from zero to decimals (at most 4), computed on the exact
    // raw value so that 2.345 becomes 2.35 and not the binary fraction's 2.34.
    static double RoundedMoney(qint64 raw, int decimals);

    // The plain text form used where no display format is given.
    QString ToText() const;

    bool operator==(const TValue &other) const;
    bool operator!=(const TValue &other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::Null;
    qint64 m_int = 0;
    double m_real = 0;
    QDateTime m_date;
    QString m_text;
};

} // namespace report
