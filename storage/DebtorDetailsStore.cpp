#include "DebtorDetailsStore.h"

#include "Connection.h"
#include "DataAccessFacade.h"
#include "Query.h"

namespace quorvan {

void TDebtorDetailsStore::EnsureTable()
{
    // Asked first with a read: only a database without the table takes the write lock, once.
    {
        TQuery q(m_connection,
                 {m_connection.IsServer()
                      ? QStringLiteral(
                          "SELECT count(*) AS n FROM information_schema.tables WHERE table_name = 'debtordetails' "
                          "AND table_schema = current_schema()")
                      : QStringLiteral(
                          "SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name = 'DebtorDetails'")});
        if (q.Next() && q.Value("n").AsInt() == 1) {
            return;
        }
    }
    RunRetrying(m_connection, [this] {
        TTransaction transaction(m_connection);
        TQuery(m_connection,
               {m_connection.IsServer()
                    ? QStringLiteral("CREATE TABLE IF NOT EXISTS DebtorDetails (DebtorID integer PRIMARY KEY, "
                                     "BirthDate timestamp(3), INN text)")
                    : QStringLiteral("CREATE TABLE IF NOT EXISTS DebtorDetails (DebtorID INTEGER PRIMARY KEY, "
                                     "BirthDate DATETIME, INN TEXT)")})
            .Exec();
        transaction.commit();
    });
}

void TDebtorDetailsStore::Load(TDebtor *debtor)
{
    if (!debtor) {
        return;
    }
    EnsureTable();
    debtor->BirthDate = 0;
    debtor->INN.clear();
    TQuery q(m_connection, {QStringLiteral("SELECT BirthDate, INN FROM DebtorDetails WHERE DebtorID = :DebtorID")});
    q.BindInteger("DebtorID", debtor->GetID());
    if (q.Next()) {
        debtor->BirthDate = q.Value("BirthDate").IsNull() ? 0 : q.Value("BirthDate").AsDateTime();
        debtor->INN = q.Value("INN").AsString();
    }
}

void TDebtorDetailsStore::Save(const TDebtor &debtor)
{
    EnsureTable();
    TTransaction transaction(m_connection);
    Delete(debtor.GetID());
    if (debtor.BirthDate != 0 || !debtor.INN.isEmpty()) {
        TQuery q(m_connection,
                 {QStringLiteral(
                     "INSERT INTO DebtorDetails (DebtorID, BirthDate, INN) VALUES (:DebtorID, :BirthDate, :INN)")});
        q.BindInteger("DebtorID", debtor.GetID());
        if (debtor.BirthDate != 0) {
            q.BindDateTime("BirthDate", debtor.BirthDate);
        } else {
            q.BindNull("BirthDate");
        }
        q.BindString("INN", debtor.INN);
        q.Exec();
    }
    transaction.commit();
}

void TDebtorDetailsStore::Delete(int debtorId)
{
    EnsureTable();
    TQuery q(m_connection, {QStringLiteral("DELETE FROM DebtorDetails WHERE DebtorID = :DebtorID")});
    q.BindInteger("DebtorID", debtorId);
    q.Exec();
}

} // namespace quorvan
