#include "TableExportQueries.h"

#include "Exceptions.h"
#include "Query.h"

namespace quorvan {

namespace {

// The statement of each table; the names are fixed here, never taken from outside.
QStringList statementOf(const QString &table)
{
    if (table == QLatin1String("debtors")) {
        return {QStringLiteral(
            "SELECT DebtorID, Surname, Name, PatronymicName, Telephone, PostCode, Region, District, City, "
            "Street, Building, Flat, PassportSeries, PassportNumber, PassportInfo, DelayCount, "
            "ActiveDelayCount FROM Debtors ORDER BY DebtorID")};
    }
    if (table == QLatin1String("credits")) {
        return {QStringLiteral(
                    "SELECT Credits.CreditID, Credits.DebtorID, Debtors.Surname, Debtors.Name, Debtors.PatronymicName, "
                    "Credits.ContractNumber, Credits.ContractDate, Credits.CreditSize, Credits.CreditPeriod, "
                    "Credits.YearPercent, Credits.PaymentDay, Credits.FullMustBePaymentSum, Credits.PaymentsSum, "
                    "Credits.DelayCount, Credits.ActiveDelayCount"),
                QStringLiteral(
                    "FROM Credits LEFT JOIN Debtors ON Debtors.DebtorID = Credits.DebtorID ORDER BY Credits.CreditID")};
    }
    if (table == QLatin1String("schedule")) {
        return {
            QStringLiteral("SELECT PaymentSchedule.ScheduleID, PaymentSchedule.CreditID, Credits.ContractNumber, "
                           "PaymentSchedule.PaymentDate, PaymentSchedule.Balance, PaymentSchedule.MustBePaymentSum, "
                           "PaymentSchedule.PayingOff, PaymentSchedule.CreditPercents, PaymentSchedule.Annua, "
                           "PaymentSchedule.WasDelay, PaymentSchedule.ActiveDelay"),
            QStringLiteral("FROM PaymentSchedule LEFT JOIN Credits ON Credits.CreditID = PaymentSchedule.CreditID "
                           "ORDER BY PaymentSchedule.ScheduleID")};
    }
    if (table == QLatin1String("payments")) {
        return {QStringLiteral("SELECT PaymentHistory.PaymentID, PaymentHistory.OrderNumber, PaymentHistory.CreditID, "
                               "Credits.ContractNumber, PaymentHistory.PaymentDate, PaymentHistory.PaymentSum, "
                               "PaymentHistory.AheadSum"),
                QStringLiteral("FROM PaymentHistory LEFT JOIN Credits ON Credits.CreditID = PaymentHistory.CreditID "
                               "ORDER BY PaymentHistory.PaymentID")};
    }
    throw Exception(QStringLiteral("Неизвестная таблица %1. Известны: %2.")
                        .arg(table, TTableExportQueries::Tables().join(QStringLiteral(", "))));
}

const char *tableName(const QString &table)
{
    return table == QLatin1String("debtors")    ? "Debtors"
           : table == QLatin1String("credits")  ? "Credits"
           : table == QLatin1String("schedule") ? "PaymentSchedule"
                                                : "PaymentHistory";
}

} // namespace

QStringList TTableExportQueries::Tables()
{
    return {QStringLiteral("debtors"), QStringLiteral("credits"), QStringLiteral("schedule"),
            QStringLiteral("payments")};
}

qint64 TTableExportQueries::Count(const QString &table)
{
    statementOf(table); // refuses an unknown name
    TQuery q(m_connection, {QStringLiteral("SELECT count(*) AS N FROM %1").arg(QLatin1String(tableName(table)))});
    return q.Next() ? q.Value("N").AsInteger() : 0;
}

void TTableExportQueries::Read(const QString &table, const std::function<void(const std::vector<Column> &)> &columns,
                               const std::function<bool(const std::vector<TFieldValue> &)> &row)
{
    TQuery q(m_connection, statementOf(table));
    bool first = true;
    std::vector<TFieldValue> values;
    while (q.Next()) {
        if (first) {
            std::vector<Column> described;
            for (int c = 0; c < q.ColumnCount(); ++c) {
                described.push_back({q.ColumnName(c), q.ColumnKind(c)});
            }
            columns(described);
            values.resize(described.size());
            first = false;
        }
        for (int c = 0; c < static_cast<int>(values.size()); ++c) {
            values[static_cast<size_t>(c)] = q.Value(c);
        }
        if (!row(values)) {
            return;
        }
    }
    if (first) {
        // An empty table still gets its titles.
        std::vector<Column> described;
        for (int c = 0; c < q.ColumnCount(); ++c) {
            described.push_back({q.ColumnName(c), q.ColumnKind(c)});
        }
        columns(described);
    }
}

} // namespace quorvan
