#include "StorageFixture.h"

using namespace quorvan;
using quorvan::test::StorageTest;

class ReportStatementsTest : public quorvan::test::EngineStorageTest {};

TEST_P(ReportStatementsTest, EmptyDatabase)
{
    // A month without rows must give zero and not an error, although an SQL sum over no rows is
    // NULL.
    EXPECT_EQ(facade.GetMonthPaymentForecast(3, 2009), Currency());
    EXPECT_EQ(facade.GetMonthPaymentReality(3, 2009), Currency());
    auto stats = facade.SelectStatistics();
    // Aggregates without grouping return one row even over empty tables: counts are 0 there, while
    // sums and minimums are NULL.
    ASSERT_EQ(stats->RecordCount(), 1);
    EXPECT_EQ(stats->FieldByName(QStringLiteral("CreditsCount")).AsInteger(), 0);
    EXPECT_EQ(stats->FieldByName(QStringLiteral("DebtorsCount")).AsInteger(), 0);
    EXPECT_TRUE(stats->FieldByName(QStringLiteral("CreditsSumm")).IsNull());
    EXPECT_TRUE(stats->FieldByName(QStringLiteral("MinPaymentDate")).IsNull());
    EXPECT_EQ(facade.SelectScheduleRowsForDate(DateToDateTime(QDate(2009, 3, 11)))->RecordCount(), 0);
    EXPECT_EQ(facade.SelectDebtorsList()->RecordCount(), 0);
    // A query for one credit throws when the credit is unknown; the day and debtor lists above
    // just come back empty.
    EXPECT_THROW(facade.SelectCreditStatement(1), ECreditNotExistsException);
    EXPECT_THROW(facade.SelectCreditPayments(1), ECreditNotExistsException);
}

TEST_P(ReportStatementsTest, MonthSumsAndDayWindows)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(d.GetID(), "10000", 12, 11);
    // An evening payment on the last day of March, which a window ending at midnight on the 31st
    // would miss.
    pay(credit->GetID(), "100", QDateTime(QDate(2009, 3, 31), QTime(18, 30)), "5.5");
    // Midnight on 1 April is the first moment outside March and must count for April.
    pay(credit->GetID(), "200", QDateTime(QDate(2009, 4, 1), QTime(0, 0)));
    // Half a second before midnight, so a day window ending at 23:59:59 would lose it.
    pay(credit->GetID(), "300", QDateTime(QDate(2009, 3, 30), QTime(23, 59, 59, 500)));

    // The level payment on 10000 over 12 months at 12 percent a year: 10000 × 0.01 / (1 −
    // 1.01^−12) = 888.4879. The first row is due on 11 March, so February gives zero.
    EXPECT_EQ(facade.GetMonthPaymentForecast(3, 2009), *Currency::fromStoredText(QStringLiteral("888.4879")));
    EXPECT_EQ(facade.GetMonthPaymentForecast(2, 2009), Currency());
    // 100 + 5.5 + 300; the 200 paid on 1 April stays out.
    EXPECT_EQ(facade.GetMonthPaymentReality(3, 2009), *Currency::fromStoredText(QStringLiteral("405.5")));
    EXPECT_EQ(facade.GetMonthPaymentReality(4, 2009), Currency::fromRubles(200));

    auto day = facade.SelectPaymentsForDate(DateToDateTime(QDate(2009, 3, 30)));
    ASSERT_EQ(day->RecordCount(), 1);
    EXPECT_EQ(day->FieldByName(QStringLiteral("PaymentSum")).AsCurrency(), Currency::fromRubles(300));
    auto lastDay = facade.SelectPaymentsForDate(DateToDateTime(QDate(2009, 3, 31)));
    ASSERT_EQ(lastDay->RecordCount(), 1);
    // Total takes in the extra 5.5 along with the 100. The payment made late on the 30th does not
    // spill into this day.
    EXPECT_EQ(lastDay->FieldByName(QStringLiteral("Total")).AsCurrency(),
              *Currency::fromStoredText(QStringLiteral("105.5")));

    auto due = facade.SelectScheduleRowsForDate(DateToDateTime(QDate(2009, 4, 11)));
    ASSERT_EQ(due->RecordCount(), 1);
    EXPECT_EQ(due->FieldByName(QStringLiteral("Annua")).AsCurrency(),
              *Currency::fromStoredText(QStringLiteral("888.4879")));
    EXPECT_EQ(due->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Иванов"));
}

