// Adding, changing and deleting debtors, credits and the company record through the controller,
// with the dialogs played by the test, on a real database file.

#include "ControllerFixture.h"

#include "DatabaseCheck.h"
#include "Query.h"
#include "ScheduleArithmetic.h"

using namespace quorvan;
using namespace quorvan::test;

namespace {

class DebtorWorkflowsTest : public EngineControllerTest {
protected:
    int count(const QString &sql)
    {
        TQuery q(facade.Connection, {sql});
        return q.Next() ? q.Value("n").AsInt() : -1;
    }
    // The terms a clerk types for a new credit: 100 000 for 12 months at 20 %, paid on the 15th.
    static bool typeCredit(TCredit *credit, TPaymentSchedule *schedule)
    {
        credit->ContractNumber = QStringLiteral("К-1");
        credit->ContractDate = DateToDateTime(QDate(2009, 3, 1));
        credit->CreditSize = Currency::fromRubles(100000);
        credit->CreditPeriod = 12;
        credit->YearPercent = 20;
        credit->PaymentDay = 15;
        BuildSchedule(schedule, credit, credit->ContractDate);
        return true;
    }
    // A debtor with one credit, its schedule and one payment.
    int debtorWithPaidCredit(TSystemController &controller)
    {
        controller.LocateDebtor(views.dataSet, 1);
        views.creditEditor = [](TDebtor *, TCredit *c, ICreditReportInterface *, TCreditEditorMode,
                                TPaymentSchedule *s) { return typeCredit(c, s); };
        controller.CreditDesk().AddCredit();
        TPaymentHistoryItem payment;
        payment.PaymentDate = DateToDateTime(QDate(2009, 3, 9));
        payment.PaymentSum = Currency::fromRubles(9000);
        facade.InsertPayment(views.creditIds.at(0), &payment);
        return 1;
    }
};

TEST_P(DebtorWorkflowsTest, AddedDebtorBecomesCurrentAndGetsTheCreditOfferedAfterwards)
{
    auto controller = make();
    views.debtorEditor = [](TDebtor *d, TDebtorEditorMode mode) {
        EXPECT_EQ(mode, TDebtorEditorMode::Add);
        d->Surname = QStringLiteral("Кузнецов");
        d->SetName(QStringLiteral("Олег"));
        return true;
    };
    views.questionAnswer = true;
    int creditEditorDebtor = 0;
    views.creditEditor = [&](TDebtor *d, TCredit *c, ICreditReportInterface *reports, TCreditEditorMode mode,
                             TPaymentSchedule *s) {
        creditEditorDebtor = d->GetID();
        EXPECT_EQ(reports, nullptr);
        EXPECT_EQ(mode, TCreditEditorMode::Add);
        return typeCredit(c, s);
    };
    controller->CreditDesk().AddDebtor();
    EXPECT_EQ(views.questions, QStringList{QStringLiteral("Добавить кредит этому должнику?")});
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Кузнецов")) << "the new debtor is the current row";
    EXPECT_EQ(creditEditorDebtor, views.shown.GetID());
    ASSERT_EQ(views.creditIds.size(), 1u);

    TCreditsList credits;
    facade.LoadDebtorCredits(views.shown.GetID(), &credits);
    TPaymentSchedule stored;
    facade.LoadSchedule(credits.GetItem(0)->GetID(), &stored);
    EXPECT_EQ(stored.Count(), 12);
    EXPECT_EQ(credits.GetItem(0)->FullMustBePaymentSum, stored.GetAnnuaSum());
}

TEST_P(DebtorWorkflowsTest, CancelledEditorsStoreNothing)
{
    auto controller = make();
    controller->CreditDesk().AddDebtor();
    controller->CreditDesk().AddCredit();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM Debtors")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM Credits")), 0);
    EXPECT_TRUE(views.questions.isEmpty());
}

TEST_P(DebtorWorkflowsTest, EditedDebtorIsStoredAndShown)
{
    auto controller = make();
    controller->LocateDebtor(views.dataSet, 3);
    views.debtorEditor = [](TDebtor *d, TDebtorEditorMode mode) {
        EXPECT_EQ(mode, TDebtorEditorMode::Edit);
        EXPECT_EQ(d->City, QStringLiteral("Тула")) << "the editor gets the whole stored debtor";
        d->City = QStringLiteral("Орёл");
        return true;
    };
    controller->CreditDesk().EditDebtor();
    EXPECT_EQ(views.shown.City, QStringLiteral("Орёл"));
    TDebtor stored;
    stored.SetID(3);
    facade.LoadDebtor(&stored);
    EXPECT_EQ(stored.City, QStringLiteral("Орёл"));
}

TEST_P(DebtorWorkflowsTest, DeletedDebtorTakesCreditsSchedulesAndPaymentsAlong)
{
    auto controller = make();
    debtorWithPaidCredit(*controller);
    QString alert;
    views.deletion = [&alert](const QString &text) {
        alert = text;
        return true;
    };
    controller->LocateDebtor(views.dataSet, 1);
    controller->CreditDesk().DeleteDebtor();
    EXPECT_EQ(alert, QStringLiteral("Все данные о должнике будут безвозвратно удалены."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM Debtors WHERE DebtorID = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM Credits")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentSchedule")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentHistory")), 0);
    EXPECT_EQ(views.dataSet->RecNo(), 0) << "the cursor stands on the first row";
}

TEST_P(DebtorWorkflowsTest, AFailureHalfWayThroughADeletionLeavesEverything)
{
    auto controller = make();
    debtorWithPaidCredit(*controller);
    views.deletion = [](const QString &) { return true; };
    // The last statement fails: payments and schedules went before it and must come back.
    refuse("BEFORE DELETE", "Debtors");
    controller->LocateDebtor(views.dataSet, 1);
    EXPECT_ANY_THROW(controller->CreditDesk().DeleteDebtor());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM Credits")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentSchedule")), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentHistory")), 1);

    stopRefusing("Debtors");
    refuse("BEFORE DELETE", "Credits");
    EXPECT_ANY_THROW(controller->CreditDesk().DeleteCredit(0));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentSchedule")), 12);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentHistory")), 1);
}

