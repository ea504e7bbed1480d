// Taking one payment that re-plans the schedule, on the 20 000-debtor office: the load, the
// split, the re-plan and the one transaction that stores it all (the payment service's Pay).
//   control_bench [--debtors N] [--db FILE]   (the office of BenchOffice.h, shared with storage_bench)

#include "BenchOffice.h"
#include "DataAccessFacade.h"
#include "PaymentService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace quorvan;

namespace {

const QDate kToday(2026, 12, 15);
QString g_file;

// Credits with a current row that is not their last: a re-plan is possible on every one.
std::vector<int> replannableCredits(TDataAccessFacade &facade, int wanted)
{
    std::vector<int> ids;
    for (int debtor = 1; debtor < 20000 && int(ids.size()) < wanted; debtor += 37) {
        if (!facade.DebtorExists(debtor)) {
            continue;
        }
        TCreditsList credits;
        facade.LoadDebtorCredits(debtor, &credits);
        for (const auto &c : credits) {
            TPaymentScheduleItem row;
            facade.LoadScheduleRowForDate(c->GetID(), &row, Clock::Now());
            if (!c->IsPaidOff() && row.GetID() != -1 && row.Balance > Currency::fromRubles(2000)) {
                ids.push_back(c->GetID());
                break;
            }
        }
    }
    return ids;
}

void BM_PaymentWithReplan(benchmark::State &state)
{
    TClockScope clock(QDateTime(kToday, QTime(10, 0)));
    // Payments change the office: they go to a copy, the shared file stays as made.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("office.qdb"));
    QFile::copy(g_file, copy);
    TDataAccessFacade facade;
    facade.Connection.Open(copy);
    const std::vector<int> credits = replannableCredits(facade, 200);
    TPaymentService service(facade);
    size_t next = 0;
    for (auto _ : state) {
        const int credit = credits[next++ % credits.size()];
        // Whatever is due now plus a thousand ahead, which lowers the remaining payments.
        TCredit c;
        c.SetID(credit);
        facade.LoadCredit(&c);
        TPaymentScheduleItem row;
        facade.LoadScheduleRowForDate(credit, &row, Clock::Now());
        // Cash is whole kopecks: what is due is paid to the kopeck above.
        const Currency due =
            std::max(TPaymentService::MonthBalance(c, row, Currency()), Currency()).roundedUpToKopeck();
        service.Take({credit, due + Currency::fromRubles(1000), Clock::Now(), TAheadDecision::LowerPayment}).Payment;
    }
    state.counters["credits"] = double(credits.size());
}
// Each payment changes the office; a fixed number keeps runs comparable.
BENCHMARK(BM_PaymentWithReplan)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_file = quorvan::bench::OfficeFile(argc, argv, kToday);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
