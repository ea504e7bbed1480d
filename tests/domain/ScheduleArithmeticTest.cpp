/*
 * Builds annuity schedules from small credits, re-plans them and compares the rows with money
 * figures exact to 0.0001. Fixture fills the credit, has BuildSchedule plan the rows and then
 * gives them keys. A re-plan writes to a separate target that still holds the superseded rows,
 * marked Deleted, so the tests look at it through liveRows. StoredSchedule carries the target back
 * into its own schedule after each re-plan, which lets several be chained and the principal be
 * balanced against the credit.
 */
#include "ScheduleArithmetic.h"
#include "Exceptions.h"
#include "TermReduction.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace quorvan;

namespace {

// One raw unit is 0.0001, so four decimals give an exact amount. The parse result is dereferenced
// unchecked: pass text that fromStoredText accepts.
Currency money(const char *text)
{
    return *Currency::fromStoredText(QString::fromLatin1(text));
}

struct Fixture {
    TCredit credit;
    TPaymentSchedule schedule;

    Fixture(const char *size, int percent, int period, int day = 15, QDate contract = QDate(2026, 1, 10))
    {
        credit.CreditSize = money(size);
        credit.YearPercent = percent;
        credit.CreditPeriod = period;
        credit.PaymentDay = day;
        credit.ContractDate = DateToDateTime(contract);
        // Has to follow the assignments above, since the rows are planned from them. The call also
        // leaves the total due in credit.FullMustBePaymentSum, which the tests read back.
        BuildSchedule(&schedule, &credit, credit.ContractDate);
        // As if stored: the database gives every row its key.
        int id = 100;
        for (const auto &row : schedule) {
            row->ID = ++id;
        }
    }
    const TPaymentScheduleItem *row(int oneBased) const { return schedule.GetItem(oneBased - 1); }
};

// Rows of a re-planned schedule that are still live, in order.
std::vector<const TPaymentScheduleItem *> liveRows(const TPaymentSchedule &s)
{
    // The pointers are borrowed: they hold only while s keeps its rows, so s must outlive the
    // result.
    std::vector<const TPaymentScheduleItem *> rows;
    for (const auto &row : s) {
        if (!row->Deleted) {
            rows.push_back(row.get());
        }
    }
    return rows;
}

} // namespace

