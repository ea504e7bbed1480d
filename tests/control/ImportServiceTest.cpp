// Borrowers and credits from a spreadsheet: the good rows go in, each bad one is named with its
// reason, and a second run brings nothing new.

#include "ControllerFixture.h"

#include "DebtLoad.h"
#include "DebtorService.h"
#include "ImportService.h"
#include "ScheduleArithmetic.h"
#include "SheetReader.h"
#include "SheetWriter.h"
#include "Win1251.h"

#include <QFile>

using namespace quorvan;
using namespace quorvan::test;

namespace {

// Spreadsheets are written to disk and taken through the import in its two steps: CheckFile reads
// a file into a plan with one entry per row and a problem text for each bad one, and Import then
// stores the valid rows of that plan. The first test follows a mixed file into the database and
// repeats it. The second only checks files, varying column order, encoding, separator and format.
// Both build their rows with good(), whose cells follow the order of these titles.
const QString Titles =
    QStringLiteral("Фамилия;Имя;Отчество;Серия паспорта;Номер паспорта;Кем выдан;Город;Улица;Дом;Квартира;"
                   "Телефон;Номер договора;Дата договора;Сумма;Срок, мес;Ставка, %;Число выплаты;Уже выплачено");

// Builds a valid row whose surname, passport number and contract number depend on i, so different
// rows do not collide: 4 gives Петров4, 100004 and ИМ-4. The last digit of i goes into the
// passport series and the phone, so 10 gives series 45 00. Row 3 alone has a sum already repaid.
QString good(int i)
{
    return QStringLiteral(
               "Петров%1;Иван;Сергеевич;45 0%2;10000%1;ОВД;Тула;Ленина;%1;;8 900 000 00 0%2;ИМ-%1;15.01.2009;"
               "12 000,00;12;24;15;%3")
        .arg(i)
        .arg(i % 10)
        .arg(i == 3 ? QStringLiteral("1500,50") : QString());
}

class ImportServiceTest : public EngineControllerTest {
protected:
    // Writes the file anew on each call, so a repeated call with the same lines gives the same
    // content. The file is closed when the function returns, so the path can be read at once.
    // UTF-8 text gets a byte order mark.
    QString write(const QStringList &lines, const char *name = "in.csv", bool win1251 = false)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        f.write(win1251 ? Win1251::encode(text) : QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        return path;
    }
    int count(const char *table)
    {
        TQuery q(facade.Connection, {QStringLiteral("SELECT count(*) AS n FROM %1").arg(QLatin1String(table))});
        return q.Next() ? q.Value("n").AsInt() : -1;
    }
};

TEST_P(ImportServiceTest, GoodRowsGoInBadOnesAreNamedAndASecondRunBringsNothing)
{
    TCredit taken;
    taken.ContractNumber = QStringLiteral("ЗАНЯТ-1");
    taken.ContractDate = DateToDateTime(QDate(2008, 1, 1));
    facade.InsertCredit(1, &taken);
    QStringList lines{Titles};
    for (int i = 1; i <= 10; ++i) {
        lines << good(i);
    }
    lines << QStringLiteral("Сидоров;;Петрович;45 11;200001;ОВД;Тула;Мира;1;;;Б-1;15.01.2009;1000;6;20;10;") // no name
          << QStringLiteral(
                 "Сидоров;Олег;Петрович;45 12;200002;ОВД;Тула;Мира;1;;;Б-2;31.02.2009;1000;6;20;10;") // bad date
          << QStringLiteral(
                 "Сидоров;Олег;Петрович;45 13;200003;ОВД;Тула;Мира;1;;;Б-3;15.01.2009;1000;6;1200;10;") // rate
          << good(4).replace(QStringLiteral("ИМ-4"), QStringLiteral("Б-4")) // borrower again
          << QStringLiteral(
                 "Сидоров;Олег;Петрович;45 15;200005;ОВД;Тула;Мира;1;;;занят-1;15.01.2009;1000;6;20;10;") // taken
          // Terms the arithmetic cannot carry: a last row below zero, and an annuity past any number.
          << QStringLiteral("Сидоров;Олег;Петрович;45 16;200006;ОВД;Тула;Мира;1;;;Б-6;15.01.2009;1000;12;999;10;")
          << QStringLiteral("Сидоров;Олег;Петрович;45 17;200007;ОВД;Тула;Мира;1;;;Б-7;15.01.2009;1000;1200;999;10;")
          << QStringLiteral("Сид%1ров;Олег;Петрович;45 18;200008;ОВД;Тула;Мира;1;;;Б-8;15.01.2009;1000;6;20;10;")
                 .arg(QChar(0)); // a control character inside a text
    TImportService service(facade);
    const TDateTime now = DateToDateTime(QDate(2009, 3, 10)) + 0.5;
    TImportPlan plan = service.CheckFile(write(lines), now);
    ASSERT_TRUE(plan.FileProblem.isEmpty()) << plan.FileProblem.toStdString();
    ASSERT_EQ(plan.Rows.size(), 18u);
    const QStringList reasons{
        QStringLiteral("не заполнено поле «Имя»"),
        QStringLiteral("неверная дата договора «31.02.2009» (такой даты нет)"), // it has the form
        QStringLiteral("ставка 1200 % вне допустимых пределов"),
        QStringLiteral("этот должник уже есть в строке 5"),
        QStringLiteral("номер договора «занят-1» уже занят"),
        QStringLiteral("при ставке 999 % на 12 мес. строка 12 графика выходит с отрицательной суммой"),
        QStringLiteral("при ставке 999 % на 1200 мес. сумма платежа не вычисляется"),
        QStringLiteral("в поле «Фамилия» есть управляющий знак (код 0)")};
    for (int i = 0; i < reasons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.Rows[10 + static_cast<size_t>(i)].Line, 12 + i);
        EXPECT_TRUE(plan.Rows[10 + static_cast<size_t>(i)].Problem.startsWith(reasons[i]))
            << plan.Rows[10 + static_cast<size_t>(i)].Problem.toStdString();
    }
    const int debtorsBefore = count("Debtors");
    const TImportResult result = service.Import(plan, now);
    EXPECT_EQ(result.Imported, 10);
    EXPECT_EQ(result.Skipped, 8);
    EXPECT_EQ(count("Debtors"), debtorsBefore + 10);
    EXPECT_EQ(count("Credits"), 11);
    EXPECT_EQ(count("PaymentSchedule"), 10 * 12);
    // The sum already repaid: one payment of the import day, and the delays indexed after it.
    TQuery paid(facade.Connection, {QStringLiteral("SELECT PaymentSum, PaymentDate FROM PaymentHistory")});
    ASSERT_TRUE(paid.Next());
    EXPECT_EQ(paid.Value("PaymentSum").AsCurrency(), Currency::parse(QStringLiteral("1500.50")).value());
    EXPECT_EQ(DateTimeToDate(paid.Value("PaymentDate").AsDateTime()), QDate(2009, 3, 10));
    EXPECT_FALSE(paid.Next());
    EXPECT_GT(facade.GetLastSchedulesDelayUpdate(), 0);

