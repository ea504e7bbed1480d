// A day's cash book sheet on an office of about 20 000 debtors, as "Отчёты → Кассовая книга..."
// builds it: the opening balance is every order since the book's start, so the sheet of the last
// day reads the whole history of the desk. With no start entered (the bench office has none) the
// book runs from its first order, the longest case. Run by hand:
// build/bin/cashbook_bench [--debtors N] [--db FILE]

#include "BenchOffice.h"
#include "CashBookService.h"
#include "DataAccessFacade.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace quorvan;

namespace {

// The day the storage benchmark makes its office for, so they share one file.
const QDate kToday(2026, 12, 15);
QString g_file;
double g_scan = 0;

void CashBookSheetOfTheLastDay(benchmark::State &state)
{
    TDataAccessFacade facade;
    facade.Connection.Open(g_file);
    // A file of an earlier build gets the cash book's tables on opening, as the program's does.
    IDBVersionPtr found;
    if (!facade.VerifyDBVersion(RequiredDBVersion(), found)) {
        state.SkipWithError("not an office file");
        return;
    }
    TCashBookService book(facade);
    const TDateTime day = DateToDateTime(kToday.addDays(-1));
    for (auto _ : state) {
        const TCashBookSheet sheet = book.Sheet(day);
        benchmark::DoNotOptimize(sheet.Closing);
    }
}
BENCHMARK(CashBookSheetOfTheLastDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_file = quorvan::bench::OfficeFile(argc, argv, kToday);
    g_scan = quorvan::bench::PlainScanSeconds(g_file);
    std::fprintf(stderr, "Plain scan of the schedule: %.1f ms\n", g_scan * 1000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
