// Penalties through the services, on both engines: the law's order inside a real payment, a
// reversal giving the penalty back, waivers, the totals indexing keeps and the check that judges them.

#include "PenaltyService.h"
#include "DatabaseCheck.h"
#include "DebtorService.h"
#include "IndexingService.h"
#include "PaymentService.h"
#include "PenaltyAccrual.h"
#include "ScheduleArithmetic.h"
#include "StorageFixture.h"

#include <random>

using namespace quorvan;
using namespace quorvan::test;

namespace {

class PenaltyServiceTest : public EngineStorageTest {
protected:
    void SetUp() override
    {
        EngineStorageTest::SetUp();
        debtor = addDebtor(QStringLiteral("Пенин"));
        credit = addCredit(debtor.GetID()); // rows on the 11th from 11 March 2009, today 10 March
        facade.LoadSchedule(credit->GetID(), &schedule);
        penalties.SetTerms(credit->GetID(), {2000, 0});
    }
    void at(int month, int day, int hour = 10) { Clock::SetNow(QDateTime(QDate(2009, month, day), QTime(hour, 0))); }
    TCredit stored()
    {
        TCredit c;
        c.SetID(credit->GetID());
        facade.LoadCredit(&c);
        return c;
    }
    Currency unpaid() { return penalties.State(credit->GetID(), Clock::Today()).Unpaid(); }
    Currency firstAnnua() { return schedule.GetItem(0)->MustBePaymentSum; }

