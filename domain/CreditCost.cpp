/*
 * Works out the full cost of a credit as a yearly percentage and a sum in rubles, and checks the
 * credit against tables of legal limits. Each payment is placed in whole months and a fraction of
 * a month from the contract date; the monthly rate at which the discounted payments equal the sum
 * issued is found by bisection and multiplied by twelve. The limit checks pick the table row in
 * force on the contract date and return a message for the user, or an empty string when there is
 * nothing to report.
 */
#include "CreditCost.h"

#include <QDate>
#include <cmath>
#include <cstdlib>

namespace quorvan {

namespace {

// Σ DP_k / ((1 + e_k·i)(1 + i)^q_k); falls as i grows over (−1, ∞) while the payments are positive.
struct TPositionedFlow {
    // WholeMonths is q_k and Rest is e_k in the formula above.
    TBasePeriodPosition Position;
    // Negative for the money issued, positive for a payment. It is in raw Currency units, whose
    // scale does not matter because only the sign of the sum is used.
    long double Amount = 0;
};

// At i = 0 each denominator is 1 and the sum is simply payments less the sum issued. Rest lies
// below 1, so for i above -1 no denominator reaches zero.
long double discountedSum(const QList<TPositionedFlow> &flows, long double i)
{
    long double sum = 0;
    for (const TPositionedFlow &flow : flows) {
        sum += flow.Amount / ((1 + flow.Position.Rest * i) * std::pow(1 + i, flow.Position.WholeMonths));
    }
    return sum;
}

// Fixed decimals of a whole count of 10^-decimals, grouped and separated as the locale writes numbers.
QString fixedText(std::int64_t units, int decimals, const QLocale &locale)
{
    std::int64_t scale = 1;
    for (int d = 0; d < decimals; ++d) {
        scale *= 10;
    }
    // The sign is put back at the end, since dividing first would lose it for small values: -5
    // with three decimals has a whole part of 0 but must still show a minus.
    const std::int64_t magnitude = units < 0 ? -units : units;
    QString text = locale.toString(static_cast<qlonglong>(magnitude / scale));
    if (decimals > 0) {
        text += locale.decimalPoint()
                + QStringLiteral("%1").arg(static_cast<qlonglong>(magnitude % scale), decimals, 10, QLatin1Char('0'));
    }
    return units < 0 ? locale.negativeSign() + text : text;
}

QString dateText(TDateTime date, const QLocale &locale)
{
    return locale.toString(DateTimeToDate(date), QLocale::ShortFormat);
}

} // namespace

TBasePeriodPosition BasePeriodPosition(TDateTime contractDate, TDateTime flowDate)
{
    const QDate start = DateTimeToDate(contractDate);
    const QDate flow = DateTimeToDate(flowDate);
    TBasePeriodPosition position;
    // A flow on or before the contract date gets the same default position as the issued sum
    // itself.
    if (flow <= start) {
        return position;
    }
    // Each month's end is counted from the contract date itself, never from the month before: a
    // contract of the 31st has its months end on the 28th of February and again on the 31st of March.
    int q = (flow.year() - start.year()) * 12 + flow.month() - start.month();
    // The difference in calendar months may be one too many when the day has not been reached.
    // From 31 January to 15 March 2023 it is 2, but 31 March is later than the flow, so q becomes
    // 1.
    while (q > 0 && start.addMonths(q) > flow) {
        --q;
    }
    while (start.addMonths(q + 1) <= flow) {
        ++q;
    }
    // The flow now lies at or after periodEnd and before nextEnd, so Rest is at least 0 and below
    // 1. In the same example it is 15 days out of the 31 between 28 February and 31 March.
    const QDate periodEnd = start.addMonths(q);
    const QDate nextEnd = start.addMonths(q + 1);
    position.WholeMonths = q;
    position.Rest =
        static_cast<long double>(periodEnd.daysTo(flow)) / static_cast<long double>(periodEnd.daysTo(nextEnd));
    return position;
}

// The ruble cost is the total paid less the sum issued, and is filled in even when no rate can be
// computed.
TCreditCost FullCreditCost(TDateTime contractDate, Currency issued, const QList<TCashFlow> &payments)
{
    TCreditCost cost;
    cost.Rubles = -issued;
    QList<TPositionedFlow> flows;
    flows.append({TBasePeriodPosition(), -static_cast<long double>(issued.raw())});
    for (const TCashFlow &payment : payments) {
        cost.Rubles += payment.Amount;
        flows.append({BasePeriodPosition(contractDate, payment.Date), static_cast<long double>(payment.Amount.raw())});
    }
    // Without a positive issue and at least one payment there is no equation to solve, so the
    // percentage keeps its initial value.
    if (issued <= Currency() || payments.isEmpty()) {
        return cost;
    }
    // The bracket [lo, hi] always holds the root: the sum is not below zero at lo and not above
    // it at hi. It is widened first (upwards for a cost above zero, towards −1 below), then halved
    // until the two ends meet in the last bits.
    const long double atZero = discountedSum(flows, 0);
    long double lo = 0;
    long double hi = 0;
    // The sum falls as the rate grows, so a surplus at zero means a positive rate and a shortfall
    // a negative one. An exact zero leaves both ends at 0.
    if (atZero > 0) {
        hi = 1;
        // The upper end doubles until the sum is no longer positive; the limit of 1e9 ends the
        // search when that does not happen.
        while (discountedSum(flows, hi) > 0 && hi < 1e9L) {
            lo = hi;
            hi *= 2;
        }
    } else if (atZero < 0) {
        lo = -0.5L;
        // Each step halves the distance to -1, giving -0.5, -0.75, -0.875, and stops just short of
        // it, where the denominators would vanish.
        while (discountedSum(flows, lo) < 0 && lo > -1 + 1e-12L) {
            hi = lo;
            lo = (lo - 1) / 2;
        }
    }
    // A monthly rate to 1e-15 is the yearly percentage to some 1e-12: far below the third decimal.
    for (int step = 0; step < 200 && hi - lo > 1e-15L; ++step) {
        const long double mid = lo + (hi - lo) / 2;
        // Near the precision of long double the midpoint can equal an end, and further halving
        // would change nothing.
        if (mid <= lo || mid >= hi) {
            break;
        }
        if (discountedSum(flows, mid) > 0) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const long double i = lo + (hi - lo) / 2;
    // Twelve monthly rates make the year, without compounding: 0.01 a month is 12 %, stored as
    // 12000 thousandths.
    cost.PercentThousandths = std::llround(i * 12 * 100 * 1000);
    return cost;
}

// Takes the payments from the schedule's Annua column, leaving out rows marked as deleted.
TCreditCost FullCreditCost(const TCredit &credit, const TPaymentSchedule &schedule)
{
    QList<TCashFlow> payments;
    for (const auto &row : schedule) {
        if (!row->Deleted) {
            payments.append({row->PaymentDate, row->Annua});
        }
    }
    return FullCreditCost(credit.ContractDate, credit.CreditSize, payments);
}

QString CostPercentText(std::int64_t thousandths, const QLocale &locale)
{
    return fixedText(thousandths, 3, locale);
}

QString CostText(const TCreditCost &cost, const QLocale &locale)
{
    return QStringLiteral("%1 % годовых (%2)")
        .arg(CostPercentText(cost.PercentThousandths, locale), cost.Rubles.toCurrencyString(locale));
}

// Integer division drops the month to the first of its quarter: August gives (8 - 1) / 3 * 3 + 1 =
// 7, that is 1 July.
TDateTime QuarterStart(TDateTime date)
{
    const QDate day = DateTimeToDate(date);
    return DateToDateTime(QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1));
}

// Picks the latest row that starts no later than the contract date, in whatever order the rows
// stand. The result is empty when all rows start later.
std::optional<TDailyRateCapRow> DailyRateCapFor(const QList<TDailyRateCapRow> &caps, TDateTime contractDate)
{
    std::optional<TDailyRateCapRow> found;
    for (const TDailyRateCapRow &row : caps) {
        if (DateOf(row.From) <= DateOf(contractDate) && (!found || row.From > found->From)) {
            found = row;
        }
    }
    return found;
}

// Both dates are reduced to the quarter's start, so a row may carry any day of its quarter. Unlike
// the daily cap, a limit does not carry over to later quarters.
std::optional<TMarketCostLimitRow> MarketLimitFor(const QList<TMarketCostLimitRow> &limits, TDateTime contractDate)
{
    const TDateTime quarter = QuarterStart(contractDate);
    for (const TMarketCostLimitRow &row : limits) {
        if (QuarterStart(row.QuarterFrom) == quarter) {
            return row;
        }
    }
    return std::nullopt;
}

// Reports one problem at most, with the daily cap checked before the market limit. A table with no
// row for the contract date sets no restriction.
QString CreditLimitProblem(const TCredit &credit, const TCreditCost &cost, const TCreditLimits &limits,
                           const QLocale &locale)
{
    if (const std::optional<TDailyRateCapRow> cap = DailyRateCapFor(limits.DailyRateCaps, credit.ContractDate)) {
        // A year of 365 days at the daily cap: 0,80 % a day allows 292 % a year.
        const std::int64_t yearCapHundredths = static_cast<std::int64_t>(cap->DayRateHundredths) * 365;
        // Both sides are in hundredths of a percent: at a cap of 80 the bound is 29200, so 292 %
        // passes and 293 % is refused.
        if (static_cast<std::int64_t>(credit.YearPercent) * 100 > yearCapHundredths) {
            return QStringLiteral("Ставка %1 % годовых выше предельной: для договоров с %2 не более %3 % в день "
                                  "(%4 % годовых).")
                .arg(credit.YearPercent)
                .arg(dateText(cap->From, locale), fixedText(cap->DayRateHundredths, 2, locale),
                     fixedText(yearCapHundredths, 2, locale));
        }
    }
    if (const std::optional<TMarketCostLimitRow> limit = MarketLimitFor(limits.MarketLimits, credit.ContractDate)) {
        if (cost.PercentThousandths > limit->PercentThousandths) {
            const QDate quarter = DateTimeToDate(QuarterStart(credit.ContractDate));
            return QStringLiteral("Полная стоимость кредита %1 % годовых выше рыночного предела %2 % годовых "
                                  "для договоров %3 квартала %4 г.")
                .arg(CostPercentText(cost.PercentThousandths, locale),
                     CostPercentText(limit->PercentThousandths, locale))
                .arg((quarter.month() - 1) / 3 + 1)
                .arg(quarter.year());
        }
    }
    return QString();
}

// Checks the tables themselves, not a credit: each row needs a date and a positive limit, and no
// two rows may apply from the same date or to the same quarter. Such duplicates would leave the
// lookups to choose by row order.
QString CreditLimitsProblem(const TCreditLimits &limits)
{
    for (int i = 0; i < limits.DailyRateCaps.size(); ++i) {
        const TDailyRateCapRow &row = limits.DailyRateCaps[i];
        if (row.From <= 0 || row.DayRateHundredths <= 0) {
            return QStringLiteral("В таблице предельных дневных ставок у строки %1 нет даты или ставки.").arg(i + 1);
        }
        // Comparing with earlier rows alone covers each pair once.
        for (int j = 0; j < i; ++j) {
            if (DateOf(limits.DailyRateCaps[j].From) == DateOf(row.From)) {
                return QStringLiteral("В таблице предельных дневных ставок две строки с одной датой.");
            }
        }
    }
    for (int i = 0; i < limits.MarketLimits.size(); ++i) {
        const TMarketCostLimitRow &row = limits.MarketLimits[i];
        if (row.QuarterFrom <= 0 || row.PercentThousandths <= 0) {
            return QStringLiteral("В таблице рыночных пределов ПСК у строки %1 нет квартала или предела.").arg(i + 1);
        }
        for (int j = 0; j < i; ++j) {
            if (QuarterStart(limits.MarketLimits[j].QuarterFrom) == QuarterStart(row.QuarterFrom)) {
                return QStringLiteral("В таблице рыночных пределов ПСК два предела одного квартала.");
            }
        }
    }
    return QString();
}

} // namespace quorvan
