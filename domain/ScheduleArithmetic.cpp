#include "ScheduleArithmetic.h"

#include "Exceptions.h"

#include <cstdlib>

namespace quorvan {

namespace {

// Square-and-multiply over the bits of |n|, every product kept in extended precision, so the
// power matches what the stored schedules were computed with.
long double IntPower(long double base, int n)
{
    long double result = 1.0L;
    unsigned long bits = static_cast<unsigned long>(std::labs(static_cast<long>(n)));
    long double running = base;
    while (bits != 0) {
        if (bits & 1UL) {
            result *= running;
        }
        bits >>= 1;
        if (bits != 0) {
            running *= running;
        }
    }
    return n < 0 ? 1.0L / result : result;
}

} // namespace

double MonthRate(int yearPercent)
{
    const long double perMonth = static_cast<long double>(yearPercent) / 12.0L;
    return static_cast<double>(perMonth / 100.0L);
}

Currency CalcAnnua(int yearPercent, int creditPeriod, Currency creditSize)
{
    const double r = MonthRate(yearPercent);
    const long double p = IntPower(1.0L + static_cast<long double>(r), creditPeriod);
    const double t1 = static_cast<double>(p * static_cast<long double>(r));
    const double t2 = static_cast<double>(p - 1.0L);
    if (t2 == 0.0) {
        return Currency();
    }
    const long double factor = static_cast<long double>(t1) / static_cast<long double>(t2);
    return Currency::fromRawLongDouble(static_cast<long double>(creditSize.raw()) * factor);
}

Currency CalcCreditPercents(int yearPercent, Currency prevBalance)
{
    const long double r = static_cast<long double>(MonthRate(yearPercent));
    return Currency::fromRawLongDouble(static_cast<long double>(prevBalance.raw()) * r);
}

Currency CalcPayingOff(Currency annua, Currency creditPercents)
{
    return annua - creditPercents;
}

Currency CalcBalance(Currency prevBalance, Currency payingOff)
{
    return prevBalance - payingOff;
}

void FillScheduleRow(TPaymentScheduleItem *row, const TCredit *credit, Currency prevBalance)
{
    if (!row || !credit) {
        return;
    }
    row->Annua = CalcAnnua(credit->YearPercent, credit->CreditPeriod, credit->CreditSize);
    row->CreditPercents = CalcCreditPercents(credit->YearPercent, prevBalance);
    row->PayingOff = CalcPayingOff(row->Annua, row->CreditPercents);
    row->Balance = CalcBalance(prevBalance, row->PayingOff);
}

TDateTime FirstPaymentDate(int paymentDay, TDateTime startDate)
{
    const QDate start = DateTimeToDate(startDate);
    return IncMonth(EncodeDate(start.year(), start.month(), paymentDay), 1);
}

void BuildSchedule(TPaymentSchedule *schedule, TCredit *credit, TDateTime startDate)
{
    if (!schedule || !credit) {
        return;
    }
    schedule->Clear();
    const TPaymentScheduleItem *previous = nullptr;
    for (int i = 0; i < credit->CreditPeriod; ++i) {
        auto row = std::make_unique<TPaymentScheduleItem>();
        if (i == 0) {
            row->PaymentDate = FirstPaymentDate(credit->PaymentDay, startDate);
            FillScheduleRow(row.get(), credit, credit->CreditSize);
        } else {
            FillScheduleRow(row.get(), credit, previous->Balance);
            row->PaymentDate = IncMonth(previous->PaymentDate, 1);
        }
        previous = schedule->Add(std::move(row));
    }
    credit->FullMustBePaymentSum = RecalcMustBePaymentSums(schedule, true);
}

Currency RecalcMustBePaymentSums(TPaymentSchedule *schedule, bool includeDeleted)
{
    if (!schedule) {
        return Currency();
    }
    Currency total;
    for (const auto &row : *schedule) {
        if (includeDeleted || !row->Deleted) {
            total += row->Annua;
            row->MustBePaymentSum = total;
        }
    }
    return total;
}

void MakeAheadSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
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

    TCredit tail;
    tail.PaymentDay = credit->PaymentDay;
    tail.ContractDate = credit->ContractDate;
    tail.YearPercent = credit->YearPercent;
    // Only live rows after b are re-planned: rows a previous re-plan superseded still stand in the
    // list and must not lengthen the term.
    tail.CreditPeriod = 0;
    for (int i = b + 1; i < target->Count(); ++i) {
        if (!target->GetItem(i)->Deleted) {
            ++tail.CreditPeriod;
        }
    }
    tail.CreditSize = rowB->Balance - aheadSum;

    TPaymentSchedule tailSchedule;
    BuildSchedule(&tailSchedule, &tail, rowB->PaymentDate);
    target->MarkDeletedFrom(b + 1);
    target->AppendCopies(&tailSchedule);
    RecalcMustBePaymentSums(target, false);
}

void MakeRespiteSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                         TPaymentSchedule *target)
{
    if (!credit || !row || !source || !target) {
        return;
    }
    const int a = source->IndexOfID(row->GetID());
    if (a == -1) {
        throw Exception(QStringLiteral("Строка не найдена в графике выплат."));
    }
    const Currency c = source->GetItem(a)->PayingOff;
    MakeAheadSchedule(credit, row, source, -c, target);
    TPaymentScheduleItem *respite = target->GetItem(a);
    respite->Balance += c;
    respite->MustBePaymentSum -= c;
    respite->PayingOff -= c;
    respite->Annua -= c;
    respite->Changed = true;
    RecalcMustBePaymentSums(target, false);
}

} // namespace quorvan
