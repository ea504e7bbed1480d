#include "DebtorSearchQueries.h"

#include "Query.h"

namespace quorvan {

void TDebtorSearchQueries::ReadDebtors(const std::function<void(const DebtorRow &)> &row)
{
    TQuery q(m_connection,
             {QStringLiteral("SELECT DebtorID, PassportSeries, PassportNumber, Telephone, Region, District, City, "
                             "Street, Building, Flat FROM Debtors")});
    DebtorRow r;
    while (q.Next()) {
        r.DebtorID = q.Value(0).AsInt();
        r.PassportSeries = q.Value(1).AsString();
        r.PassportNumber = q.Value(2).AsString();
        r.Telephone = q.Value(3).AsString();
        r.Region = q.Value(4).AsString();
        r.District = q.Value(5).AsString();
        r.City = q.Value(6).AsString();
        r.Street = q.Value(7).AsString();
        r.Building = q.Value(8).AsString();
        r.Flat = q.Value(9).AsString();
        row(r);
    }
}

void TDebtorSearchQueries::ReadContracts(const std::function<void(int, const QString &)> &row)
{
    TQuery q(m_connection, {QStringLiteral("SELECT DebtorID, ContractNumber FROM Credits")});
    while (q.Next()) {
        row(q.Value(0).AsInt(), q.Value(1).AsString());
    }
}

} // namespace quorvan
