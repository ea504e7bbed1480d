#pragma once

#include "DomainObjects.h"

namespace quorvan {

// What happens to money paid beyond what is due up to the current row. None: no choice was made
// (a dialog cancelled, a command without --ahead); money ahead is then refused.
enum class TAheadDecision {
    None = 0,
    KeepAdvance = 1,  // counted against the next payments
    LowerPayment = 2, // the principal falls, the remaining months pay less
    ShorterTerm = 3,  // the principal falls, the payment stays and the credit ends sooner
};

inline bool Replans(TAheadDecision decision)
{
    return decision == TAheadDecision::LowerPayment || decision == TAheadDecision::ShorterTerm;
}

// One payment as the person hands it over: the whole amount, when it is taken and what is to
// happen to money ahead of the schedule. Who takes it is the payment service's actor.
struct TPaymentRequest {
    TPaymentRequest() = default;
    TPaymentRequest(int creditId, Currency amount, TDateTime moment, TAheadDecision ahead,
                    const QString &backdateReason = QString())
        : CreditID(creditId), Amount(amount), Moment(moment), Ahead(ahead), BackdateReason(backdateReason)
    {
    }

    int CreditID = -1;
    Currency Amount;
    TDateTime Moment = 0;
    TAheadDecision Ahead = TAheadDecision::None;
    // Why a payment is dated before today: the administrator's alone, and never without one while
    // the database has users.
    QString BackdateReason;
};

// The payment as stored, with its split: the unpaid penalty first, then the schedule, then what
// ran ahead of it; and the receipt order's number.
struct TPaymentResult {
    TPaymentHistoryItem Payment; // PenaltySum, PaymentSum (the schedule part), AheadSum
    int OrderNumber = 0;
    bool Replanned = false;

    Currency PenaltyPart() const { return Payment.PenaltySum; }
    Currency SchedulePart() const { return Payment.PaymentSum; }
    Currency AheadPart() const { return Payment.AheadSum; }
};

} // namespace quorvan
