#pragma once

#include "DebtLoad.h"

#include <QList>
#include <optional>

namespace quorvan {

class TConnection;

// A credit of a period as the quarterly debt-load report counts it.
struct TIssuedCreditLoad {
    int CreditID = -1;
    Currency CreditSize;
    std::optional<int> LoadTenths; // none: not worked out
};

// The debt-load figures kept with the credits, and the dated rules and income-source bans.
class TDebtLoadStore {
public:
    explicit TDebtLoadStore(TConnection &connection) : m_connection(connection) {}

    TDebtLoadSettings LoadSettings();
    // Both tables replaced as a whole.
    void SaveSettings(const TDebtLoadSettings &settings);

    void Save(int creditId, const TDebtLoad &load);
    std::optional<TDebtLoad> Load(int creditId);
    void DeleteCredit(int creditId);

    // The borrower's credits other than `exceptCredit` that still owe money: each one's scheduled
    // total and term.
    QList<std::pair<Currency, int>> OpenCreditsOf(int debtorId, int exceptCredit = -1);

    // The credits contracted in [from, to) with their figures.
    QList<TIssuedCreditLoad> IssuedBetween(TDateTime from, TDateTime to);

private:
    TConnection &m_connection;
};

} // namespace quorvan
