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
        EXPECT_EQ(rows.back()->Balance, Currency()) << "the schedule ends on a balance of nothing";
        if (principal < Currency::fromRaw(100)) {
            EXPECT_LT(rows.back()->Annua, Currency::fromRaw(100)) << "the last row is a rest under a kopeck";
            continue;
        }
        // Every new row but the last pays exactly the payment the first row after the current one
        // had; the last pays its interest and what is left, never more than that payment.
        Currency balance = principal;
        for (size_t i = size_t(c.row); i < rows.size(); ++i) {
            const TPaymentScheduleItem *r = rows[i];
            EXPECT_EQ(r->CreditPercents, CalcCreditPercents(12, balance)) << "row " << i + 1;
            if (i + 1 < rows.size()) {
                EXPECT_EQ(r->Annua, money("888.4879")) << "row " << i + 1;
            } else {
                EXPECT_EQ(r->Annua, r->CreditPercents + balance);
                EXPECT_LE(r->Annua, money("888.4879"));
            }
            balance = r->Balance;
            EXPECT_EQ(DateTimeToDate(r->PaymentDate), DateTimeToDate(row->PaymentDate).addMonths(int(i) + 1 - c.row));
        }
        Currency due = row->MustBePaymentSum;
        for (size_t i = size_t(c.row); i < rows.size(); ++i) {
            due += rows[i]->Annua;
        }
        EXPECT_EQ(rows.back()->MustBePaymentSum, due) << "cumulative sums continue from the current row";
    }
}

// The credit of the clerk's complaint: 8 187,11 a month must stay 8 187,11 after paying ahead.
TEST(TermReductionTest, TheKeptPaymentIsThePaymentTheRowsHad)
{
    TCredit credit;
    credit.CreditSize = money("150000");
    credit.YearPercent = 24;
    credit.CreditPeriod = 24;
    credit.PaymentDay = 5;
    credit.ContractDate = DateToDateTime(QDate(2026, 1, 10));
    TPaymentSchedule schedule;
    BuildSchedule(&schedule, &credit, credit.ContractDate);
    int id = 0;
    for (const auto &row : schedule) {
        row->ID = ++id;
    }
    const Currency kept = schedule.GetItem(4)->Annua;
    for (const char *ahead : {"15000", "25000.5", "1"}) {
        SCOPED_TRACE(ahead);
        TPaymentSchedule target;
        MakeShorterTermSchedule(&credit, schedule.GetItem(3), &schedule, money(ahead), &target);
        const auto rows = live(target);
        ASSERT_GT(rows.size(), 5u);
        EXPECT_LT(rows.size(), 24u + (QLatin1String(ahead) == QLatin1String("1") ? 1u : 0u));
        for (size_t i = 4; i + 1 < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->Annua, kept) << "row " << i + 1;
        }
        EXPECT_LE(rows.back()->Annua, kept);
        EXPECT_EQ(rows.back()->Balance, Currency());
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
