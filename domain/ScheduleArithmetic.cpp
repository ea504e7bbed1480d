#include "ScheduleArithmetic.h"

#include "CurrencyFromRaw.h"
#include "Exceptions.h"

#include <cmath>
#include <cstdlib>

namespace quorvan {

namespace {

// Square-and-multiply over the bits of |n|, every product kept in extended precision, so the
// power matches what the stored schedules were computed with.
TExtended IntPower(const TExtended &base, int n)
{
    TExtended result(1);
    unsigned long bits = static_cast<unsigned long>(std::labs(static_cast<long>(n)));
    TExtended running = base;
    while (bits != 0) {
        if (bits & 1UL) {
            result *= running;
        }
        bits >>= 1;
        if (bits != 0) {
            running *= running;
        }
    }
    return n < 0 ? TExtended(1) / result : result;
}

// One row from the credit's annuity and month rate, both the same for every row of a schedule.
void fillRow(TPaymentScheduleItem &row, Currency annua, const TExtended &rate, Currency prevBalance)
{
    row.Annua = annua;
    row.CreditPercents = CurrencyFromRaw(TExtended(prevBalance.raw()) * rate);
    row.PayingOff = CalcPayingOff(row.Annua, row.CreditPercents);
    row.Balance = CalcBalance(prevBalance, row.PayingOff);
}

} // namespace

double MonthRate(int yearPercent)
{
    const TExtended perMonth = TExtended(yearPercent) / 12;
    return ToDouble(perMonth / 100);
}

Currency CalcAnnua(int yearPercent, int creditPeriod, Currency creditSize)
{
    if (yearPercent == 0 && creditPeriod > 0) {
        // An interest-free instalment plan repays its principal in equal parts: the limit of the
        // annuity as the rate goes to 0. The formula itself gives 0 there, a credit never repaid.
        const std::int64_t raw = creditSize.raw();
        const std::int64_t quotient = raw / creditPeriod;
        const std::int64_t remainder = raw % creditPeriod;
        std::int64_t rounded = quotient;
        const std::int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
        if (twice > creditPeriod || (twice == creditPeriod && (quotient % 2) != 0)) {
            rounded += raw < 0 ? -1 : 1; // half to even
        }
        return Currency::fromRaw(rounded);
    }
    const double r = MonthRate(yearPercent);
    const TExtended p = IntPower(TExtended(1) + TExtended(r), creditPeriod);
    // Both terms pass through double on purpose: the stored annuities were computed that way.
    const double t1 = ToDouble(p * TExtended(r));
    const double t2 = ToDouble(p - 1);
    if (t2 == 0.0) {
        return Currency();
    }
    const TExtended factor = TExtended(t1) / TExtended(t2);
    return CurrencyFromRaw(TExtended(creditSize.raw()) * factor);
}

Currency CalcCreditPercents(int yearPercent, Currency prevBalance)
{
    const TExtended r(MonthRate(yearPercent));
    return CurrencyFromRaw(TExtended(prevBalance.raw()) * r);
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
    fillRow(*row, CalcAnnua(credit->YearPercent, credit->CreditPeriod, credit->CreditSize),
            TExtended(MonthRate(credit->YearPercent)), prevBalance);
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
    // What FillScheduleRow computes per row, computed once: the same values for every row.
    const Currency annua = CalcAnnua(credit->YearPercent, credit->CreditPeriod, credit->CreditSize);
    const TExtended rate(MonthRate(credit->YearPercent));
    const TPaymentScheduleItem *previous = nullptr;
    for (int i = 0; i < credit->CreditPeriod; ++i) {
        auto row = std::make_unique<TPaymentScheduleItem>();
        if (i == 0) {
            row->PaymentDate = FirstPaymentDate(credit->PaymentDay, startDate);
            fillRow(*row, annua, rate, credit->CreditSize);
        } else {
            fillRow(*row, annua, rate, previous->Balance);
            row->PaymentDate = IncMonth(previous->PaymentDate, 1);
        }
        previous = schedule->Add(std::move(row));
    }
    credit->FullMustBePaymentSum = RecalcMustBePaymentSums(schedule, true);
}

QString ScheduleTermsProblem(const TCredit &credit)
{
    if (credit.CreditPeriod <= 0 || credit.YearPercent < 0) {
        return QString();
    }
    if (credit.YearPercent > 0) {
        const double r = MonthRate(credit.YearPercent);
        const TExtended p = IntPower(TExtended(1) + TExtended(r), credit.CreditPeriod);
        if (!std::isfinite(ToDouble(p * TExtended(r))) || !std::isfinite(ToDouble(p - 1))) {
            return QStringLiteral("при ставке %1 % на %2 мес. сумма платежа не вычисляется (выходит за пределы "
                                  "расчёта)")
                .arg(credit.YearPercent)
                .arg(credit.CreditPeriod);
        }
    }
    TCredit terms;
    terms.CreditSize = credit.CreditSize;
    terms.CreditPeriod = credit.CreditPeriod;
    terms.YearPercent = credit.YearPercent;
    terms.PaymentDay = credit.PaymentDay >= 1 && credit.PaymentDay <= 28 ? credit.PaymentDay : 1;
    terms.ContractDate = credit.ContractDate != 0 ? credit.ContractDate : EncodeDate(2000, 1, 1);
    TPaymentSchedule schedule;
    try {
        BuildSchedule(&schedule, &terms, terms.ContractDate);
    } catch (const std::exception &) {
        return QStringLiteral("при ставке %1 % на %2 мес. график не вычисляется (выходит за пределы расчёта)")
            .arg(credit.YearPercent)
            .arg(credit.CreditPeriod);
    }
    for (int i = 0; i < schedule.Count(); ++i) {
        const TPaymentScheduleItem &row = *schedule.GetItem(i);
        if (row.Annua < Currency() || row.Balance <= -Currency::Kopeck) {
            return QStringLiteral("при ставке %1 % на %2 мес. строка %3 графика выходит с отрицательной суммой "
                                  "(платёж %4, остаток %5)")
                .arg(credit.YearPercent)
                .arg(credit.CreditPeriod)
                .arg(i + 1)
                .arg(row.Annua.toStoredText().replace(u'.', u','), row.Balance.toStoredText().replace(u'.', u','));
        }
    }
    return QString();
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

int StartReplan(const TPaymentScheduleItem *row, const TPaymentSchedule *source, TPaymentSchedule *target)
{
    target->AssignFrom(source);
    const int b = target->IndexOfID(row->GetID());
    if (b == -1) {
        throw Exception(QStringLiteral("Строка не найдена в графике выплат."));
    }
    if (b == target->Count() - 1) {
        throw Exception(QStringLiteral("Нельзя делать опережение для последнего платежа."));
    }
    return b;
}

TCredit ReplanTail(const TCredit &credit, const TPaymentSchedule &target, int b, Currency aheadSum)
{
    TCredit tail;
    tail.PaymentDay = credit.PaymentDay;
    tail.ContractDate = credit.ContractDate;
    tail.YearPercent = credit.YearPercent;
    // Only live rows after b are re-planned: rows a previous re-plan superseded still stand in the
    // list and must not lengthen the term.
    tail.CreditPeriod = 0;
    for (int i = b + 1; i < target.Count(); ++i) {
        if (!target.GetItem(i)->Deleted) {
            ++tail.CreditPeriod;
        }
    }
    // Row b's own balance goes stale once a re-plan from b has lowered the principal after it: a
    // second re-plan from the same row must start where the first one left the principal, or the
    // money paid ahead the first time is lost.
    tail.CreditSize = PrincipalAfter(target, b) - aheadSum;
    // More than the principal cannot be paid ahead; what the caller let through within a kopeck
    // closes the credit instead of turning the rows negative.
    if (tail.CreditSize < Currency()) {
        tail.CreditSize = Currency();
    }
    return tail;
}

Currency PrincipalAfter(const TPaymentSchedule &schedule, int b)
{
    for (int i = b + 1; i < schedule.Count(); ++i) {
        const TPaymentScheduleItem *next = schedule.GetItem(i);
        if (!next->Deleted) {
            return next->Balance + next->PayingOff;
        }
    }
    return b >= 0 && b < schedule.Count() ? schedule.GetItem(b)->Balance : Currency();
}

void FinishReplan(TPaymentSchedule *target, int b, TCredit &tail)
{
    TPaymentSchedule tailSchedule;
    BuildSchedule(&tailSchedule, &tail, target->GetItem(b)->PaymentDate);
    target->MarkDeletedFrom(b + 1);
    target->AppendCopies(&tailSchedule);
    RecalcMustBePaymentSums(target, false);
}

void MakeAheadSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                       Currency aheadSum, TPaymentSchedule *target)
{
    if (!credit || !row || !source || !target) {
        return;
    }
    const int b = StartReplan(row, source, target);
    TCredit tail = ReplanTail(*credit, *target, b, aheadSum);
    FinishReplan(target, b, tail);
}

bool RespiteAllowed(const TPaymentSchedule &schedule, const TPaymentScheduleItem &row, TDateTime today)
{
    // The row itself when it is one of the schedule's (a window's list points into it), else the
    // stored row of the same ID.
    int index = -1;
    for (int i = 0; i < schedule.Count() && index < 0; ++i) {
        index = schedule.GetItem(i) == &row ? i : -1;
    }
    if (index < 0 && row.GetID() != -1) {
        index = schedule.IndexOfID(row.GetID());
    }
    if (index < 0 || schedule.GetItem(index)->Deleted) {
        return false;
    }
    bool liveAfter = false;
    for (int i = index + 1; i < schedule.Count() && !liveAfter; ++i) {
        liveAfter = !schedule.GetItem(i)->Deleted;
    }
    return liveAfter && schedule.GetItem(index)->PaymentDate >= today;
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
