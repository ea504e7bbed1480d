/*
 * Checks the credit, debtor and schedule objects in memory, without storage. Schedules hold their
 * rows through unique pointers, so copying one has to make new rows, and a change of plan marks
 * old rows as deleted before they are removed. The tests follow that order: mark the tail, append
 * the replacement rows, then drop the marked ones, with the sum of live payments the same before
 * and after the drop.
 */
#include "DomainObjects.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

// A schedule of rows with the given IDs and Annua 100·(i+1).
std::unique_ptr<TPaymentSchedule> makeSchedule(std::initializer_list<int> ids)
{
    auto schedule = std::make_unique<TPaymentSchedule>();
    int i = 0;
    for (int id : ids) {
        auto row = std::make_unique<TPaymentScheduleItem>();
        row->ID = id;
        row->Annua = Currency::fromRubles(100 * (++i));
        schedule->Add(std::move(row));
    }
    return schedule;
}

} // namespace

// An ID of −1 means the object has no stored record yet, so several new rows may share it.
TEST(DomainObjectsTest, NewObjectsAreNotStored)
{
    EXPECT_EQ(TCredit().GetID(), -1);
    EXPECT_EQ(TDebtor().GetID(), -1);
    EXPECT_EQ(TPaymentScheduleItem().GetID(), -1);
    EXPECT_EQ(TPaymentHistoryItem().GetID(), -1);
    const TPaymentScheduleItem row;
    EXPECT_FALSE(row.Changed);
    EXPECT_FALSE(row.Deleted);
}

// The limit is strict: a debt of 99 raw units, 0.0099 of a ruble, counts as paid off, while 100
// units, a full kopeck, does not. An overpayment is paid off too, and its remaining debt comes out
// negative instead of stopping at zero.
TEST(DomainObjectsTest, PaidOffBelowOneKopeck)
{
    const struct {
        std::int64_t full, paid;
        bool paidOff;
    } cases[] = {{100000, 100000 - 99, true}, {100000, 100000 - 100, false}, {100000, 200000, true}, {0, 0, true}};
    for (const auto &c : cases) {
        TCredit credit;
        credit.FullMustBePaymentSum = Currency::fromRaw(c.full);
        credit.PaymentsSum = Currency::fromRaw(c.paid);
        EXPECT_EQ(credit.IsPaidOff(), c.paidOff) << c.full << " " << c.paid;
        EXPECT_EQ(credit.GetRemainingDebt().raw(), c.full - c.paid);
    }
}

TEST(DomainObjectsTest, CreditAssignCopiesPaymentState)
{
    TCredit source;
    source.ID = 7;
    source.PaymentsSum = Currency::fromRubles(5);
    source.DelayCount = 2;
    source.ActiveDelayCount = 1;
    source.ContractNumber = QStringLiteral("К-1");
    TCredit copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.ID, 7);
    EXPECT_EQ(copy.PaymentsSum, source.PaymentsSum);
    EXPECT_EQ(copy.DelayCount, 2);
    EXPECT_EQ(copy.ActiveDelayCount, 1);
    EXPECT_EQ(copy.ContractNumber, source.ContractNumber);
    // Assigning from null leaves the object as it was.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.ID, 7);
}

TEST(DomainObjectsTest, MarkDeletedFromBounds)
{
    auto schedule = makeSchedule({1, 2, 3});
    // A start equal to the row count is allowed and marks nothing, which suits a change of plan
    // that keeps all the old rows.
    schedule->MarkDeletedFrom(schedule->Count());
    for (const auto &row : *schedule) {
        EXPECT_FALSE(row->Deleted);
    }
    schedule->MarkDeletedFrom(1);
    EXPECT_FALSE(schedule->GetItem(0)->Deleted);
    EXPECT_TRUE(schedule->GetItem(1)->Deleted);
    EXPECT_TRUE(schedule->GetItem(2)->Deleted);
    schedule->MarkDeletedFrom(0);
    EXPECT_TRUE(schedule->GetItem(0)->Deleted);
}

TEST(DomainObjectsTest, AnnuaSumSkipsDeletedRowsAndCountsAppendedOnes)
{
    auto schedule = makeSchedule({1, 2, 3, 4});
    schedule->MarkDeletedFrom(2);
    auto tail = makeSchedule({-1, -1});
    schedule->AppendCopies(tail.get());
    // 100 + 200 live, 300 and 400 superseded, 100 + 200 appended.
    EXPECT_EQ(schedule->GetAnnuaSum(), Currency::fromRubles(600));
    // Both appended rows carry −1, and the search returns the first of them, right after the four
    // old rows.
    EXPECT_EQ(schedule->IndexOfID(-1), 4);
    // Six rows less the two marked leave four. The sum stays at 600 because marked rows were
    // already left out of it.
    schedule->DeleteMarkedRows();
    EXPECT_EQ(schedule->Count(), 4);
    EXPECT_EQ(schedule->GetAnnuaSum(), Currency::fromRubles(600));
    EXPECT_EQ(TPaymentSchedule().GetAnnuaSum(), Currency());
}

TEST(DomainObjectsTest, CopiesAreIndependentAndKeepIDsAndFlags)
{
    auto source = makeSchedule({10, 11});
    source->GetItem(1)->Deleted = true;
    source->GetItem(0)->Changed = true;
    TPaymentSchedule copy;
    copy.AssignFrom(source.get());
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.GetItem(1)->ID, 11);
    EXPECT_TRUE(copy.GetItem(1)->Deleted);
    EXPECT_TRUE(copy.GetItem(0)->Changed);
    // Changing the source after the copy shows that the rows themselves were duplicated, not
    // shared.
    source->GetItem(0)->Annua = Currency::fromRubles(999);
    EXPECT_EQ(copy.GetItem(0)->Annua, Currency::fromRubles(100));

    // Null and an empty schedule differ: null changes nothing, an empty source clears the rows.
    copy.AssignFrom(nullptr);
    EXPECT_EQ(copy.Count(), 2);
    TPaymentSchedule empty;
    copy.AssignFrom(&empty);
    EXPECT_EQ(copy.Count(), 0);

    copy.AppendCopies(source.get());
    // Appending a schedule to itself must copy only the rows present at the start, 2 + 2 = 4; a
    // loop that followed the growing list would not end.
    copy.AppendCopies(&copy);
    EXPECT_EQ(copy.Count(), 4);
}

// With one element only index 0 is valid. IndexIsValid answers quietly, while GetItem throws, so a
// caller unsure of its index asks first.
TEST(DomainObjectsTest, ListsRefuseBadIndexes)
{
    TCreditsList credits;
    credits.Add(std::make_unique<TCredit>());
    EXPECT_TRUE(credits.IndexIsValid(0));
    EXPECT_FALSE(credits.IndexIsValid(1));
    EXPECT_FALSE(credits.IndexIsValid(-1));
    EXPECT_THROW(credits.GetItem(1), Exception);
}
