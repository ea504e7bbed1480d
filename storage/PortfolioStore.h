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
// and, for the days around the one last read, the cumulative sum due before them:
//   WindowFrom, WindowSum  the due date and MustBePaymentSum of the last row due before that day;
//   WindowTo               the due date of the next row (none: no row is due later).
// On any day after WindowFrom up to WindowTo the sum due before the day is WindowSum, so the
// credits behind need not read their schedule; a window gone by is worked out again.
// The first three do not depend on the day, only on the credit's rows and payments: triggers put a credit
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
    // Works out again the figures of the credits listed as changed, and the windows of those whose
    // next due date is before the day. False when they could not be brought up to date (a file
    // opened for reading only): the caller reads the long way then.
    bool Refresh(const QString &dayText);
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
