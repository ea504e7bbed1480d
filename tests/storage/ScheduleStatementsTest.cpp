#include "StorageFixture.h"

using namespace quorvan;
using quorvan::test::StorageTest;

class ScheduleStatementsTest : public quorvan::test::EngineStorageTest {
protected:
    struct Flags {
        int was, active;
    };
    Flags flagsOf(int scheduleId)
    {
        const std::string row = std::to_string(scheduleId);
        return {static_cast<int>(
                    scalar(("SELECT IfNull(WasDelay,0) FROM PaymentSchedule WHERE ScheduleID = " + row).c_str())),
                static_cast<int>(
                    scalar(("SELECT IfNull(ActiveDelay,0) FROM PaymentSchedule WHERE ScheduleID = " + row).c_str()))};
    }
    void setToday(QDate day) { Clock::SetNow(QDateTime(day, QTime(9, 15))); }
};

TEST_P(ScheduleStatementsTest, DelayIndexingMarksRowsByDueDateAndPayments)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(d.GetID());
    EXPECT_EQ(facade.GetLastSchedulesDelayUpdate(), 0.0);

    setToday(QDate(2009, 3, 10));
    EXPECT_EQ(test::MarkDelays(facade), 1) << "the marks a run changes are counted for the clerk";
    EXPECT_EQ(flagsOf(1).was, 0);
    EXPECT_EQ(flagsOf(1).active, 1);
    EXPECT_EQ(flagsOf(2).active, 0);
    EXPECT_EQ(DateTimeToQDateTime(facade.GetLastSchedulesDelayUpdate()), QDateTime(QDate(2009, 3, 10), QTime(9, 15)));

    setToday(QDate(2009, 3, 12));
    EXPECT_EQ(test::MarkDelays(facade), 1);
    EXPECT_EQ(test::MarkDelays(facade), 0) << "a mark already set is not counted again";
    EXPECT_EQ(flagsOf(1).was, 1);
    EXPECT_EQ(flagsOf(1).active, 1);
    EXPECT_EQ(scalar("SELECT DelayCount FROM Debtors"), 1);
    EXPECT_EQ(scalar("SELECT ActiveDelayCount FROM Credits"), 1);
    EXPECT_EQ(scalar("SELECT Count(*) FROM DataBaseState"), 1);

    // Paying the row's cumulative sum clears the active mark; the past delay stays on record.
    pay(credit->GetID(), "888.4879", QDateTime(QDate(2009, 3, 12), QTime(11, 0)));
    EXPECT_EQ(test::MarkDelays(facade), 1);
    EXPECT_EQ(flagsOf(1).was, 1);
    EXPECT_EQ(flagsOf(1).active, 0);
    EXPECT_EQ(scalar("SELECT ActiveDelayCount FROM Debtors"), 0);
    EXPECT_EQ(scalar("SELECT DelayCount FROM Debtors"), 1);
    EXPECT_EQ(scalar("SELECT Count(*) FROM DataBaseState"), 1);
}

TEST_P(ScheduleStatementsTest, RowForDateAndLastPayment)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(d.GetID(), "1000", 3);
    TPaymentScheduleItem row;
    ASSERT_TRUE(facade.LoadScheduleRowForDate(credit->GetID(), &row,
                                              QDateTimeToDateTime(QDateTime(QDate(2009, 4, 11), QTime(18, 0)))));
    EXPECT_EQ(DateTimeToDate(row.PaymentDate), QDate(2009, 4, 11));
    EXPECT_EQ(row.GetID(), 2);

    TPaymentScheduleItem late;
    ASSERT_TRUE(facade.LoadScheduleRowForDate(credit->GetID(), &late, DateToDateTime(QDate(2010, 1, 1))));
    EXPECT_EQ(late.GetID(), -1);
    EXPECT_THROW(facade.LoadScheduleRowForDate(5, &late, 0), ECreditNotExistsException);

    TPaymentHistoryItem last;
    EXPECT_FALSE(facade.LoadLastPayment(credit->GetID(), &last));
    pay(credit->GetID(), "10", QDateTime(QDate(2009, 3, 11), QTime(10, 0)));
    TPaymentHistoryItem p;
    p.PaymentDate = QDateTimeToDateTime(QDateTime(QDate(2009, 4, 2), QTime(16, 45, 12)));
    p.PaymentSum = Currency::fromRubles(20);
    facade.InsertPayment(credit->GetID(), &p);
    EXPECT_EQ(p.GetID(), 2);
    ASSERT_TRUE(facade.LoadLastPayment(credit->GetID(), &last));
    EXPECT_EQ(last.PaymentDate, p.PaymentDate);
    EXPECT_EQ(scalar("SELECT OrderNumber FROM PaymentHistory WHERE PaymentID = 2"), 2);
}