TEST_P(DebtorWorkflowsTest, ACreditIsStoredWithItsScheduleOrNotAtAll)
{
    auto controller = make();
    refuse("BEFORE INSERT", "PaymentSchedule");
    controller->LocateDebtor(views.dataSet, 1);
    views.creditEditor = [](TDebtor *, TCredit *c, ICreditReportInterface *, TCreditEditorMode, TPaymentSchedule *s) {
        return typeCredit(c, s);
    };
    EXPECT_ANY_THROW(controller->CreditDesk().AddCredit());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM Credits")), 0);
}

TEST_P(DebtorWorkflowsTest, DeletedCreditIsGoneAndDelaysAreIndexedAgain)
{
    auto controller = make();
    debtorWithPaidCredit(*controller);
    views.deletion = [](const QString &text) {
        EXPECT_EQ(text, QStringLiteral("Все данные о кредите будут безвозвратно удалены."));
        return true;
    };
    const int runs = views.indexingRuns;
    controller->CreditDesk().DeleteCredit(0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM Credits")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentSchedule")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM PaymentHistory")), 0);
    EXPECT_EQ(views.indexingRuns, runs + 1);
    EXPECT_TRUE(views.creditIds.empty());
}

TEST_P(DebtorWorkflowsTest, RespiteMadeInTheViewerIsStoredAndIndexed)
{
    auto controller = make();
    debtorWithPaidCredit(*controller);
    views.creditEditor = [](TDebtor *, TCredit *c, ICreditReportInterface *, TCreditEditorMode mode,
                            TPaymentSchedule *s) {
        EXPECT_EQ(mode, TCreditEditorMode::View);
        EXPECT_EQ(s->Count(), 12);
        TPaymentSchedule respite;
        MakeRespiteSchedule(c, s->GetItem(2), s, &respite);
        s->AssignFrom(&respite);
        return true;
    };
    const int runs = views.indexingRuns;
    controller->CreditDesk().ShowCredit(0);
    EXPECT_EQ(views.indexingRuns, runs + 1);
    TCreditsList credits;
    facade.LoadDebtorCredits(1, &credits);
    TPaymentSchedule stored;
    facade.LoadSchedule(credits.GetItem(0)->GetID(), &stored);
    EXPECT_EQ(stored.Count(), 12) << "the respite keeps the term";
    EXPECT_EQ(stored.GetItem(2)->PayingOff, Currency()) << "the respite month pays interest only";
    EXPECT_EQ(credits.GetItem(0)->FullMustBePaymentSum, stored.GetAnnuaSum());
}

TEST_P(DebtorWorkflowsTest, CompanyDetailsAreInsertedOnceAndShown)
{
    auto controller = make();
    int shown = 0;
    views.companySettings = [&shown](TCompany *c) {
        EXPECT_TRUE(c->CompanyName.isEmpty()) << "no record yet: the dialog opens empty";
        c->CompanyName = QStringLiteral("ООО «Займ»");
        c->BossName = QStringLiteral("Петров П. П.");
        return ++shown > 0;
    };
    controller->CreditDesk().EditCompanyInfo();
    EXPECT_EQ(views.companyName, QStringLiteral("ООО «Займ»"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) AS n FROM CompanyInfo")), 1);
}

} // namespace

namespace {

// What the database keeps itself (payment sums, delay counts) still adds up after a clerk's day.
TEST_P(DebtorWorkflowsTest, DatabaseChecksCleanAfterAScriptedSeriesOfWorkflows)
{
    auto controller = make();
    views.questionAnswer = true;
    views.debtorEditor = [](TDebtor *d, TDebtorEditorMode) {
        d->Surname = QStringLiteral("Новиков");
        return true;
    };
    const auto editor = [](TDebtor *, TCredit *c, ICreditReportInterface *, TCreditEditorMode mode,
                           TPaymentSchedule *s) {
        if (mode == TCreditEditorMode::Add) {
            return typeCredit(c, s);
        }
        // Viewing a credit, the clerk can only grant a respite: the terms are not edited there.
        TPaymentSchedule respite;
        MakeRespiteSchedule(c, s->GetItem(4), s, &respite);
        s->AssignFrom(&respite);
        return true;
    };
    views.creditEditor = editor;
    views.deletion = [](const QString &) { return true; };
    controller->CreditDesk().AddDebtor(); // with a credit
    debtorWithPaidCredit(*controller);
    views.creditEditor = editor;
    controller->LocateDebtor(views.dataSet, 1);
    controller->CreditDesk().AddCredit();
    controller->CreditDesk().ShowCredit(1);
    Clock::SetNow(QDateTime(QDate(2009, 5, 20), QTime(9, 0))); // some rows fall overdue
    controller->UpdateSchedulesDelay();
    controller->CreditDesk().DeleteCredit(0);
    controller->LocateDebtor(views.dataSet, 2);
    controller->CreditDesk().DeleteDebtor();
    facade.Connection.Close();
    const QStringList problems = CheckDatabase(path);
    EXPECT_EQ(problems, QStringList()) << problems.join(u'\n').toStdString();
}

QUORVAN_WORKFLOWS_ON_BOTH_ENGINES(DebtorWorkflowsTest);

} // namespace
