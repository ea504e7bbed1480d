#pragma once

#include "DomainObjects.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvan {

// The full cost of a credit as the consumer-credit law has it printed on the contract: a yearly
// percentage with three decimals (kept as thousandths of a percent, 20000 = 20,000 %) and the
// money the borrower pays beyond the amount lent.
struct TCreditCost {
    std::int64_t PercentThousandths = 0;
    Currency Rubles;
};

// One payment of the borrower on its date.
struct TCashFlow {
    TDateTime Date = 0;
    Currency Amount;
};

// Where a flow falls against the contract date in the law's monthly base period: q whole months
// (the contract's day of the month, lowered to a shorter month's last day, counted each time from
// the contract date) and the rest e, the days past the q-th month's end over the days of the month
// that follows it (0 <= e < 1).
struct TBasePeriodPosition {
    int WholeMonths = 0;
    long double Rest = 0;
};
TBasePeriodPosition BasePeriodPosition(TDateTime contractDate, TDateTime flowDate);

// The cost of lending `issued` on the contract date against the payments: the monthly rate i that
// brings the flows' discounted sum to zero, found by bisection on a bracket (the sum falls as i
// grows), times 12 and 100, rounded half away from zero to the thousandth.
TCreditCost FullCreditCost(TDateTime contractDate, Currency issued, const QList<TCashFlow> &payments);
// The same over a credit's live schedule rows.
TCreditCost FullCreditCost(const TCredit &credit, const TPaymentSchedule &schedule);

// "20,000" in the locale's number form.
QString CostPercentText(std::int64_t thousandths, const QLocale &locale = QLocale());
// "20,000 % годовых (11 161,41 ₽)".
QString CostText(const TCreditCost &cost, const QLocale &locale = QLocale());

// The highest interest a day the law allows for contracts from a date on (hundredths of a percent
// a day: 80 = 0,80 %).
struct TDailyRateCapRow {
    TDateTime From = 0;
    int DayRateHundredths = 0;
};

// The market limit of the full cost the office takes from the regulator's figures for the quarter
// that begins on QuarterFrom (thousandths of a percent a year).
struct TMarketCostLimitRow {
    TDateTime QuarterFrom = 0;
    std::int64_t PercentThousandths = 0;
};

struct TCreditLimits {
    QList<TDailyRateCapRow> DailyRateCaps;
    QList<TMarketCostLimitRow> MarketLimits;
};

// The first day of the quarter the date falls in.
TDateTime QuarterStart(TDateTime date);
// The cap row in force on the contract date (the latest one not after it), or none.
std::optional<TDailyRateCapRow> DailyRateCapFor(const QList<TDailyRateCapRow> &caps, TDateTime contractDate);
// The limit entered for the quarter of the contract date, or none.
std::optional<TMarketCostLimitRow> MarketLimitFor(const QList<TMarketCostLimitRow> &limits, TDateTime contractDate);
// Why a credit of this rate and cost may not be contracted on its date; empty when it may. A year
// rate passes the daily cap while it is at most 365 days of it.
QString CreditLimitProblem(const TCredit &credit, const TCreditCost &cost, const TCreditLimits &limits,
                           const QLocale &locale = QLocale());
// Why the table cannot be stored as given (a row without a date or figure, two rows of one date or
// quarter); empty when it can.
QString CreditLimitsProblem(const TCreditLimits &limits);

} // namespace quorvan
