// "quorvan-db report" as a user runs it: the program itself in a separate process, its exit code,
// its message and the file it writes.

#include "DemoData.h"

#include "ToolOutput.h"
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TToolRun {
    int exitCode = -1;
    QString err;
};

TToolRun runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QUORVAN_DB), QStringList{QStringLiteral("report")} + args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return TToolRun{process.exitCode(), quorvan::test::ToolText(process.readAllStandardError())};
}

TEST(ReportCommandTest, WritesThePdfOrSaysWhatIsWrong)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("office.qdb"));
    quorvan::DemoOptions options;
    options.debtors = 10;
    options.today = QDate(2009, 6, 1);
    quorvan::CreateDemoDatabase(db, options);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    const QString now = QStringLiteral("2009-06-01 10:00");

    const struct {
        const char *label;
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {"no output file", {db, QStringLiteral("Statistics")}, 2, "--pdf"},
        {"unknown report", {db, QStringLiteral("Nope"), QStringLiteral("--pdf"), pdf}, 2, "Неизвестный отчёт Nope"},
        {"missing date",
         {db, QStringLiteral("DebtorsForDateReport"), QStringLiteral("--pdf"), pdf},
         2,
         "нужен параметр --date"},
        {"bad month",
         {db, QStringLiteral("MonthForecastReport"), QStringLiteral("--month"), QStringLiteral("2009-13"),
          QStringLiteral("--pdf"), pdf},
         2,
         "Неверное значение 2009-13"},
        {"unknown credit",
         {db, QStringLiteral("CreditPaymentGraphReport"), QStringLiteral("--credit"), QStringLiteral("9999"),
          QStringLiteral("--pdf"), pdf},
         1,
         "Кредит 9999 не существует."},
        {"unknown debtor",
         {db, QStringLiteral("AheadStatement"), QStringLiteral("--debtor"), QStringLiteral("9999"),
          QStringLiteral("--pdf"), pdf},
         1,
         "Должник 9999 не найден."},
        {"statement of a debtor with several credits",
         {db, QStringLiteral("AheadStatement"), QStringLiteral("--debtor"), QStringLiteral("1"),
          QStringLiteral("--pdf"), pdf},
         1,
         "укажите нужный параметром --credit"},
        {"statement naming another debtor's credit",
         {db, QStringLiteral("RespiteStatement"), QStringLiteral("--debtor"), QStringLiteral("2"),
          QStringLiteral("--credit"), QStringLiteral("1"), QStringLiteral("--pdf"), pdf},
         1,
         "Кредит 1 не принадлежит должнику 2."},
        {"expense order of an unknown credit",
         {db, QStringLiteral("ExpenseOrder"), QStringLiteral("--credit"), QStringLiteral("9999"),
          QStringLiteral("--pdf"), pdf},
         1,
         "Кредит 9999 не существует."},
        {"cash day without its date",
         {db, QStringLiteral("CashDayReport"), QStringLiteral("--pdf"), pdf},
         2,
         "нужен параметр --date"},
        {"missing database",
         {dir.filePath(QStringLiteral("none.qdb")), QStringLiteral("Statistics"), QStringLiteral("--pdf"), pdf},
         1,
         "не найден"},
    };
    for (const auto &c : cases) {
        const TToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.label;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << c.label << ": " << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(pdf)) << "no failure leaves a file behind";

    const TToolRun statement = runTool({db, QStringLiteral("AheadStatement"), QStringLiteral("--debtor"),
                                        QStringLiteral("1"), QStringLiteral("--credit"), QStringLiteral("2"),
                                        QStringLiteral("--now"), now, QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(statement.exitCode, 0) << statement.err.toStdString();
    QFile::remove(pdf);
    const TToolRun ok = runTool({db, QStringLiteral("PaymentReport"), QStringLiteral("--payment"), QStringLiteral("1"),
                                 QStringLiteral("--now"), now, QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
    file.close();

    // The cash desk's papers: the contract and the expense order of a credit, the cashier's day.
    const QStringList papers[] = {
        {QStringLiteral("CreditContract"), QStringLiteral("--credit"), QStringLiteral("1")},
        {QStringLiteral("ExpenseOrder"), QStringLiteral("--credit"), QStringLiteral("1")},
        {QStringLiteral("CashDayReport"), QStringLiteral("--date"), QStringLiteral("2009-05-11")}};
    for (const QStringList &paper : papers) {
        QFile::remove(pdf);
        const TToolRun written =
            runTool(QStringList{db} + paper + QStringList{QStringLiteral("--now"), now, QStringLiteral("--pdf"), pdf});
        EXPECT_EQ(written.exitCode, 0) << paper.join(u' ').toStdString() << ": " << written.err.toStdString();
        EXPECT_TRUE(QFile::exists(pdf)) << paper.join(u' ').toStdString();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
