#pragma once

#include <QString>
#include <functional>

namespace quorvan {

class TConnection;

// What the borrowers search compares: each borrower's passport, telephone and address, and each
// contract number with its borrower. Read row by row; the comparing is the caller's.
class TDebtorSearchQueries {
public:
    explicit TDebtorSearchQueries(TConnection &connection) : m_connection(connection) {}

    struct DebtorRow {
        int DebtorID = -1;
        QString PassportSeries, PassportNumber, Telephone, Region, District, City, Street, Building, Flat;
    };
    void ReadDebtors(const std::function<void(const DebtorRow &)> &row);
    // Every contract: its borrower and its number.
    void ReadContracts(const std::function<void(int debtorId, const QString &contractNumber)> &row);

private:
    TConnection &m_connection;
};

} // namespace quorvan