    TImportPlan again = service.CheckFile(write(lines), now);
    EXPECT_EQ(again.ValidCount(), 0);
    EXPECT_EQ(service.Import(again, now).Imported, 0);
    EXPECT_EQ(count("Credits"), 11);
}

// The limits of the law in force on the contract date hold for imported credits as for those
// typed in; a contract dated before the limits' first rows imports as it is.
TEST_P(ImportServiceTest, TheLawsLimitsOnTheContractDateHold)
{
    const QStringList lines{
        Titles, QStringLiteral("Законов;Олег;Петрович;45 21;300001;ОВД;Тула;Мира;1;;;З-1;15.01.2024;10000;6;300;10;"),
        QStringLiteral("Законов;Иван;Петрович;45 22;300002;ОВД;Тула;Мира;1;;;З-2;15.01.2024;10000;6;292;10;"),
        QStringLiteral("Законов;Пётр;Петрович;45 23;300003;ОВД;Тула;Мира;1;;;З-3;15.01.2009;10000;6;300;10;")};
    TImportService service(facade);
    const TImportPlan plan = service.CheckFile(write(lines), DateToDateTime(QDate(2024, 6, 1)));
    ASSERT_EQ(plan.Rows.size(), 3u);
    EXPECT_EQ(plan.Rows[0].Problem, QStringLiteral("ставка 300 % годовых выше предельной: для договоров с 01.07.2023 "
                                                   "не более 0,80 % в день (292,00 % годовых)"));
    EXPECT_TRUE(plan.Rows[1].Problem.isEmpty()) << plan.Rows[1].Problem.toStdString();
    EXPECT_TRUE(plan.Rows[2].Problem.isEmpty()) << plan.Rows[2].Problem.toStdString();
}

