#pragma once

#include "DomainObjects.h"
#include "StatementHelpers.h"

namespace quorvan {

// Debtors, their credits and the office's own details.
class TDebtorStore : public TStoreBase {
public:
    explicit TDebtorStore(TConnection &connection) : TStoreBase(connection) {}

    bool DebtorExists(int debtorId);
    bool CreditExists(int creditId);
    void InsertDebtor(TDebtor *debtor);
    void UpdateDebtor(TDebtor *debtor);
    // Another stored debtor with the same full name and passport (names without regard to case,
    // surrounding blanks or Ё/Е), or −1.
    int FindSameDebtor(const TDebtor &debtor);
    bool LoadDebtor(TDebtor *debtor);
    void DeleteDebtorByID(int debtorId);
    int GetMaxDebtorID();
    void InsertCredit(int debtorId, TCredit *credit);
    void UpdateCredit(TCredit *credit);
    void LoadDebtorCredits(int debtorId, TCreditsList *list);
    void DeleteCreditByID(int creditId);
    void DeleteCreditsOfDebtor(int debtorId);
    bool CompanyExists();
    void LoadCompany(TCompany *company);
    void InsertCompany(TCompany *company);
    void UpdateCompany(TCompany *company);
    void SaveCompany(TCompany *company);
    int GetLastInsertRowID();
};

} // namespace quorvan
