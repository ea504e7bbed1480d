#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <QDate>
#include <QList>
#include <optional>

namespace quorvan {

class TConnection;

// What one day of a month brought: credits issued, money received (payments, ahead sums and the
// penalties paid with them, as the cash day counts it; Penalties is that last part) and the
// schedule's sums due (Annua, as the month forecast counts them).
struct TDayMoney {
    QDate Day;
    Currency Issued, Collected, Forecast;
    Currency Penalties;
};

// The portfolio at a month's end as first worked out: the principal of the active credits and of
// those more than 30 days behind.
struct TMonthEndPortfolio {
    QDate MonthEnd;
    int Credits = 0;
    Currency Principal, Behind30;
};

// The sums by day the office's summary shows, and the month ends' portfolio it keeps once
// worked out (a month that is over is not worked out again each time the summary opens).
class TDashboardQueries {
public:
    explicit TDashboardQueries(TConnection &connection) : m_connection(connection) {}

    // Every day from first to last, each with its own sums (not running totals).
    QList<TDayMoney> MoneyByDay(QDate first, QDate last);
    std::optional<TMonthEndPortfolio> LoadMonthEnd(QDate monthEnd);
    void SaveMonthEnd(const TMonthEndPortfolio &figures);

private:
    TConnection &m_connection;
};

} // namespace quorvan
