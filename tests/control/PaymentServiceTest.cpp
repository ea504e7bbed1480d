// What the payment dialog shows, decided without the dialog: where the month stands within the
// one-kopeck tolerance, and the amounts its captions offer.

#include "PaymentService.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

Currency money(const char *text)
{
    return *Currency::fromStoredText(QString::fromLatin1(text));
}

TEST(PaymentPreviewTest, MonthStandsOwedPaidOrAheadWithinAKopeck)
{
    TCredit credit;
    credit.FullMustBePaymentSum = money("3000.0001");
    credit.PaymentsSum = money("500");
    TPaymentScheduleItem row; // a stored row still to come
    row.SetID(2);
    row.MustBePaymentSum = money("1500");
    row.Annua = money("1000.004");
    struct Case {
        const char *typed;
        TMonthStanding standing;
        const char *month;
    };
    const Case cases[] = {
        {"0", TMonthStanding::Owed, "1000"},
        {"999.9899", TMonthStanding::Owed, "0.0101"},
        {"999.99", TMonthStanding::Paid, "0"},  // a kopeck short is paid
        {"1000.01", TMonthStanding::Paid, "0"}, // a kopeck over is no advance
        {"1000.0101", TMonthStanding::Ahead, "0.0101"},
        {"1700", TMonthStanding::Ahead, "700"},
    };
    for (const Case &c : cases) {
        const TPaymentPreview p = TPaymentService::Preview(credit, row, money("800"), money(c.typed));
        EXPECT_EQ(p.Standing, c.standing) << c.typed;
        EXPECT_EQ(p.MonthAmount, money(c.month)) << c.typed;
        EXPECT_EQ(p.Remaining, credit.GetRemainingDebt() - money(c.typed)) << c.typed;
        // Clearing the month is offered while anything at all is owed, and always clears it whole.
        EXPECT_EQ(p.MonthClearingCash.has_value(), money(c.typed) < money("1000")) << c.typed;
        if (p.MonthClearingCash) {
            EXPECT_EQ(*p.MonthClearingCash, money("1000")) << c.typed;
        }
    }
    const TPaymentPreview p = TPaymentService::Preview(credit, row, money("800"), Currency());
    EXPECT_EQ(p.AnnuaCash, money("1000.01")) << "cash amounts round up to the kopeck";
    EXPECT_EQ(p.RemainingCash, money("2500.01"));
    EXPECT_EQ(p.RemainingIfReplanned, money("1800"));
    EXPECT_EQ(p.ReplannedCash, money("1800"));
}

// A matured credit (every row already due, much of it unpaid): the dialog asks for the whole debt,
// in red, never shows an advance or a rest below nothing, and its payment is the last row's.
TEST(PaymentPreviewTest, AMaturedCreditAsksForTheWholeDebt)
{
    TCredit credit;
    credit.FullMustBePaymentSum = money("551731.39");
    credit.PaymentsSum = money("297086.13");
    TPaymentSchedule schedule;
    for (const char *annua : {"91955.23", "91955.23", "91955.25"}) {
        auto r = std::make_unique<TPaymentScheduleItem>();
        r->SetID(schedule.Count() + 1);
        r->Annua = money(annua);
        schedule.Add(std::move(r));
    }
    const TPaymentScheduleItem none; // no row due from today on
    const TPaymentScheduleItem row = TPaymentService::RowToPay(credit, schedule, none);
    EXPECT_EQ(row.GetID(), -1);
    EXPECT_EQ(row.Annua, money("91955.25"));
    struct Case {
        const char *typed;
        TMonthStanding standing;
        const char *owed, *remaining;
    };
    const Case cases[] = {
        {"0", TMonthStanding::Owed, "254645.26", "254645.26"},
        {"100000", TMonthStanding::Owed, "154645.26", "154645.26"},
        {"254645.26", TMonthStanding::Paid, "0", "0"},
        {"300000", TMonthStanding::Paid, "0", "0"}, // refused by the check; nothing negative shows
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const TPaymentPreview p = TPaymentService::Preview(credit, row, row.Balance, money(c.typed));
        EXPECT_EQ(p.Standing, c.standing);
        EXPECT_EQ(p.MonthAmount, money(c.owed));
        EXPECT_EQ(p.Remaining, money(c.remaining));
        EXPECT_EQ(p.RemainingIfReplanned, money("254645.26"));
        EXPECT_EQ(p.Ahead, Currency());
    }
    EXPECT_EQ(TPaymentService::CheckCash(money("254645.27"), credit), TPaymentService::AboveDebtMessage);
    // A row still to come is taken as it is.
    EXPECT_EQ(TPaymentService::RowToPay(credit, schedule, *schedule.GetItem(1)).GetID(), 2);
}

TEST(PaymentPreviewTest, ReplanClosesTheCreditWhenUnderAKopeckOfPrincipalIsLeft)
{
    TPaymentSchedule schedule; // the row is not in it: its own balance is what is left
    TPaymentScheduleItem row;
    row.Balance = money("500");
    EXPECT_FALSE(TPaymentService::ReplanCloses(schedule, row, money("499.99")));
    EXPECT_TRUE(TPaymentService::ReplanCloses(schedule, row, money("499.9901")));
    EXPECT_TRUE(TPaymentService::ReplanCloses(schedule, row, money("500")));
}

} // namespace