QUORVAN_WORKFLOWS_ON_BOTH_ENGINES(ImportServiceTest);

TEST(ImportFiles, ColumnsAreFoundByTitleInAnyOrderEncodingAndSeparator)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    CreateEmptyDatabase(file);
    TDataAccessFacade facade;
    facade.Connection.Open(file);
    TImportService service(facade);
    const TDateTime now = DateToDateTime(QDate(2009, 3, 10));
    // Windows-1251 with commas, the columns shuffled, "Уже выплачено" left out.
    QStringList titles = Titles.split(u';');
    // The last column has to go before the reversal, which would bring it to the front. Titles and
    // cells are cut and reversed alike, so each cell stays under its own title.
    titles.removeLast();
    std::reverse(titles.begin(), titles.end());
    // The comma is the separator in this file, so titles such as «Срок, мес» and the sum 12 000,00
    // must be quoted or they would split into two cells.
    for (QString &title : titles) {
        if (title.contains(u',')) {
            title = u'"' + title + u'"';
        }
    }
    QStringList row = good(1).split(u';');
    row.removeLast();
    std::reverse(row.begin(), row.end());
    for (QString &cell : row) {
        if (cell.contains(u',')) {
            cell = u'"' + cell + u'"';
        }
    }
    const QString csv = dir.filePath(QStringLiteral("cp1251.csv"));
    {
        // The inner block closes the file, which flushes it before CheckFile reads it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Win1251::encode(titles.join(u',') + QStringLiteral("\r\n") + row.join(u',') + QStringLiteral("\r\n")));
    }
    TImportPlan plan = service.CheckFile(csv, now);
    ASSERT_TRUE(plan.FileProblem.isEmpty()) << plan.FileProblem.toStdString();
    ASSERT_EQ(plan.Rows.size(), 1u);
    EXPECT_TRUE(plan.Rows[0].Problem.isEmpty()) << plan.Rows[0].Problem.toStdString();
    EXPECT_EQ(plan.Rows[0].Debtor.Surname, QStringLiteral("Петров1"));
    EXPECT_EQ(plan.Rows[0].Credit.CreditSize, Currency::fromRubles(12000));

    // The template offered by the import window, filled in as a workbook: the date a date cell.
    const QString xlsx = dir.filePath(QStringLiteral("filled.xlsx"));
    {
        std::unique_ptr<TSheetWriter> writer = TSheetWriter::Xlsx(xlsx);
        std::vector<TSheetColumn> columns;
        std::vector<TFieldValue> values;
        const QStringList cells = good(2).split(u';');
        for (int i = 0; i < cells.size(); ++i) {
            // Index 12 is the contract date in the order of good(). It goes in as a real date
            // value instead of text, so the import must accept both forms. The other cells stay
            // strings, the sum included.
            const bool isDate = i == 12;
            columns.push_back({TImportService::ColumnTitles().at(i), isDate ? FieldKind::DateTime : FieldKind::String});
            values.push_back(isDate ? TFieldValue(DateToDateTime(QDate(2009, 1, 15))) : TFieldValue(cells[i]));
        }
        writer->Begin(QStringLiteral("Лист"), columns);
        writer->Row(values);
        writer->Finish();
    }
    TImportPlan fromWorkbook = service.CheckFile(xlsx, now);
    ASSERT_TRUE(fromWorkbook.FileProblem.isEmpty()) << fromWorkbook.FileProblem.toStdString();
    ASSERT_EQ(fromWorkbook.Rows.size(), 1u);
    EXPECT_TRUE(fromWorkbook.Rows[0].Problem.isEmpty()) << fromWorkbook.Rows[0].Problem.toStdString();
    EXPECT_EQ(fromWorkbook.Rows[0].Credit.ContractDate, DateToDateTime(QDate(2009, 1, 15)));

    // A file without the titles is refused as a whole, naming what is missing.
    const QString bare = dir.filePath(QStringLiteral("bare.csv"));
    // The template carries the required titles, so it must pass the check that the two-column file
    // below fails.
    TImportService::WriteTemplate(dir.filePath(QStringLiteral("template.csv")));
    EXPECT_TRUE(service.CheckFile(dir.filePath(QStringLiteral("template.csv")), now).FileProblem.isEmpty());
    {
        QFile f(bare);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Фамилия;Имя\r\nА;Б\r\n");
    }
    EXPECT_TRUE(service.CheckFile(bare, now).FileProblem.contains(QStringLiteral("«Номер договора»")));
}

} // namespace

