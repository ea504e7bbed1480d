#include "ControllerFixture.h"

#include "Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvan::test {

namespace {

// The delay indexing was last run `hours` before now, so the next stale check runs it again.
void indexedHoursAgo(TDataAccessFacade &facade, const QDateTime &now, int hours)
{
    Clock::setNow(now.addSecs(-hours * 3600));
    facade.UpdateSchedulesDelay();
    Clock::setNow(now);
}

} // namespace

TEST_F(SystemControllerTest, DailyCopyFollowsTheDailyIndexingOncePerDay)
{
    auto controller = make();
    const QString folder = TBackupManager::DefaultFolder(path);
    const QDateTime first(QDate(2009, 3, 10), QTime(9, 0));
    struct Step {
        int hoursAfterFirst;
        int copies;
    };
    // The first indexing makes the first copy; 23 h later none is due, 25 h later the next one.
    for (const Step &s : {Step{0, 1}, Step{23, 1}, Step{25, 2}}) {
        const QDateTime now = first.addSecs(s.hoursAfterFirst * 3600);
        indexedHoursAgo(facade, now, 26);
        const int runs = views.indexingRuns;
        controller->UpdateSchedulesDelayIfStale();
        EXPECT_EQ(views.indexingRuns, runs + 1) << s.hoursAfterFirst;
        EXPECT_EQ(TBackupManager::ListBackups(folder, path).size(), s.copies) << s.hoursAfterFirst;
    }
    // No copy when the indexing itself is not due.
    controller->UpdateSchedulesDelayIfStale();
    EXPECT_EQ(TBackupManager::ListBackups(folder, path).size(), 2);
    EXPECT_TRUE(views.statusLines.filter(QStringLiteral("Резервная копия")).isEmpty()) << "no copy failed";
    EXPECT_TRUE(views.statusLines.value(0).startsWith(QStringLiteral("Просрочки проиндексированы (")))
        << "each indexing says it ran";
}

TEST_F(SystemControllerTest, AFailedDailyCopyIsToldInTheStatusBarAndWorkGoesOn)
{
    auto controller = make();
    // A file where the folder should be: the copy cannot be written.
    QFile blocker(TBackupManager::DefaultFolder(path));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    indexedHoursAgo(facade, Clock::now(), 26);
    EXPECT_NO_THROW(controller->UpdateSchedulesDelayIfStale());
    const QStringList copies = views.statusLines.filter(QStringLiteral("Резервная копия"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.at(0).startsWith(QStringLiteral("Резервная копия не создана: "))) << copies.at(0).toStdString();
    EXPECT_EQ(surnames().size(), 6);
}

TEST_F(SystemControllerTest, RestoreReconnectsToTheChosenCopyAndKeepsTheReplacedState)
{
    auto controller = make();
    controller->MakeBackup();
    EXPECT_EQ(views.busyRuns, 1);
    EXPECT_EQ(views.notices.size(), 1);
    const QString folder = TBackupManager::DefaultFolder(path);
    const QString copy = TBackupManager::ListBackups(folder, path).value(0).Path;
    ASSERT_FALSE(copy.isEmpty());

    TDebtor added;
    added.Surname = QStringLiteral("Новиков");
    facade.InsertDebtor(&added);
    controller->ReopenDebtors();
    ASSERT_TRUE(surnames().contains(QStringLiteral("Новиков")));
    Clock::setNow(Clock::now().addSecs(60));

    // Not confirmed: nothing changes.
    views.backupChoice = [](const QList<TBackupInfo> &copies) { return copies.value(0).Path; };
    controller->RestoreFromBackup();
    EXPECT_TRUE(surnames().contains(QStringLiteral("Новиков")));
    EXPECT_EQ(TBackupManager::ListBackups(folder, path).size(), 1);

    // A copy spoilt after it was listed is refused and the open database stays as it was.
    const QString spoilt = QFileInfo(copy).dir().filePath(QStringLiteral("spoilt.qdb"));
    ASSERT_TRUE(QFile::copy(copy, spoilt));
    views.deletion = [](const QString &) { return true; };
    views.backupChoice = [&](const QList<TBackupInfo> &) {
        QFile f(spoilt);
        f.resize(f.size() / 2);
        return spoilt;
    };
    EXPECT_THROW(controller->RestoreFromBackup(), Exception);
    EXPECT_TRUE(facade.Connection.IsOpen());
    EXPECT_TRUE(surnames().contains(QStringLiteral("Новиков")));

    views.backupChoice = [&](const QList<TBackupInfo> &) { return copy; };
    const int busy = views.busyRuns;
    controller->RestoreFromBackup();
    EXPECT_EQ(views.busyRuns, busy + 1);
    EXPECT_TRUE(facade.Connection.IsOpen());
    EXPECT_EQ(views.fileName, path);
    EXPECT_FALSE(surnames().contains(QStringLiteral("Новиков")));
    EXPECT_EQ(surnames().size(), 6);
    const QList<TBackupInfo> copies = TBackupManager::ListBackups(folder, path);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_EQ(copies.at(0).Debtors, 7);
    EXPECT_EQ(copies.at(1).Debtors, 6);
}

// On a server the program makes no copies of its own: the daily copy is silently left to the
// server's schedule, the menu's commands say how the server's dump tool does it.
class ServerBackupWorkflowTest : public EngineControllerTest {};

TEST_P(ServerBackupWorkflowTest, ServerCopiesAreTheServersOwn)
{
    auto controller = make();
    indexedHoursAgo(facade, Clock::now(), 26);
    EXPECT_NO_THROW(controller->UpdateSchedulesDelayIfStale());
    EXPECT_TRUE(views.statusLines.filter(QStringLiteral("Резервная копия")).isEmpty()) << "the daily copy is silent";
    try {
        controller->MakeBackup();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), TBackupManager::ServerBackupMessage());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerBackupWorkflowTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool> &) { return "Server"; });

} // namespace quorvan::test
