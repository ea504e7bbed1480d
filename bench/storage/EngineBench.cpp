// The same work on both engines in one run: the 20 000-debtor office as a file and as a server
// database made from it by "quorvan-db migrate". Each benchmark is registered once per engine
// ("/File", "/Server").
//
//   engine_bench --db FILE --server postgresql://…/office [benchmark options]
//
// Both databases are changed by the run (payments, delay marks): give copies.

#include "DataAccessFacade.h"
#include "IndexingService.h"
#include "Query.h"
#include "StorageErrors.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace quorvan;

namespace {

QString g_targets[2];
const char *const kEngineNames[2] = {"File", "Server"};
const QDate kToday(2026, 12, 15);

TDataAccessFacade &facade(int engine)
{
    static TDataAccessFacade f[2];
    if (!f[engine].Connection.IsOpen()) {
        f[engine].Connection.Open(g_targets[engine]);
    }
    return f[engine];
}

using Clocked = std::chrono::steady_clock;

double since(Clocked::time_point start)
{
    return std::chrono::duration<double>(Clocked::now() - start).count();
}

int creditCount(int engine)
{
    TQuery q(facade(engine).Connection, {QStringLiteral("SELECT Max(CreditID) AS N FROM Credits")});
    q.Next();
    return q.Value("N").AsInt();
}

// One day's delay indexing per iteration, a day later each time: a month of it in 30 iterations.
void BM_DelayIndexingDay(benchmark::State &state, int engine)
{
    int day = 0;
    for (auto _ : state) {
        Clock::SetNow(QDateTime(kToday.addDays(day++), QTime(10, 0)));
        TIndexingService(facade(engine)).Run();
    }
    Clock::SetNow(std::nullopt);
}

void BM_DebtorsList(benchmark::State &state, int engine)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(facade(engine).SelectDebtorsList()->RecordCount());
    }
}

void BM_Payment(benchmark::State &state, int engine)
{
    const int credits = creditCount(engine);
    int n = 0;
    for (auto _ : state) {
        TPaymentHistoryItem p;
        p.PaymentDate = QDateTimeToDateTime(QDateTime(kToday, QTime(11, 0)));
        p.PaymentSum = Currency::fromRubles(1);
        facade(engine).InsertPayment(1 + (n++ * 7919) % credits, &p);
    }
}

// The queries behind the reports and the statement, once each per iteration.
void BM_ReportQueries(benchmark::State &state, int engine)
{
    const int credit = creditCount(engine) / 2;
    const TDateTime day = DateToDateTime(kToday.addDays(-20));
    for (auto _ : state) {
        TDataAccessFacade &f = facade(engine);
        benchmark::DoNotOptimize(f.SelectScheduleRowsForDate(day)->RecordCount());
        benchmark::DoNotOptimize(f.SelectActiveDelayRowsForMonth(day)->RecordCount());
        benchmark::DoNotOptimize(f.SelectOverdueCredits(day)->RecordCount()); // "Все задолжники"
        benchmark::DoNotOptimize(f.SelectPaymentsForDate(day)->RecordCount());
        benchmark::DoNotOptimize(f.GetMonthPaymentForecast(11, 2026));
        benchmark::DoNotOptimize(f.GetMonthPaymentReality(11, 2026));
        benchmark::DoNotOptimize(f.SelectStatistics()->RecordCount());
        benchmark::DoNotOptimize(f.SelectCreditStatement(credit)->RecordCount());
        benchmark::DoNotOptimize(f.SelectCreditPayments(credit)->RecordCount());
    }
}

// Several workstations paying at once while one of them indexes a month of delays: payments per
// second and the longest any single payment waited.
void BM_WritersWithIndexing(benchmark::State &state, int engine)
{
    const int writers = static_cast<int>(state.range(0));
    constexpr int perWriter = 200;
    const int credits = creditCount(engine);
    double longest = 0;
    double seconds = 0;
    long long payments = 0;
    int refusedTotal = 0;
    for (auto _ : state) {
        std::atomic<bool> writing{true};
        std::atomic<int> refused{0};
        std::mutex worst;
        double runLongest = 0;
        const auto start = Clocked::now();
        std::vector<std::thread> threads;
        for (int w = 0; w < writers; ++w) {
            threads.emplace_back([&, w] {
                TDataAccessFacade own;
                own.Connection.Open(g_targets[engine]);
                double mine = 0;
                for (int i = 0; i < perWriter; ++i) {
                    TPaymentHistoryItem p;
                    p.PaymentDate = QDateTimeToDateTime(QDateTime(kToday, QTime(12, i % 60)));
                    p.PaymentSum = Currency::fromRubles(1);
                    const auto one = Clocked::now();
                    try {
                        own.InsertPayment(1 + ((w * perWriter + i) * 104729) % credits, &p);
                    } catch (const EDatabaseBusy &) {
                        // Waited the whole busy timeout: the user would have read "База данных занята".
                        ++refused;
                    }
                    mine = std::max(mine, since(one));
                }
                std::lock_guard<std::mutex> lock(worst);
                runLongest = std::max(runLongest, mine);
            });
        }
        std::thread indexer([&] {
            TDataAccessFacade own;
            own.Connection.Open(g_targets[engine]);
            // A month of daily runs, each on a new day (the writers do not read the program's clock,
            // so the indexer alone moves it), later than any day indexed before.
            static int nextDay = 30;
            for (int day = 0; day < 30 && writing; ++day) {
                Clock::SetNow(QDateTime(kToday.addDays(nextDay++), QTime(10, 0)));
                TIndexingService(own).Run();
            }
        });
        for (auto &t : threads) {
            t.join();
        }
        writing = false;
        indexer.join();
        seconds += since(start);
        payments += static_cast<long long>(writers) * perWriter - refused;
        refusedTotal += refused;
        longest = std::max(longest, runLongest);
    }
    state.counters["refused_busy"] = refusedTotal;
    state.counters["payments_per_s"] = static_cast<double>(payments) / seconds;
    state.counters["longest_wait_ms"] = longest * 1000;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--db") == 0) {
            g_targets[0] = QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--server") == 0) {
            g_targets[1] = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    if (g_targets[0].isEmpty() || g_targets[1].isEmpty()) {
        std::fprintf(stderr, "usage: engine_bench --db FILE --server postgresql://…/db [benchmark options]\n");
        return 2;
    }
    Clock::SetNow(QDateTime(kToday, QTime(10, 0)));
    for (int engine = 0; engine < 2; ++engine) {
        const std::string suffix = std::string("/") + kEngineNames[engine];
        benchmark::RegisterBenchmark(("BM_DelayIndexingDay" + suffix).c_str(), BM_DelayIndexingDay, engine)
            ->Iterations(30)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_DebtorsList" + suffix).c_str(), BM_DebtorsList, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Payment" + suffix).c_str(), BM_Payment, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ReportQueries" + suffix).c_str(), BM_ReportQueries, engine)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_WritersWithIndexing" + suffix).c_str(), BM_WritersWithIndexing, engine)
            ->Arg(2)
            ->Arg(4)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--db") == 0 || std::strcmp(argv[i], "--server") == 0) && i + 1 < argc) {
            ++i;
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
