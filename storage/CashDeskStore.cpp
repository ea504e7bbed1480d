// The cash desk's documents and the law's limits are kept beside the credits' own tables, never in them.

#include "CashDeskStore.h"

#include "Connection.h"
#include "PenaltyStore.h"
#include "Query.h"

#include <algorithm>
#include <iterator>

namespace quorvan {

namespace {

int countOf(TConnection &connection, const QString &sql)
{
    TQuery q(connection, {sql});
    return q.Next() ? q.Value("n").AsInt() : 0;
}

QString fullName(const TQuery &q)
{
    return QStringLiteral("%1 %2 %3")
        .arg(q.Value("Surname").AsString(), q.Value("Name").AsString(), q.Value("PatronymicName").AsString())
        .simplified();
}

} // namespace

bool TCashDeskStore::Present()
{
    return countOf(m_connection,
                   m_connection.IsServer()
                       ? QStringLiteral("SELECT count(*) AS n FROM information_schema.tables WHERE "
                                        "table_schema = current_schema() AND table_name IN ('creditissues', "
                                        "'expenseorders', 'expenseordercounter', 'cashdeskstaff', 'dailyratecaps', "
                                        "'marketcostlimits')")
                       : QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name IN "
                                        "('CreditIssues', 'ExpenseOrders', 'ExpenseOrderCounter', 'CashDeskStaff', "
                                        "'DailyRateCaps', 'MarketCostLimits')"))
           == 6;
}

void TCashDeskStore::SaveIssue(int creditId, const TCreditIssue &issue)
{
    TQuery q(m_connection, {QStringLiteral("INSERT INTO CreditIssues (CreditID, Method, CostThousandths, CostRubles)"),
                            QStringLiteral("VALUES (:CreditID, :Method, :Cost, :Rubles)"),
                            QStringLiteral("ON CONFLICT (CreditID) DO UPDATE SET Method = excluded.Method, "
                                           "CostThousandths = excluded.CostThousandths, "
                                           "CostRubles = excluded.CostRubles")});
    q.BindInteger("CreditID", creditId);
    q.BindInteger("Method", static_cast<int>(issue.Method));
    q.BindInteger("Cost", issue.Cost.PercentThousandths);
    q.BindMoney("Rubles", issue.Cost.Rubles);
    q.Exec();
}

std::optional<TCreditIssue> TCashDeskStore::LoadIssue(int creditId)
{
    TQuery q(m_connection, {QStringLiteral("SELECT Method, CostThousandths, CostRubles FROM CreditIssues "
                                           "WHERE CreditID = :CreditID")});
    q.BindInteger("CreditID", creditId);
    if (!q.Next()) {
        return std::nullopt;
    }
    TCreditIssue issue;
    issue.Method = q.Value("Method").AsInt() == 1 ? TIssueMethod::Transfer : TIssueMethod::Cash;
    issue.Cost.PercentThousandths = q.Value("CostThousandths").AsInteger();
    issue.Cost.Rubles = q.Value("CostRubles").AsCurrency();
    return issue;
}

int TCashDeskStore::TakeOrderNumber()
{
    // The counter's one row is written first: on a server the row lock makes a second workstation
    // wait for this transaction, on a file the write lock does.
    TTransaction transaction(m_connection);
    TQuery(m_connection, {QStringLiteral("UPDATE ExpenseOrderCounter SET LastNumber = LastNumber + 1")}).Exec();
    TQuery q(m_connection, {QStringLiteral("SELECT LastNumber FROM ExpenseOrderCounter")});
    const int number = q.Next() ? q.Value("LastNumber").AsInt() : 0;
    transaction.commit();
    return number;
}

void TCashDeskStore::InsertOrder(const TExpenseOrder &order)
{
    TQuery q(m_connection,
             {QStringLiteral("INSERT INTO ExpenseOrders (OrderNumber, OrderDate, CreditID, Amount, Cashier)"),
              QStringLiteral("VALUES (:Number, :Date, :CreditID, :Amount, :Cashier)")});
    q.BindInteger("Number", order.OrderNumber);
    q.BindDateTime("Date", order.OrderDate);
    q.BindInteger("CreditID", order.CreditID);
    q.BindMoney("Amount", order.Amount);
    // Nobody named (an office without users) is no value, as on an order made before the column.
    if (order.Cashier.isEmpty()) {
        q.BindNull("Cashier");
    } else {
        q.BindString("Cashier", order.Cashier);
    }
    q.Exec();
}

