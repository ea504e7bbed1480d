#include "DataAccessFacade.h"
#include "Query.h"

namespace quorvan {

namespace {

void bindDebtor(TQuery &q, const TDebtor &d)
{
    q.BindString("Name", d.GetName());
    q.BindString("Surname", d.Surname);
    q.BindString("PatronymicName", d.PatronymicName);
    q.BindString("Telephone", d.Telephone);
    q.BindString("PostCode", d.PostCode);
    q.BindString("Region", d.Region);
    q.BindString("District", d.District);
    q.BindString("City", d.City);
    q.BindString("Street", d.Street);
    q.BindString("Building", d.Building);
    q.BindString("Flat", d.Flat);
    q.BindString("PassportSeries", d.PassportSeries);
    q.BindString("PassportNumber", d.PassportNumber);
    q.BindString("PassportInfo", d.PassportInfo);
}

void bindCredit(TQuery &q, const TCredit &c)
{
    q.BindInteger("PaymentDay", c.PaymentDay);
    q.BindMoney("CreditSize", c.CreditSize);
    q.BindMoney("FullMustBePaymentSum", c.FullMustBePaymentSum);
    q.BindInteger("CreditPeriod", c.CreditPeriod);
    q.BindInteger("YearPercent", c.YearPercent);
    q.BindString("ContractNumber", c.ContractNumber);
    q.BindDateTime("ContractDate", c.ContractDate);
}

} // namespace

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
    TTransaction transaction(Connection);
    TQuery q(Connection,
             {QStringLiteral("INSERT INTO Debtors (Name, Surname, PatronymicName, Telephone, PostCode, Region, District, "
                             "City, Street, Building, Flat, PassportSeries, PassportNumber, PassportInfo) "),
              QStringLiteral("VALUES (:Name, :Surname, :PatronymicName, :Telephone, :PostCode, :Region, :District, "
                             ":City, :Street, :Building, :Flat, :PassportSeries, :PassportNumber, :PassportInfo)")});
    bindDebtor(q, *debtor);
    q.Exec();
    const int id = GetLastInsertRowID();
    transaction.commit();
    debtor->SetID(id);
}

void TDataAccessFacade::UpdateDebtor(TDebtor *debtor)
{
    if (!debtor || !DebtorExists(debtor->GetID())) {
        return;
    }
    TTransaction transaction(Connection);
    TQuery q(Connection, {QStringLiteral("UPDATE Debtors"),
                          QStringLiteral("SET Name = :Name, Surname = :Surname, PatronymicName = :PatronymicName,"),
                          QStringLiteral("Telephone = :Telephone,"),
                          QStringLiteral("PostCode = :PostCode, Region = :Region, District = :District, "),
                          QStringLiteral("City = :City, Street = :Street, Building = :Building, Flat = :Flat, "),
                          QStringLiteral("PassportSeries = :PassportSeries, PassportNumber = :PassportNumber, "
                                         "PassportInfo = :PassportInfo"),
                          QStringLiteral("WHERE DebtorID = :DebtorID")});
    bindDebtor(q, *debtor);
    q.BindInteger("DebtorID", debtor->GetID());
    q.Exec();
    transaction.commit();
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
    debtor->SetName(q.Value("Name").AsString());
    debtor->Surname = q.Value("Surname").AsString();
    debtor->PatronymicName = q.Value("PatronymicName").AsString();
    debtor->PassportSeries = q.Value("PassportSeries").AsString();
    debtor->PassportNumber = q.Value("PassportNumber").AsString();
    debtor->PassportInfo = q.Value("PassportInfo").AsString();
    debtor->PostCode = q.Value("PostCode").AsString();
    debtor->Region = q.Value("Region").AsString();
    debtor->District = q.Value("District").AsString();
    debtor->City = q.Value("City").AsString();
    debtor->Street = q.Value("Street").AsString();
    debtor->Building = q.Value("Building").AsString();
    debtor->Flat = q.Value("Flat").AsString();
    debtor->Telephone = q.Value("Telephone").AsString();
    return true;
}

void TDataAccessFacade::DeleteDebtorByID(int debtorId)
{
    TTransaction transaction(Connection);
    TQuery q(Connection, {QStringLiteral("DELETE FROM Debtors"), QStringLiteral("WHERE DebtorID = :DebtorID")});
    q.BindInteger("DebtorID", debtorId);
    q.Exec();
    transaction.commit();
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
    TTransaction transaction(Connection);
    TQuery q(Connection, {QStringLiteral("INSERT INTO Credits (DebtorID, PaymentDay, CreditSize, FullMustBePaymentSum, "
                                         "CreditPeriod, YearPercent, ContractNumber, ContractDate) "),
                          QStringLiteral("VALUES (:DebtorID, :PaymentDay, :CreditSize, :FullMustBePaymentSum, "
                                         ":CreditPeriod, :YearPercent, :ContractNumber, :ContractDate)")});
    q.BindInteger("DebtorID", debtorId);
    bindCredit(q, *credit);
    q.Exec();
    const int id = GetLastInsertRowID();
    transaction.commit();
    credit->SetID(id);
}

