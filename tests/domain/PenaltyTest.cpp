// The penalty rule against tables worked by hand: 20,00 % a year on 10 000 rubles is
// 10 000 × 20 / 100 / 365 = 5,479452… → 5,4795 a day (5,464480… → 5,4645 in a leap year).

#include "Penalty.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

Currency money(const char *text)
{
    return *Currency::fromStoredText(QString::fromLatin1(text));
}

TDateTime day(int y, int m, int d)
{
    return DateToDateTime(QDate(y, m, d));
}

// One expected line of the table: the overdue amount that day, the penalty for that day alone, and
// the running total up to and including it.
struct Day {
    QDate date;
    const char *overdue, *penalty, *total;
};

// Only days that cost something are listed. Free days, such as days of grace or days with nothing
// overdue, have no line at all.
struct Case {
    const char *name;
    TPenaltyInput input;
    std::vector<Day> days;
    bool capReached = false;
};

// The rate is fixed at 2000 hundredths of a percent, that is 20,00 % a year. An empty room means
// no cap on the total, which is different from a room of zero or less.
TPenaltyInput input(int grace, QList<TPenaltyDue> rows, QList<TPenaltyPayment> payments, TDateTime through,
                    std::optional<Currency> room = std::nullopt)
{
    TPenaltyInput in;
    in.Terms = {2000, grace};
    in.Rows = std::move(rows);
    in.Payments = std::move(payments);
    in.Through = through;
    in.Room = room;
    return in;
}

// Made when asked: the date epoch is another file's static.
QList<TPenaltyDue> twoRows()
{
    // The amounts are running totals, not separate payments: 10000 is owed by 15 July and 20000 in
    // all by 15 August, so the second row adds 10000.
    return {{day(2026, 7, 15), money("10000")}, {day(2026, 8, 15), money("20000")}};
}

} // namespace

