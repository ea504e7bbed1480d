// The report rules without any window: a request in, rows and variables out, and the reasons a
// request is refused.

#include "ControllerFixture.h"

#include "DisplayFormat.h"
#include "PadegFIO.h"
#include "PenaltyService.h"
#include "ReportService.h"
#include "ScheduleArithmetic.h"

using namespace quorvan;
using namespace quorvan::test;

namespace {

class ReportServiceTest : public SystemControllerTest {
protected:
    void SetUp() override
    {
        SystemControllerTest::SetUp();
        TCompany company;
        company.CompanyName = QStringLiteral("ООО «Займ»");
        company.BossName = QStringLiteral("Сидоров Пётр Ильич");
        facade.SaveCompany(&company);
    }
    int credit(int debtorId, const char *number, bool paidOff = false)
    {
        TCredit c;
        c.ContractNumber = QString::fromUtf8(number);
        c.CreditSize = Currency::fromRubles(1000);
        c.CreditPeriod = 1;
        c.YearPercent = 10;
        c.PaymentDay = 20;
        c.ContractDate = DateToDateTime(QDate(2009, 4, 20));
        c.FullMustBePaymentSum = Currency::fromRubles(1020);
        facade.InsertCredit(debtorId, &c);
        if (paidOff) {
            TPaymentHistoryItem payment;
            payment.PaymentDate = c.ContractDate + 30;
            payment.PaymentSum = c.FullMustBePaymentSum;
            facade.InsertPayment(c.GetID(), &payment);
        }
        return c.GetID();
    }
    static QString valueOf(const TReportData &data, const QString &name)
    {
        for (const QString &v : data.Variables) {
            if (v.startsWith(name + QLatin1Char('='))) {
                return v.mid(name.size() + 1);
            }
        }
        return QStringLiteral("<none>");
    }