TEST(ScheduleArithmeticTest, WorkedExampleToTheRawUnit)
{
    Fixture f("10000", 12, 12);
    EXPECT_EQ(MonthRate(12), 0.01);
    ASSERT_EQ(f.schedule.Count(), 12);

    // Every row carries the same annuity and continues the cumulative total.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(f.row(i)->Annua, money("888.4879")) << i;
        EXPECT_EQ(f.row(i)->MustBePaymentSum.raw(), money("888.4879").raw() * i) << i;
        EXPECT_EQ(f.row(i)->PayingOff, f.row(i)->Annua - f.row(i)->CreditPercents) << i;
        EXPECT_EQ(f.row(i)->ID, 100 + i);
    }

    // Each row follows from the one before: 10000 × 0.01 = 100 interest, 888.4879 − 100 = 788.4879
    // principal, 9211.5121 left; then 92.115121 rounds to 92.1151 and 796.3728 is repaid. The
    // annuity is not adjusted in the last row, so the rounding adds up to a balance of −0.0003.
    const struct {
        const char *what;
        Currency actual;
        const char *expected;
    } figures[] = {
        {"row 1 percents", f.row(1)->CreditPercents, "100"},
        {"row 1 paying off", f.row(1)->PayingOff, "788.4879"},
        {"row 1 balance", f.row(1)->Balance, "9211.5121"},
        {"row 1 must be paid", f.row(1)->MustBePaymentSum, "888.4879"},
        {"row 2 percents", f.row(2)->CreditPercents, "92.1151"},
        {"row 2 paying off", f.row(2)->PayingOff, "796.3728"},
        {"row 2 balance", f.row(2)->Balance, "8415.1393"},
        {"row 3 balance", f.row(3)->Balance, "7610.8028"},
        {"row 3 must be paid", f.row(3)->MustBePaymentSum, "2665.4637"},
        {"row 4 paying off", f.row(4)->PayingOff, "812.3799"},
        {"row 12 percents", f.row(12)->CreditPercents, "8.7969"},
        {"row 12 paying off", f.row(12)->PayingOff, "879.691"},
        {"row 12 balance", f.row(12)->Balance, "-0.0003"},
        {"row 12 must be paid", f.row(12)->MustBePaymentSum, "10661.8548"},
        {"full sum", f.credit.FullMustBePaymentSum, "10661.8548"},
    };
    for (const auto &fig : figures) {
        EXPECT_EQ(fig.actual, money(fig.expected)) << fig.what;
    }
    // The first payment falls in the month after the contract, although 15 January also lies after
    // 10 January.
    EXPECT_EQ(DateTimeToDate(f.row(1)->PaymentDate), QDate(2026, 2, 15));
    EXPECT_EQ(DateTimeToDate(f.row(12)->PaymentDate), QDate(2027, 1, 15));

    // Ahead of 1 000 at row 3.
    TPaymentSchedule ahead;
    MakeAheadSchedule(&f.credit, f.row(3), &f.schedule, money("1000"), &ahead);
    // Twelve copied rows plus nine new ones: the old rows 4 to 12 stay in the target, marked
    // Deleted, and 7610.8028 − 1000 = 6610.8028 is spread over the same nine months.
    ASSERT_EQ(ahead.Count(), 21);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(ahead.GetItem(i)->Deleted, i >= 3) << i;
    }
    const auto aheadLive = liveRows(ahead);
    ASSERT_EQ(aheadLive.size(), 12u);
    EXPECT_EQ(aheadLive[2]->MustBePaymentSum, money("2665.4637"));
    EXPECT_EQ(aheadLive[3]->Annua, money("771.7475"));
    EXPECT_EQ(aheadLive[3]->CreditPercents, money("66.108"));
    EXPECT_EQ(aheadLive[3]->Balance, money("5905.1633"));
    EXPECT_EQ(aheadLive[3]->MustBePaymentSum, money("3437.2112"));
    EXPECT_EQ(aheadLive[3]->ID, -1);
    EXPECT_EQ(DateTimeToDate(aheadLive[3]->PaymentDate), QDate(2026, 5, 15));
    EXPECT_EQ(aheadLive[11]->Balance, money("0.0001"));
    // 3 × 888.4879 + 9 × 771.7475: the deleted rows are left out, and the 1000 paid ahead is no
    // instalment.
    EXPECT_EQ(ahead.GetAnnuaSum(), money("9611.1912"));
    EXPECT_EQ(f.credit.FullMustBePaymentSum, money("10661.8548")) << "the credit is not changed";

    // Respite at row 4 instead.
    TPaymentSchedule respite;
    MakeRespiteSchedule(&f.credit, f.row(4), &f.schedule, &respite);
    const auto respiteLive = liveRows(respite);
    ASSERT_EQ(respiteLive.size(), 12u);
    const TPaymentScheduleItem *r4 = respiteLive[3];
    // The respite month costs just the interest, 7610.8028 × 0.01 rounded to 76.108, so nothing is
    // repaid and the balance stands still.
    EXPECT_EQ(r4->Annua, money("76.108"));
    EXPECT_EQ(r4->PayingOff, Currency());
    EXPECT_EQ(r4->Balance, money("7610.8028"));
    EXPECT_EQ(r4->MustBePaymentSum, money("2741.5717"));
    EXPECT_TRUE(r4->Changed);
    // The respite row keeps its stored key and is flagged Changed, unlike a newly planned row,
    // which carries -1.
    EXPECT_EQ(r4->ID, 104);
    EXPECT_EQ(respiteLive[4]->Annua, money("994.658"));
    EXPECT_EQ(respiteLive[11]->Balance, money("0.0002"));
    EXPECT_EQ(respite.GetAnnuaSum(), money("10698.8357"));
}

