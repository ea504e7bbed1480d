#include "DashboardQueries.h"

#include "Connection.h"
#include "PortfolioStore.h"
#include "Query.h"

namespace quorvan {

QList<TDayMoney> TDashboardQueries::MoneyByDay(QDate first, QDate last)
{
    QList<TDayMoney> days;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        days.append(TDayMoney{d, {}, {}, {}, {}});
    }
    // Summed here rather than grouped by the engine: a day is a text prefix on the file and a
    // timestamp on a server, and a month's rows are few and read from the date indexes alone.
    const auto add = [&](const QString &sql, const char *dateColumn, auto apply) {
        TQuery q(m_connection, {sql});
        q.BindDateTime("First", DateToDateTime(first));
        q.BindDateTime("Next", DateToDateTime(last.addDays(1)));
        while (q.Next()) {
            const qint64 index = first.daysTo(DateTimeToDate(q.Value(dateColumn).AsDateTime()));
            if (index >= 0 && index < days.size()) {
                apply(days[static_cast<int>(index)], q);
            }
        }
    };
    add(QStringLiteral("SELECT ContractDate, CreditSize FROM Credits WHERE (ContractDate >= :First) AND "
                       "(ContractDate < :Next)"),
        "ContractDate", [](TDayMoney &day, const TQuery &q) { day.Issued += q.Value("CreditSize").AsCurrency(); });
    add(QStringLiteral("SELECT p.PaymentDate, p.PaymentSum, p.AheadSum, pp.Amount AS Penalty FROM PaymentHistory p "
                       "LEFT JOIN PenaltyPayments pp ON pp.PaymentID = p.PaymentID AND pp.Reversed = 0 "
                       "WHERE (p.PaymentDate >= :First) AND (p.PaymentDate < :Next)"),
        "PaymentDate", [](TDayMoney &day, const TQuery &q) {
            const Currency penalty = q.Value("Penalty").AsCurrency();
            day.Collected += q.Value("PaymentSum").AsCurrency() + q.Value("AheadSum").AsCurrency() + penalty;
            day.Penalties += penalty;
        });
    add(QStringLiteral("SELECT PaymentDate, Annua FROM PaymentSchedule WHERE (PaymentDate >= :First) AND "
                       "(PaymentDate < :Next)"),
        "PaymentDate", [](TDayMoney &day, const TQuery &q) { day.Forecast += q.Value("Annua").AsCurrency(); });
    return days;
}

std::optional<TMonthEndPortfolio> TDashboardQueries::LoadMonthEnd(QDate monthEnd)
{
    TQuery q(m_connection, {QStringLiteral("SELECT Credits, Principal, Behind30 FROM PortfolioMonthEnds WHERE "
                                           "MonthEnd = :MonthEnd")});
    q.BindDateTime("MonthEnd", DateToDateTime(monthEnd));
    if (!q.Next()) {
        return std::nullopt;
    }
    return TMonthEndPortfolio{monthEnd, q.Value("Credits").AsInt(), q.Value("Principal").AsCurrency(),
                              q.Value("Behind30").AsCurrency()};
}

void TDashboardQueries::SaveMonthEnd(const TMonthEndPortfolio &figures)
{
    if (m_connection.IsReadOnly()) {
        return; // worked out again next time: nothing wrong is shown, only later
    }
    TTransaction transaction(m_connection);
    TQuery remove(m_connection, {QStringLiteral("DELETE FROM PortfolioMonthEnds WHERE MonthEnd = :MonthEnd")});
    remove.BindDateTime("MonthEnd", DateToDateTime(figures.MonthEnd));
    remove.Exec();
    TQuery insert(m_connection, {QStringLiteral("INSERT INTO PortfolioMonthEnds (MonthEnd, Credits, Principal, "
                                                "Behind30) VALUES (:MonthEnd, :Credits, :Principal, :Behind30)")});
    insert.BindDateTime("MonthEnd", DateToDateTime(figures.MonthEnd));
    insert.BindInteger("Credits", figures.Credits);
    insert.BindMoney("Principal", figures.Principal);
    insert.BindMoney("Behind30", figures.Behind30);
    insert.Exec();
    transaction.commit();
}

} // namespace quorvan
