// The main window on a large office file (20 000 or 200 000 debtors): from creating the window to
// a grid with rows, one step of the grid cursor (credits and details reread), and one keystroke in
// the name filter to a refreshed grid. Each timing includes the repaint that follows, and is also
// printed as a multiple of a plain scan of the schedule table in the same run ("x_scan").
//
//   mainform_bench [--debtors N] [--db FILE]   (see BenchOffice.h)

#include "BenchOffice.h"
#include "ConstraintedEdit.h"
#include "DebtorsTableModel.h"
#include "HistoryManager.h"
#include "MainForm.h"
#include "QuorvanApplication.h"
#include "SettingsManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace quorvan;

namespace {

QString g_file;
double g_scanSeconds = 0;
const QDate kToday(2026, 12, 15);

using Clocked = std::chrono::steady_clock;
double secondsSince(Clocked::time_point start)
{
    return std::chrono::duration<double>(Clocked::now() - start).count();
}

// A settings folder of its own, naming the office file as the last database, so the window
// opens it without asking.
class Office {
public:
    Office()
    {
        qputenv("APPDATA", QFile::encodeName(m_dir.path()));
        const QString folder = m_dir.path() + QStringLiteral("/Tarnwick/Quorvan/1.0/");
        QDir().mkpath(folder);
        QFile ini(folder + QStringLiteral("Settings.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write("[DataSourceConnectionString]\r\nConnectionString=" + QFile::encodeName(g_file) + "\r\n");
        // The day the demo was indexed: the start does not index.
        Clock::SetNow(QDateTime(kToday, QTime(10, 0)));
    }
    ~Office() { Clock::SetNow(std::nullopt); }

    // The window and the application object, freed as the program frees them.
    struct Program {
        TMainForm window;
        TQuorvanApplication application{window};
    };

    // As the program starts: the window, the connection, the controller filling the window.
    std::unique_ptr<Program> Start()
    {
        auto program = std::make_unique<Program>();
        if (!program->application.StartUp() || program->window.DBGrid1->model()->rowCount() == 0) {
            return nullptr;
        }
        QApplication::processEvents();
        return program;
    }
    static void Stop(std::unique_ptr<Program> &program) { program.reset(); }

private:
    QTemporaryDir m_dir;
};

void BM_StartToData(benchmark::State &state)
{
    Office office;
    double total = 0;
    for (auto _ : state) {
        const auto start = Clocked::now();
        auto form = office.Start();
        const double seconds = secondsSince(start);
        if (!form) {
            state.SkipWithError("the window did not start on the office file");
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        state.counters["rows"] = form->window.DBGrid1->model()->rowCount();
        Office::Stop(form);
    }
    state.counters["x_scan"] = total / static_cast<double>(state.iterations()) / g_scanSeconds;
}

void BM_GridCursorStep(benchmark::State &state)
{
    Office office;
    auto form = office.Start();
    if (!form) {
        state.SkipWithError("the window did not start on the office file");
        return;
    }
    QTableView *grid = form->window.DBGrid1;
    const int middle = grid->model()->rowCount() / 2;
    grid->setCurrentIndex(grid->model()->index(middle, 1));
    QApplication::processEvents();
    int step = 0;
    double total = 0;
    for (auto _ : state) {
        const int row = middle + (++step % 2); // down one row, up one row
        const auto start = Clocked::now();
        grid->setCurrentIndex(grid->model()->index(row, 1));
        QApplication::processEvents();
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if (form->window.DebtorsModel->DataSet()->RecNo() != row) {
            state.SkipWithError("the data set did not follow the grid");
            break;
        }
    }
    state.counters["credits"] = form->window.CreditsListView->topLevelItemCount();
    state.counters["x_scan"] = total / static_cast<double>(state.iterations()) / g_scanSeconds;
    Office::Stop(form);
}

// One key in the name filter to the refreshed grid, as the edit passes it on (its own timer, no
// direct call). range(0): 0 the first letter over the whole list, 1 a further letter of a
// surname ("Сидо" to "Сидор"), 2 the same with Ё typed for Е ("Фё" to "Фёд"), 3 erasing the
// last letter back to the whole list.
void BM_NameFilterKeystroke(benchmark::State &state)
{
    Office office;
    auto form = office.Start();
    if (!form) {
        state.SkipWithError("the window did not start on the office file");
        return;
    }
    const QString before[] = {QString(), QStringLiteral("Сидо"), QStringLiteral("Фё"), QStringLiteral("С")};
    const QString after[] = {QStringLiteral("С"), QStringLiteral("Сидор"), QStringLiteral("Фёд"), QString()};
    const char *labels[] = {"first letter", "further letter", "letter with Ё", "erase"};
    const auto kind = static_cast<size_t>(state.range(0));
    state.SetLabel(labels[kind]);
    QAbstractItemModel *rows = form->window.DBGrid1->model();
    const int everyone = rows->rowCount();
    auto apply = [&form](const QString &text) {
        form->window.NameFilterEdit->setText(text);
        QApplication::processEvents();
    };
    double total = 0;
    for (auto _ : state) {
        apply(before[kind]);
        const auto start = Clocked::now();
        apply(after[kind]);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        if ((rows->rowCount() == everyone) != after[kind].isEmpty()) {
            state.SkipWithError("the grid did not follow the typed text");
            break;
        }
    }
    state.counters["rows"] = rows->rowCount();
    state.counters["x_scan"] = total / static_cast<double>(state.iterations()) / g_scanSeconds;
    Office::Stop(form);
}

} // namespace

BENCHMARK(BM_StartToData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridCursorStep)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameFilterKeystroke)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    g_file = quorvan::bench::OfficeFile(argc, argv, kToday);
    g_scanSeconds = quorvan::bench::PlainScanSeconds(g_file);
    std::printf("plain scan of PaymentSchedule: %.1f ms\n", g_scanSeconds * 1000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
