#pragma once

#include "DataSet.h"
#include "DateTime.h"

#include <memory>

namespace quorvan {

class TConnection;

// What the portfolio needs of each credit and what no single column holds, kept so that the
// portfolio of today is read, not worked out again from every schedule row:
//   PaidPrincipal  Σ PayingOff of the rows paid by everything the credit received (a row is paid
//                  when its cumulative MustBePaymentSum exceeds PaymentsSum by less than a kopeck,
//                  the rule delay indexing marks rows with);
//   AheadPaid      Σ AheadSum of all its payments;
//   FirstUnpaid    the due date of its oldest row unpaid by that rule.
// None of them depends on the day, only on the credit's rows and payments: triggers put a credit
// whose rows or payments change on a list (CreditID 0: every credit, as for a database that had
// no figures yet), and the figures of the listed credits are worked out again before they are
// next read. So every writer, this program's or an older build's, keeps them right without
// knowing of them, and a day's indexing (which changes delay marks only) costs nothing here.
class TPortfolioStore {
public:
    explicit TPortfolioStore(TConnection &connection) : m_connection(connection) {}

    void Ensure();
    // Whether the database has the tables yet (asks, never makes them).
    bool Present();
    // Works out again the figures of the credits listed as changed. False when they could not be
    // brought up to date (a file opened for reading only): the caller reads the long way then.
    bool Refresh();
    // The active credits on a day after which no payment was made, as TPortfolioQueries gives
    // them, from the kept figures (brought up to date first). Null when they cannot be used.
    std::unique_ptr<TDataSet> PrepareActiveCredits(const QString &dayText, const QString &dayEndText);
    // Credits whose kept figures differ from the ones worked out from their rows and payments now
    // (those waiting on the list apart): "CreditID: what differs", at most `limit`, and how many.
    QStringList Differences(int limit, int *total);

private:
    TConnection &m_connection;
};

} // namespace quorvan