TEST(ScheduleArithmeticTest, DegenerateTerms)
{
    // An interest-free credit repays its principal in equal parts, rounded half to even to the raw
    // unit; the balance falls every month to (about) nothing.
    const struct {
        const char *size;
        int period;
        const char *annua, *lastBalance, *full;
    } zeroRates[] = {
        {"10000", 6, "1666.6667", "-0.0002", "10000.0002"},
        {"12000", 12, "1000", "0", "12000"},
        {"0.0003", 2, "0.0002", "-0.0001", "0.0004"}, // 1.5 raw units: the even neighbour
        {"0.0005", 2, "0.0002", "0.0001", "0.0004"},  // 2.5 raw units: the even neighbour
    };
    for (const auto &c : zeroRates) {
        Fixture zeroRate(c.size, 0, c.period);
        ASSERT_EQ(zeroRate.schedule.Count(), c.period) << c.size;
        for (const auto &row : zeroRate.schedule) {
            EXPECT_EQ(row->Annua, money(c.annua)) << c.size;
            EXPECT_EQ(row->CreditPercents, Currency()) << c.size;
            EXPECT_EQ(row->PayingOff, row->Annua) << c.size;
        }
        // 10000 / 6 rounds up to 1666.6667, so six payments overshoot by 0.0002 and the balance
        // ends below zero; 0.0005 halved rounds down to 0.0002, so 0.0001 stays unpaid.
        EXPECT_EQ(zeroRate.row(c.period)->Balance, money(c.lastBalance)) << c.size;
        EXPECT_EQ(zeroRate.credit.FullMustBePaymentSum, money(c.full)) << c.size;
    }

    Fixture oneMonth("10000", 12, 1);
    ASSERT_EQ(oneMonth.schedule.Count(), 1);
    EXPECT_EQ(oneMonth.row(1)->Annua, money("10100"));
    EXPECT_LE(std::abs(oneMonth.row(1)->Balance.raw()), 1);

    // A term of no months gives no rows and a zero total, and a negative term is treated alike.
    for (int period : {0, -3}) {
        Fixture none("10000", 12, period);
        EXPECT_EQ(none.schedule.Count(), 0);
        EXPECT_EQ(none.credit.FullMustBePaymentSum, Currency());
    }
}

TEST(ScheduleArithmeticTest, DueDatesFollowPaymentDay)
{
    Fixture f("1000", 10, 4, 15, QDate(2026, 1, 31));
    const QDate expected[] = {QDate(2026, 2, 15), QDate(2026, 3, 15), QDate(2026, 4, 15), QDate(2026, 5, 15)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DateTimeToDate(f.schedule.GetItem(i)->PaymentDate), expected[i]);
    }
    EXPECT_EQ(DateTimeToDate(FirstPaymentDate(28, DateToDateTime(QDate(2026, 1, 5)))), QDate(2026, 2, 28));
    // Payment day 31 with a February contract throws, even though March has a 31st: the day is not
    // moved to the end of a month.
    EXPECT_THROW(FirstPaymentDate(31, DateToDateTime(QDate(2026, 2, 5))), Exception);
}

TEST(ScheduleArithmeticTest, ReplanErrorsAndNullArguments)
{
    Fixture f("10000", 12, 12);
    TPaymentSchedule target;
    TPaymentScheduleItem stranger;
    stranger.ID = 5;
    try {
        MakeAheadSchedule(&f.credit, &stranger, &f.schedule, money("1"), &target);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Строка не найдена в графике выплат."));
    }
    // After the last row there are no months to spread the debt over, so both functions refuse it,
    // with the same text.
    for (bool respite : {false, true}) {
        try {
            if (respite) {
                MakeRespiteSchedule(&f.credit, f.row(12), &f.schedule, &target);
            } else {
                MakeAheadSchedule(&f.credit, f.row(12), &f.schedule, money("1"), &target);
            }
            FAIL() << "no error";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Нельзя делать опережение для последнего платежа."));
        }
    }
    EXPECT_THROW(MakeRespiteSchedule(&f.credit, &stranger, &f.schedule, &target), Exception);

    TPaymentSchedule untouched;
    MakeAheadSchedule(nullptr, f.row(1), &f.schedule, money("1"), &untouched);
    MakeRespiteSchedule(&f.credit, nullptr, &f.schedule, &untouched);
    BuildSchedule(nullptr, &f.credit, 0);
    FillScheduleRow(nullptr, &f.credit, money("1"));
    EXPECT_EQ(untouched.Count(), 0);
    EXPECT_EQ(RecalcMustBePaymentSums(nullptr, true), Currency());
}