TEST_P(ReportStatementsTest, ActiveDelayWindowIsOneMonthOpenAtItsStart)
{
    // Rows on the 28th and 29th of February 2012 (a leap year) and 31 March 2012.
    TDebtor late = addDebtor(QStringLiteral("Должников"));
    TDebtor fine = addDebtor(QStringLiteral("Аккуратов"));
    auto a = addCredit(late.GetID(), "1000", 3, 28, QDate(2012, 1, 5)); // 28 Feb, 28 Mar, 28 Apr
    auto b = addCredit(fine.GetID(), "1000", 3, 28, QDate(2012, 1, 5));
    auto c = addCredit(late.GetID(), "1000", 3, 1, QDate(2012, 2, 1)); // 1 Mar, 1 Apr, 1 May
    Clock::SetNow(QDateTime(QDate(2012, 3, 31), QTime(8, 0)));
    pay(b->GetID(), "1000", QDateTime(QDate(2012, 2, 1), QTime(8, 0)));
    test::MarkDelays(facade);

    auto rows = facade.SelectActiveDelayRowsForMonth(DateToDateTime(QDate(2012, 3, 31)));
    // After 29 February up to 31 March: 28 March of credit a and 1 March of credit c; not 28 Feb.
    ASSERT_EQ(rows->RecordCount(), 2);
    for (int i = 0; i < rows->RecordCount(); ++i) {
        rows->MoveTo(i);
        EXPECT_EQ(rows->FieldByName(QStringLiteral("DebtorID")).AsInt(), late.GetID());
        const QDate due = DateTimeToDate(rows->FieldByName(QStringLiteral("PaymentDate")).AsDateTime());
        EXPECT_TRUE(due == QDate(2012, 3, 28) || due == QDate(2012, 3, 1)) << due.toString().toStdString();
    }
}

TEST_P(ReportStatementsTest, StatementAndPaymentsCarryDisplaySettings)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(d.GetID());
    auto payments = facade.SelectCreditPayments(credit->GetID());
    EXPECT_EQ(payments->RecordCount(), 0);
    // What the history window lists of each payment (its captions are the window's own).
    for (const char *name : {"PaymentID", "PaymentDate", "PaymentSum", "AheadSum", "PenaltySum", "Total"}) {
        EXPECT_GE(payments->FieldIndex(QString::fromLatin1(name)), 0) << name;
    }

    auto statement = facade.SelectCreditStatement(credit->GetID());
    EXPECT_EQ(statement->RecordCount(), 12);
    EXPECT_TRUE(statement->Column(statement->FieldIndex(QStringLiteral("Balance"))).Currency);
    EXPECT_FALSE(statement->Column(statement->FieldIndex(QStringLiteral("PaymentsSum"))).Currency);
    EXPECT_EQ(statement->Column(statement->FieldIndex(QStringLiteral("Annua"))).Kind, FieldKind::Money);

    pay(credit->GetID(), "10", QDateTime(QDate(2009, 3, 11), QTime(10, 0)));
    auto order = facade.SelectPaymentOrderData(1);
    EXPECT_EQ(order->RecordCount(), 0) << "no company row: the receipt query has nothing to join";
    TCompany company;
    company.CompanyName = QStringLiteral("ООО «Займ»");
    facade.SaveCompany(&company);
    order = facade.SelectPaymentOrderData(1);
    ASSERT_EQ(order->RecordCount(), 1);
    EXPECT_EQ(order->FieldByName(QStringLiteral("OrderNumber")).AsInt(), 1);
    EXPECT_EQ(order->FieldByName(QStringLiteral("CompanyName")).AsString(), company.CompanyName);
    EXPECT_EQ(facade.SelectDebtorWithCompany(d.GetID())->RecordCount(), 1);
}

QUORVAN_ON_BOTH_ENGINES(ReportStatementsTest);
