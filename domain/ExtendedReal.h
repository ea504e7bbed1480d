#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cstdint>

namespace quorvan {

// The schedule figures were always computed with a 64-bit significand, every step rounded to
// nearest, ties to even (the x87 extended format). MSVC's long double is a plain double, so the
// same steps in long double would give other kopecks on the office's Windows workstations. This
// type carries that format on every compiler: each operation rounds once, as the hardware does.
class TExtended {
public:
    using Backend =
        boost::multiprecision::number<boost::multiprecision::cpp_bin_float<64, boost::multiprecision::digit_base_2,
                                                                           void, std::int16_t, -16382, 16383>,
                                      boost::multiprecision::et_off>;

    TExtended() = default;
    // Every value of these types is held exactly.
    TExtended(int value) : m_value(value) {}
    TExtended(long value) : m_value(value) {}
    TExtended(long long value) : m_value(value) {}
    TExtended(double value) : m_value(value) {}
    TExtended(long double value) : m_value(value) {}

    friend TExtended operator+(const TExtended &a, const TExtended &b) { return Sum(a, b); }
    friend TExtended operator-(const TExtended &a, const TExtended &b) { return Sum(a, -b); }
    friend TExtended operator*(const TExtended &a, const TExtended &b) { return TExtended(a.m_value * b.m_value); }
    friend TExtended operator/(const TExtended &a, const TExtended &b) { return TExtended(a.m_value / b.m_value); }
    TExtended operator-() const { return TExtended(-m_value); }
    TExtended &operator*=(const TExtended &b) { return *this = *this * b; }

    // Negative, zero or positive as this is below, equal to or above b.
    int Compare(const TExtended &b) const { return m_value.compare(b.m_value); }
    TExtended Floor() const { return TExtended(floor(m_value)); }
    double ToDouble() const { return m_value.convert_to<double>(); }
    long double ToLongDouble() const { return m_value.convert_to<long double>(); }
    // Whole values only, within the 64-bit range.
    std::int64_t ToInt64() const { return m_value.convert_to<std::int64_t>(); }

private:
    explicit TExtended(Backend value) : m_value(std::move(value)) {}
    // Boost 1.74 truncates instead of rounding when it subtracts a number some 64 binary places
    // smaller; the sum is therefore formed exactly in a wider format and rounded once.
    static TExtended Sum(const TExtended &a, const TExtended &b);

    Backend m_value;
};

// Nearest whole number, ties to even, as llrintl gives in the default rounding mode. The value
// must lie within the 64-bit range.
std::int64_t RoundHalfEven(const TExtended &value);

inline double ToDouble(const TExtended &value)
{
    return value.ToDouble();
}

} // namespace quorvan
