// The full cost of a credit against figures worked apart from the program (exact fractions and
// bisection over the same flows, with e_k counted as the days past the q-th month's end over the
// days of the month after it).

#include "CreditCost.h"
#include "ScheduleArithmetic.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

// The optional is dereferenced unchecked, so the text must be a valid stored amount: digits with a
// point, as in "8630.39", and no grouping spaces.
Currency money(const char *text)
{
    return *Currency::fromStoredText(QString::fromLatin1(text));
}

TDateTime day(int y, int m, int d)
{
    return DateToDateTime(QDate(y, m, d));
}

// Each date is counted from the first one, not from the one before it, so a day lowered in a short
// month does not stay lowered: from 31 January the dates run 28 February, 31 March.
QList<TCashFlow> monthly(QDate first, int count, Currency amount)
{
    QList<TCashFlow> flows;
    for (int k = 0; k < count; ++k) {
        flows.append({DateToDateTime(first.addMonths(k)), amount});
    }
    return flows;
}

// Payment day 15 goes with a contract signed on the 15th: the payments then fall whole months from
// the contract date. The limit tests below use the same credit with other dates, where only the
// rate and the contract date matter.
TCredit credit(int yearPercent, TDateTime contractDate)
{
    TCredit c;
    c.YearPercent = yearPercent;
    c.ContractDate = contractDate;
    c.CreditSize = Currency::fromRubles(100000);
    c.CreditPeriod = 12;
    c.PaymentDay = 15;
    return c;
}

} // namespace

TEST(CreditCost, PaymentsExactlyAMonthApartCostTheNominalRate)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // With equal periods the full cost must come back as the contract rate itself, so 20 gives
    // 20000 thousandths of a percent. Zero takes the branch without interest, and 292 is the
    // highest yearly rate the daily cap in the limits test lets through.
    for (const int rate : {20, 0, 36, 292}) {
        TCredit c = credit(rate, day(2026, 1, 15));
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, &c, c.ContractDate);
        const TCreditCost cost = FullCreditCost(c, schedule);
        EXPECT_EQ(cost.PercentThousandths, rate * 1000) << rate;
        // The ruble figure is all the payments less the amount lent: at 20 % they come to 111
        // 161,41, which leaves the 11 161,41 seen in the text below.
        EXPECT_EQ(cost.Rubles, schedule.GetAnnuaSum() - c.CreditSize) << rate;
        // The text holds a ruble sum that belongs to one rate, so only that rate is compared. The
        // group separator and the gap before the ruble sign are no-break spaces.
        if (rate == 20) {
            EXPECT_EQ(CostText(cost, russian), QStringLiteral("20,000 % годовых (11\u00A0161,41\u00A0₽)"));
        }
    }
}

TEST(CreditCost, HandWorkedTable)
{
    // The expected rate is in thousandths of a percent a year, so 22096 stands for 22,096 %. The
    // rubles are the payments less the amount issued: 6 × 8800 − 50000 = 2800.
    struct Case {
        const char *name;
        TDateTime contract;
        Currency issued;
        QList<TCashFlow> payments;
        std::int64_t thousandths;
        Currency rubles;
    };
    // The first two cases pay the same money and differ only in the first period: the sooner the
    // money returns, the higher the rate, 22,096 % against 15,905 %. From 31 May to 30 June counts
    // as one whole month, so 250 on 10000 is 2,5 % a month and 30 % a year. The last two show a
    // late first payment lowering 24 % to 23,680 %.
    const std::vector<Case> cases = {
        {"short first period", day(2026, 3, 20), money("50000"), monthly(QDate(2026, 4, 5), 6, money("8800")), 22096,
         money("2800")},
        {"long first period", day(2026, 3, 5), money("50000"), monthly(QDate(2026, 4, 25), 6, money("8800")), 15905,
         money("2800")},
        {"interest-free", day(2026, 2, 10), money("12000"), monthly(QDate(2026, 3, 10), 12, money("1000")), 0,
         money("0")},
        {"one month, to the end of a shorter month",
         day(2026, 5, 31),
         money("10000"),
         {{day(2026, 6, 30), money("10250")}},
         30000,
         money("250")},
        {"60 months, long first period", day(2026, 1, 31), money("300000"),
         monthly(QDate(2026, 3, 10), 60, money("8630.39")), 23680, money("217823.4")},
        {"60 months a month apart", day(2026, 1, 10), money("300000"),
         monthly(QDate(2026, 2, 10), 60, money("8630.39")), 24000, money("217823.4")},
    };
    for (const Case &c : cases) {
        const TCreditCost cost = FullCreditCost(c.contract, c.issued, c.payments);
        EXPECT_EQ(cost.PercentThousandths, c.thousandths) << c.name;
        EXPECT_EQ(cost.Rubles, c.rubles) << c.name;
    }
}

