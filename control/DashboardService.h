#pragma once

#include "Currency.h"
#include "DashboardQueries.h"
#include "DateTime.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorvan {

class TDataAccessFacade;

// One of the largest overdue amounts: whose it is and how late.
struct TOverdueCredit {
    int DebtorID = -1;
    int CreditID = -1;
    QString Borrower;
    QString ContractNumber;
    int DaysOverdue = 0;
    Currency Overdue;
};

// PAR 30 at a month's end (the last point: today's).
struct TParPoint {
    QDate Day;
    double Par30 = 0;
};

// The office at a glance on a day.
struct TDashboard {
    QDate Today;
    int Credits = 0;
    Currency Principal;
    double Par30 = 0;
    // The month so far and the schedule's whole month; what was received counts the penalties paid
    // (CollectedPenalties of it), as the cash day does.
    Currency Issued, Collected, Forecast;
    Currency CollectedPenalties;
    // Today alone: the same sum as the cash day's receipts.
    Currency TodayCollected, TodayPenalties;
    // Every day of the month with running totals from its first day.
    QList<TDayMoney> RunningByDay;
    // The ends of the eleven months before this one, oldest first, and today.
    QList<TParPoint> Par30Trend;
    // Ten at most, the largest first.
    QList<TOverdueCredit> LargestOverdue;
};

// The summary the office opens the day with: the portfolio, the month's money against its
// forecast, the trend of PAR 30 and the borrowers most behind. A month that is over keeps its
// portfolio as first worked out, so the trend costs one month's work a month.
class TDashboardService {
public:
    static constexpr int TrendMonths = 12;
    static constexpr int LargestCount = 10;

    explicit TDashboardService(TDataAccessFacade &facade) : m_facade(facade) {}

    TDashboard Compute(TDateTime now);
    // PAR 30 at the end of a past month, worked out the first time it is asked for.
    TParPoint MonthEndPar30(QDate monthEnd);

private:
    TDataAccessFacade &m_facade;
};

} // namespace quorvan
