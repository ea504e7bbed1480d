// "quorvan-db export", "import" and the portfolio report as a user runs them: the tool in its own
// process, its exit code, what it prints and the files it writes.

#include "DemoData.h"
#include "ZipWriter.h"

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

// Two workbooks of a megabyte or two made to take the memory: a sheet that unpacks to 500 MB,
// and 40 000 rows each filled at the last column Excel has. The import refuses each with the limit
// it passes, in Russian, within the memory the office's workstations have to spare.
TEST_F(SpreadsheetCommandsTest, WorkbookBombsAreRefusedWithinAFixedMemory)
{
    const QString big = path("big.xlsx");
    {
        quorvan::test::ZipWriter zip(big);
        const QByteArray row = "<row r=\"2\"><c r=\"A2\" s=\"1\"/><c r=\"B2\" s=\"1\"/></row>";
        qint64 left = 500ll * 1024 * 1024;
        bool opened = false;
        zip.AddStreamed(QStringLiteral("xl/worksheets/sheet1.xml"), [&](QByteArray &piece) {
            if (!opened) {
                piece = quorvan::test::SheetXml(QByteArray()).replace("</sheetData></worksheet>", "");
                opened = true;
                return true;
            }
            piece = row.repeated(int((1 << 20) / row.size()));
            left -= piece.size();
            if (left <= 0) {
                piece += "</sheetData></worksheet>";
                return false;
            }
            return true;
        });
        zip.Finish();
    }
    const QString wide = path("wide.xlsx");
    {
        QByteArray rows;
        for (int r = 1; r <= 40000; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += "<row r=\"" + n + "\"><c r=\"XFD" + n + "\"><v>1</v></c></row>";
        }
        quorvan::test::ZipWriter zip(wide);
        zip.Add(QStringLiteral("xl/worksheets/sheet1.xml"), quorvan::test::SheetXml(rows));
        zip.Finish();
    }
    ASSERT_LT(QFile(big).size(), 2 * 1024 * 1024);
    const struct {
        QString file;
        QString told;
    } bombs[] = {
        {big, QStringLiteral("Лист книги занимает в распакованном виде больше 256 МБ")},
        {wide, QStringLiteral("В строке 1 таблицы заполнен столбец дальше 256-го (IV)")},
    };
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the address-space limit is set by the Linux shell's ulimit; the limits themselves are the "
                    "reader's tests";
#endif
    for (const auto &bomb : bombs) {
        SCOPED_TRACE(bomb.file.toStdString());
        // The tool alone takes some 100 MB of address space; the bomb may add no more than 200.
        QProcess process;
        process.start(QStringLiteral("bash"),
                      {QStringLiteral("-c"),
                       QStringLiteral("ulimit -v 300000; exec \"$0\" import \"$1\" \"$2\" --dry-run"),
                       QStringLiteral(QUORVAN_DB), db, bomb.file});
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
        EXPECT_TRUE(err.contains(bomb.told)) << err.toStdString();
    }
}

} // namespace
