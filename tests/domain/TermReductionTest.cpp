// Paying ahead to shorten the credit: the payment stays, the last months fall away.

#include "TermReduction.h"
#include "Exceptions.h"
#include "ScheduleArithmetic.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

Currency money(const char *text)
{
    return *Currency::fromStoredText(QString::fromLatin1(text));
}

// 10 000 at 12 % over 12 months (annuity 888.4879), rows stored with keys 1..12.
struct Credit {
    TCredit credit;
    TPaymentSchedule schedule;
    Credit()
    {
        credit.CreditSize = money("10000");
        credit.YearPercent = 12;
        credit.CreditPeriod = 12;
        credit.PaymentDay = 15;
        credit.ContractDate = DateToDateTime(QDate(2026, 1, 10));
        BuildSchedule(&schedule, &credit, credit.ContractDate);
        int id = 0;
        for (const auto &row : schedule) {
            row->ID = ++id;
        }
    }
};

std::vector<const TPaymentScheduleItem *> live(const TPaymentSchedule &s)
{
    std::vector<const TPaymentScheduleItem *> rows;
    for (const auto &row : s) {
        if (!row->Deleted) {
            rows.push_back(row.get());
        }
    }
    return rows;
}

TEST(TermReductionTest, ShorterScheduleKeepsThePaymentAndEndsSooner)
{
    const struct {
        const char *name;
        int row;           // 1-based row the payment was made against
        const char *ahead; // money paid beyond the cumulative due
        int newRows;       // live rows after it
    } cases[] = {
        {"a thousand ahead at row 3", 3, "1000", 8},
        {"one raw unit above the due sum keeps the term", 3, "0.0001", 9},
        {"half the balance", 6, "2500", 4},
        {"the whole balance closes at once", 3, "7610.8028", 1},
        {"a rest under a kopeck closes at once", 3, "7610.8000", 1},
        {"more than the balance closes at once", 10, "5000", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Credit f;
        const TPaymentScheduleItem *row = f.schedule.GetItem(c.row - 1);
        TPaymentSchedule target;
        MakeShorterTermSchedule(&f.credit, row, &f.schedule, money(c.ahead), &target);
        const auto rows = live(target);
        ASSERT_EQ(int(rows.size()), c.row + c.newRows);
        const Currency principal = row->Balance - money(c.ahead);
        if (principal < Currency::fromRaw(100)) {
            EXPECT_EQ(rows.back()->Annua, CalcAnnua(12, 1, std::max(principal, Currency())));
            EXPECT_LT(rows.back()->Annua, Currency::fromRaw(100)) << "the last row is a rest under a kopeck";
            EXPECT_LE(std::abs(rows.back()->Balance.raw()), 1);
            continue;
        }
        const TPaymentScheduleItem *first = rows[size_t(c.row)];
        EXPECT_LE(first->Annua, money("888.4879")) << "the payment never grows";
        EXPECT_EQ(first->Annua, CalcAnnua(12, c.newRows, principal));
        if (c.newRows > 1) {
            EXPECT_GT(CalcAnnua(12, c.newRows - 1, principal), money("888.4879")) << "the fewest months that fit";
        }
        EXPECT_LE(std::abs(rows.back()->Balance.raw()), 10) << "the principal is repaid, but for rounding";
        EXPECT_EQ(rows.back()->MustBePaymentSum,
                  row->MustBePaymentSum + Currency::fromRaw(CalcAnnua(12, c.newRows, principal).raw() * c.newRows))
            << "cumulative sums continue from the current row";
        EXPECT_EQ(first->PaymentDate, DateToDateTime(DateTimeToDate(row->PaymentDate).addMonths(1)));
    }
}

TEST(TermReductionTest, ErrorsAsForTheAheadReplan)
{
    Credit f;
    TPaymentSchedule target;
    EXPECT_THROW(MakeShorterTermSchedule(&f.credit, f.schedule.GetItem(11), &f.schedule, money("1"), &target),
                 Exception);
    TPaymentScheduleItem stranger;
    stranger.ID = 99;
    EXPECT_THROW(MakeShorterTermSchedule(&f.credit, &stranger, &f.schedule, money("1"), &target), Exception);
    TPaymentSchedule untouched;
    MakeShorterTermSchedule(nullptr, f.schedule.GetItem(0), &f.schedule, money("1"), &untouched);
    EXPECT_TRUE(untouched.IsEmpty());
}

} // namespace
