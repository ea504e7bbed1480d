#include "DashboardService.h"

#include "DataAccessFacade.h"
#include "DataSet.h"
#include "PortfolioService.h"

#include <algorithm>

namespace quorvan {

namespace {

double percentOf(Currency part, Currency whole)
{
    return whole.raw() > 0 ? 100.0 * static_cast<double>(part.raw()) / static_cast<double>(whole.raw()) : 0.0;
}

} // namespace

TParPoint TDashboardService::MonthEndPar30(QDate monthEnd)
{
    TDashboardQueries queries(m_facade.Connection);
    std::optional<TMonthEndPortfolio> kept = queries.LoadMonthEnd(monthEnd);
    if (!kept) {
        const TPortfolioAtRisk par = TPortfolioService(m_facade).Compute(DateToDateTime(monthEnd), false);
        TMonthEndPortfolio figures{monthEnd, par.Credits, par.Principal, Currency()};
        for (int b = 2; b < TPortfolioAtRisk::BucketCount; ++b) {
            figures.Behind30 += par.Buckets[static_cast<size_t>(b)].Principal;
        }
        queries.SaveMonthEnd(figures);
        kept = figures;
    }
    return TParPoint{monthEnd, percentOf(kept->Behind30, kept->Principal)};
}

TDashboard TDashboardService::Compute(TDateTime now)
{
    TDashboard result;
    result.Today = DateTimeToDate(now);
    const QDate firstOfMonth(result.Today.year(), result.Today.month(), 1);

    TPortfolioAtRisk par = TPortfolioService(m_facade).Compute(DateToDateTime(result.Today));
    result.Credits = par.Credits;
    result.Principal = par.Principal;
    result.Par30 = par.Par30;
    {
        TDataSet &rows = *par.Rows; // the credits behind only
        const int debtor = rows.FieldIndex(QStringLiteral("DebtorID"));
        const int credit = rows.FieldIndex(QStringLiteral("CreditID"));
        const int surname = rows.FieldIndex(QStringLiteral("Surname"));
        const int name = rows.FieldIndex(QStringLiteral("Name"));
        const int patronymic = rows.FieldIndex(QStringLiteral("PatronymicName"));
        const int contract = rows.FieldIndex(QStringLiteral("ContractNumber"));
        const int days = rows.FieldIndex(QStringLiteral("DaysOverdue"));
        const int overdue = rows.FieldIndex(QStringLiteral("Overdue"));
        std::vector<std::pair<Currency, int>> order;
        order.reserve(static_cast<size_t>(rows.RecordCount()));
        for (int i = 0; i < rows.RecordCount(); ++i) {
            order.emplace_back(rows.Value(i, overdue).AsCurrency(), i);
        }
        // The longer late first among equal amounts, then the list's own order: the same every time.
        const auto larger = [&](const std::pair<Currency, int> &a, const std::pair<Currency, int> &b) {
            if (a.first != b.first) {
                return a.first > b.first;
            }
            const int da = rows.Value(a.second, days).AsInt();
            const int db = rows.Value(b.second, days).AsInt();
            return da != db ? da > db : a.second < b.second;
        };
        const size_t shown = std::min(order.size(), static_cast<size_t>(LargestCount));
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(), larger);
        for (size_t k = 0; k < shown; ++k) {
            const int i = order[k].second;
            TOverdueCredit item;
            item.DebtorID = rows.Value(i, debtor).AsInt();
            item.CreditID = rows.Value(i, credit).AsInt();
            item.Borrower = QStringList{rows.Value(i, surname).AsString(), rows.Value(i, name).AsString(),
                                        rows.Value(i, patronymic).AsString()}
                                .join(u' ')
                                .simplified();
            item.ContractNumber = rows.Value(i, contract).AsString();
            item.DaysOverdue = rows.Value(i, days).AsInt();
            item.Overdue = order[k].first;
            result.LargestOverdue.append(item);
        }
    }

    const QDate lastOfMonth = firstOfMonth.addMonths(1).addDays(-1);
    Currency issued, collected, forecast, penalties;
    for (const TDayMoney &day : TDashboardQueries(m_facade.Connection).MoneyByDay(firstOfMonth, lastOfMonth)) {
        issued += day.Issued;
        collected += day.Collected;
        forecast += day.Forecast;
        penalties += day.Penalties;
        result.RunningByDay.append(TDayMoney{day.Day, issued, collected, forecast, penalties});
        if (day.Day <= result.Today) {
            result.Issued = issued;
            result.Collected = collected;
            result.CollectedPenalties = penalties;
        }
        if (day.Day == result.Today) {
            result.TodayCollected = day.Collected;
            result.TodayPenalties = day.Penalties;
        }
    }
    result.Forecast = forecast;

    for (int back = TrendMonths - 1; back >= 1; --back) {
        result.Par30Trend.append(MonthEndPar30(firstOfMonth.addMonths(-back + 1).addDays(-1)));
    }
    result.Par30Trend.append(TParPoint{result.Today, result.Par30});
    return result;
}

} // namespace quorvan