    TDebtor debtor;
    std::unique_ptr<TCredit> credit;
    TPaymentSchedule schedule;
    TPenaltyService penalties{facade};
    TPaymentService payments{facade};
};

TEST_P(PenaltyServiceTest, APaymentPaysTheOverdueSumThenThePenaltyAndAReversalGivesThePenaltyBack)
{
    at(3, 13); // two days late: the 12th and the 13th
    const Currency day = DailyPenalty(firstAnnua(), 2000, 365);
    ASSERT_EQ(unpaid(), day + day);

    // Only part of the overdue sum: nothing goes to the penalty yet.
    const TPaymentHistoryItem small =
        payments.Take({credit->GetID(), Currency::fromRubles(100), Clock::Now(), TAheadDecision::None}).Payment;
    EXPECT_EQ(small.PenaltySum, Currency());
    EXPECT_EQ(small.PaymentSum, Currency::fromRubles(100));

    // The rest of the overdue sum, the penalty and a little: the little is the current row's.
    at(3, 14);
    const Currency owedPenalty = unpaid();
    ASSERT_EQ(owedPenalty, day + day + DailyPenalty(firstAnnua() - Currency::fromRubles(100), 2000, 365));
    const Currency amount = (firstAnnua() - Currency::fromRubles(100) + owedPenalty).roundedUpToKopeck();
    const TPaymentHistoryItem paid =
        payments.Take({credit->GetID(), amount, Clock::Now(), TAheadDecision::KeepAdvance}).Payment;
    EXPECT_EQ(paid.PenaltySum, owedPenalty);
    EXPECT_EQ(paid.PaymentSum + paid.AheadSum + paid.PenaltySum, amount);
    EXPECT_EQ(unpaid(), Currency());
    EXPECT_EQ(penalties.Store().PaymentPart(paid.GetID()), owedPenalty);
    ASSERT_TRUE(penalties.Store().LoadTotals(credit->GetID()).has_value());
    EXPECT_EQ(penalties.Store().LoadTotals(credit->GetID())->Unpaid(), Currency())
        << "the lists' total follows at once";

    payments.Reverse(paid.GetID(), QStringLiteral("ошибка кассира"));
    EXPECT_EQ(unpaid(), owedPenalty) << "the reversed payment's penalty part is owed again";
    EXPECT_EQ(penalties.Store().LoadTotals(credit->GetID())->Paid, Currency());
    EXPECT_EQ(CheckDatabase(path), QStringList());
}

TEST_P(PenaltyServiceTest, WaiversNeedAReasonAndNeverPassTheUnpaidPenalty)
{
    at(3, 16);
    const Currency owed = unpaid();
    ASSERT_GT(owed, Currency());
    EXPECT_THROW(penalties.Waive(credit->GetID(), Currency::fromRubles(1), QStringLiteral("  ")), Exception);
    // The most is the unpaid sum in kopecks as shown (rounded as stored sums are).
    EXPECT_THROW(penalties.Waive(credit->GetID(), TPenaltyService::WaivableCash(owed) + Currency::fromRaw(1),
                                 QStringLiteral("суд")),
                 Exception);
    EXPECT_THROW(penalties.Waive(credit->GetID(), Currency(), QStringLiteral("суд")), Exception);
    penalties.Waive(credit->GetID(), Currency::fromRubles(1), QStringLiteral("по заявлению"));
    EXPECT_EQ(unpaid(), owed - Currency::fromRubles(1));
    const QList<TPenaltyWaiver> waivers = penalties.Store().Waivers(credit->GetID());
    ASSERT_EQ(waivers.size(), 1);
    EXPECT_EQ(waivers.front().Reason, QStringLiteral("по заявлению"));
    EXPECT_EQ(waivers.front().Amount, Currency::fromRubles(1));
    // A payment now pays only what was not waived.
    const Currency amount = (firstAnnua() + unpaid()).roundedUpToKopeck();
    EXPECT_EQ(payments.Take({credit->GetID(), amount, Clock::Now(), TAheadDecision::KeepAdvance}).Payment.PenaltySum,
              owed - Currency::fromRubles(1));
    EXPECT_EQ(CheckDatabase(path), QStringList());

    // Waiving the sum as shown clears the penalty to the unit, not past it.
    at(4, 20);
    const Currency left = unpaid();
    ASSERT_GT(left, Currency());
    penalties.Waive(credit->GetID(), TPenaltyService::WaivableCash(left), QStringLiteral("по заявлению"));
    EXPECT_EQ(unpaid(), Currency());
    EXPECT_EQ(penalties.Store().Waivers(credit->GetID()).back().Amount, left);
    EXPECT_EQ(TPenaltyService::WaivableCash(*Currency::fromStoredText(QStringLiteral("39004.6777"))),
              *Currency::fromStoredText(QStringLiteral("39004.68")));
    EXPECT_EQ(TPenaltyService::WaivableCash(*Currency::fromStoredText(QStringLiteral("39004.6749"))),
              *Currency::fromStoredText(QStringLiteral("39004.67")));
}

TEST_P(PenaltyServiceTest, IndexingAddsTheNewDaysAndTheCheckFindsAWrongTotal)
{
    at(3, 12);
    TIndexingService(facade).Run();
    const Currency day = DailyPenalty(firstAnnua(), 2000, 365);
    EXPECT_EQ(penalties.Store().LoadTotals(credit->GetID())->Accrued, day);
    at(3, 15);
    TIndexingService(facade).Run();
    EXPECT_EQ(penalties.Store().LoadTotals(credit->GetID())->Accrued, day + day + day + day);
    EXPECT_EQ(CheckDatabase(path), QStringList());

    TPenaltyTotals wrong = *penalties.Store().LoadTotals(credit->GetID());
    wrong.Accrued += Currency::fromRaw(1);
    penalties.Store().SaveTotals(credit->GetID(), wrong);
    const QStringList problems = CheckDatabase(path);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.front().startsWith(QStringLiteral("Пени: кредит %1").arg(credit->GetID())))
        << problems.front().toStdString();
}

TEST_P(PenaltyServiceTest, DayByDayIndexingAddsWhatAWholeRecomputationGives)
{
    // Grace days and rows falling due between the runs, daily and over a weekend, with a payment
    // part of the way: the days added to the stored totals are those the rule gives from scratch.
    penalties.SetTerms(credit->GetID(), {1850, 3});
    const QDate start(2009, 3, 10);
    for (int day = 0; day < 75; day += (day % 7 == 4 ? 3 : 1)) {
        Clock::SetNow(QDateTime(start.addDays(day), QTime(9, 0)));
        if (day == 40) {
            payments.Take({credit->GetID(), Currency::fromRubles(500), Clock::Now(), TAheadDecision::KeepAdvance})
                .Payment;
        }
        TIndexingService(facade).Run();
        const TPenaltyTotals stored = *penalties.Store().LoadTotals(credit->GetID());
        ASSERT_EQ(stored.Accrued, penalties.State(credit->GetID(), Clock::Today()).Table.Accrued)
            << start.addDays(day).toString(Qt::ISODate).toStdString();
    }
    EXPECT_GT(penalties.Store().LoadTotals(credit->GetID())->Accrued, Currency::fromRubles(10));
}