namespace {

// The schedule's interest as a share of the amount, in hundredths of a percent.
int interestShare(int rate, int months, const QDate &contract)
{
    TCredit c;
    c.CreditSize = Currency::fromRubles(10000);
    c.YearPercent = rate;
    c.CreditPeriod = months;
    c.PaymentDay = 15;
    c.ContractDate = DateToDateTime(contract);
    TPaymentSchedule rows;
    BuildSchedule(&rows, &c, c.ContractDate);
    Currency interest;
    for (const auto &row : rows) {
        interest += row->CreditPercents;
    }
    return int(interest.raw() * 10000 / c.CreditSize.raw());
}

} // namespace

// The overall cap on the interest of a credit up to a year, by its contract date: 150 % before
// 01.07.2023, 130 % from then, 100 % from 01.04.2026. A credit whose schedule's interest alone
// passes it is refused by the credit's service and skipped by the import, with both figures; the
// rate just below goes in; a credit of more than a year is not capped.
TEST_P(ImportServiceTest, TheOverallCapOfTheContractDateRefusesARateJustOverIt)
{
    const struct {
        QDate contract;
        int capHundredths;
        const char *capFrom;
    } dates[] = {{QDate(2023, 6, 30), 15000, "01.01.1900"},
                 {QDate(2023, 7, 1), 13000, "01.07.2023"},
                 {QDate(2026, 3, 31), 13000, "01.07.2023"},
                 {QDate(2026, 4, 1), 10000, "01.04.2026"}};
    TImportService service(facade);
    int row = 0;
    for (const auto &d : dates) {
        for (int months : {6, 12, 13}) {
            SCOPED_TRACE(d.contract.toString(Qt::ISODate).toStdString() + " " + std::to_string(months));
            // The highest whole rate within the cap (the daily rate's limit, 292 % a year, is the other bound).
            int under = 0;
            while (under < 292 && interestShare(under + 1, months, d.contract) <= d.capHundredths) {
                ++under;
            }
            const bool capped = months <= 12 && under < 292;
            const auto line = [&](int rate) {
                ++row;
                return QStringLiteral("Капов;Иван;Петрович;46 %1;3000%2;ОВД;Тула;Мира;1;;;КП-%2;%3;10000;%4;%5;15;")
                    .arg(row % 90 + 10)
                    .arg(row, 2, 10, QLatin1Char('0'))
                    .arg(d.contract.toString(QStringLiteral("dd.MM.yyyy")))
                    .arg(months)
                    .arg(rate);
            };
            QStringList lines{Titles, line(under)};
            if (capped) {
                lines << line(under + 1);
            }
            const TDateTime now = DateToDateTime(d.contract.addDays(1)) + 0.5;
            const TImportPlan plan = service.Check(TSheetReader::Read(write(lines)), now);
            ASSERT_EQ(plan.Rows.size(), size_t(lines.size() - 1));
            EXPECT_TRUE(plan.Rows[0].Problem.isEmpty()) << plan.Rows[0].Problem.toStdString();
            if (capped) {
                const QString problem = plan.Rows[1].Problem;
                EXPECT_TRUE(problem.contains(QStringLiteral("суммы займа; для договоров с %1 не больше %2 %")
                                                 .arg(QString::fromLatin1(d.capFrom))
                                                 .arg(d.capHundredths / 100)))
                    << problem.toStdString();
                // The credit's own service refuses the same credit with the same words.
                TCredit credit;
                credit.CreditSize = Currency::fromRubles(10000);
                credit.YearPercent = under + 1;
                credit.CreditPeriod = months;
                credit.PaymentDay = 15;
                credit.ContractDate = DateToDateTime(d.contract);
                TPaymentSchedule schedule;
                BuildSchedule(&schedule, &credit, credit.ContractDate);
                try {
                    TDebtorService(facade).AddCredit(1, &credit, &schedule);
                    ADD_FAILURE() << "stored above the cap";
                } catch (const Exception &e) {
                    // The row's reason is the same sentence, lower-cased at its start, without its stop.
                    EXPECT_TRUE(problem.contains(e.message().mid(1).chopped(1))) << e.message().toStdString();
                }
            }
        }
    }
}