TEST(PenaltyRule, HandWorkedTables)
{
    // A payment counts from the day after its own. Made at noon on 16 July it still leaves that
    // day charged; made late on the due date it leaves nothing overdue on the 16th. With 15000
    // paid against a running total of 20000, 5000 is overdue. Each day is rounded before it is
    // added, so two days at 5,4795 make 10,959. A cap of 7 leaves 7 − 5,4795 = 1,5205 for the
    // second day, and then accrual stops.
    const std::vector<Case> cases = {
        {"one day late",
         input(0, twoRows(), {{day(2026, 7, 16) + 0.5, money("10000")}}, day(2026, 7, 20)),
         {{QDate(2026, 7, 16), "10000", "5.4795", "5.4795"}}},
        {"paid on the due date, late in the evening",
         input(0, twoRows(), {{day(2026, 7, 15) + 0.99, money("10000")}}, day(2026, 8, 15)),
         {}},
        {"grace days: three days free, the fourth and fifth cost",
         input(3, twoRows(), {{day(2026, 7, 20) + 0.4, money("10000")}}, day(2026, 7, 25)),
         {{QDate(2026, 7, 19), "10000", "5.4795", "5.4795"}, {QDate(2026, 7, 20), "10000", "5.4795", "10.959"}}},
        {"a leap year crossing changes the divisor",
         input(0, {{day(2027, 12, 30), money("10000")}}, {}, day(2028, 1, 2)),
         {{QDate(2027, 12, 31), "10000", "5.4795", "5.4795"},
          {QDate(2028, 1, 1), "10000", "5.4645", "10.944"},
          {QDate(2028, 1, 2), "10000", "5.4645", "16.4085"}}},
        {"a partial payment leaves the rest overdue",
         input(0, twoRows(), {{day(2026, 7, 15) + 0.5, money("4000")}}, day(2026, 7, 17)),
         {{QDate(2026, 7, 16), "6000", "3.2877", "3.2877"}, {QDate(2026, 7, 17), "6000", "3.2877", "6.5754"}}},
        {"money paid before the due date counts against the later rows",
         input(0, twoRows(), {{day(2026, 7, 1) + 0.5, money("15000")}}, day(2026, 8, 17)),
         {{QDate(2026, 8, 16), "5000", "2.7397", "2.7397"}, {QDate(2026, 8, 17), "5000", "2.7397", "5.4794"}}},
        {"a respite moved the row: nothing is due before its new date",
         input(0, {{day(2026, 8, 15), money("10000")}, {day(2026, 9, 15), money("20000")}}, {}, day(2026, 8, 16)),
         {{QDate(2026, 8, 16), "10000", "5.4795", "5.4795"}}},
        {"after a re-plan the lower rows are what is owed",
         input(0, {{day(2026, 7, 15), money("10000")}, {day(2026, 8, 15), money("18500")}},
               {{day(2026, 7, 15) + 0.5, money("10000")}}, day(2026, 8, 17)),
         {{QDate(2026, 8, 16), "8500", "4.6575", "4.6575"}, {QDate(2026, 8, 17), "8500", "4.6575", "9.315"}}},
        {"the cap is reached in the middle of a day",
         input(0, twoRows(), {}, day(2026, 7, 20), money("7")),
         {{QDate(2026, 7, 16), "10000", "5.4795", "5.4795"}, {QDate(2026, 7, 17), "10000", "1.5205", "7"}},
         true},
        {"a credit whose interest already used the cap accrues nothing",
         input(0, twoRows(), {}, day(2026, 7, 20), money("-1")),
         {},
         true},
        {"a reversed payment is as if never made",
         input(0, twoRows(), {}, day(2026, 7, 17)),
         {{QDate(2026, 7, 16), "10000", "5.4795", "5.4795"}, {QDate(2026, 7, 17), "10000", "5.4795", "10.959"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPenaltyTable table = AccruePenalties(c.input);
        // The sizes must match before the rows are read by index, so a mismatch ends the test
        // here.
        ASSERT_EQ(table.Days.size(), qsizetype(c.days.size()));
        for (size_t i = 0; i < c.days.size(); ++i) {
            const TPenaltyDay &got = table.Days.at(qsizetype(i));
            EXPECT_EQ(DateTimeToDate(got.Date), c.days[i].date);
            EXPECT_EQ(got.Overdue, money(c.days[i].overdue));
            EXPECT_EQ(got.Penalty, money(c.days[i].penalty));
            EXPECT_EQ(got.Total, money(c.days[i].total));
        }
        // The accrued sum equals the total of the last day, or zero when no day was charged.
        EXPECT_EQ(table.Accrued, c.days.empty() ? Currency() : money(c.days.back().total));
        EXPECT_EQ(table.CapReached, c.capReached);
    }
}

// Rows left unpaid until December still give no table when the rate is zero.
TEST(PenaltyRule, NoTermsNoPenalty)
{
    TPenaltyInput in = input(0, twoRows(), {}, day(2026, 12, 1));
    in.Terms.RateHundredths = 0;
    EXPECT_TRUE(AccruePenalties(in).Days.isEmpty());
}

TEST(PenaltyRule, DailyPenaltyRoundsHalfToEven)
{
    // 365 % a year over 365 days is exactly a hundredth of the amount a day.
    EXPECT_EQ(DailyPenalty(Currency::fromRaw(50), 36500, 365), Currency::fromRaw(0));
    // The exact results are 1,5, 2,5 and 2,51 raw units. The first two are ties and both go to the
    // even 2, while 2,51 goes up to 3.
    EXPECT_EQ(DailyPenalty(Currency::fromRaw(150), 36500, 365), Currency::fromRaw(2));
    EXPECT_EQ(DailyPenalty(Currency::fromRaw(250), 36500, 365), Currency::fromRaw(2));
    EXPECT_EQ(DailyPenalty(Currency::fromRaw(251), 36500, 365), Currency::fromRaw(3));
    // Large amounts stay exact (no 64-bit overflow in the product).
    EXPECT_EQ(DailyPenalty(money("900000000000"), 9999, 365), money("2465506849.3151"));
}

// Caps are in hundredths of a percent of the credit size, and interest uses up part of them. For a
// contract before 1 July 2023 the room is 150 % of 10000 less 1000 of interest, 14000; from that
// day on it is 130 %, 12000. The contract date picks the row, and the new one applies on its own
// date.
TEST(PenaltyRule, CapOfShortCreditsFollowsTheContractDate)
{
    const QList<TPenaltyCapRow> caps{{day(1900, 1, 1), 15000}, {day(2023, 7, 1), 13000}};
    TCredit credit;
    credit.CreditSize = money("10000");
    credit.CreditPeriod = 12;
    TPaymentSchedule schedule;
    auto row = std::make_unique<TPaymentScheduleItem>();
    row->CreditPercents = money("1000");
    schedule.Add(std::move(row));
    credit.ContractDate = day(2023, 6, 30);
    EXPECT_EQ(PenaltyRoom(credit, schedule, caps), money("14000"));
    credit.ContractDate = day(2023, 7, 1);
    EXPECT_EQ(PenaltyRoom(credit, schedule, caps), money("12000"));
    // Thirteen months is past the length the cap covers. The empty result means no limit, so it
    // must not be read as zero room.
    credit.CreditPeriod = 13;
    EXPECT_EQ(PenaltyRoom(credit, schedule, caps), std::nullopt);
}

TEST(PenaltyRule, PaymentOrderOverdueThenPenaltyThenSchedule)
{
    const QList<TPenaltyDue> rows{{day(2026, 7, 15), money("10000")}, {day(2026, 8, 15), money("20000")}};
    // On the due date the row is current, not past due.
    EXPECT_EQ(PastDueAmount(rows, money("0"), day(2026, 7, 15) + 0.5), Currency());
    // The day after the due date the row is past due whatever the time of day: 10000 owed less
    // 4000 paid.
    EXPECT_EQ(PastDueAmount(rows, money("4000"), day(2026, 7, 16) + 0.5), money("6000"));
    // The 25000 paid exceeds the running total of 20000, and the surplus gives zero, not a
    // negative amount.
    EXPECT_EQ(PastDueAmount(rows, money("25000"), day(2026, 8, 16)), Currency());
    EXPECT_EQ(PenaltyPartOf(money("5000"), money("6000"), money("30")), Currency());
    // The penalty gets only what is left of the payment after the overdue part, 6010 − 6000 = 10,
    // and never more than the penalty owed: from 9000 it takes 30,1234 and the rest goes on to the
    // schedule.
    EXPECT_EQ(PenaltyPartOf(money("6010"), money("6000"), money("30")), money("10"));
    EXPECT_EQ(PenaltyPartOf(money("9000"), money("6000"), money("30.1234")), money("30.1234"));
}

// The result is in hundredths of a percent, so "36.5" gives 3650. Comma and point both work and
// outer spaces are ignored, but a third decimal, a sign, an exponent or a bare trailing separator
// is refused instead of being rounded or guessed.
TEST(PenaltyRule, RateTexts)
{
    EXPECT_EQ(ParseRateHundredths(QStringLiteral("20")), 2000);
    EXPECT_EQ(ParseRateHundredths(QStringLiteral(" 0,05 ")), 5);
    EXPECT_EQ(ParseRateHundredths(QStringLiteral("36.5")), 3650);
    for (const char *bad : {"", "-1", "1,234", "1e2", "20%", "1,", "1.2.3"}) {
        EXPECT_EQ(ParseRateHundredths(QString::fromUtf8(bad)), std::nullopt) << bad;
    }
    EXPECT_EQ(RateText(2000, QLocale::c()), QStringLiteral("20.00"));
    EXPECT_EQ(RateText(5, QLocale(QLocale::Russian)), QStringLiteral("0,05"));
}

TEST(PenaltyRule, CarryNamesTheNextDaysOverdueAndWhenItChanges)
{
    // Grace of three days: the July row is overdue from the 19th, the August row from 19 August.
    TPenaltyInput in = input(3, twoRows(), {{day(2026, 7, 10), money("4000")}}, day(2026, 7, 17));
    // The day after 17 July is the last day of grace, so nothing is overdue yet and the change
    // comes on the 19th.
    TPenaltyCarry carry = CarryAfter(in);
    EXPECT_EQ(carry.Overdue, Currency());
    EXPECT_EQ(carry.NextChange, day(2026, 7, 19));
    in.Through = day(2026, 7, 20);
    carry = CarryAfter(in);
    // The 4000 paid early comes off the running total: 10000 − 4000 now, and 20000 − 4000 once the
    // August row is overdue as well.
    EXPECT_EQ(carry.Overdue, money("6000"));
    EXPECT_EQ(carry.NextChange, day(2026, 8, 19));
    in.Through = day(2026, 9, 1);
    carry = CarryAfter(in);
    EXPECT_EQ(carry.Overdue, money("16000"));
    EXPECT_FALSE(carry.NextChange.has_value()) << "no row is left to fall due";

    // A payment dated after the day (the clock was put back) counts from the day after its own.
    in.Payments.append({day(2026, 9, 10), money("1000")});
    carry = CarryAfter(in);
    // The later payment does not lower the overdue amount yet; it only sets the date of the next
    // change, the day after its own.
    EXPECT_EQ(carry.Overdue, money("16000"));
    EXPECT_EQ(carry.NextChange, day(2026, 9, 11));
}
