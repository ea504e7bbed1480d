// Penalties on the office of BenchOffice.h with every credit given terms (20 % a year): the next
// day's delay indexing with the penalty totals kept, against the same run on a copy whose credits
// have no terms; the debtors list opening on both; and one credit's daily table.
//   penalty_bench [--debtors N] [--db FILE]

#include "BenchOffice.h"
#include "DataAccessFacade.h"
#include "IndexingService.h"
#include "PenaltyService.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace quorvan;

namespace {

const QDate kToday(2026, 12, 15);
QString g_file;
QTemporaryDir *g_dir = nullptr;
QString g_with, g_without;
int g_day[2] = {0, 0};

QString prepare(const QString &name, bool terms)
{
    const QString copy = g_dir->filePath(name);
    QFile::copy(g_file, copy);
    TClockScope clock(QDateTime(kToday, QTime(8, 0)));
    TDataAccessFacade facade;
    facade.Connection.Open(copy);
    TPenaltyStore store(facade.Connection);
    {
        TTransaction transaction(facade.Connection);
        TQuery(facade.Connection, {QStringLiteral("DELETE FROM PenaltyTerms")}).Exec();
        TQuery(facade.Connection, {QStringLiteral("DELETE FROM PenaltyTotals")}).Exec();
        TQuery(facade.Connection, {QStringLiteral("DELETE FROM PenaltyAccrual")}).Exec();
        if (terms) {
            TQuery(facade.Connection, {QStringLiteral("INSERT INTO PenaltyTerms (CreditID, RateHundredths, GraceDays) "
                                                      "SELECT CreditID, 2000, 0 FROM Credits")})
                .Exec();
        }
        // The first run after this looks at every credit, as after an upgrade.
        TQuery(facade.Connection,
               {QStringLiteral("INSERT INTO DelayRecheck (CreditID) VALUES (0) ON CONFLICT DO NOTHING")})
            .Exec();
        transaction.commit();
    }
    const auto start = std::chrono::steady_clock::now();
    TIndexingService(facade).Run();
    std::fprintf(stderr, "%s: first full indexing %.1f s\n", name.toLocal8Bit().constData(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return copy;
}

// One more day each time, as the first indexing of every working morning does.
void BM_NextDayIndexing(benchmark::State &state)
{
    const bool withTerms = state.range(0) == 1;
    TDataAccessFacade facade;
    facade.Connection.Open(withTerms ? g_with : g_without);
    for (auto _ : state) {
        TClockScope clock(QDateTime(kToday.addDays(++g_day[withTerms ? 1 : 0]), QTime(8, 0)));
        TIndexingService(facade).Run();
    }
    state.SetLabel(withTerms ? "every credit with penalty terms" : "no penalty terms");
}
BENCHMARK(BM_NextDayIndexing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenDebtorsList(benchmark::State &state)
{
    const bool withTerms = state.range(0) == 1;
    TDataAccessFacade facade;
    facade.Connection.Open(withTerms ? g_with : g_without);
    TPenaltyStore store(facade.Connection);
    for (auto _ : state) {
        std::unique_ptr<TDataSet> list = facade.SelectDebtorsList();
        benchmark::DoNotOptimize(list->RecordCount());
        // The grid's first screen asks the penalty column's cells of the rows it shows.
        for (int row = 0; row < 40 && row < list->RecordCount(); ++row) {
            benchmark::DoNotOptimize(store.UnpaidOfDebtor(int(list->Value(row, 0).AsInteger())));
        }
    }
    state.SetLabel(withTerms ? "with the penalty column's first screen" : "no penalty totals");
}
BENCHMARK(BM_OpenDebtorsList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The longest overdue credit's table: every day since its first missed payment.
void BM_CreditDailyTable(benchmark::State &state)
{
    TClockScope clock(QDateTime(kToday, QTime(10, 0)));
    TDataAccessFacade facade;
    facade.Connection.Open(g_with);
    int credit = -1;
    Currency most;
    const QHash<int, TPenaltyTotals> all = TPenaltyStore(facade.Connection).AllTotals();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (credit == -1 || it->Accrued > most) {
            credit = it.key();
            most = it->Accrued;
        }
    }
    TPenaltyService service(facade);
    qsizetype days = 0;
    for (auto _ : state) {
        const TPenaltyState penalty = service.State(credit, Clock::Today());
        days = penalty.Table.Days.size();
        benchmark::DoNotOptimize(penalty.Table.Accrued);
    }
    state.counters["days"] = double(days);
}
BENCHMARK(BM_CreditDailyTable)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_file = quorvan::bench::OfficeFile(argc, argv, kToday);
    QTemporaryDir dir;
    g_dir = &dir;
    g_without = prepare(QStringLiteral("without.qdb"), false);
    g_with = prepare(QStringLiteral("with.qdb"), true);
    // The two copies (some 10 GB for the large office) are written out now, not by the system
    // while the runs are timed.
    ::sync();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
