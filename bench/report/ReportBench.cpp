/*
 * Measures how long a repayment schedule of many rows takes to become a printed report, once
 * through to a PDF file and once for layout alone. Both benchmarks parse the same embedded
 * template and build the same synthetic rows before timing starts, then give a fresh report the
 * template and the data in each iteration. The gap between the two timings is roughly the cost of
 * the PDF export. The program's entry point sets up Qt before any benchmark runs, since the
 * reports are built inside a live QApplication.
 */
#include "ListDataSource.h"
#include "Report.h"
#include "TemplateReader.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

// A repayment schedule as the credit's schedule report prints it: a repeated column header, one
// line per month, "page N of M" at the foot and the total of payments at the end.
const char *const scheduleTemplate = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="График платежей">
  <page size="A4"/>
  <total name="PaymentsTotal" value="[MustBePaymentSum]"/>
  <band type="reportTitle" height="14">
    <text width="190" height="10" size="14" bold="true" align="center">График платежей по кредиту № [CreditID]</text>
  </band>
  <band type="dataHeader" height="8" repeat="true">
    <text width="15" height="8" frame="all" bold="true" align="center" valign="center">№</text>
    <text x="15" width="35" height="8" frame="all" bold="true" align="center" valign="center">Дата</text>
    <text x="50" width="35" height="8" frame="all" bold="true" align="center" valign="center">Платёж</text>
    <text x="85" width="35" height="8" frame="all" bold="true" align="center" valign="center">Основной долг</text>
    <text x="120" width="35" height="8" frame="all" bold="true" align="center" valign="center">Проценты</text>
    <text x="155" width="35" height="8" frame="all" bold="true" align="center" valign="center">Остаток</text>
  </band>
  <band type="masterData" height="6">
    <text width="15" height="6" frame="all" align="center">[Row#]</text>
    <text x="15" width="35" height="6" frame="all" align="center" format="date">[PaymentDate]</text>
    <text x="50" width="35" height="6" frame="all" align="right" format="money">[MustBePaymentSum]</text>
    <text x="85" width="35" height="6" frame="all" align="right" format="money">[PayingOff]</text>
    <text x="120" width="35" height="6" frame="all" align="right" format="money">[CreditPercents]</text>
    <text x="155" width="35" height="6" frame="all" align="right" format="money">[Remaining]</text>
  </band>
  <band type="summary" height="8">
    <text x="15" width="35" height="8" bold="true">Итого:</text>
    <text x="50" width="35" height="8" bold="true" align="right" format="money">[PaymentsTotal]</text>
  </band>
  <band type="pageFooter" height="8">
    <text width="190" height="6" align="right" size="8">[PageNofM]</text>
  </band>
</report>
)xml";

TListDataSource ScheduleRows(int count)
{
    // These names must match the bracketed fields of the template, and each row below lists its
    // values in this same order. [PaymentsTotal] is no column: the template's own total element
    // defines it.
    TListDataSource data({QStringLiteral("CreditID"), QStringLiteral("PaymentDate"), QStringLiteral("MustBePaymentSum"),
                          QStringLiteral("PayingOff"), QStringLiteral("CreditPercents"), QStringLiteral("Remaining")});
    qint64 remaining = 1500000000LL * 10; // 1 500 000 rubles in ten-thousandths
    const QDateTime start(QDate(2009, 5, 20), QTime(0, 0));
    for (int i = 0; i < count; ++i) {
        // Interest is 1% of the debt before this month's principal is taken off. First row: 15 000
        // interest + 1 500 principal = 16 500 rubles, leaving 1 498 500.
        const qint64 interest = remaining / 100;
        // 1 500 rubles a month, so the debt reaches exactly zero at row 1000; a larger count would
        // print negative remainders.
        const qint64 principal = 150000000LL / 10;
        remaining -= principal;
        data.AddRow({TValue::Integer(42), TValue::DateTime(start.addMonths(i)), TValue::Money(principal + interest),
                     TValue::Money(principal), TValue::Money(interest), TValue::Money(remaining)});
    }
    return data;
}

void BM_ScheduleToPdf(benchmark::State &state)
{
    // Parsed outside the loop, so the timings leave out reading the XML.
    const TReportTemplate tpl = TTemplateReader::Parse(QByteArray(scheduleTemplate), QStringLiteral("schedule.frf"));
    // Declared before the loop because each report is handed its address and all iterations share
    // it.
    TListDataSource data = ScheduleRows(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schedule.pdf"));
    int pages = 0;
    for (auto _ : state) {
        TReport report;
        report.SetTemplate(tpl);
        report.SetDataSource(&data);
        report.Prepare();
        report.ExportPdf(path);
        // Read while the report still exists; the count outlives the loop for the counters below.
        pages = report.Prepared().PageCount();
    }
    state.counters["pages"] = pages;
    // kIsRate divides the value by the elapsed time: 30 pages over 10 iterations in 2 seconds
    // would show 150.
    state.counters["pages_per_second"] = benchmark::Counter(
        static_cast<double>(pages) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScheduleToPdf)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ScheduleLayoutOnly(benchmark::State &state)
{
    const TReportTemplate tpl = TTemplateReader::Parse(QByteArray(scheduleTemplate), QStringLiteral("schedule.frf"));
    TListDataSource data = ScheduleRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TReport report;
        report.SetTemplate(tpl);
        report.SetDataSource(&data);
        benchmark::DoNotOptimize(report.Prepare().PageCount());
    }
}
BENCHMARK(BM_ScheduleLayoutOnly)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. A value already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