TEST_P(PenaltyServiceTest, IndexingOverNewYearAndUpToTheCapAddsWhatAWholeRecomputationGives)
{
    // Into a leap year over a long weekend, rows falling due on the way, and a short credit whose
    // cap leaves two rubles and runs out between two runs: most days are added to the kept totals
    // without reading the rows, and they must still be the rule's own figures.
    const TDebtor other = addDebtor(QStringLiteral("Годов"));
    const std::unique_ptr<TCredit> longCredit = addCredit(other.GetID(), "250000", 24, 3, QDate(2011, 10, 20));
    const std::unique_ptr<TCredit> capped = addCredit(other.GetID(), "10000", 6, 25, QDate(2011, 10, 20));
    TPaymentSchedule rows;
    facade.LoadSchedule(capped->GetID(), &rows);
    Currency interest;
    for (int i = 0; i < rows.Count(); ++i) {
        interest += rows.GetItem(i)->CreditPercents;
    }
    TPenaltySettings settings = penalties.Settings();
    // The cap in whole hundredths of a percent of 10 000 rubles: a ruble a step.
    const int share = int((interest + Currency::fromRubles(2)).raw() / Currency::fromRubles(1).raw()) + 1;
    settings.Caps = {{EncodeDate(1900, 1, 1), share}};
    penalties.SaveSettings(settings);
    penalties.SetTerms(longCredit->GetID(), {2000, 0});
    penalties.SetTerms(capped->GetID(), {2000, 2});

    const QDate start(2011, 12, 20);
    for (const int day : {0, 1, 2, 3, 6, 7, 8, 9, 10, 14, 15, 16, 17, 20, 21, 22, 27, 28, 29, 30, 31}) {
        Clock::SetNow(QDateTime(start.addDays(day), QTime(9, 0)));
        TIndexingService(facade).Run();
        for (const int id : {longCredit->GetID(), capped->GetID()}) {
            ASSERT_EQ(penalties.Store().LoadTotals(id)->Accrued, penalties.State(id, Clock::Today()).Table.Accrued)
                << "credit " << id << " on " << start.addDays(day).toString(Qt::ISODate).toStdString();
        }
    }
    const TPenaltyState cappedState = penalties.State(capped->GetID(), Clock::Today());
    EXPECT_TRUE(cappedState.Table.CapReached);
    EXPECT_GT(penalties.Store().LoadTotals(longCredit->GetID())->Accrued, Currency::fromRubles(100));
    EXPECT_EQ(CheckDatabase(path), QStringList());
}

