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
    const bool closes = tail.CreditSize < Currency::fromRaw(100);
    tail.CreditPeriod = closes ? 0 : ShorterTerm(tail.YearPercent, tail.CreditSize, keptAnnua, tail.CreditPeriod);
    FinishReplan(target, b, tail);
}

} // namespace quorvan
