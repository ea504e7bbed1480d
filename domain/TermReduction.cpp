#include "TermReduction.h"

#include "Exceptions.h"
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
    target->AssignFrom(source);
    const int b = target->IndexOfID(row->GetID());
    if (b == -1) {
        throw Exception(QStringLiteral("Строка не найдена в графике выплат."));
    }
    if (b == target->Count() - 1) {
        throw Exception(QStringLiteral("Нельзя делать опережение для последнего платежа."));
    }
    const TPaymentScheduleItem *rowB = target->GetItem(b);
    int liveAfter = 0;
    Currency keptAnnua;
    for (int i = b + 1; i < target->Count(); ++i) {
        const TPaymentScheduleItem *later = target->GetItem(i);
        if (!later->Deleted) {
            if (liveAfter == 0) {
                keptAnnua = later->Annua;
            }
            ++liveAfter;
        }
    }
    TCredit tail;
    tail.PaymentDay = credit->PaymentDay;
    tail.ContractDate = credit->ContractDate;
    tail.YearPercent = credit->YearPercent;
    tail.CreditSize = rowB->Balance - aheadSum;
    const bool closes = tail.CreditSize < Currency::fromRaw(100);
    tail.CreditPeriod = closes ? 0 : ShorterTerm(tail.YearPercent, tail.CreditSize, keptAnnua, liveAfter);

    TPaymentSchedule tailSchedule;
    BuildSchedule(&tailSchedule, &tail, rowB->PaymentDate);
    target->MarkDeletedFrom(b + 1);
    target->AppendCopies(&tailSchedule);
    RecalcMustBePaymentSums(target, false);
}

} // namespace quorvan
