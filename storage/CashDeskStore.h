#pragma once

#include "CreditCost.h"
#include "DataSet.h"
#include "DomainObjects.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace quorvan {

class TConnection;

// How the money of a credit left the office.
enum class TIssueMethod { Cash = 0, Transfer = 1 };

// What was fixed when the credit was issued: the way the money went and the full cost printed on
// the contract (later re-plans change the schedule, never the contract's figures).
struct TCreditIssue {
    TIssueMethod Method = TIssueMethod::Cash;
    TCreditCost Cost;
};

// An expense cash order: the cash a credit took out of the desk.
struct TExpenseOrder {
    int OrderNumber = 0;
    TDateTime OrderDate = 0;
    int CreditID = -1;
    Currency Amount;
    // The signed-in user who paid it out; empty for an order of an office without users.
    QString Cashier;
};

// The names the cash documents are signed with, beyond the company's own record.
struct TCashDeskStaff {
    QString ChiefAccountant;
    QString Cashier;
};

// One line of the cashier's day: a receipt or an expense order, or a receipt undone that day.
struct TCashDayEntry {
    enum Kind { Receipt, Expense, ReversedReceipt };
    Kind Type = Receipt;
    int OrderNumber = 0;
    TDateTime Moment = 0;
    QString Person; // "Surname Name Patronymic"
    QString ContractNumber;
    TDateTime ContractDate = 0;
    Currency Amount;
    QString Reason; // of a reversal
    // An order of the cash book's own (cash from or to the bank and the like): its basis and the
    // correspondent account; empty for a borrower's payment or a credit paid out.
    QString Basis;
    QString Account;
};

// Issues, expense orders with their own number sequence, the cash desk's signatures and the dated
// limits of rates and the full cost: tables of their own beside the credits' tables, made on first use by a
// connection, on a file and on a server alike.
class TCashDeskStore {
public:
    explicit TCashDeskStore(TConnection &connection) : m_connection(connection) {}

    // Whether the tables exist: a file opened for reading only may be of a build before them.
    bool Present();

    void SaveIssue(int creditId, const TCreditIssue &issue);
    std::optional<TCreditIssue> LoadIssue(int creditId);

    // The next expense order number, taken inside the caller's transaction: a number once taken is
    // never given again, also after its order's credit is deleted or the transaction that took a
    // later one is kept.
    int TakeOrderNumber();
    void InsertOrder(const TExpenseOrder &order);
    std::optional<TExpenseOrder> OrderOfCredit(int creditId);
    // The credit's issue and its order go with it; the order's number stays taken.
    void DeleteCredit(int creditId);

    TCashDeskStaff LoadStaff();
    void SaveStaff(const TCashDeskStaff &staff);

    TCreditLimits LoadLimits();
    // Both tables replaced as a whole.
    void SaveLimits(const TCreditLimits &limits);

    // The day's receipt orders and expense orders in number order (receipts first), the cash book's
    // own orders among them, then the receipts undone that day.
    QList<TCashDayEntry> CashDay(TDateTime day);

private:
    TConnection &m_connection;
};

} // namespace quorvan
