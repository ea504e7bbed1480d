#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvan {

// Money as a whole count of 1/10 000 ruble. Sums and differences are exact; only values produced
// by floating-point arithmetic are rounded, and then half to even to the raw unit.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    // The least amount cash can carry, and so the tolerance under which money left owing, or paid
    // beyond what is due, counts as none.
    static const Currency Kopeck;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static constexpr Currency fromRubles(std::int64_t rubles) { return fromRaw(rubles * Scale); }
    // Rounds a computed amount in rubles half to even to the raw unit.
    static Currency fromDouble(long double rubles);
    // Rounds a computed raw value (amount × 10 000) half to even.
    static Currency fromRawLongDouble(long double raw);

    constexpr std::int64_t raw() const { return m_raw; }
    // Cash changes hands in whole kopecks: the smallest whole-kopeck amount not below this one.
    constexpr Currency roundedUpToKopeck() const
    {
        const std::int64_t rest = m_raw % 100;
        return fromRaw(rest > 0 ? m_raw - rest + 100 : m_raw - rest);
    }
    double toDouble() const { return static_cast<double>(m_raw) / Scale; }

    // Stored form: the shortest decimal text with a point ("100.5", "1234.5", "-0.0001", "0").
    QString toStoredText() const;
    // The same text written into out (no terminating zero); returns its length. Binding a million
    // rows' amounts this way builds no string per value.
    static constexpr int StoredTextCapacity = 24;
    int writeStoredText(char (&out)[StoredTextCapacity]) const;
    // Reads the stored form exactly, also as SQLite renders a REAL ("1.5e-05", "100.0"); digits
    // beyond the fourth decimal are rounded half to even. Empty optional on malformed text.
    static std::optional<Currency> fromStoredText(const QString &text);

    // Screen form: two decimals in the locale's number format (grouping included).
    QString toDisplayString(const QLocale &locale = QLocale()) const;
    // Currency format of the locale: two decimals, grouping and the currency symbol.
    QString toCurrencyString(const QLocale &locale = QLocale()) const;
    // What a user typed: the locale's decimal separator or a point or comma, group separators
    // and blanks ignored. Parsed digit by digit, never through a binary double.
    static std::optional<Currency> parse(const QString &text, const QLocale &locale = QLocale());

    // Whole kopecks, halves away from zero (what every printed figure shows).
    std::int64_t roundedKopecks() const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    constexpr bool operator==(Currency o) const { return m_raw == o.m_raw; }
    constexpr bool operator!=(Currency o) const { return m_raw != o.m_raw; }
    constexpr bool operator<(Currency o) const { return m_raw < o.m_raw; }
    constexpr bool operator<=(Currency o) const { return m_raw <= o.m_raw; }
    constexpr bool operator>(Currency o) const { return m_raw > o.m_raw; }
    constexpr bool operator>=(Currency o) const { return m_raw >= o.m_raw; }

private:
    std::int64_t m_raw = 0;
};

inline constexpr Currency Currency::Kopeck = Currency::fromRaw(100);

// Lets test frameworks print a value as its stored text.
std::ostream &operator<<(std::ostream &os, Currency c);

} // namespace quorvan
