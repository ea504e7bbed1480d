/*
 * Checks what the controller shows in the window, how the borrower filters replace one another,
 * and when indexing runs, waits or is asked about first. The tests store their data through
 * facade, create the controller with make() and then read the result from views, which keeps the
 * shown borrower, the questions asked and the counts of refreshes and indexing runs. Those counts
 * grow during a test, so most checks compare them with a value taken just before the call. Tests
 * that depend on time move Clock first, as both the indexing stamp and the controller read it.
 */
#include "ControllerFixture.h"
#include "IndexingService.h"
#include "ListColumns.h"

#include "HeadlessPlatform.h"
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvan;
using namespace quorvan::test;

TEST_F(SystemControllerTest, CreationFillsTheWindow)
{
    // Company and credit are stored before make(), because the checks right after it call nothing
    // else: creation alone has to load them.
    TCompany company;
    company.CompanyName = QStringLiteral("ООО «Займ»");
    facade.SaveCompany(&company);
    addCreditWithActiveDelay(1);
    auto controller = make();
    ASSERT_NE(views.dataSet, nullptr);
    EXPECT_EQ(views.fileName, path);
    EXPECT_EQ(views.companyName, company.CompanyName);
    // Ordered by surname as a Russian reader sorts: Cyrillic first, Latin after it.
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Иванов"));
    // Every column the borrowers list shows is one the data set reads.
    for (const TListColumn &column : DebtorsListColumns()) {
        EXPECT_GE(views.dataSet->FieldIndex(column.Field), 0) << column.Field.toStdString();
    }
    // Going to 3 and back to 1 makes the last checks see a new show of Иванов, not what creation
    // left behind.
    controller->LocateDebtor(views.dataSet, 3);
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Петров"));
    controller->LocateDebtor(views.dataSet, 1);
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Иванов"));
    EXPECT_EQ(views.shown.City, QStringLiteral("Тула")) << "details completed from the database";
    EXPECT_EQ(views.creditIds, std::vector<int>{1});
}

TEST_F(SystemControllerTest, FiltersReplaceEachOther)
{
    addCreditWithActiveDelay(3); // Петров
    // The kind filter finds delays through the index, so the run has to come after the credit is
    // added.
    TIndexingService(facade).Run();
    auto controller = make();
    EXPECT_EQ(surnames().size(), 6);

    controller->FilterDebtorsByKind(1);
    EXPECT_EQ(surnames(), QStringList{QStringLiteral("Петров")});

    // The cases run on one controller without a reset between them. After "и" has left two names,
    // "s" must still find both Latin ones; filters that added up would leave none. The empty text
    // brings all six back.
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"и", {QStringLiteral("Иванов"), QStringLiteral("Ильин")}},
        {"ив", {QStringLiteral("Иванов")}},
        {"ИЛЬ", {QStringLiteral("Ильин")}},
        {"s", {QStringLiteral("smirnov"), QStringLiteral("Smith")}},
        {"smi", {QStringLiteral("smirnov"), QStringLiteral("Smith")}},
        {"я", {QStringLiteral("Яковлев")}},
        {"😀", {}},
        {"",
         {QStringLiteral("Иванов"), QStringLiteral("Ильин"), QStringLiteral("Петров"), QStringLiteral("Яковлев"),
          QStringLiteral("smirnov"), QStringLiteral("Smith")}},
    };
    for (const auto &c : cases) {
        controller->FilterDebtorsByName(QString::fromUtf8(c.typed));
        EXPECT_EQ(surnames(), c.expected) << c.typed;
    }
    controller->FilterDebtorsByName(QStringLiteral("и"));
    // "и" leaves Иванов and Ильин. Kind -1 must keep these two, while kind 0 is a real choice and
    // drops the name filter, giving six again.
    controller->FilterDebtorsByKind(-1); // typed text in the combo box: the filter stays
    EXPECT_EQ(surnames().size(), 2);
    controller->FilterDebtorsByKind(0);
    EXPECT_EQ(surnames().size(), 6);
}

