#pragma once

#include "CashDeskStore.h"
#include "DomainObjects.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorvan {

class TConnection;

// A cash order that is neither a borrower's payment nor a credit paid out: cash brought from or
// handed to the bank, the change fund and the like.
struct TCashOrder {
    enum Kind { Receipt = 0, Expense = 1 };
    Kind Type = Receipt;
    int OrderNumber = 0;
    TDateTime OrderDate = 0;
    QString Basis;
    QString Person;
    QString Account; // the correspondent account
    Currency Amount;
    QString Login;
};

// The balance the cash book starts from, typed once.
struct TCashBookStart {
    TDateTime Date = 0;
    Currency Amount;
};

// The office's cash limit from a date on; zero: none.
struct TCashLimitRow {
    TDateTime From = 0;
    Currency Amount;
};

// One movement of the desk's cash: what came in and went out on its order.
struct TCashMovement {
    TDateTime Moment = 0;
    Currency Received;
    Currency Issued;
};

class TCashBookStore {
public:
    explicit TCashBookStore(TConnection &connection) : m_connection(connection) {}

    // The next receipt number, shared with the borrowers' payments (and the numbers of undone ones,
    // which are never given again), taken inside the caller's transaction.
    int TakeReceiptNumber();
    void InsertOrder(const TCashOrder &order);
    // The orders dated in [from, to) in number order, receipts first.
    QList<TCashOrder> OrdersBetween(TDateTime from, TDateTime to);

    std::optional<TCashBookStart> LoadStart();
    void SaveStart(const TCashBookStart &start);
    QList<TCashLimitRow> LoadLimits();
    void SaveLimits(const QList<TCashLimitRow> &limits);

    // The receipts taken on the day and undone on a later one (the day's sheet keeps them as
    // corrected), in number order.
    QList<TCashDayEntry> ReceiptsUndoneLater(TDateTime day);

    // Every movement of cash dated in [from, to): the payments taken (penalties included), the
    // credits paid out in cash and the other orders; an undone payment moves nothing, but is listed
    // (at nothing) on the day it was taken.
    QList<TCashMovement> Movements(TDateTime from, TDateTime to);

private:
    TConnection &m_connection;
};

} // namespace quorvan
