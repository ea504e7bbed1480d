// The printed documents through the controller on a real database file: which template, which rows
// and which named values each report gets, with probe templates that print what they were given,
// and the shipped templates laid out over a demo office.

#include "ControllerFixture.h"

#include "DemoData.h"
#include "PadegFIO.h"
#include "Query.h"
#include "ScheduleArithmetic.h"
#include "ReportManager.h"

#include <QDir>
#include <QFile>

using namespace quorvan;
using namespace quorvan::test;

namespace {

// A template that prints its variables once and one line per data row.
QByteArray probe(const QString &summary, const QString &row = QString())
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n");
    if (!row.isEmpty()) {
        xml += QStringLiteral("<band type=\"masterData\" height=\"6\"><text width=\"180\" height=\"6\">%1</text></band>\n")
                   .arg(row.toHtmlEscaped());
    }
    xml += QStringLiteral("<band type=\"summary\" height=\"30\"><text width=\"180\" height=\"30\">%1</text></band>\n</report>\n")
               .arg(summary.toHtmlEscaped());
    return xml.toUtf8();
}

class ReportWorkflowsTest : public EngineControllerTest {
protected:
    void SetUp() override
    {
        SystemControllerTest::SetUp();
        QDir(programDir.path()).mkdir(QStringLiteral("Reports"));
        write(QStringLiteral("DebtorsForDateReport"), probe(QStringLiteral("<[ReportTitle][PaymentDate]|[CompanyName]>"),
                                                            QStringLiteral("[Surname] [PaymentDate] [MustBePaymentSum]")));
        write(QStringLiteral("PaymentsForDateReport"), probe(QStringLiteral("<[PaymentDate]|[CompanyName]>"),
                                                             QStringLiteral("[Surname] [PaymentDate] [Total]")));
        write(QStringLiteral("Statistics"), probe(QStringLiteral("<[CompanyName]|[CreditsCount]|[DebtorsCount]>")));
        write(QStringLiteral("MonthForecastReport"),
              probe(QStringLiteral("<[CompanyName]|[MonthPaymentForecast]|[MonthPaymentReality]|[MonthName]|[Year]>")));
        for (const char *name : {"AheadStatement", "RespiteStatement"}) {
            write(QString::fromLatin1(name), probe(QStringLiteral("<[BossNameDativ]|[DebtorNameGenetiv]|[DebtorName]|[CompanyName]>")));
        }
        write(QStringLiteral("CreditPaymentGraphReport"), probe(QStringLiteral("<[ContractNumber]>"), QStringLiteral("[Annua]")));
        write(QStringLiteral("PaymentHistoryReport"), probe(QStringLiteral("<end>"), QStringLiteral("[PaymentSum]")));
        write(QStringLiteral("PaymentReport"), probe(QStringLiteral("<[OrderNumber]|[Total]|[PaymentInWords]|[DebtorNameGenetiv]>")));
        manager = std::make_unique<TReportManager>(programDir.path());
    }

