#pragma once

#include "DomainObjects.h"

namespace quorvan {

// Money paid ahead can shorten the credit instead of lowering the payment: the monthly payment
// stays and the last months fall away.

// The fewest months, from 1 to maxMonths, whose annuity for the principal does not exceed the
// payment kept; maxMonths when none does.
int ShorterTerm(int yearPercent, Currency principal, Currency keptAnnua, int maxMonths);

// Like the ahead re-plan, but the rows after the current one are re-planned over the shorter term:
// principal = the principal after the current row − aheadSum, kept payment = the annuity of the first live row
// after it. Old rows after the current one are marked deleted; a principal below 0.01 closes the
// credit with one row for that rest. Fails as the ahead re-plan does for a row not in the schedule or the last row.
void MakeShorterTermSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                             Currency aheadSum, TPaymentSchedule *target);

} // namespace quorvan
