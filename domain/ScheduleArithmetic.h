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
Currency RecalcMustBePaymentSums(TPaymentSchedule *schedule, bool includeDeleted);
void MakeAheadSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                       Currency aheadSum, TPaymentSchedule *target);
void MakeRespiteSchedule(const TCredit *credit, const TPaymentScheduleItem *row, const TPaymentSchedule *source,
                         TPaymentSchedule *target);

} // namespace quorvan
