#pragma once

#include "DomainObjects.h"

namespace quorvan {

class TConnection;

// A borrower's date of birth and taxpayer number, kept in a table of their own beside Debtors
// (DebtorDetails: DebtorID, BirthDate, INN). A file or server database made before it gets the
// table on first use; nothing else changes.
class TDebtorDetailsStore {
public:
    explicit TDebtorDetailsStore(TConnection &connection) : m_connection(connection) {}

    // Fills the debtor's BirthDate and INN (0 and empty when none are kept).
    void Load(TDebtor *debtor);
    // Stores them in the caller's transaction or one of its own; a debtor with neither has no row.
    void Save(const TDebtor &debtor);
    void Delete(int debtorId);

private:
    TConnection &m_connection;
};

} // namespace quorvan