TEST_P(PenaltyServiceTest, IndexingOverALongGapBetweenRowsAndPastTheLastRowAddsWhatAWholeRecomputationGives)
{
    // Two months between two rows, and a three-month credit run past its last row: the next row
    // is then further off than indexing looks ahead, or there is none, and the kept totals must
    // still be the rule's own on every day, most of them overdue.
    const TDebtor other = addDebtor(QStringLiteral("Пропусков"));
    const std::unique_ptr<TCredit> shortCredit = addCredit(other.GetID(), "30000", 3, 5, QDate(2009, 2, 20));
    const std::unique_ptr<TCredit> gapped = addCredit(other.GetID(), "60000", 12, 20, QDate(2009, 2, 20));
    penalties.SetTerms(shortCredit->GetID(), {2000, 0});
    penalties.SetTerms(gapped->GetID(), {1500, 4});
    TPaymentSchedule rows;
    facade.LoadSchedule(gapped->GetID(), &rows);

    // The first row (20 March) falls due after the second (20 April) was taken out of the schedule.
    const QDate start(2009, 3, 10);
    for (int day = 0; day < 170; day += (day % 9 == 8 ? 4 : 1)) {
        Clock::SetNow(QDateTime(start.addDays(day), QTime(9, 0)));
        if (day == 5) {
            TQuery remove(facade.Connection, {QStringLiteral("DELETE FROM PaymentSchedule WHERE ScheduleID = :ID")});
            remove.BindInteger("ID", rows.GetItem(1)->GetID());
            remove.Exec();
        }
        TIndexingService(facade).Run();
        for (const int id : {shortCredit->GetID(), gapped->GetID()}) {
            const TPenaltyState state = penalties.State(id, Clock::Today());
            const TPenaltyTotals kept = *penalties.Store().LoadTotals(id);
            ASSERT_EQ(kept.Accrued, state.Table.Accrued)
                << "credit " << id << " on " << start.addDays(day).toString(Qt::ISODate).toStdString();
            ASSERT_EQ(kept.Unpaid(), state.Unpaid());
        }
    }
    EXPECT_GT(penalties.Store().UnpaidOfCredit(shortCredit->GetID()), Currency::fromRubles(100));
    EXPECT_EQ(penalties.Store().UnpaidOfDebtor(other.GetID()), penalties.Store().UnpaidOfCredit(shortCredit->GetID())
                                                                   + penalties.Store().UnpaidOfCredit(gapped->GetID()));
}

TEST_P(PenaltyServiceTest, TotalsKeptByTheBuildBeforeGoOnIntoALeapYearAsAWholeRecomputationGives)
{
    // A database whose kept rows lack the day's penalty and what each credit received (the build
    // before kept neither) gets the columns on first use, and its overdue credit goes on accruing
    // from those rows: through the last day of 2011, the first of leap 2012 alone (priced anew for
    // 366 days, not at the old year's figure), and a row falling due.
    const TDebtor other = addDebtor(QStringLiteral("Прежнев"));
    const std::unique_ptr<TCredit> owing = addCredit(other.GetID(), "250000", 24, 3, QDate(2011, 10, 20));
    penalties.SetTerms(owing->GetID(), {2000, 0});
    const QDate start(2011, 12, 28);
    Clock::SetNow(QDateTime(start, QTime(9, 0)));
    TIndexingService(facade).Run();
    for (const char *sql : {"ALTER TABLE PenaltyAccrual DROP COLUMN DayRaw",
                            "ALTER TABLE PenaltyTotals DROP COLUMN Received", "DROP TABLE SchemaState"}) {
        TQuery(facade.Connection, {QString::fromLatin1(sql)}).Exec();
    }
    facade.Connection.Close();
    test::OpenAsTheProgram(facade, path);

    for (int day = 1; day <= 10; ++day) {
        Clock::SetNow(QDateTime(start.addDays(day), QTime(9, 0)));
        TIndexingService(facade).Run();
        ASSERT_EQ(penalties.Store().LoadTotals(owing->GetID())->Accrued,
                  penalties.State(owing->GetID(), Clock::Today()).Table.Accrued)
            << start.addDays(day).toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM PenaltyAccrual WHERE DayRaw IS NULL"), 0);
    EXPECT_EQ(CheckDatabase(path), QStringList());
}

TEST_P(PenaltyServiceTest, TermsAndCapsAreCheckedBeforeAnythingIsStored)
{
    EXPECT_THROW(penalties.SetTerms(credit->GetID(), {2001, 0}), Exception) << "above the office's highest rate";
    EXPECT_THROW(penalties.SetTerms(credit->GetID(), {2000, 31}), Exception);
    QString error;
    EXPECT_FALSE(
        TPenaltyService::ParseTerms(QStringLiteral("20,005"), QStringLiteral("0"), penalties.Settings(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(TPenaltyService::ParseTerms(QStringLiteral("0,05"), QStringLiteral("3"), penalties.Settings(), &error)
                  ->RateHundredths,
              5);

    // A year at 300 % pays far more interest than 130 % of the loan: refused with the reason.
    TDebtorService debtors(facade);
    TCredit costly;
    costly.CreditSize = Currency::fromRubles(10000);
    costly.YearPercent = 300;
    costly.CreditPeriod = 12;
    costly.PaymentDay = 11;
    costly.ContractDate = DateToDateTime(QDate(2024, 2, 20));
    TPaymentSchedule rows;
    BuildSchedule(&rows, &costly, costly.ContractDate);
    try {
        debtors.AddCredit(debtor.GetID(), &costly, &rows);
        ADD_FAILURE() << "a short credit above the cap was stored";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("130"))) << e.message().toStdString();
    }
    // The same credit signed under the earlier 150 % passes; a new credit takes the office's defaults.
    TPenaltySettings settings = penalties.Settings();
    settings.DefaultRateHundredths = 1000;
    settings.DefaultGraceDays = 5;
    penalties.SaveSettings(settings);
    costly.YearPercent = 150;
    costly.ContractDate = DateToDateTime(QDate(2023, 6, 30));
    TPaymentSchedule cheaper;
    BuildSchedule(&cheaper, &costly, costly.ContractDate);
    debtors.AddCredit(debtor.GetID(), &costly, &cheaper);
    const std::optional<TPenaltyTerms> terms = penalties.Store().LoadTerms(costly.GetID());
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->RateHundredths, 1000);
    EXPECT_EQ(terms->GraceDays, 5);
}

QUORVAN_ON_BOTH_ENGINES(PenaltyServiceTest);

} // namespace