    PadegFIO padeg{QStringLiteral(PADEG_LIBRARY)};
    TReportService service{facade, &padeg};
};

TEST_F(ReportServiceTest, RequestsThatCannotBeBuiltAreRefusedWithTheReason)
{
    const int first = credit(1, "К-1");
    credit(1, "К-2");
    const int others = credit(2, "К-9");
    auto request = [](const char *name) {
        TReportRequest r;
        r.Name = QString::fromLatin1(name);
        return r;
    };
    struct Case {
        const char *label;
        TReportRequest request;
        const char *message;
    };
    TReportRequest noCredit = request("AheadStatement");
    noCredit.Debtor = 1;
    TReportRequest othersCredit = noCredit;
    othersCredit.Credit = others;
    TReportRequest unknownDebtor = request("RespiteStatement");
    unknownDebtor.Debtor = 99;
    const std::vector<Case> cases{
        {"unknown report", request("Nothing"), "Неизвестный отчёт Nothing."},
        {"date missing", request("DebtorsForDateReport"), "Для отчёта DebtorsForDateReport нужен параметр --date."},
        {"month missing", request("MonthForecastReport"), "Для отчёта MonthForecastReport нужен параметр --month."},
        {"payment missing", request("PaymentReport"), "Для отчёта PaymentReport нужен параметр --payment."},
        {"unknown debtor", unknownDebtor, "Должник 99 не найден."},
        {"another debtor's credit", othersCredit, "не принадлежит должнику 1."},
        {"two credits not paid off", noCredit, "укажите нужный параметром --credit."},
    };
    for (const Case &c : cases) {
        try {
            service.Build(c.request);
            ADD_FAILURE() << c.label << ": built";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.label << ": " << e.message().toStdString();
        }
    }
    noCredit.Credit = first;
    EXPECT_EQ(valueOf(service.Build(noCredit), QStringLiteral("ContractNumber")), QStringLiteral("К-1"));
}

TEST_F(ReportServiceTest, StatementNamesTheOnlyOpenCreditOrLeavesBlanksAndNeedsTheBossName)
{
    TReportRequest r;
    r.Name = QStringLiteral("RespiteStatement");
    r.Debtor = 1;
    credit(1, "К-1", true);
    TReportData blank = service.Build(r);
    EXPECT_EQ(valueOf(blank, QStringLiteral("ContractNumber")), QStringLiteral("__________")) << "all paid off";
    EXPECT_EQ(valueOf(blank, QStringLiteral("BossNameDativ")), QStringLiteral("Сидорову Петру Ильичу"));
    EXPECT_EQ(valueOf(blank, QStringLiteral("CompanyName")), QStringLiteral("ООО «Займ»"));
    ASSERT_NE(blank.Rows, nullptr);
    EXPECT_EQ(blank.Rows->RecordCount(), 1);

    credit(1, "К-2");
    EXPECT_EQ(valueOf(service.Build(r), QStringLiteral("ContractNumber")), QStringLiteral("К-2")) << "the one open";

    TCompany company;
    facade.LoadCompany(&company);
    company.BossName.clear();
    facade.SaveCompany(&company);
    try {
        service.Build(r);
        ADD_FAILURE() << "built without a boss name";
    } catch (const EReportRefused &e) {
        EXPECT_EQ(e.Caption, QStringLiteral("ФИО коммерческого директора не заполнено."));
    }
}

// The contract's opening: the director in the genitive, and the words agreeing with each person's
// sex as the patronymic tells it (both forms when it cannot tell).
TEST_F(ReportServiceTest, TheContractDeclinesTheDirectorAndAgreesWithTheBorrowersSex)
{
    const struct {
        const char *boss, *patronymic;
        const char *genitive, *acting, *called;
    } cases[] = {
        {"Кузнецова Ирина Сергеевна", "Петрович", "Кузнецовой Ирины Сергеевны", "действующей", "именуемый"},
        {"Сидоров Пётр Ильич", "Андреевна", "Сидорова Петра Ильича", "действующего", "именуемая"},
        {"Сидоров Пётр Ильич", "", "Сидорова Петра Ильича", "действующего", "именуемый(ая)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.boss);
        TCompany company;
        facade.LoadCompany(&company);
        company.BossName = QString::fromUtf8(c.boss);
        facade.SaveCompany(&company);
        TDebtor debtor;
        debtor.SetID(2);
        facade.LoadDebtor(&debtor);
        debtor.PatronymicName = QString::fromUtf8(c.patronymic);
        facade.UpdateDebtor(&debtor);
        TCredit terms;
        terms.ContractNumber = QStringLiteral("Д-1");
        terms.CreditSize = Currency::fromRubles(10000);
        terms.CreditPeriod = 3;
        terms.YearPercent = 20;
        terms.PaymentDay = 20;
        terms.ContractDate = DateToDateTime(QDate(2009, 3, 1));
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, &terms, terms.ContractDate);
        facade.InsertCredit(2, &terms);
        facade.InsertSchedule(terms.GetID(), &schedule);
        const TReportData contract = service.CreditContract(terms.GetID());
        EXPECT_EQ(valueOf(contract, QStringLiteral("BossNameGenetiv")), QString::fromUtf8(c.genitive));
        EXPECT_EQ(valueOf(contract, QStringLiteral("BossActing")), QString::fromUtf8(c.acting));
        EXPECT_EQ(valueOf(contract, QStringLiteral("DebtorCalled")), QString::fromUtf8(c.called));
    }
}

TEST_F(ReportServiceTest, StatementsNameTheUnpaidPenaltyOfEachContractAndTheTotal)
{
    TReportRequest r;
    r.Name = QStringLiteral("AheadStatement");
    r.Debtor = 1;
    TCredit c;
    c.ContractNumber = QStringLiteral("П-7");
    c.CreditSize = Currency::fromRubles(12000);
    c.CreditPeriod = 12;
    c.YearPercent = 10;
    c.PaymentDay = 20;
    c.ContractDate = DateToDateTime(QDate(2009, 4, 20));
    TPaymentSchedule schedule;
    BuildSchedule(&schedule, &c, c.ContractDate);
    c.FullMustBePaymentSum = schedule.GetAnnuaSum();
    facade.InsertCredit(1, &c);
    facade.InsertSchedule(c.GetID(), &schedule);
    Clock::SetNow(QDateTime(QDate(2009, 5, 15), QTime(10, 0)));
    EXPECT_EQ(valueOf(service.Build(r), QStringLiteral("PenaltyOwed")), QStringLiteral("0")) << "no terms, no penalty";

    TPenaltyService penalties(facade);
    penalties.SetTerms(c.GetID(), {2000, 0});
    Clock::SetNow(QDateTime(QDate(2009, 6, 1), QTime(10, 0))); // the May row is twelve days late
    const Currency unpaid = penalties.State(c.GetID(), Clock::Today()).Unpaid();
    ASSERT_GT(unpaid, Currency());
    const TReportData data = service.Build(r);
    EXPECT_EQ(valueOf(data, QStringLiteral("PenaltyOwed")), QStringLiteral("1"));
    const QString sum = report::TDisplayFormat::GroupedMoney(unpaid.raw());
    EXPECT_EQ(valueOf(data, QStringLiteral("PenaltyText")),
              QStringLiteral("Неуплаченные пени на %1: по договору № П-7 от %2 — %3 руб.; всего %3 руб.")
                  .arg(QLocale().toString(QDate(2009, 6, 1), QLocale::ShortFormat),
                       QLocale().toString(QDate(2009, 4, 20), QLocale::ShortFormat), sum));
    Clock::SetNow(std::nullopt);
}

TEST_F(ReportServiceTest, DatedListsHeadTheChosenDayAndTheArrearsListTakesTheRequestsNow)
{
    TReportRequest r;
    r.Name = QStringLiteral("DebtorsForDateReport");
    r.Date = QDate(2009, 5, 20);
    TReportData debtors = service.Build(r);
    EXPECT_EQ(valueOf(debtors, QStringLiteral("PaymentDate")),
              QLocale().toString(QDate(2009, 5, 20), QLocale::ShortFormat));
    EXPECT_TRUE(debtors.PreferVariables) << "the rows' own PaymentDate must not print in the heading";

    r.Name = QStringLiteral("AllInsolventReport");
    r.Now = QDateTime(QDate(2010, 1, 2), QTime(12, 0));
    EXPECT_EQ(valueOf(service.Build(r), QStringLiteral("PaymentDate")),
              QLocale().toString(QDate(2010, 1, 2), QLocale::ShortFormat));

    r.Name = QStringLiteral("MonthForecastReport");
    r.Month = std::make_pair(2, 2009);
    TReportData month = service.Build(r);
    EXPECT_EQ(month.Rows, nullptr);
    EXPECT_EQ(valueOf(month, QStringLiteral("MonthName")), QStringLiteral("феврале"));
    EXPECT_EQ(valueOf(month, QStringLiteral("MonthPaymentForecast")), QStringLiteral("0,00"));
}

} // namespace