void TDataAccessFacade::UpdateCredit(TCredit *credit)
{
    if (!credit) {
        return;
    }
    requireCredit(credit->GetID());
    // Joins the caller's transaction when there is one (a re-plan stores the credit with its schedule).
    TTransaction transaction(Connection);
    TQuery q(Connection,
             {QStringLiteral("UPDATE Credits SET PaymentDay = :PaymentDay, CreditSize = :CreditSize, "
                             "FullMustBePaymentSum = :FullMustBePaymentSum, "),
              QStringLiteral("CreditPeriod = :CreditPeriod, YearPercent = :YearPercent, ContractNumber = "
                             ":ContractNumber, ContractDate = :ContractDate"),
              QStringLiteral("WHERE CreditID = :CreditID")});
    bindCredit(q, *credit);
    q.BindInteger("CreditID", credit->GetID());
    q.Exec();
    transaction.commit();
}

void TDataAccessFacade::LoadDebtorCredits(int debtorId, TCreditsList *list)
{
    if (!list) {
        return;
    }
    requireDebtor(debtorId);
    list->Clear();
    TQuery q(Connection, {QStringLiteral("SELECT * FROM Credits"), QStringLiteral("WHERE DebtorID = :DebtorID")});
    q.BindInteger("DebtorID", debtorId);
    while (q.Next()) {
        auto credit = std::make_unique<TCredit>();
        credit->SetID(q.Value("CreditID").AsInt());
        credit->ContractNumber = q.Value("ContractNumber").AsString();
        credit->ContractDate = q.Value("ContractDate").AsDateTime();
        credit->PaymentDay = q.Value("PaymentDay").AsInt();
        credit->CreditSize = q.Value("CreditSize").AsCurrency();
        credit->FullMustBePaymentSum = q.Value("FullMustBePaymentSum").AsCurrency();
        credit->CreditPeriod = q.Value("CreditPeriod").AsInt();
        credit->YearPercent = q.Value("YearPercent").AsInt();
        credit->PaymentsSum = q.Value("PaymentsSum").AsCurrency();
        credit->DelayCount = q.Value("DelayCount").AsInt();
        credit->ActiveDelayCount = q.Value("ActiveDelayCount").AsInt();
        list->Add(std::move(credit));
    }
}

void TDataAccessFacade::DeleteCreditByID(int creditId)
{
    TTransaction transaction(Connection);
    TQuery q(Connection, {QStringLiteral("DELETE FROM Credits"), QStringLiteral("WHERE CreditID = :CreditID")});
    q.BindInteger("CreditID", creditId);
    q.Exec();
    transaction.commit();
}

void TDataAccessFacade::DeleteCreditsOfDebtor(int debtorId)
{
    TTransaction transaction(Connection);
    TQuery q(Connection, {QStringLiteral("DELETE FROM Credits"), QStringLiteral("WHERE DebtorID = :DebtorID")});
    q.BindInteger("DebtorID", debtorId);
    q.Exec();
    transaction.commit();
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
        company->CompanyName = q.Value("CompanyName").AsString();
        company->BossName = q.Value("BossName").AsString();
    } else {
        company->CompanyName.clear();
        company->BossName.clear();
    }
}

void TDataAccessFacade::InsertCompany(TCompany *company)
{
    if (!company) {
        return;
    }
    TTransaction transaction(Connection);
    TQuery q(Connection, {BuildInsertSQL(QStringLiteral("CompanyInfo"),
                                         {QStringLiteral("CompanyName"), QStringLiteral("BossName")})});
    q.BindString("CompanyName", company->CompanyName);
    q.BindString("BossName", company->BossName);
    q.Exec();
    transaction.commit();
}

void TDataAccessFacade::UpdateCompany(TCompany *company)
{
    if (!company) {
        return;
    }
    TTransaction transaction(Connection);
    TQuery q(Connection, {QStringLiteral("UPDATE CompanyInfo"), QStringLiteral("SET CompanyName = :CompanyName,"),
                          QStringLiteral("BossName = :BossName")});
    q.BindString("CompanyName", company->CompanyName);
    q.BindString("BossName", company->BossName);
    q.Exec();
    transaction.commit();
}

void TDataAccessFacade::SaveCompany(TCompany *company)
{
    if (!company) {
        return;
    }
    // One decision and one write: two workstations saving at once must not both insert.
    TTransaction transaction(Connection);
    if (CompanyExists()) {
        UpdateCompany(company);
    } else {
        InsertCompany(company);
    }
    transaction.commit();
}

int TDataAccessFacade::GetLastInsertRowID()
{
    TQuery q(Connection, {QStringLiteral("SELECT Last_Insert_Rowid() AS Idn")});
    return q.Next() ? q.Value("Idn").AsInt() : 0;
}

} // namespace quorvan