// The rows come from either engine as stored; the filter runs over them alike.
class NameFilterOnEngines : public EngineControllerTest {};

TEST_P(NameFilterOnEngines, TheSurnameFilterTakesTheWholeTextInAnyCaseWithЁAsЕ)
{
    for (const char *surname : {"Белов", "Белова", "Беляева", "Сидоров", "Фёдоров", "Ёлкина"}) {
        TDebtor d;
        d.Surname = QString::fromUtf8(surname);
        facade.InsertDebtor(&d);
    }
    auto controller = make();
    // "белов" must leave out Беляева, which shares only the first three letters, and "Федор" must
    // find the name stored with ё.
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"Бел", {QStringLiteral("Белов"), QStringLiteral("Белова"), QStringLiteral("Беляева")}},
        {"белов", {QStringLiteral("Белов"), QStringLiteral("Белова")}},
        {"сидор", {QStringLiteral("Сидоров")}},
        {"Федор", {QStringLiteral("Фёдоров")}},
        {"елк", {QStringLiteral("Ёлкина")}},
    };
    for (const auto &c : cases) {
        controller->FilterDebtorsByName(QString::fromUtf8(c.typed));
        // Both engines give the rows in the reader's order, so the order is checked too.
        EXPECT_EQ(surnames(), c.expected) << c.typed;
    }
    controller->FilterDebtorsByName(QString());
    const QStringList all = surnames();
    // Six names added here and the six the fixture starts with.
    EXPECT_EQ(all.size(), 12);
    // By code point Ё stands before А, so a plain sort would put Ёлкина ahead of Белова. The two
    // checks place it between Белова and Сидоров, where Е belongs.
    EXPECT_LT(all.indexOf(QStringLiteral("Ёлкина")), all.indexOf(QStringLiteral("Сидоров")));
    EXPECT_LT(all.indexOf(QStringLiteral("Белова")), all.indexOf(QStringLiteral("Ёлкина")));
}

QUORVAN_WORKFLOWS_ON_BOTH_ENGINES(NameFilterOnEngines);

TEST_F(SystemControllerTest, UpdateKeepsTheCurrentDebtor)
{
    auto controller = make();
    controller->LocateDebtor(views.dataSet, 3);
    TDebtor added;
    // Абрамов sorts first and pushes Петров down a row, so keeping the row number instead of the
    // ID would show somebody else.
    added.Surname = QStringLiteral("Абрамов");
    facade.InsertDebtor(&added);
    const int shows = views.debtorShows;
    controller->UpdateDebtors();
    EXPECT_EQ(controller->GetCurrentDebtorID(views.dataSet), 3);
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Петров"));
    EXPECT_EQ(views.debtorShows, shows + 1) << "one refresh per reopen";

    // With the current borrower gone there is no ID to return to, and the list falls back to its
    // first row, now Абрамов.
    facade.DeleteDebtorByID(3);
    controller->UpdateDebtors();
    EXPECT_EQ(views.dataSet->RecNo(), 0);
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Абрамов"));
}

TEST_F(SystemControllerTest, IndexingIsDueAfter24WholeHours)
{
    auto controller = make();
    // A last run in the future is asked about first (see below); here the user says yes.
    views.questionAnswer = true;
    const struct {
        int minutesAgo;
        bool runs;
    } cases[] = {{24 * 60 + 59, false}, {25 * 60, true}, {-25 * 60, true}, {60, false}};
    for (const auto &c : cases) {
        const QDateTime now(QDate(2009, 3, 10), QTime(9, 0));
        // The service stamps its run with Clock, so the clock is moved to the wanted moment and
        // back. For 25 * 60 the run lands at 08:00 on 9 March; a negative value puts it after now.
        Clock::SetNow(now.addSecs(-60LL * c.minutesAgo));
        TIndexingService(facade).Run();
        Clock::SetNow(now);
        const int before = views.indexingRuns;
        controller->UpdateSchedulesDelayIfStale();
        EXPECT_EQ(views.indexingRuns - before, c.runs ? 1 : 0) << c.minutesAgo;
    }
    // Just the run stamped 25 hours ahead is asked about.
    EXPECT_EQ(views.questions.size(), 1);
}

