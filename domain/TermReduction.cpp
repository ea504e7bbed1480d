#include "TermReduction.h"

#include "ScheduleArithmetic.h"

namespace quorvan {

int ShorterTerm(int yearPercent, Currency principal, Currency keptAnnua, int maxMonths)
{
    for (int months = 1; months < maxMonths; ++months) {
        if (CalcAnnua(yearPercent, months, principal) <= keptAnnua) {
            return months;
        }
    }
    return maxMonths;
}

void MakeShorterTermSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                             Currency aheadSum, TPaymentSchedule *target)
{
    if (!credit || !row || !source || !target) {
        return;
    }
    const int b = StartReplan(row, source, target);
    TCredit tail = ReplanTail(*credit, *target, b, aheadSum);
    Currency keptAnnua;
    for (int i = b + 1; i < target->Count(); ++i) {
        if (!target->GetItem(i)->Deleted) {
            keptAnnua = target->GetItem(i)->Annua;
            break;
        }
    }
    // A principal below a kopeck closes the credit with one last row for what is left of it (a zero
    // at most): the schedule still ends on a balance of nothing, so the principal paid ahead shows
    // where it went, and the credit's total is what was due up to the current row.
    const bool closes = tail.CreditSize < Currency::Kopeck;
    tail.CreditPeriod = closes ? 1 : ShorterTerm(tail.YearPercent, tail.CreditSize, keptAnnua, tail.CreditPeriod);
    FinishReplan(target, b, tail);
}

} // namespace quorvan
