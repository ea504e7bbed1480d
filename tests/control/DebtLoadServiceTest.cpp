// The debt load through the credit's own save, on both engines: a credit issued at or above the
// threshold is refused without the figure, with a refused income source and above the limit
// without the handed notice; the office's own open credits are added; the figure is kept as it was
// worked out; the quarter's bands count the credits by it.

#include "DebtLoadService.h"
#include "AuditStore.h"
#include "DebtorService.h"
#include "ScheduleArithmetic.h"
#include "StorageFixture.h"

using namespace quorvan;
using namespace quorvan::test;

namespace {

Currency rubles(const char *text)
{
    return *Currency::fromStoredText(QString::fromLatin1(text));
}

class DebtLoadServiceTest : public EngineStorageTest {
protected:
    TCredit newCredit(const char *size, QDate contract, int period = 12)
    {
        TCredit c;
        c.CreditSize = rubles(size);
        c.YearPercent = 20;
        c.CreditPeriod = period;
        c.PaymentDay = 10;
        c.ContractNumber = QStringLiteral("П-%1").arg(++m_contracts);
        c.ContractDate = DateToDateTime(contract);
        return c;
    }
    // Issues the credit in cash with the choice; returns the refusal, empty when it was stored.
    QString issue(int debtorId, TCredit &c, const TDebtLoadChoice &choice)
    {
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, &c, c.ContractDate);
        try {
            debtors.AddCredit(debtorId, &c, &schedule, nullptr, TIssueMethod::Cash, &choice);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    static TDebtLoadChoice typed(const char *income, const char *other,
                                 TIncomeSource source = TIncomeSource::Certificate, bool handed = false)
    {
        return {TDebtLoadInput{rubles(income), source, rubles(other)}, handed};
    }
    // This credit's average monthly payment as the rule has it.
    static Currency monthly(TCredit c)
    {
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, &c, c.ContractDate);
        return AverageMonthlyPayment(schedule.GetAnnuaSum(), c.CreditPeriod);
    }

    TDebtorService debtors{facade};
    TDebtLoadService loads{facade};
    int m_contracts = 0;
};

} // namespace

TEST_P(DebtLoadServiceTest, ThresholdDecidesWhetherTheFigureIsNeeded)
{
    const int debtor = addDebtor(QStringLiteral("Порогов")).GetID();
    TCredit small = newCredit("9999.99", QDate(2026, 3, 10));
    EXPECT_EQ(issue(debtor, small, {}), QString());
    EXPECT_FALSE(loads.Load(small.GetID()));

    TCredit atThreshold = newCredit("10000", QDate(2026, 3, 10));
    const QString refused = issue(debtor, atThreshold, {});
    EXPECT_TRUE(refused.contains(QStringLiteral("ПДН"))) << refused.toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM Credits"), 1);

    // Before the rule's date none is needed, whatever the size.
    TCredit before = newCredit("50000", QDate(2023, 12, 31));
    EXPECT_EQ(issue(debtor, before, {}), QString());
}

TEST_P(DebtLoadServiceTest, OwnOpenCreditsAreAddedAndTheFigureIsKeptAsWorkedOut)
{
    const int debtor = addDebtor(QStringLiteral("Нагрузкин")).GetID();
    TCredit first = newCredit("100000", QDate(2026, 2, 10));
    ASSERT_EQ(issue(debtor, first, typed("100000", "0")), QString());
    const Currency firstMonthly = monthly(first);
    EXPECT_EQ(loads.Load(first.GetID())->LoadTenths, *DebtLoadTenths(firstMonthly, rubles("100000")));

    TCredit second = newCredit("30000", QDate(2026, 3, 10), 6);
    ASSERT_EQ(issue(debtor, second, typed("100000", "1500")), QString());
    const std::optional<TDebtLoad> stored = loads.Load(second.GetID());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->OwnPayments, firstMonthly);
    EXPECT_EQ(stored->CreditPayment, monthly(second));
    EXPECT_EQ(stored->LoadTenths, *DebtLoadTenths(firstMonthly + monthly(second) + rubles("1500"), rubles("100000")));
    EXPECT_EQ(stored->Input.Source, TIncomeSource::Certificate);

    // Later rules change nothing kept; the journal of the credit names the figure.
    TDebtLoadSettings stricter = loads.Settings();
    stricter.Rules.append({DateToDateTime(QDate(2026, 3, 1)), rubles("1000"), 100, 200});
    loads.SaveSettings(stricter);
    EXPECT_EQ(loads.Load(second.GetID())->LoadTenths, stored->LoadTenths);
    TAuditFilter filter;
    filter.Operation = AuditOp::CreditAdded;
    const QList<TAuditEntry> entries = TAuditStore(facade.Connection).Select(filter);
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(entries.last().After.contains(QStringLiteral("ПДН: ") + DebtLoadText(stored->LoadTenths, QLocale::c())))
        << entries.last().After.toStdString();
    filter.Operation = AuditOp::DebtLoadSettings;
    EXPECT_EQ(TAuditStore(facade.Connection).Select(filter).size(), 1);
}