namespace quorvan::test {
namespace {

// The cap table as typed in the company settings: a new law's row is added by hand.
TEST(PenaltyCapTableTest, TypedRowsBecomeDatedSharesOrNameTheRowAtFault)
{
    const struct {
        TTypedRows typed;
        QString error; // empty: accepted
        int rows;
    } cases[] = {
        {{{QStringLiteral("01.07.2023"), QStringLiteral("130")},
          {QStringLiteral(""), QStringLiteral(" ")},
          {QStringLiteral("01.01.2020"), QStringLiteral("150,5")}},
         QString(),
         2},
        {{{QStringLiteral("01.07.2023"), QStringLiteral("130")}, {QStringLiteral("31.02.2024"), QStringLiteral("120")}},
         QStringLiteral("строка 2"),
         0},
        {{{QStringLiteral("01.07.2023"), QStringLiteral("0")}}, QStringLiteral("строка 1"), 0},
        {{{QStringLiteral("01.07.2023"), QStringLiteral("130,001")}}, QStringLiteral("строка 1"), 0},
        {{{QStringLiteral("01.07.2023"), QStringLiteral("130")}, {QStringLiteral("01.07.2023"), QStringLiteral("120")}},
         QStringLiteral("уже есть"),
         0},
        {{{QString(), QString()}}, QStringLiteral("хотя бы одна строка"), 0},
    };
    for (const auto &c : cases) {
        QString error;
        const std::optional<QList<TPenaltyCapRow>> caps = TPenaltyService::ParseCaps(c.typed, &error);
        if (c.error.isEmpty()) {
            ASSERT_TRUE(caps.has_value()) << error.toStdString();
            ASSERT_EQ(caps->size(), c.rows);
            EXPECT_EQ(DateTimeToDate(caps->first().From), QDate(2020, 1, 1)) << "kept in date order";
            EXPECT_EQ(caps->first().PercentHundredths, 15050);
            EXPECT_EQ(TPenaltyService::CapRows(*caps, QLocale(QLocale::Russian)).last(),
                      qMakePair(QStringLiteral("01.07.2023"), QStringLiteral("130,00")));
        } else {
            EXPECT_FALSE(caps.has_value()) << c.error.toStdString();
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        }
    }
}

} // namespace
} // namespace quorvan::test

