/*
 * Checks that a write of several rows either lands whole or leaves the database as it was, and
 * that two connections writing at once lose nothing. The first two tests plant a trigger that
 * rejects one chosen schedule row, run a facade call into it, then read the tables back to see
 * that the earlier rows are gone too. The trigger has to be planted after the data it must not
 * block. The last test replaces the trigger with two threads, each with a connection of its own.
 */
#include "StorageFixture.h"

#include <thread>

using namespace quorvan;
using quorvan::test::StorageTest;

class AtomicityTest : public quorvan::test::EngineStorageTest {
protected:
    // Makes the engine refuse a schedule row in the middle of a multi-row write.
    void failOnAnnua(const char *annua)
    {
        // The argument is matched against PaymentDate, so it has to be spelled as the date is
        // stored, down to the milliseconds. PostgreSQL wants a function for a trigger to call,
        // hence two statements there; SQLite takes the body inline.
        if (onServer()) {
            facade.Connection.Exec("CREATE FUNCTION InjectedFailure() RETURNS trigger LANGUAGE plpgsql AS "
                                   "'BEGIN RAISE EXCEPTION ''injected failure''; END'");
            facade.Connection.Exec((std::string("CREATE TRIGGER InjectedFailure BEFORE INSERT ON PaymentSchedule FOR "
                                                "EACH ROW WHEN (NEW.PaymentDate = '")
                                    + annua + "') EXECUTE FUNCTION InjectedFailure()")
                                       .c_str());
            return;
        }
        raw().exec(
            std::string("CREATE TRIGGER InjectedFailure BEFORE INSERT ON PaymentSchedule WHEN NEW.PaymentDate = '")
            + annua + "' BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    }
};

TEST_P(AtomicityTest, FailedScheduleInsertLeavesNothing)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    TCredit credit;
    credit.CreditSize = Currency::fromRubles(1000);
    credit.YearPercent = 10;
    credit.CreditPeriod = 6;
    credit.PaymentDay = 5;
    credit.ContractDate = DateToDateTime(QDate(2009, 1, 10));
    TPaymentSchedule schedule;
    BuildSchedule(&schedule, &credit, credit.ContractDate);
    facade.InsertCredit(d.GetID(), &credit);
    // With the contract of 10 January and payment day 5 the rows fall on 5 February, March, April
    // and May, so three rows are already in when this one is refused.
    failOnAnnua("2009-05-05 00:00:00.000"); // the fourth row
    EXPECT_THROW(facade.InsertSchedule(credit.GetID(), &schedule), EDatabaseError);
    EXPECT_EQ(scalar("SELECT Count(*) FROM PaymentSchedule"), 0);
    // The connection is usable afterwards and has no transaction left open.
    EXPECT_EQ(facade.Connection.transactionDepth(), 0);
    addDebtor(QStringLiteral("Петров"));
    EXPECT_EQ(scalar("SELECT Count(*) FROM Debtors"), 2);
}

TEST_P(AtomicityTest, FailedReplanSaveKeepsTheOldSchedule)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(d.GetID());
    TPaymentSchedule stored;
    facade.LoadSchedule(credit->GetID(), &stored);
    TPaymentSchedule ahead;
    MakeAheadSchedule(credit.get(), stored.GetItem(2), &stored, Currency::fromRubles(1000), &ahead);
    failOnAnnua("2009-09-11 00:00:00.000"); // a new row after some deletes and inserts already ran
    EXPECT_THROW(facade.SaveScheduleChanges(credit->GetID(), &ahead), EDatabaseError);
    TPaymentSchedule after;
    facade.LoadSchedule(credit->GetID(), &after);
    ASSERT_EQ(after.Count(), 12);
    for (int i = 0; i < 12; ++i) {
        // The rows got keys 1 to 12 when first saved. A count of 12 alone could hide rows deleted
        // and inserted again under new keys; unchanged keys show that the deletes were undone.
        EXPECT_EQ(after.GetItem(i)->GetID(), i + 1);
    }
}

TEST_P(AtomicityTest, TwoWorkstationsWritingAtOnceLoseNothing)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(d.GetID());
    constexpr int perWriter = 60;
    // Runs on its own thread, so it opens its own connection instead of sharing the fixture's. An
    // exception leaving it would end the process through std::terminate, so a failed insert cannot
    // pass unnoticed.
    auto writer = [this, &credit](int minute) {
        TDataAccessFacade other;
        other.Connection.Open(path);
        for (int i = 0; i < perWriter; ++i) {
            TPaymentHistoryItem p;
            p.PaymentDate = QDateTimeToDateTime(QDateTime(QDate(2009, 3, 11), QTime(10, minute, i % 60)));
            p.PaymentSum = Currency::fromRaw(12345);
            other.InsertPayment(credit->GetID(), &p);
        }
    };
    std::thread a(writer, 1);
    std::thread b(writer, 2);
    a.join();
    b.join();
    EXPECT_EQ(scalar("SELECT Count(*) FROM PaymentHistory"), 2 * perWriter);
    // Order numbers are given out while both writers run; 120 distinct ones for 120 rows mean that
    // neither writer took a number the other had.
    EXPECT_EQ(scalar("SELECT Count(DISTINCT OrderNumber) FROM PaymentHistory"), 2 * perWriter);
    TCreditsList list;
    facade.LoadDebtorCredits(d.GetID(), &list);
    EXPECT_EQ(list.GetItem(0)->PaymentsSum.raw(), 12345LL * 2 * perWriter);
}

QUORVAN_ON_BOTH_ENGINES(AtomicityTest);
