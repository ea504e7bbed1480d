#pragma once

#include "Access.h"
#include "DomainObjects.h"
#include "Penalty.h"
#include "PenaltyStore.h"
#include "TypedFigures.h"

#include <QString>
#include <optional>

namespace quorvan {

class TDataAccessFacade;

// A credit's penalties as of a day: its terms, the daily table and what became of the accrual.
struct TPenaltyState {
    std::optional<TPenaltyTerms> Terms;
    TPenaltyTable Table;
    std::optional<Currency> Room;
    Currency Paid, Waived;
    // The waiver journal of the credit, oldest first.
    QList<TPenaltyWaiver> Waivers;
    Currency Unpaid() const { return Table.Accrued - Paid - Waived; }
};

// How a payment's amount is divided by the law's order.
struct TPenaltySplit {
    Currency PastDue;       // overdue schedule amount, paid first
    Currency UnpaidPenalty; // before the payment
    Currency PenaltyPart;   // what the amount pays of the penalty
    Currency SchedulePart;  // the rest: the overdue rows, the current row and any money ahead
};

// Late-payment penalties apart from any window: the terms and their checks, the daily table of a
// credit, the penalty part of a payment, waivers, and the stored totals the lists read.
class TPenaltyService {
public:
    explicit TPenaltyService(TDataAccessFacade &facade, const TActor &actor = TActor());

    TPenaltyStore &Store() { return m_store; }
    TPenaltySettings Settings() { return m_store.LoadSettings(); }
    // Refuses settings a credit could not be given (a default above the highest rate, grace days out
    // of range, a cap row without a date or share).
    void SaveSettings(const TPenaltySettings &settings);

    // The message that refuses the terms, or empty.
    static QString CheckTerms(const TPenaltyTerms &terms, const TPenaltySettings &settings);
    // The terms as typed in the editor; empty with the reason when they are not acceptable.
    static std::optional<TPenaltyTerms> ParseTerms(const QString &rate, const QString &grace,
                                                   const TPenaltySettings &settings, QString *error);
    // The cap table as typed in the company settings (a day and a share of the credit per row,
    // blank rows left out), in date order; empty with the reason naming the row when it is not.
    static std::optional<QList<TPenaltyCapRow>> ParseCaps(const TTypedRows &rows, QString *error);
    static TTypedRows CapRows(const QList<TPenaltyCapRow> &caps, const QLocale &locale = QLocale());
    // The message that refuses a short credit whose own interest already passes the cap, or empty.
    static QString CheckCap(const TCredit &credit, const TPaymentSchedule &schedule, const TPenaltySettings &settings);
    // The same for a stored credit's schedule changed by a respite: its interest with the penalties
    // accrued so far may not pass the cap either.
    static QString CheckChangedCap(const TCredit &credit, const TPaymentSchedule &schedule, Currency accrued,
                                   const TPenaltySettings &settings);
    // The schedule's interest of a short credit as a share of the amount beside the cap of its
    // contract date ("115,3 % суммы, не больше 100 %"), or empty when no cap applies.
    static QString CapShareText(const TCredit &credit, const TPaymentSchedule &schedule,
                                const TPenaltySettings &settings);
    // The notice a short credit's contract prints on its first page: what stops accruing at the cap
    // of its contract date, with the figure; empty when no cap applies.
    static QString CapNotice(const TCredit &credit, const TPenaltySettings &settings);

    // Stores the terms of a stored credit and its totals at once.
    // New terms for a credit. A credit's first terms are its terms from its start; a change applies
    // from `from` (today when none is given) and the days before keep the terms and figures they
    // had. A change dated before the last day already accrued is the administrator's, with a reason;
    // a day after today is refused (the change is made on its day).
    void SetTerms(int creditId, const TPenaltyTerms &terms, std::optional<TDateTime> from = std::nullopt,
                  const QString &reason = QString());
    // The credit's penalties through the given day.
    TPenaltyState State(int creditId, TDateTime today);
    // The same for a credit already loaded (its schedule's live rows as the rule reads them).
    TPenaltyState State(const TCredit &credit, const TPaymentSchedule &schedule, TDateTime today);
    // Recomputes and stores the credit's totals through the day (nothing for a credit without terms).
    void Refresh(int creditId, TDateTime today);

    // The order of a payment of `amount` taken at `moment` on a credit as stored now.
    TPenaltySplit Split(const TCredit &credit, Currency amount, TDateTime moment);
    // Writes off part or all of the unpaid penalty with a reason, kept with the time.
    void Waive(int creditId, Currency amount, const QString &reason);
    // The most that may be waived of an unpaid sum, in whole kopecks as it is shown (rounded as
    // stored sums are): waiving it clears the penalty to the unit.
    static Currency WaivableCash(Currency unpaid);
    // The daily table as an open data set for the report: PenaltyDate, Overdue, Rate (text),
    // DayPenalty, RunningTotal.
    std::unique_ptr<TDataSet> DailyRows(const TPenaltyState &state);

private:
    TDataAccessFacade &m_facade;
    TActor m_actor;
    TPenaltyStore m_store;
    std::optional<TPenaltySettings> m_settings; // read once per service
    const TPenaltySettings &settings();
};

} // namespace quorvan