// A payment another workstation wrote whose indexing has not run yet leaves the credit's kept
// totals behind its rows: the check says it awaits indexing (a note), not that they are wrong.
TEST_P(PenaltyServiceTest, ACreditAwaitingIndexingIsNotedNotReported)
{
    at(3, 20);
    TIndexingService(facade).Run();
    at(3, 25);
    TIndexingService(facade).Run();
    {
        // Written straight into the file or server as the other workstation's payment lands.
        TConnection other;
        other.Open(path);
        TTransaction transaction(other);
        TQuery insert(other, {QStringLiteral("INSERT INTO PaymentHistory (CreditID, PaymentDate, PaymentSum, AheadSum) "
                                             "VALUES (:CreditID, :PaymentDate, :PaymentSum, 0)")});
        insert.BindInteger("CreditID", credit->GetID());
        insert.BindDateTime("PaymentDate", DateToDateTime(QDate(2009, 3, 15)));
        insert.BindMoney("PaymentSum", firstAnnua());
        insert.Exec();
        transaction.commit();
    }
    QStringList notes;
    EXPECT_EQ(CheckDatabase(path, &notes), QStringList());
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(QStringLiteral("кредит %1 изменён после индексации").arg(credit->GetID())))
        << notes[0].toStdString();
    TIndexingService(facade).Run();
    notes.clear();
    EXPECT_EQ(CheckDatabase(path, &notes), QStringList());
    EXPECT_TRUE(notes.isEmpty());
}

// The morning's one statement prices the new days itself, for speed; it mirrors the domain's daily
// rule that the credit-by-credit path uses. Held together over many rows: overdue amounts with
// odd raw units, rates, caps (none, ample, nearly used, used up), runs of one day to a month in a
// common and in a leap year, with the day's penalty kept from the day before or priced anew.
TEST_P(PenaltyServiceTest, TheMorningsStatementAddsWhatTheDailyRuleAdds)
{
    std::mt19937 random(20270103);
    const auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    const struct {
        QDate lastDay, today;
    } runs[] = {{QDate(2011, 3, 10), QDate(2011, 3, 11)},
                {QDate(2011, 6, 1), QDate(2011, 7, 1)},
                {QDate(2012, 2, 27), QDate(2012, 3, 2)},
                {QDate(2024, 12, 1), QDate(2024, 12, 31)}};
    TPenaltyStore store(facade.Connection);
    int creditId = 100000;
    for (const auto &run : runs) {
        SCOPED_TRACE(run.lastDay.toString(Qt::ISODate).toStdString());
        const TDateTime lastDay = DateToDateTime(run.lastDay);
        const TDateTime today = DateToDateTime(run.today);
        QList<TPenaltyCandidate> rows;
        TTransaction transaction(facade.Connection);
        for (int i = 0; i < 120; ++i) {
            TPenaltyCandidate c;
            c.CreditID = ++creditId;
            c.Terms = {pick(1, 7300), 0};
            TPenaltyTotals totals;
            totals.Accrued = Currency::fromRaw(pick(0, 50000000));
            totals.AsOf = lastDay;
            totals.Carry.Overdue = Currency::fromRaw(qint64(pick(1, 2000000000)) * pick(1, 3));
            const int cap = pick(0, 3);
            if (cap > 0) {
                const qint64 room = cap == 1 ? 900000000000LL : cap == 2 ? pick(0, 30000000) : 0;
                totals.CapRoom = totals.Accrued + Currency::fromRaw(room);
            }
            TQuery insert(facade.Connection,
                          {QStringLiteral("INSERT INTO PenaltyAccrual (CreditID, Accrued, Unpaid, AsOf, Overdue, "
                                          "NextChange, RateHundredths, CapRoom, DayRaw) VALUES (:CreditID, :Accrued, "
                                          ":Accrued, :AsOf, :Overdue, NULL, :Rate, :CapRoom, :DayRaw)")});
            insert.BindInteger("CreditID", c.CreditID);
            insert.BindMoney("Accrued", totals.Accrued);
            insert.BindDateTime("AsOf", lastDay);
            insert.BindMoney("Overdue", totals.Carry.Overdue);
            insert.BindInteger("Rate", c.Terms.RateHundredths);
            if (totals.CapRoom) {
                insert.BindMoney("CapRoom", *totals.CapRoom);
            } else {
                insert.BindNull("CapRoom");
            }
            // Half the rows keep the day's penalty from the day before, as a run of the same year does.
            if (i % 2 == 0) {
                insert.BindInteger(
                    "DayRaw",
                    DailyPenalty(totals.Carry.Overdue, c.Terms.RateHundredths, run.lastDay.daysInYear()).raw());
            } else {
                insert.BindNull("DayRaw");
            }
            insert.Exec();
            c.Totals = totals;
            rows << c;
        }
        store.AddDaysByDailyRuleMirror(lastDay, today);
        for (const TPenaltyCandidate &c : rows) {
            TPenaltyTotals byRule;
            ASSERT_TRUE(TPenaltyAccrual::AddNewDays(c, today, &byRule));
            TQuery q(facade.Connection,
                     {QStringLiteral("SELECT Accrued, AsOf FROM PenaltyAccrual WHERE CreditID = :ID")});
            q.BindInteger("ID", c.CreditID);
            ASSERT_TRUE(q.Next());
            EXPECT_EQ(q.Value("Accrued").AsCurrency(), byRule.Accrued)
                << "credit " << c.CreditID << ": rate " << c.Terms.RateHundredths << ", overdue "
                << c.Totals->Carry.Overdue.toStoredText().toStdString();
            EXPECT_EQ(q.Value("AsOf").AsDateTime(), today);
        }
        transaction.commit();
    }
}

