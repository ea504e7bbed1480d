#pragma once

#include "DomainObjects.h"

namespace quorvan {

// Money paid ahead can shorten the credit instead of lowering the payment: the monthly payment
// stays and the last months fall away.

// Like the ahead re-plan, but the rows after the current one keep the payment: principal = the
// principal after the current row − aheadSum, kept payment = the annuity of the first live row after
// it; every new row pays exactly that, as many as the principal needs, and the last one its interest
// and the balance left (at most the payment), ending on a balance of nothing. Old rows after the
// current one are marked deleted; a principal below 0.01 closes the credit with one row for that
// rest. Fails as the ahead re-plan does for a row not in the schedule or the last row.
void MakeShorterTermSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                             Currency aheadSum, TPaymentSchedule *target);

} // namespace quorvan
