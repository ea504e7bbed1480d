#pragma once

#include "TypedFigures.h"

#include "Access.h"
#include "CashDeskStore.h"
#include "CreditCost.h"
#include "DomainObjects.h"

#include <QString>
#include <optional>

namespace quorvan {

class TDataAccessFacade;

// The cash desk apart from any window: the law's limits on a new credit, what is recorded when its
// money is issued (the way, the full cost, the expense order for cash), the names that sign the
// cash documents and the cashier's day.
class TCashDeskService {
public:
    // The actor is asked for the right to change the company settings when the limits or the
    // signers change; reading and recording an issue need none of their own.
    explicit TCashDeskService(TDataAccessFacade &facade, TActor actor = {});

    TCashDeskStore &Store() { return m_store; }

    TCreditLimits Limits() { return m_store.LoadLimits(); }
    // Refuses a table a credit could not be judged by (see CreditLimitsProblem).
    void SaveLimits(const TCreditLimits &limits);
    TCashDeskStaff Staff() { return m_store.LoadStaff(); }
    void SaveStaff(const TCashDeskStaff &staff);

    // The limit tables as typed, one (date, figure) pair a row, blank rows left out: the daily rates
    // in percent a day with at most two decimals ("0,8"), the market limits in percent a year with
    // at most three ("180,5"), the dates as dd.mm.yyyy. Empty with the reason when a row is not.
    using TTypedRows = quorvan::TTypedRows;
    static std::optional<TCreditLimits> ParseLimits(const TTypedRows &dailyRates, const TTypedRows &marketLimits,
                                                    QString *error);
    // The same rows as the settings window shows them.
    static TTypedRows DailyRateRows(const TCreditLimits &limits, const QLocale &locale = QLocale());
    static TTypedRows MarketLimitRows(const TCreditLimits &limits, const QLocale &locale = QLocale());

    // Why the credit may not be contracted under the limits in force on its date; empty when it may.
    static QString LimitProblem(const TCredit &credit, const TPaymentSchedule &schedule, const TCreditLimits &limits);

    // Part of storing a new credit, in its transaction: the way and the full cost, and for cash an
    // expense order of the credit's size, numbered next and dated `now`.
    std::optional<TExpenseOrder> RecordIssue(const TCredit &credit, const TPaymentSchedule &schedule,
                                             TIssueMethod method, TDateTime now);
    // The full cost fixed when the credit was issued; for a credit stored without it (before it was
    // kept, imported, the demo office), that of the schedule its terms give on the contract date.
    TCreditCost CreditCost(const TCredit &credit);
    std::optional<TCreditIssue> Issue(int creditId) { return m_store.LoadIssue(creditId); }

    // The day's receipt and expense orders and the receipts undone that day.
    QList<TCashDayEntry> CashDay(TDateTime day);

private:
    TDataAccessFacade &m_facade;
    TActor m_actor;
    TCashDeskStore m_store;
};

} // namespace quorvan
