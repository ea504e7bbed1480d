// Signing in as the tool does it, one whole process per try: a wrong password at a login that
// exists, and any password at a login that does not. The two must take the same time, or the time
// alone tells an outsider which logins exist. Both are measured in turn in the same run; the
// counters give each one's median and the ratio of the medians (unknown / wrong), to be within
// 0.9–1.1.
//   signin_bench [--tool PATH]   (the database tool; by default the one beside this program)

#include "Connection.h"
#include "UserService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace quorvan;

namespace {

QString g_tool;
QString g_file;
// Each known login takes fewer wrong tries than close it; unknown logins are new each time.
constexpr int KnownLogins = 40;

double triedMs(const QString &login)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(g_tool, {QStringLiteral("user"), QStringLiteral("disable"), g_file, QStringLiteral("никто"),
                           QStringLiteral("--user"), login});
    process.write("wrong-guess\n");
    process.closeWriteChannel();
    process.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_WrongPasswordAgainstUnknownLogin(benchmark::State &state)
{
    std::vector<double> wrong, unknown;
    int n = 0;
    for (auto _ : state) {
        wrong.push_back(triedMs(QStringLiteral("user%1").arg(n % KnownLogins)));
        unknown.push_back(triedMs(QStringLiteral("ghost%1").arg(n)));
        state.SetIterationTime((wrong.back() + unknown.back()) / 1000.0);
        ++n;
    }
    state.counters["wrong_ms"] = median(wrong);
    state.counters["unknown_ms"] = median(unknown);
    state.counters["unknown/wrong"] = median(unknown) / median(wrong);
}
BENCHMARK(BM_WrongPasswordAgainstUnknownLogin)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

// A database file with an administrator and the known logins, made through the services.
bool makeOffice(const QString &file)
{
    if (QProcess::execute(g_tool, {QStringLiteral("create"), file}) != 0) {
        return false;
    }
    TConnection connection;
    connection.Open(file);
    TUserService first(connection);
    const TUserRecord boss = first.AddUser(QStringLiteral("boss"), QStringLiteral("Начальников Б. Б."), TRole::Admin,
                                           QStringLiteral("boss-pass-1"));
    TUserService users(connection, TActor{boss.ID, boss.Login, boss.FullName, boss.Role});
    for (int i = 0; i < KnownLogins; ++i) {
        users.AddUser(QStringLiteral("user%1").arg(i), QStringLiteral("Иванов И. И."), TRole::Cashier,
                      QStringLiteral("user-pass-%1").arg(i));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_tool = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvan-db");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--tool") == 0) {
            g_tool = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("users.qdb"));
    if (!makeOffice(g_file)) {
        std::fprintf(stderr, "no database made with %s\n", qPrintable(g_tool));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