std::optional<TExpenseOrder> TCashDeskStore::OrderOfCredit(int creditId)
{
    TQuery q(m_connection, {QStringLiteral("SELECT OrderNumber, OrderDate, Amount, Cashier FROM ExpenseOrders "
                                           "WHERE CreditID = :CreditID ORDER BY OrderNumber")});
    q.BindInteger("CreditID", creditId);
    if (!q.Next()) {
        return std::nullopt;
    }
    return TExpenseOrder{q.Value("OrderNumber").AsInt(), q.Value("OrderDate").AsDateTime(), creditId,
                         q.Value("Amount").AsCurrency(), q.Value("Cashier").AsString()};
}

void TCashDeskStore::DeleteCredit(int creditId)
{
    TTransaction transaction(m_connection);
    for (const char *table : {"CreditIssues", "ExpenseOrders"}) {
        TQuery q(m_connection, {QStringLiteral("DELETE FROM %1 WHERE CreditID = :CreditID").arg(QLatin1String(table))});
        q.BindInteger("CreditID", creditId);
        q.Exec();
    }
    transaction.commit();
}

TCashDeskStaff TCashDeskStore::LoadStaff()
{
    TCashDeskStaff staff;
    TQuery q(m_connection, {QStringLiteral("SELECT ChiefAccountant, Cashier FROM CashDeskStaff")});
    if (q.Next()) {
        staff.ChiefAccountant = q.Value("ChiefAccountant").AsString();
        staff.Cashier = q.Value("Cashier").AsString();
    }
    return staff;
}

void TCashDeskStore::SaveStaff(const TCashDeskStaff &staff)
{
    TTransaction transaction(m_connection);
    TQuery(m_connection, {QStringLiteral("DELETE FROM CashDeskStaff")}).Exec();
    TQuery q(m_connection,
             {QStringLiteral("INSERT INTO CashDeskStaff (ChiefAccountant, Cashier) VALUES (:Chief, :Cashier)")});
    q.BindString("Chief", staff.ChiefAccountant);
    q.BindString("Cashier", staff.Cashier);
    q.Exec();
    transaction.commit();
}

TCreditLimits TCashDeskStore::LoadLimits()
{
    TCreditLimits limits;
    {
        TQuery q(m_connection,
                 {QStringLiteral("SELECT DateFrom, DayRateHundredths FROM DailyRateCaps ORDER BY DateFrom")});
        while (q.Next()) {
            limits.DailyRateCaps.append({q.Value("DateFrom").AsDateTime(), q.Value("DayRateHundredths").AsInt()});
        }
    }
    TQuery q(m_connection,
             {QStringLiteral("SELECT QuarterFrom, PercentThousandths FROM MarketCostLimits ORDER BY QuarterFrom")});
    while (q.Next()) {
        limits.MarketLimits.append({q.Value("QuarterFrom").AsDateTime(), q.Value("PercentThousandths").AsInteger()});
    }
    return limits;
}

void TCashDeskStore::SaveLimits(const TCreditLimits &limits)
{
    TTransaction transaction(m_connection);
    TQuery(m_connection, {QStringLiteral("DELETE FROM DailyRateCaps")}).Exec();
    TQuery(m_connection, {QStringLiteral("DELETE FROM MarketCostLimits")}).Exec();
    for (const TDailyRateCapRow &row : limits.DailyRateCaps) {
        TQuery q(m_connection, {QStringLiteral("INSERT INTO DailyRateCaps (DateFrom, DayRateHundredths) "
                                               "VALUES (:DateFrom, :Rate)")});
        q.BindDateTime("DateFrom", DateOf(row.From));
        q.BindInteger("Rate", row.DayRateHundredths);
        q.Exec();
    }
    for (const TMarketCostLimitRow &row : limits.MarketLimits) {
        TQuery q(m_connection, {QStringLiteral("INSERT INTO MarketCostLimits (QuarterFrom, PercentThousandths) "
                                               "VALUES (:QuarterFrom, :Limit)")});
        q.BindDateTime("QuarterFrom", QuarterStart(row.QuarterFrom));
        q.BindInteger("Limit", row.PercentThousandths);
        q.Exec();
    }
    transaction.commit();
}