    void write(const QString &name, const QByteArray &xml)
    {
        QFile f(QDir(programDir.path()).filePath(QStringLiteral("Reports/%1.frf").arg(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    std::unique_ptr<TSystemController> makeWithReports()
    {
        auto controller = make();
        controller->SetReportServices(manager.get(), &padeg);
        return controller;
    }
    void setCompany(const QString &name, const QString &boss)
    {
        TCompany company;
        company.CompanyName = name;
        company.BossName = boss;
        facade.SaveCompany(&company);
    }
    // One credit of 1 000 with two rows, the first due on 20 May 2009; returns the credit's ID.
    int creditDueOn20May(int debtorId)
    {
        TCredit c;
        c.ContractNumber = QStringLiteral("К-7");
        c.CreditSize = Currency::fromRubles(1000);
        c.CreditPeriod = 2;
        c.YearPercent = 10;
        c.PaymentDay = 20;
        c.ContractDate = DateToDateTime(QDate(2009, 4, 20));
        facade.InsertCredit(debtorId, &c);
        for (int month : {5, 6}) {
            TPaymentScheduleItem row;
            row.PaymentDate = DateToDateTime(QDate(2009, month, 20));
            row.Annua = row.MustBePaymentSum = Currency::fromStoredText(QStringLiteral("508.35")).value();
            facade.InsertScheduleRow(c.GetID(), &row);
        }
        return c.GetID();
    }
    QString summaryOf(size_t i) const
    {
        const QString text = views.reports.at(i).pages.join(QLatin1Char('\n'));
        const auto from = text.indexOf(QLatin1Char('<'));
        return text.mid(from + 1, text.lastIndexOf(QLatin1Char('>')) - from - 1);
    }

    QTemporaryDir programDir;
    std::unique_ptr<TReportManager> manager;
    PadegFIO padeg{QStringLiteral(PADEG_LIBRARY)};
};

TEST_P(ReportWorkflowsTest, ColumnOrVariableAsThePreferenceSays)
{
    setCompany(QStringLiteral("Фирма"), QString());
    std::unique_ptr<TDataSet> row = facade.SelectDebtorWithCompany(1);
    const QStringList variables{QStringLiteral("surname=Из списка"), QStringLiteral("Empty="),
                                QStringLiteral("Formula=a=b")};
    write(QStringLiteral("Probe"), probe(QStringLiteral("<[Surname]|[Empty]|[Formula]|[companyname]>")));
    struct Case {
        const char *label;
        bool preferVariables;
        const char *expected;
    } cases[] = {
        {"columns first", false, "Иванов|[?Empty]|a=b|Фирма"},
        {"variables first", true, "Из списка|[?Empty]|a=b|Фирма"},
    };
    for (const Case &c : cases) {
        manager->PreferVariables = c.preferVariables;
        auto prepared = manager->PrepareReport(QStringLiteral("Probe"), row.get(), &variables);
        const QString text = prepared->prepared().pages.at(0).items.at(0).text;
        EXPECT_EQ(text, QStringLiteral("<%1>").arg(QString::fromUtf8(c.expected))) << c.label;
    }
    report::TValue value;
    EXPECT_FALSE(manager->FindVariableValue(QStringLiteral("Empty"), value)) << "an empty value counts as absent";
    EXPECT_TRUE(manager->FindFieldValue(QStringLiteral("SURNAME"), value));
}

TEST_P(ReportWorkflowsTest, WithoutTheReportsFolderEveryReportNamesTheFileItLookedFor)
{
    setCompany(QStringLiteral("Фирма"), QStringLiteral("Кузнецова Ирина Сергеевна"));
    const int creditId = creditDueOn20May(1);
    TPaymentHistoryItem payment;
    payment.PaymentDate = DateToDateTime(QDate(2009, 3, 10));
    payment.PaymentSum = Currency::fromRubles(100);
    facade.InsertPayment(creditId, &payment);
    QTemporaryDir empty;
    manager = std::make_unique<TReportManager>(empty.path());
    auto controller = makeWithReports();
    controller->LocateDebtor(views.dataSet, 1);
    views.chosenDate = Clock::Now();
    views.chosenMonth = std::make_pair(5, 2009);
    std::unique_ptr<TDataSet> history = facade.SelectCreditPayments(creditId);
    const std::vector<std::pair<const char *, std::function<void()>>> operations{
        {"DebtorsForDateReport", [&] { controller->BuildDebtorsForDateReport(); }},
        {"DebtorsForDateReport", [&] { controller->BuildAllInsolventReport(); }},
        {"PaymentsForDateReport", [&] { controller->BuildPaymentsForDateReport(); }},
        {"Statistics", [&] { controller->BuildStatisticsReport(); }},
        {"MonthForecastReport", [&] { controller->BuildMonthForecastReport(); }},
        {"AheadStatement", [&] { controller->BuildAheadStatementReport(); }},
        {"RespiteStatement", [&] { controller->BuildRespiteStatementReport(); }},
        {"CreditPaymentGraphReport", [&] { controller->PrintCreditSchedule(creditId); }},
        {"PaymentHistoryReport", [&] { controller->PrintPaymentsHistory(history.get()); }},
        {"PaymentReport", [&] { controller->PrintPaymentOrder(payment.GetID()); }},
    };
    for (const auto &[name, run] : operations) {
        const QString expected = QStringLiteral("Отчет %1 не найден.")
                                     .arg(QDir::toNativeSeparators(
                                         QDir(empty.path()).filePath(QStringLiteral("Reports/%1.frf").arg(QString::fromLatin1(name)))));
        try {
            run();
            ADD_FAILURE() << name << ": no error";
        } catch (const EReportNotFoundException &e) {
            EXPECT_EQ(e.message(), expected);
        }
    }
    EXPECT_TRUE(views.reports.empty());
    EXPECT_FALSE(manager->PreferVariables) << "put back after a failed report";
}

TEST_P(ReportWorkflowsTest, DebtorsForAChosenDateShowThatDateOnEveryRow)
{
    creditDueOn20May(1);
    creditDueOn20May(3);
    auto controller = makeWithReports();
    controller->BuildDebtorsForDateReport();
    EXPECT_TRUE(views.reports.empty()) << "cancelled chooser: no report";
    EXPECT_EQ(views.dateOffered, Clock::Now()) << "the chooser starts at now";

    views.chosenDate = DateToDateTime(QDate(2009, 5, 20)) + 0.5; // noon: the time of day does not matter
    controller->BuildDebtorsForDateReport();
    ASSERT_EQ(views.reports.size(), 1u);
    const QString page = views.reports[0].pages.at(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Иванов 20.05.2009 508,35"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Петров 20.05.2009 508,35"))) << page.toStdString();
    // With no company record the name is three blanks, present but printing nothing.
    EXPECT_EQ(summaryOf(0), QStringLiteral("Должники к 20.05.2009|   "));
    EXPECT_FALSE(manager->PreferVariables);

    views.chosenDate = DateToDateTime(QDate(2009, 6, 20));
    controller->BuildDebtorsForDateReport();
    EXPECT_TRUE(views.reports[1].pages.at(0).contains(QStringLiteral("Иванов 20.06.2009"))) << "the variable, not the row";
}

TEST_P(ReportWorkflowsTest, PaymentsOfTheChosenDayOnlyAndTheOfficeFigures)
{
    const int creditId = creditDueOn20May(2);
    for (int day : {19, 20, 20, 21}) {
        TPaymentHistoryItem payment;
        payment.PaymentDate = QDateTimeToDateTime(QDateTime(QDate(2009, 5, day), QTime(17, 45)));
        payment.PaymentSum = Currency::fromRubles(100 * day);
        payment.AheadSum = day == 20 ? Currency::fromRubles(1) : Currency();
        facade.InsertPayment(creditId, &payment);
    }
    auto controller = makeWithReports();
    views.chosenDate = DateToDateTime(QDate(2009, 5, 20));
    controller->BuildPaymentsForDateReport();
    controller->BuildStatisticsReport();
    ASSERT_EQ(views.reports.size(), 2u);
    EXPECT_EQ(views.reports[0].pages[0].toStdString(),
              "Ильин 20.05.2009 2001,00\nИльин 20.05.2009 2001,00\n<20.05.2009|   >");
    EXPECT_EQ(summaryOf(1).toStdString(), "   |1|6");
}

TEST_P(ReportWorkflowsTest, AllInsolventListsOnlyDebtorsInActiveDelay)
{
    setCompany(QStringLiteral("   "), QString());
    auto controller = makeWithReports();
    controller->BuildAllInsolventReport();
    ASSERT_EQ(views.reports.size(), 1u);
    EXPECT_EQ(views.reports[0].pages.size(), 1);
    EXPECT_EQ(views.reports[0].pages[0], QStringLiteral("<Все задолжники на 10.03.2009|   >")) << "no rows, blank company";

    addCreditWithActiveDelay(2);
    Clock::setNow(QDateTime(QDate(2009, 3, 12), QTime(9, 0)));
    controller->UpdateSchedulesDelay();
    controller->BuildAllInsolventReport();
    ASSERT_EQ(views.reports.size(), 2u);
    EXPECT_TRUE(views.reports[1].pages[0].startsWith(QStringLiteral("Ильин 12.03.2009 500,00"))) << views.reports[1].pages[0].toStdString();
}

TEST_P(ReportWorkflowsTest, MonthForecastNamesTheMonthAndGivesTheSumsAsPlainText)
{
    setCompany(QStringLiteral("ООО «Займ»"), QString());
    const int creditId = creditDueOn20May(1);
    TPaymentHistoryItem payment;
    payment.PaymentDate = DateToDateTime(QDate(2009, 5, 20));
    payment.PaymentSum = Currency::fromRubles(1234) + Currency::fromRaw(4950); // 1234,495 prints as 1234,5
    facade.InsertPayment(creditId, &payment);
    auto controller = makeWithReports();
    controller->BuildMonthForecastReport();
    EXPECT_TRUE(views.reports.empty());
    views.chosenMonth = std::make_pair(5, 2009);
    controller->BuildMonthForecastReport();
    ASSERT_EQ(views.reports.size(), 1u);
    EXPECT_EQ(summaryOf(0), QStringLiteral("ООО «Займ»|508,35|1234,5|мае|2009"));
    EXPECT_EQ(TSystemController::GetMonthNameInPrepositional(0), QString());
    EXPECT_EQ(TSystemController::GetMonthNameInPrepositional(13), QString());
    EXPECT_EQ(controller->GetMonthPaymentForecastText(7, 2009), QStringLiteral("0"));
}

TEST_P(ReportWorkflowsTest, StatementsNameTheBossInTheDativeAndTheBorrowerInTheGenitive)
{
    TDebtor debtor;
    debtor.Surname = QStringLiteral("Соколова");
    debtor.SetName(QStringLiteral("Анна"));
    debtor.PatronymicName = QStringLiteral("Петровна");
    facade.InsertDebtor(&debtor);
    auto controller = makeWithReports();
    controller->LocateDebtor(views.dataSet, debtor.GetID());
    controller->BuildAheadStatementReport(); // no company record at all
    setCompany(QString(), QString());
    controller->BuildRespiteStatementReport(); // a record with a blank boss name
    EXPECT_TRUE(views.reports.empty()) << "no boss name: no statement";
    ASSERT_EQ(views.warnings.size(), 2);
    EXPECT_EQ(views.warnings[0], QStringLiteral("ФИО коммерческого директора не заполнено.|Укажите ФИО коммерческого "
                                                "директора.\r\n\r\nЭто можно сделать в меню Настройки - Сведения о фирме."));
    controller->BuildStatisticsReport();
    EXPECT_EQ(views.reports.size(), 1u) << "the other reports do not need the boss";

    setCompany(QString(), QStringLiteral("Кузнецов Игорь Олегович"));
    controller->BuildAheadStatementReport();
    controller->BuildRespiteStatementReport();
    ASSERT_EQ(views.reports.size(), 3u);
    for (size_t i : {1u, 2u}) {
        // The statements take the stored company name as it is, blank or not.
        EXPECT_EQ(summaryOf(i).toStdString(), "Кузнецову Игорю Олеговичу|Соколовой Анны Петровны|Соколова Анна Петровна|");
    }
    EXPECT_EQ(views.reports[1].name, QStringLiteral("AheadStatement"));
    EXPECT_EQ(views.reports[2].name, QStringLiteral("RespiteStatement"));
}

TEST_P(ReportWorkflowsTest, ReceiptSpellsTheCashTakenAheadPartIncluded)
{
    setCompany(QStringLiteral("Фирма"), QString());
    const int creditId = creditDueOn20May(1);
    TPaymentHistoryItem payment;
    payment.PaymentDate = DateToDateTime(QDate(2009, 3, 10));
    payment.PaymentSum = Currency::fromRubles(508);
    payment.AheadSum = Currency::fromRubles(1000);
    facade.InsertPayment(creditId, &payment);
    auto controller = makeWithReports();
    controller->PrintPaymentOrder(payment.GetID());
    ASSERT_EQ(views.reports.size(), 1u);
    EXPECT_EQ(summaryOf(0), QStringLiteral("1|1508,00|Одна тысяча пятьсот восемь рублей 00 копеек|Иванова"));
    EXPECT_THROW(controller->PrintPaymentOrder(999), Exception);
}

TEST_P(ReportWorkflowsTest, NewCreditAndTakenPaymentPrintAtOnce)
{
    setCompany(QStringLiteral("Фирма"), QString());
    auto controller = makeWithReports();
    controller->LocateDebtor(views.dataSet, 1);
    views.creditEditor = [](TDebtor *, TCredit *c, ICreditReportInterface *, int, TPaymentSchedule *s) {
        c->ContractNumber = QStringLiteral("К-1");
        c->ContractDate = DateToDateTime(QDate(2009, 3, 1));
        c->CreditSize = Currency::fromRubles(1200);
        c->CreditPeriod = 3;
        c->YearPercent = 12;
        c->PaymentDay = 15;
        BuildSchedule(s, c, c->ContractDate);
        return true;
    };
    controller->AddCredit();
    ASSERT_EQ(views.reports.size(), 1u);
    EXPECT_EQ(views.reports[0].name, QStringLiteral("CreditPaymentGraphReport"));
    EXPECT_TRUE(views.reports[0].pages[0].contains(QStringLiteral("<К-1>")));

    ICreditReportInterface *fromEditor = nullptr;
    views.creditEditor = [&](TDebtor *, TCredit *, ICreditReportInterface *reports, int, TPaymentSchedule *) {
        fromEditor = reports;
        return false;
    };
    controller->ShowCredit(0);
    EXPECT_EQ(fromEditor, controller.get()) << "the editor's print button reaches the controller";

    views.paymentForm = [](TCredit *, TPaymentScheduleItem *, TPaymentHistoryItem *p, TPaymentHistoryItem *, IAheadVisitor *) {
        p->PaymentDate = Clock::Now();
        p->PaymentSum = Currency::fromRubles(400);
        return true;
    };
    controller->MakeCreditPayment(0);
    ASSERT_EQ(views.reports.size(), 2u);
    EXPECT_EQ(views.reports[1].name, QStringLiteral("PaymentReport"));
    EXPECT_EQ(summaryOf(1), QStringLiteral("1|400,00|Четыреста рублей 00 копеек|Иванова"));
}

TEST_P(ReportWorkflowsTest, BrokenTemplateEndsWithAMessageNamingTheFile)
{
    write(QStringLiteral("Statistics"), QByteArrayLiteral("<report version=\"1\"><band hieght=\"5\"/></report>"));
    auto controller = makeWithReports();
    try {
        controller->BuildStatisticsReport();
        ADD_FAILURE() << "no error";
    } catch (const EReportManagerException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Statistics.frf"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("hieght"))) << e.message().toStdString();
    }
    EXPECT_TRUE(views.reports.empty()) << "nothing half-drawn";
}

// The shipped templates over a small demo office: every name they print is one the report gives.
TEST_P(ReportWorkflowsTest, ShippedTemplatesFindEveryNameTheyPrint)
{
    facade.Connection.Close();
    const QString demo = dir.filePath(QStringLiteral("demo.qdb"));
    DemoOptions options;
    options.debtors = 30;
    options.today = QDate(2009, 6, 1);
    CreateDemoDatabase(demo, options);
    facade.Connection.Open(demo);
    Clock::setNow(QDateTime(options.today, QTime(10, 0)));
    manager = std::make_unique<TReportManager>(QStringLiteral(QUORVAN_SOURCE_DIR));
    auto controller = makeWithReports();
    controller->LocateDebtor(views.dataSet, 1);
    views.chosenDate = DateToDateTime(QDate(2009, 5, 20));
    views.chosenMonth = std::make_pair(5, 2009);
    controller->BuildDebtorsForDateReport();
    controller->BuildAllInsolventReport();
    controller->BuildPaymentsForDateReport();
    controller->BuildStatisticsReport();
    controller->BuildMonthForecastReport();
    controller->BuildAheadStatementReport();
    controller->BuildRespiteStatementReport();
    TQuery q(facade.Connection, {QStringLiteral("SELECT CreditID, PaymentID FROM PaymentHistory ORDER BY AheadSum DESC LIMIT 1")});
    ASSERT_TRUE(q.Next());
    const int creditId = q.Value("CreditID").AsInt();
    controller->PrintCreditSchedule(creditId);
    std::unique_ptr<TDataSet> history = facade.SelectCreditPayments(creditId);
    controller->PrintPaymentsHistory(history.get());
    controller->PrintPaymentOrder(q.Value("PaymentID").AsInt());
    ASSERT_EQ(views.reports.size(), 10u);
    for (const auto &shown : views.reports) {
        EXPECT_TRUE(shown.unresolved.isEmpty()) << shown.name.toStdString() << ": " << shown.unresolved.join(u',').toStdString();
        EXPECT_TRUE(shown.layoutWarnings.isEmpty()) << shown.name.toStdString() << ": "
                                                    << shown.layoutWarnings.join(u',').toStdString();
        ASSERT_FALSE(shown.pages.isEmpty()) << shown.name.toStdString();
        const QString last = shown.pages.last();
        EXPECT_TRUE(last.contains(QStringLiteral("Страница %1 из %1").arg(shown.pages.size())))
            << shown.name.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("ООО «Микрозайм Тарнвик»"))) << shown.name.toStdString();
    }
}

QUORVAN_WORKFLOWS_ON_BOTH_ENGINES(ReportWorkflowsTest);

} // namespace