// The debt-load columns of the import: a row with the borrower's income has the figure worked
// out and kept with the credit, the borrower's credit stored before counted; a source not in the
// list or an income of nothing names its row.
TEST_P(ImportServiceTest, TheDebtLoadColumnsKeepTheFigureWithTheCredit)
{
    const QString titles = Titles + QStringLiteral(";Доход в месяц;Источник дохода;Платежи по другим кредитам");
    const QStringList lines{
        titles,
        good(1) + QStringLiteral(";40 000,00;Справка о доходах;2 000"),
        good(2) + QStringLiteral(";30000;со слов;"),
        good(5) + QStringLiteral(";0;сведения ФНС / СФР;"),
        good(6) + QStringLiteral(";;;"),
    };
    TImportService service(facade);
    const TDateTime now = DateToDateTime(QDate(2009, 3, 10)) + 0.5;
    TImportPlan plan = service.CheckFile(write(lines), now);
    ASSERT_TRUE(plan.FileProblem.isEmpty()) << plan.FileProblem.toStdString();
    ASSERT_EQ(plan.Rows.size(), 4u);
    EXPECT_TRUE(plan.Rows[0].Problem.isEmpty()) << plan.Rows[0].Problem.toStdString();
    EXPECT_TRUE(plan.Rows[1].Problem.startsWith(QStringLiteral("источник дохода «со слов» не из списка")))
        << plan.Rows[1].Problem.toStdString();
    EXPECT_EQ(plan.Rows[2].Problem, QStringLiteral("неверный доход в месяц «0»"));
    EXPECT_TRUE(plan.Rows[3].Problem.isEmpty());
    ASSERT_EQ(service.Import(plan, now).Imported, 2);

    TQuery q(facade.Connection, {QStringLiteral("SELECT c.CreditID, c.FullMustBePaymentSum, c.CreditPeriod, "
                                                "l.Income, l.Source, l.OtherPayments, l.LoadTenths FROM Credits c "
                                                "LEFT JOIN CreditDebtLoads l ON l.CreditID = c.CreditID "
                                                "ORDER BY c.CreditID")});
    ASSERT_TRUE(q.Next());
    const Currency payment = AverageMonthlyPayment(q.Value("FullMustBePaymentSum").AsCurrency(), 12);
    EXPECT_EQ(q.Value("Income").AsCurrency(), Currency::fromRubles(40000));
    EXPECT_EQ(q.Value("Source").AsInt(), int(TIncomeSource::Certificate));
    EXPECT_EQ(q.Value("LoadTenths").AsInt(),
              *DebtLoadTenths(payment + Currency::fromRubles(2000), Currency::fromRubles(40000)));
    ASSERT_TRUE(q.Next());
    EXPECT_TRUE(q.Value("LoadTenths").IsNull()) << "a row without the figures keeps none";
}
