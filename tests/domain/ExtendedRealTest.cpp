/*
 * Checks TExtended, the portable type for 64-bit-significand arithmetic, and the schedule
 * functions that must agree with it. Fixed cases for the final rounding run on every platform.
 * Where long double is the x87 format, the same calculations are also done natively and compared
 * bit for bit: first single operations on random operands, then whole rates, annuities and monthly
 * interest.
 */
#include "CurrencyFromRaw.h"
#include "ScheduleArithmetic.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <ios>
#include <random>

using namespace quorvan;

// Ties go to the even neighbour on both sides of zero, and the slightest excess decides otherwise.
// The outer cases reach the ends of the 64-bit range, where the most negative value has no
// positive counterpart.
TEST(ExtendedRealTest, RoundsHalfToEvenAcrossTheRange)
{
    const struct {
        const char *name;
        long double value;
        std::int64_t expected;
    } cases[] = {
        {"tie down to even", 2.5L, 2},
        {"tie up to even", 3.5L, 4},
        {"negative tie", -2.5L, -2},
        {"negative tie up", -3.5L, -4},
        {"just above a tie", 2.5000001L, 3},
        {"just below a tie", 2.4999999L, 2},
        {"small negative", -0.4L, 0},
        {"zero", 0.0L, 0},
        {"large, exact", 4611686018427387904.0L, 4611686018427387904LL},
        {"largest", 9223372036854775806.0L, 9223372036854775806LL},
        {"most negative", -9223372036854775807.0L - 1.0L, INT64_MIN},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RoundHalfEven(TExtended(c.value)), c.expected) << c.name;
    }
    // A raw amount of the worked example (10 000 × 0.088848...) lands where the stored one does.
    EXPECT_EQ(CurrencyFromRaw(TExtended(8884879.5L)).raw(), 8884880);
}

// Where long double is the x87 extended format, every step of the portable type must give its
// bits: the operations the schedule uses, the passes through double, and the final rounding.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__)) && LDBL_MANT_DIG == 64

namespace {

// A long double with a full 64-bit significand and an exponent around the schedule's magnitudes.
long double randomExtended(std::mt19937_64 &rnd, int minExp, int maxExp)
{
    // Setting the top bit normalises the significand, so all 64 bits count and the value's
    // magnitude lies from 2^exp up to, but not including, 2^(exp+1).
    const std::uint64_t significand = rnd() | (std::uint64_t(1) << 63);
    // Both ends of the exponent range can occur, hence the + 1.
    const int exp = minExp + static_cast<int>(rnd() % static_cast<std::uint64_t>(maxExp - minExp + 1));
    const long double value = std::ldexp(static_cast<long double>(significand), exp - 63);
    return (rnd() & 1) ? -value : value;
}

long double asLongDouble(const TExtended &x)
{
    return x.ToLongDouble();
}

// The arithmetic as it was written in long double, kept here as the reference.
long double referencePower(long double base, int n)
{
    // Squares and multiplies by the bits of n: for 5, binary 101, the result takes base and then
    // base^4. Each product is rounded, so the order of multiplications is part of the reference;
    // multiplying n times in a row could end in other last bits.
    long double result = 1.0L;
    long double running = base;
    for (unsigned bits = static_cast<unsigned>(n); bits != 0;) {
        if (bits & 1U) {
            result *= running;
        }
        bits >>= 1;
        // No bits left means the next square would not be used.
        if (bits != 0) {
            running *= running;
        }
    }
    return result;
}

// Divides by 12 and then by 100 in extended precision and narrows to double once, at the end.
// Joining the divisions or narrowing earlier could change the last bit, and every annuity starts
// from this rate.
double referenceMonthRate(int yearPercent)
{
    return static_cast<double>(static_cast<long double>(yearPercent) / 12.0L / 100.0L);
}

// The numerator and the denominator each pass through double before the extended division. These
// narrowings are part of the expected result and must stay, even though they lose bits.
std::int64_t referenceAnnua(int yearPercent, int period, std::int64_t sizeRaw)
{
    const double r = referenceMonthRate(yearPercent);
    const long double p = referencePower(1.0L + static_cast<long double>(r), period);
    const double t1 = static_cast<double>(p * static_cast<long double>(r));
    const double t2 = static_cast<double>(p - 1.0L);
    // At a zero rate the power is exactly 1, and this avoids dividing zero by zero.
    if (t2 == 0.0) {
        return 0;
    }
    const long double factor = static_cast<long double>(t1) / static_cast<long double>(t2);
    // Rounds half to even under the default floating-point rounding mode.
    return std::llrintl(static_cast<long double>(sizeRaw) * factor);
}

} // namespace