TEST(ScheduleArithmeticTest, ReplanToZeroPrincipalPaysOffAtOnce)
{
    Fixture f("10000", 12, 12);
    TPaymentSchedule target;
    // Paying the whole balance ahead leaves a principal of zero, so rows after the third may ask
    // for nothing and the total due ends at row 3's cumulative sum.
    MakeAheadSchedule(&f.credit, f.row(3), &f.schedule, f.row(3)->Balance, &target);
    const auto live = liveRows(target);
    for (size_t i = 3; i < live.size(); ++i) {
        EXPECT_EQ(live[i]->Annua, Currency());
    }
    EXPECT_EQ(target.GetAnnuaSum(), f.row(3)->MustBePaymentSum);
}

TEST(ScheduleArithmeticTest, ReplanIsRepeatableAndLeavesSourceAlone)
{
    Fixture f("250000", 17, 24);
    TPaymentSchedule first;
    TPaymentSchedule second;
    MakeAheadSchedule(&f.credit, f.row(5), &f.schedule, money("12345.67"), &first);
    second.AssignFrom(&first); // a stale target must not leak into the next run
    MakeAheadSchedule(&f.credit, f.row(5), &f.schedule, money("12345.67"), &second);
    ASSERT_EQ(first.Count(), second.Count());
    for (int i = 0; i < first.Count(); ++i) {
        EXPECT_EQ(first.GetItem(i)->Annua, second.GetItem(i)->Annua);
        EXPECT_EQ(first.GetItem(i)->MustBePaymentSum, second.GetItem(i)->MustBePaymentSum);
    }
    EXPECT_EQ(f.schedule.Count(), 24);
    for (const auto &row : f.schedule) {
        EXPECT_FALSE(row->Deleted);
    }
}

TEST(ScheduleArithmeticTest, RespiteOnSecondToLastRowAddsOneRow)
{
    Fixture f("10000", 12, 12);
    TPaymentSchedule target;
    MakeRespiteSchedule(&f.credit, f.row(11), &f.schedule, &target);
    const auto live = liveRows(target);
    ASSERT_EQ(live.size(), 12u);
    const Currency deferred = f.row(11)->PayingOff;
    const Currency principal = f.row(10)->Balance; // the balance before the respite month
    EXPECT_EQ(live[10]->Annua, live[10]->CreditPercents);
    EXPECT_EQ(live[10]->Balance, principal);
    EXPECT_EQ(live[11]->Annua, CalcAnnua(12, 1, principal));
    EXPECT_EQ(live[11]->CreditPercents, CalcCreditPercents(12, principal));
    // The last row now repays the principal of both months, about 1750.67, and adds its interest:
    // about 1768.18 in all.
    EXPECT_GT(live[11]->Annua, deferred + f.row(12)->PayingOff);
}

TEST(ScheduleArithmeticTest, MustBeSumsSkipDeletedRowsInTheMiddle)
{
    Fixture f("10000", 12, 4);
    const Currency oldSecond = f.row(2)->MustBePaymentSum;
    f.schedule.GetItem(1)->Deleted = true;
    // Raw 42 is no sum of instalments here, so a write to the deleted row would show.
    f.schedule.GetItem(1)->MustBePaymentSum = Currency::fromRaw(42);
    const Currency total = RecalcMustBePaymentSums(&f.schedule, false);
    EXPECT_EQ(f.row(2)->MustBePaymentSum.raw(), 42);
    // Row 3 moves up to second among the live rows, so it takes the two-instalment sum row 2 had.
    EXPECT_EQ(f.row(3)->MustBePaymentSum, oldSecond);
    EXPECT_EQ(total.raw(), f.row(1)->Annua.raw() * 3);
    EXPECT_NE(oldSecond.raw(), 42);
}

