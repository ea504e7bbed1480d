#include "DebtorDetailsStore.h"

#include "Connection.h"
#include "DataAccessFacade.h"
#include "Query.h"

namespace quorvan {

void TDebtorDetailsStore::Load(TDebtor *debtor)
{
    if (!debtor) {
        return;
    }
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
    TQuery q(m_connection, {QStringLiteral("DELETE FROM DebtorDetails WHERE DebtorID = :DebtorID")});
    q.BindInteger("DebtorID", debtorId);
    q.Exec();
}

} // namespace quorvan
