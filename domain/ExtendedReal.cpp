#include "ExtendedReal.h"

#include <cstdlib>

namespace quorvan {

namespace {

// Wide enough to hold the exact sum of two values whose exponents differ by up to 128.
using TWide = boost::multiprecision::number<
    boost::multiprecision::cpp_bin_float<256, boost::multiprecision::digit_base_2, void, std::int32_t>,
    boost::multiprecision::et_off>;
constexpr int kExactGap = 128;
// Below this gap the library rounds correctly (the fault shows at a gap of 65 places); the
// narrow sum is much cheaper.
constexpr int kNarrowGap = 56;

} // namespace

TExtended TExtended::Sum(const TExtended &a, const TExtended &b)
{
    if (a.m_value.is_zero()) {
        return b;
    }
    if (b.m_value.is_zero()) {
        return a;
    }
    const int gap = a.m_value.backend().exponent() - b.m_value.backend().exponent();
    // Beyond the gap the smaller value is far below half a unit of the larger one's last place
    // (also of the place below it): the larger value is the rounded sum.
    if (gap > kExactGap) {
        return a;
    }
    if (gap < -kExactGap) {
        return b;
    }
    if (gap < kNarrowGap && gap > -kNarrowGap) {
        return TExtended(a.m_value + b.m_value);
    }
    return TExtended(Backend(TWide(a.m_value) + TWide(b.m_value)));
}

std::int64_t RoundHalfEven(const TExtended &value)
{
    const TExtended whole = value.Floor();
    // The fraction of a binary number is exact in the same precision.
    const TExtended fraction = value - whole;
    std::int64_t result = whole.ToInt64();
    const int side = fraction.Compare(TExtended(0.5));
    if (side > 0 || (side == 0 && (result % 2) != 0)) {
        ++result;
    }
    return result;
}

} // namespace quorvan
