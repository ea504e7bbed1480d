#include "DataAccessFacade.h"
#include "FieldTable.h"
#include "Query.h"
#include "SQLiteDialect.h"

namespace quorvan {

bool TDataAccessFacade::DebtorExists(int debtorId)
{
    return exists({QStringLiteral("SELECT DebtorID FROM Debtors"), QStringLiteral("WHERE DebtorID = :DebtorID")},
                  "DebtorID", debtorId);
}

bool TDataAccessFacade::CreditExists(int creditId)
{
    return exists({QStringLiteral("SELECT CreditID FROM Credits"), QStringLiteral("WHERE CreditID = :CreditID")},
                  "CreditID", creditId);
}

void TDataAccessFacade::InsertDebtor(TDebtor *debtor)
{
    if (!debtor) {
        return;
    }
    const auto &table = DebtorFields();
    debtor->SetID(insert(table.Insert(), [&](TQuery &q) { table.Bind(q, *debtor); }));
}

namespace {

QString sameness(const QString &text)
{
    QString key = text.trimmed().toCaseFolded();
    key.replace(QChar(0x0451), QChar(0x0435)); // ё → е
    return key;
}

} // namespace

int TDataAccessFacade::FindSameDebtor(const TDebtor &debtor)
{
    TQuery q(Connection, {QStringLiteral("SELECT * FROM Debtors WHERE PassportNumber = :PassportNumber")});
    q.BindString("PassportNumber", debtor.PassportNumber);
    const auto &table = DebtorFields();
    while (q.Next()) {
        TDebtor stored;
        table.Read(q, stored);
        if (stored.GetID() != debtor.GetID() && sameness(stored.Surname) == sameness(debtor.Surname)
            && sameness(stored.Name) == sameness(debtor.Name)
            && sameness(stored.PatronymicName) == sameness(debtor.PatronymicName)
            && sameness(stored.PassportSeries) == sameness(debtor.PassportSeries)) {
            return stored.GetID();
        }
    }
    return -1;
}

void TDataAccessFacade::UpdateDebtor(TDebtor *debtor)
{
    if (!debtor || !DebtorExists(debtor->GetID())) {
        return;
    }
    const auto &table = DebtorFields();
    write(table.Update(), [&](TQuery &q) {
        table.Bind(q, *debtor);
        q.BindInteger(table.Key, debtor->GetID());
    });
}

bool TDataAccessFacade::LoadDebtor(TDebtor *debtor)
{
    if (!debtor) {
        return false;
    }
    requireDebtor(debtor->GetID());
    TQuery q(Connection, {QStringLiteral("SELECT * FROM Debtors"), QStringLiteral("WHERE DebtorID = :DebtorID")});
    q.BindInteger("DebtorID", debtor->GetID());
    if (!q.Next()) {
        return false;
    }
    DebtorFields().Read(q, *debtor);
    return true;
}

void TDataAccessFacade::DeleteDebtorByID(int debtorId)
{
    deleteRows("Debtors", "DebtorID", debtorId);
}

int TDataAccessFacade::GetMaxDebtorID()
{
    TQuery q(Connection, {BuildSelectSQL(QStringLiteral("Debtors"), {QStringLiteral("Max(DebtorID) AS MaxID")})});
    if (!q.Next()) {
        return -1;
    }
    const TFieldValue v = q.Value("MaxID");
    return v.IsNull() ? -1 : v.AsInt();
}

void TDataAccessFacade::InsertCredit(int debtorId, TCredit *credit)
{
    if (!credit) {
        return;
    }
    requireDebtor(debtorId);
    const auto &table = CreditFields();
    credit->SetID(insert(table.Insert(), [&](TQuery &q) {
        q.BindInteger(table.Owner, debtorId);
        table.Bind(q, *credit);
    }));
}

void TDataAccessFacade::UpdateCredit(TCredit *credit)
{
    if (!credit) {
        return;
    }
    requireCredit(credit->GetID());
    // Joins the caller's transaction when there is one (a re-plan stores the credit with its schedule).
    const auto &table = CreditFields();
    write(table.Update(), [&](TQuery &q) {
        table.Bind(q, *credit);
        q.BindInteger(table.Key, credit->GetID());
    });
}

void TDataAccessFacade::LoadDebtorCredits(int debtorId, TCreditsList *list)
{
    if (!list) {
        return;
    }
    requireDebtor(debtorId);
    list->Clear();
    TQuery q(Connection, {QStringLiteral("SELECT * FROM Credits"), QStringLiteral("WHERE DebtorID = :DebtorID"),
                          QStringLiteral("ORDER BY CreditID")});
    q.BindInteger("DebtorID", debtorId);
    ReadRows(q, CreditFields(), *list);
}

void TDataAccessFacade::DeleteCreditByID(int creditId)
{
    deleteRows("Credits", "CreditID", creditId);
}

void TDataAccessFacade::DeleteCreditsOfDebtor(int debtorId)
{
    deleteRows("Credits", "DebtorID", debtorId);
}

bool TDataAccessFacade::CompanyExists()
{
    TQuery q(Connection, {QStringLiteral("SELECT * FROM CompanyInfo")});
    return q.Next();
}

void TDataAccessFacade::LoadCompany(TCompany *company)
{
    if (!company) {
        return;
    }
    TQuery q(Connection, {QStringLiteral("SELECT * FROM CompanyInfo")});
    if (q.Next()) {
        CompanyFields().Read(q, *company);
    } else {
        *company = TCompany();
    }
}

void TDataAccessFacade::InsertCompany(TCompany *company)
{
    if (!company) {
        return;
    }
    const auto &table = CompanyFields();
    write({BuildInsertSQL(QLatin1String(table.Table), table.WrittenColumns(false))},
          [&](TQuery &q) { table.Bind(q, *company); });
}

void TDataAccessFacade::UpdateCompany(TCompany *company)
{
    if (!company) {
        return;
    }
    const auto &table = CompanyFields();
    write(table.Update(), [&](TQuery &q) { table.Bind(q, *company); });
}

void TDataAccessFacade::SaveCompany(TCompany *company)
{
    if (!company) {
        return;
    }
    // One decision and one write: two workstations saving at once must not both insert.
    inTransaction([&] {
        if (CompanyExists()) {
            UpdateCompany(company);
        } else {
            InsertCompany(company);
        }
    });
}

int TDataAccessFacade::GetLastInsertRowID()
{
    if (Connection.IsServer()) {
        // The server handed the key back with the insert itself.
        return static_cast<int>(Connection.LastInsertRowId());
    }
    TQuery q(Connection, {TSQLiteDialect::LastInsertIdSQL()});
    return q.Next() ? q.Value("Idn").AsInt() : 0;
}

} // namespace quorvan
