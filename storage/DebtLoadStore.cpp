// The debt load of a credit is kept in a table of its own beside the credits, never in them.

#include "DebtLoadStore.h"

#include "Connection.h"
#include "Query.h"

namespace quorvan {

TDebtLoadSettings TDebtLoadStore::LoadSettings()
{
    TDebtLoadSettings settings;
    {
        TQuery q(m_connection,
                 {QStringLiteral("SELECT DateFrom, Threshold, NoticeTenths, HighTenths FROM DebtLoadRules "
                                 "ORDER BY DateFrom")});
        while (q.Next()) {
            settings.Rules.append({q.Value("DateFrom").AsDateTime(), q.Value("Threshold").AsCurrency(),
                                   q.Value("NoticeTenths").AsInt(), q.Value("HighTenths").AsInt()});
        }
    }
    TQuery q(m_connection,
             {QStringLiteral("SELECT DateFrom, Source, FromAmount FROM IncomeSourceBans ORDER BY DateFrom, Source")});
    while (q.Next()) {
        settings.Bans.append({q.Value("DateFrom").AsDateTime(), static_cast<TIncomeSource>(q.Value("Source").AsInt()),
                              q.Value("FromAmount").AsCurrency()});
    }
    return settings;
}

void TDebtLoadStore::SaveSettings(const TDebtLoadSettings &settings)
{
    TTransaction transaction(m_connection);
    TQuery(m_connection, {QStringLiteral("DELETE FROM DebtLoadRules")}).Exec();
    TQuery(m_connection, {QStringLiteral("DELETE FROM IncomeSourceBans")}).Exec();
    for (const TDebtLoadRule &rule : settings.Rules) {
        TQuery q(m_connection, {QStringLiteral("INSERT INTO DebtLoadRules (DateFrom, Threshold, NoticeTenths, "
                                               "HighTenths) VALUES (:DateFrom, :Threshold, :Notice, :High)")});
        q.BindDateTime("DateFrom", DateOf(rule.From));
        q.BindMoney("Threshold", rule.Threshold);
        q.BindInteger("Notice", rule.NoticeTenths);
        q.BindInteger("High", rule.HighTenths);
        q.Exec();
    }
    for (const TIncomeSourceBan &ban : settings.Bans) {
        TQuery q(m_connection, {QStringLiteral("INSERT INTO IncomeSourceBans (DateFrom, Source, FromAmount) "
                                               "VALUES (:DateFrom, :Source, :FromAmount)")});
        q.BindDateTime("DateFrom", DateOf(ban.From));
        q.BindInteger("Source", static_cast<int>(ban.Source));
        q.BindMoney("FromAmount", ban.FromAmount);
        q.Exec();
    }
    transaction.commit();
}

void TDebtLoadStore::Save(int creditId, const TDebtLoad &load)
{
    TQuery q(m_connection,
             {QStringLiteral("INSERT INTO CreditDebtLoads (CreditID, Income, Source, OtherPayments, OwnPayments, "
                             "CreditPayment, LoadTenths, NoticeHanded, WorkedAt, Login, UserName)"),
              QStringLiteral("VALUES (:CreditID, :Income, :Source, :Other, :Own, :Payment, :Load, :Notice, :At, "
                             ":Login, :UserName)")});
    q.BindInteger("CreditID", creditId);
    q.BindMoney("Income", load.Input.Income);
    q.BindInteger("Source", static_cast<int>(load.Input.Source));
    q.BindMoney("Other", load.Input.OtherPayments);
    q.BindMoney("Own", load.OwnPayments);
    q.BindMoney("Payment", load.CreditPayment);
    q.BindInteger("Load", load.LoadTenths);
    q.BindInteger("Notice", load.NoticeHanded ? 1 : 0);
    q.BindDateTime("At", load.WorkedAt);
    q.BindString("Login", load.Login);
    q.BindString("UserName", load.UserName);
    q.Exec();
}

std::optional<TDebtLoad> TDebtLoadStore::Load(int creditId)
{
    TQuery q(m_connection, {QStringLiteral("SELECT * FROM CreditDebtLoads WHERE CreditID = :CreditID")});
    q.BindInteger("CreditID", creditId);
    if (!q.Next()) {
        return std::nullopt;
    }
    TDebtLoad load;
    load.Input.Income = q.Value("Income").AsCurrency();
    load.Input.Source = static_cast<TIncomeSource>(q.Value("Source").AsInt());
    load.Input.OtherPayments = q.Value("OtherPayments").AsCurrency();
    load.OwnPayments = q.Value("OwnPayments").AsCurrency();
    load.CreditPayment = q.Value("CreditPayment").AsCurrency();
    load.LoadTenths = q.Value("LoadTenths").AsInt();
    load.NoticeHanded = q.Value("NoticeHanded").AsInt() != 0;
    load.WorkedAt = q.Value("WorkedAt").AsDateTime();
    load.Login = q.Value("Login").AsString();
    load.UserName = q.Value("UserName").AsString();
    return load;
}

void TDebtLoadStore::DeleteCredit(int creditId)
{
    TQuery q(m_connection, {QStringLiteral("DELETE FROM CreditDebtLoads WHERE CreditID = :CreditID")});
    q.BindInteger("CreditID", creditId);
    q.Exec();
}

QList<std::pair<Currency, int>> TDebtLoadStore::OpenCreditsOf(int debtorId, int exceptCredit)
{
    TQuery q(m_connection, {QStringLiteral("SELECT FullMustBePaymentSum, PaymentsSum, CreditPeriod FROM Credits "
                                           "WHERE DebtorID = :DebtorID AND CreditID <> :Except")});
    q.BindInteger("DebtorID", debtorId);
    q.BindInteger("Except", exceptCredit);
    QList<std::pair<Currency, int>> open;
    while (q.Next()) {
        const Currency total = q.Value("FullMustBePaymentSum").AsCurrency();
        if (total - q.Value("PaymentsSum").AsCurrency() >= Currency::Kopeck) {
            open.append({total, q.Value("CreditPeriod").AsInt()});
        }
    }
    return open;
}

QList<TIssuedCreditLoad> TDebtLoadStore::IssuedBetween(TDateTime from, TDateTime to)
{
    TQuery q(m_connection, {QStringLiteral("SELECT c.CreditID, c.CreditSize, l.LoadTenths FROM Credits c "
                                           "LEFT JOIN CreditDebtLoads l ON l.CreditID = c.CreditID"),
                            QStringLiteral("WHERE c.ContractDate >= :From AND c.ContractDate < :To "
                                           "ORDER BY c.CreditID")});
    q.BindDateTime("From", from);
    q.BindDateTime("To", to);
    QList<TIssuedCreditLoad> credits;
    while (q.Next()) {
        TIssuedCreditLoad credit{q.Value("CreditID").AsInt(), q.Value("CreditSize").AsCurrency(), std::nullopt};
        if (!q.Value("LoadTenths").IsNull()) {
            credit.LoadTenths = q.Value("LoadTenths").AsInt();
        }
        credits.append(credit);
    }
    return credits;
}

} // namespace quorvan
