#include "ControllerFixture.h"
#include "IndexingService.h"

#include "Backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <condition_variable>
#include <mutex>

namespace quorvan::test {

namespace {

// The delay indexing was last run `hours` before now, so the next stale check runs it again.
void indexedHoursAgo(TDataAccessFacade &facade, const QDateTime &now, int hours)
{
    Clock::SetNow(now.addSecs(-hours * 3600));
    TIndexingService(facade).Run();
    Clock::SetNow(now);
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
        controller->BackupDesk().DailyBackup().Wait();
        EXPECT_EQ(views.indexingRuns, runs + 1) << s.hoursAfterFirst;
        EXPECT_EQ(TBackupManager::ListBackups(folder, path).size(), s.copies) << s.hoursAfterFirst;
    }
    // No copy when the indexing itself is not due.
    controller->UpdateSchedulesDelayIfStale();
    EXPECT_FALSE(controller->BackupDesk().DailyBackup().IsRunning());
    EXPECT_EQ(TBackupManager::ListBackups(folder, path).size(), 2);
    EXPECT_TRUE(views.statusLines.filter(QStringLiteral("Резервная копия не создана")).isEmpty()) << "no copy failed";
    EXPECT_EQ(views.statusLines.filter(QStringLiteral("Ежедневная резервная копия создана: ")).size(), 2);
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
    indexedHoursAgo(facade, Clock::Moment(), 26);
    EXPECT_NO_THROW(controller->UpdateSchedulesDelayIfStale());
    controller->BackupDesk().DailyBackup().Wait();
    const QStringList copies = views.statusLines.filter(QStringLiteral("Резервная копия"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.at(0).startsWith(QStringLiteral("Резервная копия не создана: "))) << copies.at(0).toStdString();
    EXPECT_EQ(surnames().size(), 6);
}

TEST_F(SystemControllerTest, RestoreReconnectsToTheChosenCopyAndKeepsTheReplacedState)
{
    auto controller = make();
    controller->BackupDesk().MakeBackup();
    EXPECT_EQ(views.progressRuns, 1);
    const QString folder = TBackupManager::DefaultFolder(path);
    const QString copy = TBackupManager::ListBackups(folder, path).value(0).Path;
    ASSERT_FALSE(copy.isEmpty());

    TDebtor added;
    added.Surname = QStringLiteral("Новиков");
    facade.InsertDebtor(&added);
    controller->ReopenDebtors();
    ASSERT_TRUE(surnames().contains(QStringLiteral("Новиков")));
    Clock::SetNow(Clock::Moment().addSecs(60));

    // Not confirmed: nothing changes.
    views.backupChoice = [](const QList<TBackupInfo> &copies) { return copies.value(0).Path; };
    controller->BackupDesk().RestoreFromBackup();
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
    EXPECT_THROW(controller->BackupDesk().RestoreFromBackup(), Exception);
    EXPECT_TRUE(facade.Connection.IsOpen());
    EXPECT_TRUE(surnames().contains(QStringLiteral("Новиков")));

    views.backupChoice = [&](const QList<TBackupInfo> &) { return copy; };
    const int busy = views.busyRuns;
    controller->BackupDesk().RestoreFromBackup();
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

// The daily copy is held mid-way by its observer: meanwhile the window's thread filters the list
// and saves a debtor, then the copy finishes whole. Stopped instead (the program closing), it
// leaves neither a copy nor a half-written file.
TEST_F(SystemControllerTest, TheDailyCopyRunsBesideTheWindowAndStopsCleanly)
{
    auto controller = make();
    const QString folder = TBackupManager::DefaultFolder(path);
    for (const bool stop : {true, false}) {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool released = false;
        controller->BackupDesk().DailyBackup().Observer = [&](qint64, qint64) {
            std::unique_lock<std::mutex> lock(mutex);
            if (!held) {
                held = true;
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            }
        };
        views.statusLines.clear();
        indexedHoursAgo(facade, Clock::Moment().addSecs(3600 * 25), 26);
        controller->UpdateSchedulesDelayIfStale();
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return held; });
        }
        EXPECT_TRUE(controller->BackupDesk().DailyBackup().IsRunning()) << stop;
        EXPECT_EQ(views.statusLines.last(), QStringLiteral("Создаётся ежедневная резервная копия…"));
        controller->FilterDebtorsByName(QStringLiteral("и"));
        EXPECT_EQ(surnames(), QStringList({QStringLiteral("Иванов"), QStringLiteral("Ильин")})) << stop;
        controller->FilterDebtorsByName(QString());
        TDebtor added;
        added.Surname = QStringLiteral("Новиков");
        EXPECT_NO_THROW(facade.InsertDebtor(&added)) << "a save is not held up by the copy";
        if (stop) {
            controller->BackupDesk().DailyBackup().RequestStop();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
        controller->BackupDesk().DailyBackup().Wait();
        EXPECT_FALSE(controller->BackupDesk().DailyBackup().IsRunning());
        const QStringList left = QDir(folder).entryList(QDir::Files);
        EXPECT_TRUE(left.filter(QStringLiteral(".part")).isEmpty()) << left.join(u' ').toStdString();
        const QList<TBackupInfo> copies = TBackupManager::ListBackups(folder, path);
        if (stop) {
            EXPECT_TRUE(copies.isEmpty());
            EXPECT_TRUE(views.statusLines.last().startsWith(QStringLiteral("Резервная копия не создана: ")));
        } else {
            ASSERT_EQ(copies.size(), 1);
            EXPECT_TRUE(TBackupManager::BackupProblems(copies.at(0).Path).isEmpty());
            EXPECT_EQ(copies.at(0).Debtors, 8) << "both saves were made before the first page was copied";
            EXPECT_EQ(views.statusLines.last(), QStringLiteral("Ежедневная резервная копия создана: %1")
                                                    .arg(QDir::toNativeSeparators(copies.at(0).Path)));
        }
    }
}

// A copy on request goes where the user says, with its progress shown; a copy in a folder of the
// user's is never pruned, and a copy there is offered for restore though none lies beside the file.
TEST_F(SystemControllerTest, ACopyOnRequestGoesToTheChosenFolderAndRestoresFromThere)
{
    auto controller = make();
    controller->BackupDesk().SetBackupKeep(1);
    const QString elsewhere = dir.filePath(QStringLiteral("flash"));
    views.backupFolder = QString();
    controller->BackupDesk().MakeBackup();
    EXPECT_EQ(views.progressRuns, 0) << "cancelled at the folder";
    EXPECT_EQ(views.backupFolderOffered, TBackupManager::DefaultFolder(path));

    views.backupFolder = elsewhere;
    for (int i = 0; i < 2; ++i) {
        Clock::SetNow(Clock::Moment().addSecs(60));
        controller->BackupDesk().MakeBackup();
    }
    EXPECT_EQ(views.progressRuns, 2);
    EXPECT_GT(views.lastProgress.second, 0);
    EXPECT_EQ(views.lastProgress.first, views.lastProgress.second) << "the bar ends full";
    const QList<TBackupInfo> copies = TBackupManager::ListBackups(elsewhere, path);
    ASSERT_EQ(copies.size(), 2) << "the user's folder is not pruned";
    EXPECT_TRUE(TBackupManager::ListBackups(TBackupManager::DefaultFolder(path), path).isEmpty());

    TDebtor added;
    added.Surname = QStringLiteral("Новиков");
    facade.InsertDebtor(&added);
    views.backupChoice = [&](const QList<TBackupInfo> &offered) {
        EXPECT_TRUE(offered.isEmpty());
        return copies.at(0).Path;
    };
    views.deletion = [](const QString &) { return true; };
    controller->BackupDesk().RestoreFromBackup();
    EXPECT_EQ(surnames().size(), 6);
}

// The copy's own check is the engine's quick one; it still finds a copy cut short.
TEST_F(SystemControllerTest, TheQuickCheckFindsACopyCutShort)
{
    const QString copy = TBackupManager::MakeCopy(path, dir.filePath(QStringLiteral("copies")), {});
    EXPECT_TRUE(TBackupManager::CopyProblems(copy).isEmpty());
    QFile file(copy);
    ASSERT_TRUE(file.resize(file.size() / 2));
    EXPECT_FALSE(TBackupManager::CopyProblems(copy).isEmpty());
}

// On a server the program makes no copies of its own: the daily copy is silently left to the
// server's schedule, the menu's commands say how the server's dump tool does it.
class ServerBackupWorkflowTest : public EngineControllerTest {};

TEST_P(ServerBackupWorkflowTest, ServerCopiesAreTheServersOwn)
{
    auto controller = make();
    indexedHoursAgo(facade, Clock::Moment(), 26);
    EXPECT_NO_THROW(controller->UpdateSchedulesDelayIfStale());
    EXPECT_TRUE(views.statusLines.filter(QStringLiteral("Резервная копия")).isEmpty()) << "the daily copy is silent";
    try {
        controller->BackupDesk().MakeBackup();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), TBackupManager::ServerBackupMessage());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerBackupWorkflowTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool> &) { return "Server"; });

} // namespace quorvan::test
