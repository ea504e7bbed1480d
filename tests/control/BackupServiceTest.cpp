// Backups and the staleness of delay indexing without any window.

#include "ControllerFixture.h"

#include "Backup.h"
#include "BackupService.h"
#include "IndexingService.h"
#include "StorageErrors.h"

#include <QDir>
#include <QFile>

namespace quorvan::test {

namespace {

// The first service instance makes, spaces and prunes copies, a second one meets a blocked folder,
// and the first is then asked again with its database closed.
TEST_F(SystemControllerTest, BackupServiceCopiesOncePerDayAndToldWhyNotOtherwise)
{
    TBackupService backups(facade.Connection, 2);
    const QDateTime morning(QDate(2009, 3, 10), QTime(9, 0));
    EXPECT_TRUE(backups.MakeDailyBackupIfDue(morning).isEmpty());
    ASSERT_EQ(backups.ListBackups().size(), 1);
    EXPECT_TRUE(backups.MakeDailyBackupIfDue(morning.addSecs(3600)).isEmpty());
    EXPECT_EQ(backups.ListBackups().size(), 1) << "one daily copy a day";

    // The clock moves on a minute before each copy, to 09:01, 09:02 and 09:03. With the morning's
    // daily copy that makes four, of which the check below finds two.
    for (int i = 0; i < 3; ++i) {
        Clock::SetNow(morning.addSecs(60 * (i + 1)));
        EXPECT_TRUE(QFile::exists(backups.MakeBackup()));
    }
    EXPECT_EQ(backups.ListBackups().size(), 2) << "older copies pruned to the number kept";

    // A file where the folder should be: the reason comes back as a line, nothing is thrown.
    TBackupService blocked(facade.Connection, 2);
    // The folder holds the copies made above and has to go first, since a file cannot take the
    // name of an existing folder.
    QDir(TBackupManager::DefaultFolder(path)).removeRecursively();
    QFile blocker(TBackupManager::DefaultFolder(path));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString failure = blocked.MakeDailyBackupIfDue(morning.addDays(1));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(failure.contains(QLatin1Char('\n')));

    // With the connection closed, asking for the file throws, while the daily copy returns an
    // empty line. An empty line therefore means nothing to report, not that a copy was made.
    facade.Connection.Close();
    EXPECT_THROW(backups.BackedUpFile(), EDatabaseError);
    EXPECT_TRUE(backups.MakeDailyBackupIfDue(morning.addDays(2)).isEmpty()) << "no database, no daily copy";
}

TEST_F(SystemControllerTest, IndexingIsStaleAfterADayEitherWay)
{
    const QDateTime ran(QDate(2009, 3, 10), QTime(9, 0));
    Clock::SetNow(ran);
    TIndexingService indexing(facade);
    indexing.Run();
    struct Case {
        int hours;
        bool stale;
    };
    // Minus 25 hours is a clock set back after the run: a last run more than a day in the future
    // counts as stale too.
    for (const Case &c : {Case{0, false}, Case{23, false}, Case{25, true}, Case{-25, true}}) {
        EXPECT_EQ(indexing.IsStale(QDateTimeToDateTime(ran.addSecs(c.hours * 3600))), c.stale) << c.hours;
    }
}

} // namespace

} // namespace quorvan::test