TEST_P(DebtLoadServiceTest, NoticeIsNeededAboveFiftyPercentAndNotAtIt)
{
    const int debtor = addDebtor(QStringLiteral("Рисков")).GetID();
    TCredit atLimit = newCredit("20000", QDate(2026, 4, 10));
    const Currency payment = monthly(atLimit);
    // Other payments that bring the load to exactly 50,0 %, and to 50,05 % (shown 50,1 %).
    const Currency toHalf = rubles("50000") - payment;
    const Currency aboveHalf = rubles("50050") - payment;
    TDebtLoadChoice half{TDebtLoadInput{rubles("100000"), TIncomeSource::Certificate, toHalf}, false};
    ASSERT_EQ(issue(debtor, atLimit, half), QString());
    EXPECT_EQ(loads.Load(atLimit.GetID())->LoadTenths, 500);
    EXPECT_FALSE(loads.Load(atLimit.GetID())->NoticeHanded);

    const int other = addDebtor(QStringLiteral("Рисков"), QStringLiteral("Пётр")).GetID();
    TCredit above = newCredit("20000", QDate(2026, 4, 10));
    TDebtLoadChoice notHanded{TDebtLoadInput{rubles("100000"), TIncomeSource::Certificate, aboveHalf}, false};
    const QString refused = issue(other, above, notHanded);
    EXPECT_TRUE(refused.contains(QStringLiteral("50,1 %")) || refused.contains(QStringLiteral("50.1 %")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("уведомление"))) << refused.toStdString();
    notHanded.NoticeHanded = true;
    ASSERT_EQ(issue(other, above, notHanded), QString());
    EXPECT_EQ(loads.Load(above.GetID())->LoadTenths, 501);
    EXPECT_TRUE(loads.Load(above.GetID())->NoticeHanded);
}

TEST_P(DebtLoadServiceTest, RefusedSourceAndMissingIncome)
{
    const int debtor = addDebtor(QStringLiteral("Заявкин")).GetID();
    TCredit declared = newCredit("15000", QDate(2026, 1, 1));
    const QString refused = issue(debtor, declared, typed("80000", "0", TIncomeSource::Declared));
    EXPECT_TRUE(refused.contains(QStringLiteral("заявлен заёмщиком"))) << refused.toStdString();
    TCredit lastYear = newCredit("15000", QDate(2025, 12, 31));
    EXPECT_EQ(issue(debtor, lastYear, typed("80000", "0", TIncomeSource::Declared)), QString());
    TCredit noIncome = newCredit("15000", QDate(2026, 1, 1));
    EXPECT_FALSE(issue(debtor, noIncome, typed("0", "0")).isEmpty());
}

TEST_P(DebtLoadServiceTest, QuarterCountsCreditsByTheirBands)
{
    const QDate contract(2026, 2, 10);
    // The monthly payments asked of a 100 000 income: 40 000 is 40 %.
    const auto load = [&](const char *surname, const char *size, const char *payments) {
        const int debtor = addDebtor(QString::fromUtf8(surname)).GetID();
        TCredit c = newCredit(size, contract);
        const Currency other = rubles(payments) - monthly(c);
        TDebtLoadChoice choice{TDebtLoadInput{rubles("100000"), TIncomeSource::Certificate, other}, true};
        EXPECT_EQ(issue(debtor, c, choice), QString());
    };
    load("Первый", "20000", "40000");
    load("Второй", "30000", "80000");
    load("Третий", "50000", "80100");
    const int small = addDebtor(QStringLiteral("Малый")).GetID();
    TCredit under = newCredit("5000", contract);
    EXPECT_EQ(issue(small, under, {}), QString());
    TCredit nextQuarter = newCredit("5000", QDate(2026, 4, 1));
    EXPECT_EQ(issue(small, nextQuarter, {}), QString());

    const TDebtLoadQuarter quarter = loads.Quarter(DateToDateTime(QDate(2026, 3, 31)));
    EXPECT_EQ(quarter.UpToNotice.Count, 1);
    EXPECT_EQ(quarter.UpToNotice.Sum, rubles("20000"));
    EXPECT_EQ(quarter.UpToHigh.Count, 1);
    EXPECT_EQ(quarter.UpToHigh.Sum, rubles("30000"));
    EXPECT_EQ(quarter.AboveHigh.Count, 1);
    EXPECT_EQ(quarter.AboveHigh.Sum, rubles("50000"));
    EXPECT_EQ(quarter.NotWorkedOut.Count, 1);
    EXPECT_EQ(quarter.All.Count, 4);
    EXPECT_EQ(quarter.All.Sum, rubles("105000"));
}

QUORVAN_ON_BOTH_ENGINES(DebtLoadServiceTest);