TEST(CreditCost, BasePeriodCountsMonthsFromTheContractDateItself)
{
    struct Case {
        TDateTime contract, flow;
        int months;
        long double rest;
    };
    const std::vector<Case> cases = {
        {day(2026, 1, 31), day(2026, 2, 28), 1, 0},          // a shorter month ends on its last day
        {day(2026, 1, 31), day(2026, 3, 31), 2, 0},          // and the next one on the 31st again
        {day(2026, 1, 31), day(2026, 3, 10), 1, 10.0L / 31}, // 28.02 → 10.03 of the month to 31.03
        {day(2026, 3, 20), day(2026, 4, 5), 0, 16.0L / 31},  // 20.03 → 05.04 of the month to 20.04
        {day(2026, 3, 5), day(2026, 4, 25), 1, 20.0L / 30},  // 05.04 → 25.04 of the month to 05.05
        {day(2026, 3, 5), day(2026, 3, 5), 0, 0},
    };
    for (const Case &c : cases) {
        const TBasePeriodPosition p = BasePeriodPosition(c.contract, c.flow);
        EXPECT_EQ(p.WholeMonths, c.months);
        // Both sides are narrowed to double, so a difference in the last bits of the long double
        // fraction does not fail the test.
        EXPECT_EQ(static_cast<double>(p.Rest), static_cast<double>(c.rest));
    }
}

// Both limits include their own value. The daily cap is in hundredths of a percent a day, so 80
// means 0,80 % and 0,80 × 365 = 292 % a year: 292 passes and 293 is refused. The row already
// applies on its own date.
TEST(CreditLimits, DailyRateCapAndMarketLimitAtTheirBoundaries)
{
    TCreditLimits limits;
    limits.DailyRateCaps = {{day(2023, 7, 1), 80}};
    // A cost of 20 % together with an empty market table means that only the daily cap can produce
    // a message in the first checks.
    const TCreditCost cheap{20000, Currency()};
    EXPECT_EQ(CreditLimitProblem(credit(292, day(2023, 7, 1)), cheap, limits), QString());
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    EXPECT_EQ(CreditLimitProblem(credit(293, day(2023, 7, 1)), cheap, limits, russian),
              QStringLiteral("Ставка 293 % годовых выше предельной: для договоров с 01.07.2023 не более 0,80 % в "
                             "день (292,00 % годовых)."));
    // Before the first row nothing caps the rate.
    EXPECT_EQ(CreditLimitProblem(credit(293, day(2023, 6, 30)), cheap, limits), QString());

    // The quarter's limit holds for contracts of that quarter only.
    limits.MarketLimits = {{day(2026, 10, 1), 180500}};
    // The rate of 180 stays under the daily cap, which is still in the table, so the result
    // depends on the market limit alone. 31 December is the last day of the quarter that starts on
    // 1 October.
    EXPECT_EQ(CreditLimitProblem(credit(180, day(2026, 12, 31)), {180500, Currency()}, limits), QString());
    EXPECT_EQ(CreditLimitProblem(credit(180, day(2026, 12, 31)), {180501, Currency()}, limits, russian),
              QStringLiteral("Полная стоимость кредита 180,501 % годовых выше рыночного предела 180,500 % годовых "
                             "для договоров 4 квартала 2026 г."));
    // One day past either end of the quarter a cost of 250 % passes, because no row covers those
    // quarters.
    EXPECT_EQ(CreditLimitProblem(credit(180, day(2027, 1, 1)), {250000, Currency()}, limits), QString());
    EXPECT_EQ(CreditLimitProblem(credit(180, day(2026, 9, 30)), {250000, Currency()}, limits), QString());
}

// Daily caps clash when their dates are equal, market limits when their dates fall in the same
// quarter: 1 October and 15 November differ but share the fourth.
TEST(CreditLimits, TableProblems)
{
    TCreditLimits limits;
    limits.DailyRateCaps = {{day(2023, 7, 1), 80}, {day(2023, 7, 1), 100}};
    EXPECT_EQ(CreditLimitsProblem(limits),
              QStringLiteral("В таблице предельных дневных ставок две строки с одной датой."));
    limits.DailyRateCaps = {{day(2023, 7, 1), 0}};
    EXPECT_FALSE(CreditLimitsProblem(limits).isEmpty());
    // A valid cap goes back first, so that the message can only come from the market table.
    limits.DailyRateCaps = {{day(2023, 7, 1), 80}};
    limits.MarketLimits = {{day(2026, 10, 1), 1}, {day(2026, 11, 15), 2}};
    EXPECT_EQ(CreditLimitsProblem(limits),
              QStringLiteral("В таблице рыночных пределов ПСК два предела одного квартала."));
}