TEST(ScheduleArithmeticTest, SecondReplanKeepsTheTerm)
{
    // A respite, then another one on an earlier row of the same in-memory schedule: the rows the
    // first one superseded must not count as months still to plan.
    Fixture f("10000", 12, 12);
    TPaymentSchedule first;
    MakeRespiteSchedule(&f.credit, f.row(5), &f.schedule, &first);
    TPaymentSchedule second;
    // The first respite is at row 5 and this one at row 3, whose live followers are rows 4 and 5
    // and seven planned anew: nine months. Counting the seven superseded rows as well would make
    // sixteen and push the last date past January 2027.
    MakeRespiteSchedule(&f.credit, first.GetItem(2), &first, &second);
    const auto live = liveRows(second);
    ASSERT_EQ(live.size(), 12u);
    EXPECT_EQ(DateTimeToDate(live[11]->PaymentDate), QDate(2027, 1, 15));
    EXPECT_LE(std::abs(live[11]->Balance.raw()), 5);
}

namespace {

// Re-plans one after another as the program stores them: superseded rows leave, new rows get keys.
struct StoredSchedule : Fixture {
    using Fixture::Fixture;
    Currency paidAhead;
    // Starts well above the Fixture keys, which run from 101, so in these short schedules a new
    // key cannot repeat an old one.
    int nextId = 1000;

    enum Kind { Lower, Shorter, Respite };
    void replan(Kind kind, int liveRow, const char *ahead)
    {
        // liveRow counts from 1. The pointer refers to a row of schedule, so it must not be used
        // after the AssignFrom below.
        const TPaymentScheduleItem *row = liveRows(schedule)[size_t(liveRow - 1)];
        TPaymentSchedule target;
        if (kind == Lower) {
            MakeAheadSchedule(&credit, row, &schedule, money(ahead), &target);
        } else if (kind == Shorter) {
            MakeShorterTermSchedule(&credit, row, &schedule, money(ahead), &target);
        } else {
            MakeRespiteSchedule(&credit, row, &schedule, &target);
        }
        if (kind != Respite) {
            paidAhead += money(ahead);
        }
        // Marked rows must go first, so that schedule holds live rows alone and its last row is
        // the real last month.
        target.DeleteMarkedRows();
        for (const auto &r : target) {
            // -1 marks a row that has not been stored yet. Left as it is, several rows would share
            // one key.
            if (r->ID == -1) {
                r->ID = ++nextId;
            }
        }
        schedule.AssignFrom(&target);
    }
    // Every ruble of the credit is either in a row's principal, paid ahead, or the last row's
    // rounding residue.
    Currency unaccounted() const
    {
        Currency principal;
        for (const auto &r : schedule) {
            principal += r->PayingOff;
        }
        // With 1000 ahead at row 3, the rows repay 8999.9999 and the last balance is 0.0001: 10000
        // − 8999.9999 − 1000 − 0.0001 = 0. The last row is read directly, so the schedule must not
        // be empty.
        return credit.CreditSize - principal - paidAhead - schedule.GetItem(schedule.Count() - 1)->Balance;
    }
};

} // namespace

