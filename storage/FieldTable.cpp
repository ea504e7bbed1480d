/*
 * Builds INSERT and UPDATE texts from column names and declares, for five domain types, which
 * column holds which member. The texts, the binding and the reading all walk the same Written
 * list, so a column added there reaches all three, while a Kept column is only read. Each table is
 * a function-local static, built on the first call and shared by reference afterwards.
 */
#include "FieldTable.h"

namespace quorvan {

// A column name doubles as its parameter name: CreditID and PaymentDay give "(CreditID,
// PaymentDay)" and "VALUES (:CreditID, :PaymentDay)". Values must therefore be bound under the
// bare column names. The terminator is joined to the second line unchanged.
QStringList InsertLines(const char *table, const QStringList &columns, const QString &terminator)
{
    QStringList params;
    params.reserve(columns.size());
    for (const QString &c : columns) {
        params << QLatin1Char(':') + c;
    }
    return {QStringLiteral("INSERT INTO %1 (%2) ").arg(QLatin1String(table), columns.join(QStringLiteral(", "))),
            QStringLiteral("VALUES (%1)").arg(params.join(QStringLiteral(", "))) + terminator};
}

QStringList UpdateLines(const char *table, const QStringList &columns, const char *key)
{
    QStringList sets;
    sets.reserve(columns.size());
    for (const QString &c : columns) {
        // One arg call fills both places, so Name becomes "Name = :Name".
        sets << QStringLiteral("%1 = :%1").arg(c);
    }
    QStringList lines{QStringLiteral("UPDATE %1").arg(QLatin1String(table)),
                      QStringLiteral("SET ") + sets.join(QStringLiteral(", "))};
    // With a null key, as in CompanyFields, there is no WHERE line and the update covers every
    // row. With a key, the caller binds it separately, because TTableFields::Bind goes through the
    // Written columns only.
    if (key) {
        lines << QStringLiteral("WHERE %1 = :%1").arg(QLatin1String(key));
    }
    return lines;
}

// Column order is the order of the statements' column lists.

const TTableFields<TDebtor> &DebtorFields()
{
    using F = TField<TDebtor>;
    // With no owner column, the insert's column list starts at Name.
    static const TTableFields<TDebtor> table{
        "Debtors",
        "DebtorID",
        nullptr,
        {F::Text("Name", &TDebtor::Name), F::Text("Surname", &TDebtor::Surname),
         F::Text("PatronymicName", &TDebtor::PatronymicName), F::Text("Telephone", &TDebtor::Telephone),
         F::Text("PostCode", &TDebtor::PostCode), F::Text("Region", &TDebtor::Region),
         F::Text("District", &TDebtor::District), F::Text("City", &TDebtor::City), F::Text("Street", &TDebtor::Street),
         F::Text("Building", &TDebtor::Building), F::Text("Flat", &TDebtor::Flat),
         F::Text("PassportSeries", &TDebtor::PassportSeries), F::Text("PassportNumber", &TDebtor::PassportNumber),
         F::Text("PassportInfo", &TDebtor::PassportInfo)},
        {}};
    return table;
}

const TTableFields<TCredit> &CreditFields()
{
    using F = TField<TCredit>;
    // The last three columns are in Kept, so neither statement built here writes them, whatever
    // the object holds; they change in memory when the row is read again.
    static const TTableFields<TCredit> table{
        "Credits",
        "CreditID",
        "DebtorID",
        {F::Integer("PaymentDay", &TCredit::PaymentDay), F::Money("CreditSize", &TCredit::CreditSize),
         F::Money("FullMustBePaymentSum", &TCredit::FullMustBePaymentSum),
         F::Integer("CreditPeriod", &TCredit::CreditPeriod), F::Integer("YearPercent", &TCredit::YearPercent),
         F::Text("ContractNumber", &TCredit::ContractNumber), F::Date("ContractDate", &TCredit::ContractDate)},
        {F::Money("PaymentsSum", &TCredit::PaymentsSum), F::Integer("DelayCount", &TCredit::DelayCount),
         F::Integer("ActiveDelayCount", &TCredit::ActiveDelayCount)}};
    return table;
}

const TTableFields<TPaymentScheduleItem> &ScheduleFields()
{
    using F = TField<TPaymentScheduleItem>;
    using R = TPaymentScheduleItem;
    // The insert text built from this table leaves ScheduleID out; RestoreScheduleRow adds it to
    // bring a row back under its old number.
    static const TTableFields<R> table{"PaymentSchedule",
                                       "ScheduleID",
                                       "CreditID",
                                       {F::Date("PaymentDate", &R::PaymentDate), F::Money("Balance", &R::Balance),
                                        F::Money("MustBePaymentSum", &R::MustBePaymentSum),
                                        F::Money("PayingOff", &R::PayingOff),
                                        F::Money("CreditPercents", &R::CreditPercents), F::Money("Annua", &R::Annua)},
                                       // Delay indexing keeps the flags.
                                       {F::Flag("WasDelay", &R::WasDelay), F::Flag("ActiveDelay", &R::ActiveDelay)}};
    return table;
}

const TTableFields<TPaymentHistoryItem> &PaymentFields()
{
    using F = TField<TPaymentHistoryItem>;
    using R = TPaymentHistoryItem;
    // Read fills neither the owner's key nor OrderNumber, which is why LoadStoredPayment takes
    // both from the row itself.
    static const TTableFields<R> table{"PaymentHistory",
                                       "PaymentID",
                                       "CreditID",
                                       {F::Date("PaymentDate", &R::PaymentDate), F::Money("PaymentSum", &R::PaymentSum),
                                        F::Money("AheadSum", &R::AheadSum)},
                                       // OrderNumber is kept by the database and read by the receipt report only.
                                       {}};
    return table;
}

const TTableFields<TCompany> &CompanyFields()
{
    using F = TField<TCompany>;
    static const TTableFields<TCompany> table{
        "CompanyInfo",
        nullptr,
        nullptr,
        {F::Text("CompanyName", &TCompany::CompanyName), F::Text("BossName", &TCompany::BossName)},
        {}};
    return table;
}

} // namespace quorvan
