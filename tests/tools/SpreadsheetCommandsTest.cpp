// "quorvan-db export", "import" and the portfolio report as a user runs them: the tool in its own
// process, its exit code, what it prints and the files it writes.

#include "DemoData.h"

#include "ToolOutput.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TToolRun {
    int exitCode = -1;
    QString out, err;
};

TToolRun runTool(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral(QUORVAN_DB), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    return TToolRun{process.exitCode(), quorvan::test::ToolText(process.readAllStandardOutput()),
                    quorvan::test::ToolText(process.readAllStandardError())};
}

class SpreadsheetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = dir.filePath(QStringLiteral("office.qdb"));
        quorvan::DemoOptions options;
        options.debtors = 12;
        options.today = QDate(2011, 6, 1);
        quorvan::CreateDemoDatabase(db, options);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    QString db;
};

TEST_F(SpreadsheetCommandsTest, ExportWritesTheTableOrSaysWhatIsWrong)
{
    const TToolRun ok =
        runTool({QStringLiteral("export"), db, QStringLiteral("debtors"), QStringLiteral("--csv"), path("d.csv")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    QFile csv(path("d.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "Код должника;Фамилия;Имя;Отчество;Телефон"));
    EXPECT_EQ(bytes.count("\r\n"), 13); // the title row and one row per debtor
    EXPECT_EQ(
        runTool({QStringLiteral("export"), db, QStringLiteral("schedule"), QStringLiteral("--xlsx"), path("s.xlsx")})
            .exitCode,
        0);
    EXPECT_TRUE(QFile(path("s.xlsx")).size() > 1000);

    const struct {
        const char *label;
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {"unknown table",
         {QStringLiteral("export"), db, QStringLiteral("Debtors;"), QStringLiteral("--csv"), path("x.csv")},
         2,
         "Неизвестная таблица"},
        {"extension unlike the option",
         {QStringLiteral("export"), db, QStringLiteral("credits"), QStringLiteral("--xlsx"), path("x.csv")},
         2,
         "должно оканчиваться на .xlsx"},
        {"over the database",
         {QStringLiteral("export"), db, QStringLiteral("credits"), QStringLiteral("--csv"), db},
         2,
         "это файл базы данных"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const TToolRun run = runTool(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("x.csv")));
}

TEST_F(SpreadsheetCommandsTest, ImportPrintsEverySkippedRowAndTheCounts)
{
    QFile in(path("in.csv"));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(
        "Фамилия;Имя;Отчество;Серия паспорта;Номер паспорта;Кем выдан;Город;Улица;Дом;Квартира;Телефон;Номер договора;"
        "Дата договора;Сумма;Срок, мес;Ставка, %;Число выплаты\r\n"
        "Орлов;Пётр;Ильич;45 01;123456;ОВД;Тула;Мира;1;;;НОВ-1;15.01.2011;10000;6;20;10\r\n"
        "Орлов;Иван;Ильич;45 02;123457;ОВД;Тула;Мира;1;;;НОВ-2;15.01.2011;10000;6;20;40\r\n");
    in.close();
    const TToolRun dry = runTool({QStringLiteral("import"), db, path("in.csv"), QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.out, QStringLiteral("строка 3: число выплаты «40» вне пределов от 1 до 28\n"
                                      "imported 1, skipped 1 (dry run, nothing written)\n"));
    const TToolRun real = runTool({QStringLiteral("import"), db, path("in.csv")});
    EXPECT_TRUE(real.out.endsWith(QStringLiteral("imported 1, skipped 1\n"))) << real.out.toStdString();
    const TToolRun again = runTool({QStringLiteral("import"), db, path("in.csv")});
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("строка 2: номер договора «НОВ-1» уже занят\n")));
    EXPECT_TRUE(again.out.endsWith(QStringLiteral("imported 0, skipped 2\n"))) << again.out.toStdString();
}

TEST_F(SpreadsheetCommandsTest, ThePortfolioReportGoesToPdfOnTheDayAsked)
{
    const TToolRun run =
        runTool({QStringLiteral("report"), db, QStringLiteral("PortfolioAtRisk"), QStringLiteral("--date"),
                 QStringLiteral("2011-05-01"), QStringLiteral("--pdf"), path("par.pdf")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QFile pdf(path("par.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

} // namespace
