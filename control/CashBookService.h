#pragma once

#include "Access.h"
#include "CashBookStore.h"
#include "CashDeskStore.h"
#include "DomainObjects.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorvan {

class TDataAccessFacade;

// What the cashier types for an order of the cash book's own.
struct TCashOrderRequest {
    TCashOrder::Kind Type = TCashOrder::Receipt;
    Currency Amount;
    QString Basis;
    QString Person;
    QString Account;
};

// One line of a cash book sheet: an order, or a receipt undone and kept as corrected.
struct TCashBookLine {
    TCashDayEntry::Kind Type = TCashDayEntry::Receipt;
    int OrderNumber = 0;
    QString Person;
    QString Account;
    Currency Received;
    Currency Issued;
    QString Note; // of a corrected receipt: when and why
};

// A day's sheet of the cash book.
struct TCashBookSheet {
    TDateTime Day = 0;
    int SheetNumber = 0; // through the year, counting the days with orders; 0: no order that day
    Currency Opening, Received, Issued, Closing;
    QList<TCashBookLine> Lines;
    Currency Limit;  // zero: the office keeps none
    Currency Excess; // of the closing balance over the limit
    // No start was entered: the book runs from nothing in the desk before its first order.
    bool StartMissing = false;
};

// The cash book apart from any window: the orders that are no borrower's payment and no credit
// paid out, the balance it starts from (typed once), the cash limit, and each day's sheet worked out
// from every order since the start, never typed.
class TCashBookService {
public:
    explicit TCashBookService(TDataAccessFacade &facade, TActor actor = {});

    // A receipt order needs the right to take payments, an expense order the right to hand out cash;
    // numbered with the payments' receipts or the credits' expense orders, dated `now`, journalled.
    TCashOrder AddOrder(const TCashOrderRequest &request, TDateTime now);
    // Why the request cannot become an order; empty when it can.
    static QString OrderProblem(const TCashOrderRequest &request);

    std::optional<TCashBookStart> Start() { return m_store.LoadStart(); }
    // The administrator's, once: a start already entered is refused with its date and sum.
    void SaveStart(const TCashBookStart &start);
    QList<TCashLimitRow> Limits() { return m_store.LoadLimits(); }
    void SaveLimits(const QList<TCashLimitRow> &limits);

    // The day's sheet; throws before the start. While no start is entered the book counts from an
    // empty desk before the first order ever made, and the sheet says so.
    TCashBookSheet Sheet(TDateTime day);

private:
    TDataAccessFacade &m_facade;
    TActor m_actor;
    TCashBookStore m_store;
};

} // namespace quorvan