namespace quorvan::test {
namespace {

class PenaltyTermsFromADayTest : public PenaltyServiceTest {};

// Terms changed from a day on: the days before keep their figures to the raw unit and their rate,
// the days from it accrue at the new rate; a change back to an earlier day supersedes a later one.
TEST_P(PenaltyTermsFromADayTest, TheDaysBeforeAChangeKeepTheirFigures)
{
    penalties.SetTerms(credit->GetID(), {1000, 0});
    at(4, 20); // the first row (11 March) overdue for weeks
    TIndexingService(facade).Run();
    const QList<TPenaltyDay> before = penalties.State(credit->GetID(), Clock::Today()).Table.Days;
    ASSERT_GT(before.size(), 20);

    const QDate from(2009, 4, 10);
    penalties.SetTerms(credit->GetID(), {1500, 0}, DateToDateTime(from));
    const QList<TPenaltyDay> after = penalties.State(credit->GetID(), Clock::Today()).Table.Days;
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(DateTimeToDate(after[i].Date).toString(Qt::ISODate).toStdString());
        ASSERT_EQ(after[i].Date, before[i].Date);
        ASSERT_EQ(after[i].Overdue, before[i].Overdue);
        if (DateTimeToDate(after[i].Date) < from) {
            EXPECT_EQ(after[i].Penalty.raw(), before[i].Penalty.raw());
            EXPECT_EQ(after[i].RateHundredths, 1000);
        } else {
            EXPECT_EQ(after[i].Penalty, DailyPenalty(after[i].Overdue, 1500, 365));
            EXPECT_EQ(after[i].RateHundredths, 1500);
        }
    }
    // The kept totals follow, and go on at the new rate.
    EXPECT_EQ(penalties.Store().LoadTotals(credit->GetID())->Accrued, after.last().Total);
    at(4, 25);
    TIndexingService(facade).Run();
    EXPECT_EQ(penalties.Store().LoadTotals(credit->GetID())->Accrued,
              penalties.State(credit->GetID(), Clock::Today()).Table.Accrued);

    // Back to 5 % from 1 April: the change of 10 April is superseded, March keeps 10 %.
    penalties.SetTerms(credit->GetID(), {500, 0}, DateToDateTime(QDate(2009, 4, 1)));
    for (const TPenaltyDay &day : penalties.State(credit->GetID(), Clock::Today()).Table.Days) {
        EXPECT_EQ(day.RateHundredths, DateTimeToDate(day.Date) < QDate(2009, 4, 1) ? 1000 : 500);
    }
    EXPECT_THROW(penalties.SetTerms(credit->GetID(), {500, 0}, DateToDateTime(QDate(2009, 4, 26))), Exception)
        << "a day after today";
    EXPECT_EQ(CheckDatabase(path), QStringList());
}

QUORVAN_ON_BOTH_ENGINES(PenaltyTermsFromADayTest);

} // namespace
} // namespace quorvan::test
