#pragma once

#include "DomainObjects.h"

namespace quorvan {

// Free functions without state; null arguments make each one a no-op (or return 0).
double MonthRate(int yearPercent);
Currency CalcAnnua(int yearPercent, int creditPeriod, Currency creditSize);
Currency CalcCreditPercents(int yearPercent, Currency prevBalance);
Currency CalcPayingOff(Currency annua, Currency creditPercents);
Currency CalcBalance(Currency prevBalance, Currency payingOff);
void FillScheduleRow(TPaymentScheduleItem *row, const TCredit *credit, Currency prevBalance);
TDateTime FirstPaymentDate(int paymentDay, TDateTime startDate);
void BuildSchedule(TPaymentSchedule *schedule, TCredit *credit, TDateTime startDate);
// Why the arithmetic cannot give these terms a sound schedule, in Russian; empty when it can. The
// annuity's power must stay a finite number (a high rate over many months passes any), and no row
// may come out with a negative payment or a balance below minus a kopeck (at a high rate the
// rounding of the annuity outgrows the last row). The credit's size, rate, term and payment day
// are read; a payment day outside 1–28 is the caller's to refuse first.
QString ScheduleTermsProblem(const TCredit &credit);
Currency RecalcMustBePaymentSums(TPaymentSchedule *schedule, bool includeDeleted);
// The steps every re-plan of the rows after the current one shares. StartReplan copies the source
// into the target and finds the current row (failing for a row not in the schedule or the last
// one); ReplanTail is the credit the rows after it are re-planned for (principal = the opening
// balance of the live rows after it − aheadSum, never below zero; term = the live rows after it);
// FinishReplan marks those rows deleted, appends the tail's rows from the month after and continues
// the cumulative sums.
int StartReplan(const TPaymentScheduleItem *row, const TPaymentSchedule *source, TPaymentSchedule *target);
TCredit ReplanTail(const TCredit &credit, const TPaymentSchedule &target, int b, Currency aheadSum);
void FinishReplan(TPaymentSchedule *target, int b, TCredit &tail);
// The principal still owed after row b: the opening balance of the first live row after it (its
// balance + its principal part), or row b's balance when none follows.
Currency PrincipalAfter(const TPaymentSchedule &schedule, int b);
void MakeAheadSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                       Currency aheadSum, TPaymentSchedule *target);
void MakeRespiteSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                         TPaymentSchedule *target);
// Whether a respite may move the given row's payment: a live row of the schedule (itself or by ID)
// that is not its last live row (the last payment has no month after it to go to) and falls due
// today or later (a missed payment is a delay, not a respite).
bool RespiteAllowed(const TPaymentSchedule &schedule, const TPaymentScheduleItem &row, TDateTime today);

} // namespace quorvan