TEST(ExtendedRealTest, EveryOperationGivesTheBitsOfX87LongDouble)
{
    // The fixed seed repeats the same operands on every run, so a failure can be reproduced; the
    // hexfloat output gives them exactly.
    std::mt19937_64 rnd(20091);
    for (int i = 0; i < 200000; ++i) {
        // Exponents far enough apart that one operand may vanish in the other's rounding.
        const long double a = randomExtended(rnd, -80, 80);
        const long double b = randomExtended(rnd, -80, 80);
        const TExtended x(a);
        const TExtended y(b);
        ASSERT_EQ(asLongDouble(x), a) << "conversion in and out";
        ASSERT_EQ(asLongDouble(x * y), a * b) << std::hexfloat << a << " * " << b;
        ASSERT_EQ(asLongDouble(x / y), a / b) << std::hexfloat << a << " / " << b;
        ASSERT_EQ(asLongDouble(x + y), a + b) << std::hexfloat << a << " + " << b;
        ASSERT_EQ(asLongDouble(x - y), a - b) << std::hexfloat << a << " - " << b;
        ASSERT_EQ(ToDouble(x), static_cast<double>(a)) << "to double";
        // Raw amounts up to 2^62 and their exact halves.
        const long double big = randomExtended(rnd, 0, 61);
        ASSERT_EQ(RoundHalfEven(TExtended(big)), std::llrintl(big)) << std::hexfloat << big;
        // Below 2^62 a 64-bit significand still has room for the half, so these are true ties.
        const long double half = std::floor(big) + 0.5L;
        ASSERT_EQ(RoundHalfEven(TExtended(half)), std::llrintl(half)) << std::hexfloat << half;
    }
}

TEST(ExtendedRealTest, PowersRatesAndAnnuitiesMatchTheLongDoubleArithmetic)
{
    std::mt19937_64 rnd(7);
    for (int percent = 0; percent <= 1000; ++percent) {
        ASSERT_EQ(MonthRate(percent), referenceMonthRate(percent)) << percent;
    }
    for (int i = 0; i < 20000; ++i) {
        // The rate starts at 1 %, so the zero-rate branch of the reference is not reached here.
        // Amounts go up to 10 million rubles and periods up to 480 months.
        const int percent = 1 + static_cast<int>(rnd() % 120);
        const int period = 1 + static_cast<int>(rnd() % 480);
        const std::int64_t sizeRaw = 1 + static_cast<std::int64_t>(rnd() % 100000000000ULL);
        ASSERT_EQ(CalcAnnua(percent, period, Currency::fromRaw(sizeRaw)).raw(),
                  referenceAnnua(percent, period, sizeRaw))
            << percent << "% " << period << " months, raw " << sizeRaw;
        // The balance may be zero, unlike the credit size above, which is at least one raw unit.
        const std::int64_t balanceRaw = static_cast<std::int64_t>(rnd() % 100000000000ULL);
        ASSERT_EQ(
            CalcCreditPercents(percent, Currency::fromRaw(balanceRaw)).raw(),
            std::llrintl(static_cast<long double>(balanceRaw) * static_cast<long double>(referenceMonthRate(percent))))
            << percent << "% of raw " << balanceRaw;
    }
}

#endif
