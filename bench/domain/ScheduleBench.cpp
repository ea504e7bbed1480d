#include "ScheduleArithmetic.h"

#include <benchmark/benchmark.h>

using namespace quorvan;

// A thirty-year credit, the longest an office plans: building its schedule must stay well under a
// millisecond, or re-planning on the credit form lags behind the user's typing.
static void BM_BuildSchedule360(benchmark::State &state)
{
    TCredit credit;
    credit.CreditSize = Currency::fromRubles(3000000);
    credit.YearPercent = 13;
    credit.CreditPeriod = 360;
    credit.PaymentDay = 15;
    credit.ContractDate = DateToDateTime(QDate(2026, 1, 10));
    for (auto _ : state) {
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, &credit, credit.ContractDate);
        benchmark::DoNotOptimize(schedule.GetAnnuaSum());
    }
}
BENCHMARK(BM_BuildSchedule360)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
