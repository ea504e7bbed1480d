// The cash book's own orders and figures, beside the payments and expense orders it also reads.

#include "CashBookStore.h"

#include "Connection.h"
#include "PaymentStore.h"
#include "Query.h"

namespace quorvan {

int TCashBookStore::TakeReceiptNumber()
{
    if (m_connection.IsServer()) {
        // The payments' own counter: its row lock makes a second workstation wait.
        TQuery q(m_connection,
                 {QStringLiteral("UPDATE OrderNumbers SET LastNumber = LastNumber + 1 RETURNING LastNumber")});
        return q.Next() ? q.Value("LastNumber").AsInt() : 0;
    }
    TQuery q(m_connection, {QStringLiteral("SELECT " QUORVAN_HIGHEST_RECEIPT " AS number")});
    return q.Next() ? q.Value("number").AsInt() + 1 : 1;
}

void TCashBookStore::InsertOrder(const TCashOrder &order)
{
    TQuery q(m_connection,
             {QStringLiteral("INSERT INTO CashOrders (Kind, OrderNumber, OrderDate, Basis, Person, Account, Amount, "
                             "Login)"),
              QStringLiteral("VALUES (:Kind, :Number, :Date, :Basis, :Person, :Account, :Amount, :Login)")});
    q.BindInteger("Kind", order.Type);
    q.BindInteger("Number", order.OrderNumber);
    q.BindDateTime("Date", order.OrderDate);
    q.BindString("Basis", order.Basis);
    q.BindString("Person", order.Person);
    q.BindString("Account", order.Account);
    q.BindMoney("Amount", order.Amount);
    q.BindString("Login", order.Login);
    q.Exec();
}

QList<TCashOrder> TCashBookStore::OrdersBetween(TDateTime from, TDateTime to)
{
    TQuery q(m_connection, {QStringLiteral("SELECT * FROM CashOrders WHERE OrderDate >= :From AND OrderDate < :To "
                                           "ORDER BY Kind, OrderNumber")});
    q.BindDateTime("From", from);
    q.BindDateTime("To", to);
    QList<TCashOrder> orders;
    while (q.Next()) {
        orders.append({q.Value("Kind").AsInt() == 1 ? TCashOrder::Expense : TCashOrder::Receipt,
                       q.Value("OrderNumber").AsInt(), q.Value("OrderDate").AsDateTime(), q.Value("Basis").AsString(),
                       q.Value("Person").AsString(), q.Value("Account").AsString(), q.Value("Amount").AsCurrency(),
                       q.Value("Login").AsString()});
    }
    return orders;
}

std::optional<TCashBookStart> TCashBookStore::LoadStart()
{
    TQuery q(m_connection, {QStringLiteral("SELECT StartDate, Amount FROM CashBookStart")});
    if (!q.Next()) {
        return std::nullopt;
    }
    return TCashBookStart{q.Value("StartDate").AsDateTime(), q.Value("Amount").AsCurrency()};
}

void TCashBookStore::SaveStart(const TCashBookStart &start)
{
    TTransaction transaction(m_connection);
    TQuery(m_connection, {QStringLiteral("DELETE FROM CashBookStart")}).Exec();
    TQuery q(m_connection, {QStringLiteral("INSERT INTO CashBookStart (StartDate, Amount) VALUES (:Date, :Amount)")});
    q.BindDateTime("Date", DateOf(start.Date));
    q.BindMoney("Amount", start.Amount);
    q.Exec();
    transaction.commit();
}

QList<TCashLimitRow> TCashBookStore::LoadLimits()
{
    TQuery q(m_connection, {QStringLiteral("SELECT DateFrom, Amount FROM CashLimits ORDER BY DateFrom")});
    QList<TCashLimitRow> limits;
    while (q.Next()) {
        limits.append({q.Value("DateFrom").AsDateTime(), q.Value("Amount").AsCurrency()});
    }
    return limits;
}

void TCashBookStore::SaveLimits(const QList<TCashLimitRow> &limits)
{
    TTransaction transaction(m_connection);
    TQuery(m_connection, {QStringLiteral("DELETE FROM CashLimits")}).Exec();
    for (const TCashLimitRow &row : limits) {
        TQuery q(m_connection, {QStringLiteral("INSERT INTO CashLimits (DateFrom, Amount) VALUES (:Date, :Amount)")});
        q.BindDateTime("Date", DateOf(row.From));
        q.BindMoney("Amount", row.Amount);
        q.Exec();
    }
    transaction.commit();
}

QList<TCashDayEntry> TCashBookStore::ReceiptsUndoneLater(TDateTime day)
{
    const TDateTime start = DateOf(day);
    TQuery q(m_connection,
             {QStringLiteral("SELECT r.OrderNumber, r.PaymentDate, r.ReversedAt, IfNull(r.PaymentSum, 0) + "
                             "IfNull(r.AheadSum, 0) + IfNull(pp.Amount, 0) AS Total, r.Reason, d.Surname, d.Name, "
                             "d.PatronymicName, c.ContractNumber, c.ContractDate"),
              QStringLiteral("FROM PaymentReversals r LEFT JOIN PenaltyPayments pp ON pp.PaymentID = r.PaymentID "
                             "LEFT JOIN Credits c ON c.CreditID = r.CreditID "
                             "LEFT JOIN Debtors d ON d.DebtorID = c.DebtorID"),
              QStringLiteral("WHERE r.PaymentDate >= :Start AND r.PaymentDate < :End AND r.ReversedAt >= :End "
                             "ORDER BY r.OrderNumber")});
    q.BindDateTime("Start", start);
    q.BindDateTime("End", start + 1);
    QList<TCashDayEntry> entries;
    while (q.Next()) {
        const QString person =
            QStringLiteral("%1 %2 %3")
                .arg(q.Value("Surname").AsString(), q.Value("Name").AsString(), q.Value("PatronymicName").AsString())
                .simplified();
        // The moment is the undoing's: the sheet names the day the correction was made.
        entries.append({TCashDayEntry::ReversedReceipt, q.Value("OrderNumber").AsInt(),
                        q.Value("ReversedAt").AsDateTime(), person, q.Value("ContractNumber").AsString(),
                        q.Value("ContractDate").AsDateTime(), q.Value("Total").AsCurrency(),
                        q.Value("Reason").AsString(), QString(), QString()});
    }
    return entries;
}

QList<TCashMovement> TCashBookStore::Movements(TDateTime from, TDateTime to)
{
    QList<TCashMovement> movements;
    const auto read = [&](const QString &sql, bool received) {
        TQuery q(m_connection, {sql});
        q.BindDateTime("From", from);
        q.BindDateTime("To", to);
        while (q.Next()) {
            const Currency amount = q.Value("Amount").AsCurrency();
            movements.append(
                {q.Value("Moment").AsDateTime(), received ? amount : Currency(), received ? Currency() : amount});
        }
    };
    read(QStringLiteral("SELECT p.PaymentDate AS Moment, IfNull(p.PaymentSum, 0) + IfNull(p.AheadSum, 0) + "
                        "IfNull(pp.Amount, 0) AS Amount FROM PaymentHistory p LEFT JOIN PenaltyPayments pp "
                        "ON pp.PaymentID = p.PaymentID AND pp.Reversed = 0 "
                        "WHERE p.PaymentDate >= :From AND p.PaymentDate < :To"),
         true);
    read(QStringLiteral("SELECT o.OrderDate AS Moment, o.Amount FROM ExpenseOrders o JOIN Credits c "
                        "ON c.CreditID = o.CreditID WHERE o.OrderDate >= :From AND o.OrderDate < :To"),
         false);
    read(QStringLiteral("SELECT OrderDate AS Moment, Amount FROM CashOrders WHERE Kind = 0 "
                        "AND OrderDate >= :From AND OrderDate < :To"),
         true);
    read(QStringLiteral("SELECT OrderDate AS Moment, Amount FROM CashOrders WHERE Kind = 1 "
                        "AND OrderDate >= :From AND OrderDate < :To"),
         false);
    // An undone receipt moves no money, but its day had an order written.
    read(QStringLiteral("SELECT PaymentDate AS Moment, 0 AS Amount FROM PaymentReversals "
                        "WHERE PaymentDate >= :From AND PaymentDate < :To"),
         true);
    return movements;
}

} // namespace quorvan