TEST_F(SystemControllerTest, AClockFarFromTheLastIndexingIsAskedAboutBeforeIndexing)
{
    auto controller = make();
    const QDateTime lastRun(QDate(2009, 3, 10), QTime(9, 0));
    // The pairs stand on both sides of each limit: 300 days ahead passes and years ahead asks, an
    // hour back passes and two days back asks.
    const struct {
        const char *label;
        QDateTime now;
        const char *question; // the start of the question; none: indexed without one
    } cases[] = {
        {"a clock years ahead", QDateTime(QDate(9999, 12, 31), QTime(23, 59)),
         "Часы компьютера показывают 31.12.9999 23:59, а просрочки последний раз индексировались 10.03.2009 09:00, "
         "больше года назад."},
        {"a clock put back by two days", lastRun.addDays(-2),
         "Часы компьютера показывают 08.03.2009 09:00, а просрочки последний раз индексировались 10.03.2009 09:00, "
         "позже этого времени."},
        {"ten months without the program", lastRun.addDays(300), nullptr},
        {"an hour behind", lastRun.addSecs(-3600), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Clock::SetNow(lastRun);
        // Run again for each case, so that an earlier answer or run does not change the starting
        // point.
        TIndexingService(facade).Run();
        Clock::SetNow(c.now);
        views.questions.clear();
        views.questionAnswer = false;
        const int before = views.indexingRuns;
        controller->UpdateSchedulesDelay();
        if (!c.question) {
            EXPECT_TRUE(views.questions.isEmpty());
            EXPECT_EQ(views.indexingRuns - before, 1);
            continue;
        }
        ASSERT_EQ(views.questions.size(), 1);
        EXPECT_TRUE(views.questions.first().startsWith(QString::fromUtf8(c.question)))
            << views.questions.first().toStdString();
        EXPECT_EQ(views.indexingRuns, before) << "no means no indexing";
        // A refusal must leave the stored moment alone, or the next comparison would start from
        // the wrong clock.
        EXPECT_EQ(facade.GetLastSchedulesDelayUpdate(), QDateTimeToDateTime(lastRun));
        // After a "no" the timer does not ask again every quarter of an hour about the same run.
        controller->UpdateSchedulesDelayIfStale();
        controller->UpdateSchedulesDelayIfStale();
        EXPECT_EQ(views.questions.size(), 1);
        EXPECT_EQ(views.indexingRuns, before);
        // Asked again by hand and confirmed, it runs.
        views.questionAnswer = true;
        controller->UpdateSchedulesDelay();
        EXPECT_EQ(views.questions.size(), 2);
        EXPECT_EQ(views.indexingRuns - before, 1);
    }
    // A database never indexed has nothing to compare the clock with.
    EXPECT_TRUE(TSystemController::IndexingClockQuestion(0, QDateTimeToDateTime(lastRun)).isEmpty());
}

TEST_F(SystemControllerTest, TimerTickWaitsForTheOpenDialog)
{
    auto controller = make();
    // In milliseconds: 15 minutes.
    EXPECT_EQ(controller->DelayTimer().interval(), 900000);
    EXPECT_TRUE(controller->DelayTimer().isActive());
    {
        TSystemController::TOperationGuard dialogOpen(*controller);
        // Fires the timer without the wait. A direct call runs the handlers before it returns, so
        // the next check already sees their effect.
        QMetaObject::invokeMethod(&controller->DelayTimer(), "timeout", Qt::DirectConnection);
        EXPECT_EQ(views.indexingRuns, 0);
    }
    // The guard ended with the block above; the postponed run arrives through the event loop, so
    // events have to be processed before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(views.indexingRuns, 1) << "a fresh database has never been indexed";
}

int main(int argc, char **argv)
{
    // Has to come before QGuiApplication, which picks its platform plugin while it is constructed.
    quorvan::test::UseHeadlessPlatform();
    QGuiApplication app(argc, argv);
    // Dates and amounts as a Russian workstation shows them, whatever the test machine's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