TEST(ScheduleArithmeticTest, RepeatedReplansFromOneRowKeepEveryAheadSum)
{
    using S = StoredSchedule;
    // The row counts show which instalment a shorter term keeps: after lowering to 771.7475, a
    // principal of 4610.8028 needs seven months, 3 + 7 = 10 rows. Measured against the first
    // 888.4879 it would fit in six and give 9.
    const struct {
        const char *name;
        std::vector<std::tuple<S::Kind, int, const char *>> steps;
        int rows; // live rows at the end
    } cases[] = {
        {"lower twice from row 3", {{S::Lower, 3, "1000"}, {S::Lower, 3, "500"}}, 12},
        {"lower three times from row 3", {{S::Lower, 3, "1000"}, {S::Lower, 3, "500"}, {S::Lower, 3, "250"}}, 12},
        {"shorter twice from row 3", {{S::Shorter, 3, "1000"}, {S::Shorter, 3, "1000"}}, 10},
        {"lower then shorter from row 3", {{S::Lower, 3, "1000"}, {S::Shorter, 3, "2000"}}, 10},
        {"shorter then lower from row 3", {{S::Shorter, 3, "1000"}, {S::Lower, 3, "500"}}, 11},
        {"lower then respite on the same row", {{S::Lower, 4, "1000"}, {S::Respite, 4, ""}}, 12},
        {"respite then lower on the row after", {{S::Respite, 4, ""}, {S::Lower, 5, "1000"}, {S::Lower, 5, "800"}}, 12},
        {"lower, then lower on a later row", {{S::Lower, 3, "1000"}, {S::Lower, 6, "1000"}}, 12},
        {"shorter closes after a lower", {{S::Lower, 3, "1000"}, {S::Shorter, 3, "6610.8028"}}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        S s("10000", 12, 12);
        for (const auto &[kind, row, ahead] : c.steps) {
            s.replan(kind, row, ahead);
            EXPECT_EQ(s.unaccounted(), Currency());
        }
        EXPECT_EQ(s.schedule.Count(), c.rows);
        EXPECT_LE(std::abs(s.schedule.GetItem(s.schedule.Count() - 1)->Balance.raw()), 10);
        for (const auto &r : s.schedule) {
            EXPECT_GE(r->Annua, Currency()) << "no negative instalment";
            // Rounding may take a balance slightly below zero; less than one kopeck, 100 raw
            // units, is accepted.
            EXPECT_GT(r->Balance, Currency::fromRaw(-100)) << "no negative balance";
        }
    }
}

TEST(ScheduleArithmeticTest, SecondAheadFromTheSameRowStartsFromTheLoweredPrincipal)
{
    // Worked by hand: 1 000 ahead at row 3 leaves 6 610,8028 over 9 months; 500 more from the same
    // row leaves 6 110,8028 (not 7 610,8028 − 500), so Annua = 6 110,8028 × 0,01 × 1,01⁹ / (1,01⁹ − 1).
    StoredSchedule s("10000", 12, 12);
    s.replan(StoredSchedule::Lower, 3, "1000");
    EXPECT_EQ(s.schedule.GetItem(3)->Annua, money("771.7475"));
    // Row 3 still shows 7610.8028, so its balance cannot be the starting point. Row 4 holds the
    // lowered principal: 705.6395 repaid plus 5905.1633 left is 6610.8028, less 500 is 6110.8028.
    s.replan(StoredSchedule::Lower, 3, "500");
    EXPECT_EQ(s.schedule.GetItem(3)->Annua, money("713.3773"));
    EXPECT_EQ(s.schedule.GetItem(3)->CreditPercents, money("61.1080"));
    EXPECT_EQ(s.schedule.GetItem(2)->Balance, money("7610.8028")) << "row 3 itself is never changed";
}

TEST(ScheduleArithmeticTest, AheadBeyondThePrincipalNeverGoesNegative)
{
    Fixture f("10000", 12, 12);
    TPaymentSchedule target;
    // The sum exceeds the debt by 50 raw units; the principal has to stop at zero, or the new rows
    // would come out with small negative instalments.
    MakeAheadSchedule(&f.credit, f.row(3), &f.schedule, f.row(3)->Balance + money("0.005"), &target);
    for (const auto &row : liveRows(target)) {
        EXPECT_GE(row->Annua, Currency());
        EXPECT_GE(row->Balance, Currency());
    }
    EXPECT_EQ(target.GetAnnuaSum(), f.row(3)->MustBePaymentSum);
}