QList<TCashDayEntry> TCashDeskStore::CashDay(TDateTime day)
{
    const TDateTime start = DateOf(day);
    const TDateTime end = start + 1;
    QList<TCashDayEntry> entries;
    {
        TQuery q(m_connection,
                 {QStringLiteral("SELECT p.OrderNumber, p.PaymentDate, IfNull(p.PaymentSum, 0) + IfNull(p.AheadSum, 0) "
                                 "+ IfNull(pp.Amount, 0) AS Total, d.Surname, d.Name, d.PatronymicName, "
                                 "c.ContractNumber, c.ContractDate"),
                  QStringLiteral("FROM PaymentHistory p LEFT JOIN PenaltyPayments pp ON pp.PaymentID = p.PaymentID "
                                 "AND pp.Reversed = 0 JOIN Credits c ON c.CreditID = p.CreditID "
                                 "JOIN Debtors d ON d.DebtorID = c.DebtorID"),
                  QStringLiteral("WHERE p.PaymentDate >= :Start AND p.PaymentDate < :End ORDER BY p.OrderNumber")});
        q.BindDateTime("Start", start);
        q.BindDateTime("End", end);
        while (q.Next()) {
            entries.append({TCashDayEntry::Receipt, q.Value("OrderNumber").AsInt(), q.Value("PaymentDate").AsDateTime(),
                            fullName(q), q.Value("ContractNumber").AsString(), q.Value("ContractDate").AsDateTime(),
                            q.Value("Total").AsCurrency(), QString(), QString(), QString()});
        }
    }
    {
        TQuery q(m_connection,
                 {QStringLiteral("SELECT o.OrderNumber, o.OrderDate, o.Amount, d.Surname, d.Name, d.PatronymicName, "
                                 "c.ContractNumber, c.ContractDate"),
                  QStringLiteral("FROM ExpenseOrders o JOIN Credits c ON c.CreditID = o.CreditID "
                                 "JOIN Debtors d ON d.DebtorID = c.DebtorID"),
                  QStringLiteral("WHERE o.OrderDate >= :Start AND o.OrderDate < :End ORDER BY o.OrderNumber")});
        q.BindDateTime("Start", start);
        q.BindDateTime("End", end);
        while (q.Next()) {
            entries.append({TCashDayEntry::Expense, q.Value("OrderNumber").AsInt(), q.Value("OrderDate").AsDateTime(),
                            fullName(q), q.Value("ContractNumber").AsString(), q.Value("ContractDate").AsDateTime(),
                            q.Value("Amount").AsCurrency(), QString(), QString(), QString()});
        }
    }
    {
        TQuery q(m_connection, {QStringLiteral("SELECT Kind, OrderNumber, OrderDate, Basis, Person, Account, Amount "
                                               "FROM CashOrders WHERE OrderDate >= :Start AND OrderDate < :End")});
        q.BindDateTime("Start", start);
        q.BindDateTime("End", end);
        while (q.Next()) {
            TCashDayEntry entry{q.Value("Kind").AsInt() == 1 ? TCashDayEntry::Expense : TCashDayEntry::Receipt,
                                q.Value("OrderNumber").AsInt(),
                                q.Value("OrderDate").AsDateTime(),
                                q.Value("Person").AsString(),
                                QString(),
                                0,
                                q.Value("Amount").AsCurrency(),
                                QString(),
                                q.Value("Basis").AsString(),
                                q.Value("Account").AsString()};
            entries.append(entry);
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TCashDayEntry &a, const TCashDayEntry &b) {
        return a.Type != b.Type ? a.Type < b.Type : a.OrderNumber < b.OrderNumber;
    });
    {
        TQuery q(m_connection,
                 {QStringLiteral("SELECT r.OrderNumber, r.PaymentDate, IfNull(r.PaymentSum, 0) + IfNull(r.AheadSum, 0) "
                                 "+ IfNull(pp.Amount, 0) AS Total, r.Reason, d.Surname, d.Name, d.PatronymicName, "
                                 "c.ContractNumber, c.ContractDate"),
                  QStringLiteral("FROM PaymentReversals r LEFT JOIN PenaltyPayments pp ON pp.PaymentID = r.PaymentID "
                                 "LEFT JOIN Credits c ON c.CreditID = r.CreditID "
                                 "LEFT JOIN Debtors d ON d.DebtorID = c.DebtorID"),
                  QStringLiteral("WHERE r.ReversedAt >= :Start AND r.ReversedAt < :End ORDER BY r.OrderNumber")});
        q.BindDateTime("Start", start);
        q.BindDateTime("End", end);
        while (q.Next()) {
            entries.append({TCashDayEntry::ReversedReceipt, q.Value("OrderNumber").AsInt(),
                            q.Value("PaymentDate").AsDateTime(), fullName(q), q.Value("ContractNumber").AsString(),
                            q.Value("ContractDate").AsDateTime(), q.Value("Total").AsCurrency(),
                            q.Value("Reason").AsString(), QString(), QString()});
        }
    }
    return entries;
}

} // namespace quorvan
