#include "TermReduction.h"

#include "ScheduleArithmetic.h"

#include <algorithm>

namespace quorvan {

namespace {

// The rows after the current one for a principal repaid at the kept payment: each month pays
// exactly that payment (its interest and the rest off the principal), as many months as the
// principal needs, and the last one pays what is left (its interest and the balance), never more
// than the payment. A principal under a kopeck is closed by one row for it. Never longer than the
// term the rows had: a payment that no longer covers the interest re-plans as an annuity instead.
bool BuildKeptPaymentRows(const TCredit &tail, Currency keptAnnua, TDateTime currentDate, TPaymentSchedule *rows)
{
    Currency balance = tail.CreditSize;
    TDateTime date = FirstPaymentDate(tail.PaymentDay, currentDate);
    do {
        if (rows->Count() >= std::max(tail.CreditPeriod, 1)) {
            return false;
        }
        auto row = std::make_unique<TPaymentScheduleItem>();
        row->PaymentDate = date;
        row->CreditPercents = CalcCreditPercents(tail.YearPercent, balance);
        if (row->CreditPercents + balance <= keptAnnua) {
            row->Annua = row->CreditPercents + balance;
        } else {
            row->Annua = keptAnnua;
            if (row->Annua <= row->CreditPercents) {
                return false;
            }
        }
        row->PayingOff = CalcPayingOff(row->Annua, row->CreditPercents);
        row->Balance = CalcBalance(balance, row->PayingOff);
        balance = row->Balance;
        rows->Add(std::move(row));
        date = IncMonth(date, 1);
    } while (balance > Currency());
    return true;
}

} // namespace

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
    TPaymentSchedule rows;
    if (!BuildKeptPaymentRows(tail, keptAnnua, target->GetItem(b)->PaymentDate, &rows)) {
        FinishReplan(target, b, tail);
        return;
    }
    target->MarkDeletedFrom(b + 1);
    target->AppendCopies(&rows);
    RecalcMustBePaymentSums(target, false);
}

} // namespace quorvan