TEST_P(ScheduleStatementsTest, SavedReplansReadBackInDueDateOrder)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(d.GetID());
    TPaymentSchedule stored;
    ASSERT_TRUE(facade.LoadSchedule(credit->GetID(), &stored));
    ASSERT_EQ(stored.Count(), 12);

    TPaymentSchedule ahead;
    MakeAheadSchedule(credit.get(), stored.GetItem(2), &stored, Currency::fromRubles(1000), &ahead);
    credit->FullMustBePaymentSum = ahead.GetAnnuaSum();
    facade.UpdateCredit(credit.get());
    facade.SaveScheduleChanges(credit->GetID(), &ahead);

    TPaymentSchedule afterAhead;
    facade.LoadSchedule(credit->GetID(), &afterAhead);
    ASSERT_EQ(afterAhead.Count(), 12);
    EXPECT_EQ(afterAhead.GetItem(2)->GetID(), 3);
    // The file gives the next key above the rows that are left; a server's key sequence never gives
    // a key twice, so it continues above every key it gave.
    EXPECT_EQ(afterAhead.GetItem(3)->GetID(), onServer() ? 13 : 4) << "keys continue above the rows that are left";
    EXPECT_EQ(afterAhead.GetItem(3)->MustBePaymentSum, *Currency::fromStoredText(QStringLiteral("3437.2112")));
    EXPECT_EQ(afterAhead.GetAnnuaSum(), *Currency::fromStoredText(QStringLiteral("9611.1912")));
    for (int i = 1; i < afterAhead.Count(); ++i) {
        EXPECT_LT(afterAhead.GetItem(i - 1)->PaymentDate, afterAhead.GetItem(i)->PaymentDate);
    }

    // A respite, then a second one on an earlier row before saving: the first one's edited row and
    // new rows are superseded in memory and must not reach the file.
    TPaymentSchedule first;
    MakeRespiteSchedule(credit.get(), afterAhead.GetItem(4), &afterAhead, &first);
    TPaymentSchedule twice;
    MakeRespiteSchedule(credit.get(), first.GetItem(2), &first, &twice);
    facade.SaveScheduleChanges(credit->GetID(), &twice);

    TPaymentSchedule final;
    facade.LoadSchedule(credit->GetID(), &final);
    ASSERT_EQ(final.Count(), 12);
    EXPECT_EQ(final.GetAnnuaSum(), twice.GetAnnuaSum());
    EXPECT_EQ(final.GetItem(2)->GetID(), 3);
    EXPECT_EQ(final.GetItem(2)->PayingOff, Currency());
    EXPECT_NE(final.GetItem(4)->PayingOff, Currency());
    EXPECT_EQ(final.GetItem(11)->MustBePaymentSum, twice.GetAnnuaSum());
}

TEST_P(ScheduleStatementsTest, UpdatingAMissingRowNamesIt)
{
    TPaymentScheduleItem row;
    row.SetID(555);
    try {
        facade.UpdateScheduleRow(&row);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Записи 555 в графике выплат не существует."));
    }
}

QUORVAN_ON_BOTH_ENGINES(ScheduleStatementsTest);
