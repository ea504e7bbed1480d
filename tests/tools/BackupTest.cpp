#include "Backup.h"
#include "DataAccessFacade.h"
#include "DatabaseCheck.h"
#include "DemoData.h"
#include "SchemaScript.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace quorvan::test {

namespace {

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

qint64 count(const QString &file, const char *sql)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet(sql).getInt64();
}

// Every row of the tables that carry the office's data, in key order, as one text.
std::string contents(const QString &file)
{
    SQLite::Database db(file.toStdString(), SQLite::OPEN_READONLY);
    std::string all;
    for (const char *table : {"Debtors", "Credits", "PaymentSchedule", "PaymentHistory"}) {
        SQLite::Statement rows(db, std::string("SELECT * FROM ") + table + " ORDER BY 1");
        while (rows.executeStep()) {
            for (int i = 0; i < rows.getColumnCount(); ++i) {
                all += rows.getColumn(i).getString() + '|';
            }
            all += '\n';
        }
    }
    return all;
}

} // namespace

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("office.qdb"));
        folder = TBackupManager::DefaultFolder(file);
        DemoOptions options;
        options.debtors = 40;
        options.today = QDate(2026, 12, 1);
        CreateDemoDatabase(file, options);
    }

    // A copy made at the given moment of the program's clock.
    QString backupAt(const QDateTime &moment)
    {
        TClockScope clock(moment);
        return TBackupManager::MakeBackup(file, folder);
    }

    QTemporaryDir dir;
    QString file;
    QString folder;
};

TEST_F(BackupTest, CopyTakenWhileAnotherConnectionInsertsPaymentsIsWholeAndSound)
{
    SQLite::Database reader(file.toStdString(), SQLite::OPEN_READONLY);
    const int credit = reader.execAndGet("SELECT Min(CreditID) FROM Credits").getInt();
    const qint64 before = count(file, "SELECT Count(*) FROM PaymentHistory");

    std::atomic<bool> stop{false};
    std::atomic<int> inserted{0};
    std::thread writer([&] {
        TDataAccessFacade other;
        other.Connection.Open(file);
        while (!stop) {
            TPaymentHistoryItem p;
            p.PaymentDate = QDateTimeToDateTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
            p.PaymentSum = *Currency::fromStoredText(QStringLiteral("1.5"));
            p.AheadSum = Currency();
            other.InsertPayment(credit, &p);
            ++inserted;
            // Another workstation's pace: a tight loop would only measure who wins the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    while (inserted < 20) {
        std::this_thread::yield();
    }
    QString copy;
    for (int i = 0; i < 3; ++i) {
        copy = TBackupManager::MakeBackup(file, folder);
    }
    const int insertedWhenDone = inserted;
    stop = true;
    writer.join();

    EXPECT_EQ(CheckDatabase(copy), QStringList());
    const qint64 inCopy = count(copy, "SELECT Count(*) FROM PaymentHistory");
    EXPECT_GE(inCopy, before + 20);
    EXPECT_LE(inCopy, before + insertedWhenDone);
    EXPECT_EQ(TBackupManager::ListBackups(folder, file).size(), 3);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());
}

TEST_F(BackupTest, RestoreBringsBackTheCopysRowsAndKeepsWhatItReplaced)
{
    const QString copy = backupAt(QDateTime(QDate(2026, 12, 1), QTime(18, 0)));
    const std::string atCopy = contents(file);
    {
        SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DELETE FROM PaymentHistory WHERE PaymentID IN (SELECT PaymentID FROM PaymentHistory LIMIT 5)");
        db.exec("UPDATE Debtors SET Surname = 'Изменён'");
    }
    const std::string changed = contents(file);
    ASSERT_NE(changed, atCopy);

    TClockScope clock(QDateTime(QDate(2026, 12, 2), QTime(9, 30)));
    const QString kept = TBackupManager::RestoreBackup(copy, file);

    EXPECT_EQ(contents(file), atCopy);
    EXPECT_EQ(CheckDatabase(file), QStringList());
    EXPECT_EQ(contents(kept), changed);
    EXPECT_EQ(QFileInfo(kept).fileName(), QStringLiteral("office_2026-12-02_09-30-00.qdb"));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".restoring")));
    // The kept copy is offered for restore like any other.
    const QList<TBackupInfo> listed = TBackupManager::ListBackups(folder, file);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.at(0).Path, kept);
    EXPECT_EQ(listed.at(1).Path, copy);
    EXPECT_EQ(listed.at(1).Debtors, 40);
    EXPECT_EQ(listed.at(1).Payments, count(copy, "SELECT Count(*) FROM PaymentHistory"));
    EXPECT_GT(listed.at(1).Credits, 0);
    EXPECT_EQ(listed.at(1).Size, QFileInfo(copy).size());
}

TEST_F(BackupTest, ARestoreFromABadCopyLeavesTheDatabaseAsItWas)
{
    const QString good = backupAt(QDateTime(QDate(2026, 12, 1), QTime(18, 0)));
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();

    QString oldVersion = dir.filePath(QStringLiteral("old.qdb"));
    CreateEmptyDatabase(oldVersion);
    SQLite::Database(oldVersion.toStdString(), SQLite::OPEN_READWRITE).exec("UPDATE TarnwickVersion SET BuildVersion = 1");

    struct Case {
        const char *name;
        QByteArray bytes;
        QString path;
    };
    const Case cases[] = {
        {"truncated copy", bytes.left(bytes.size() / 2), {}},
        {"not a database", QByteArray("это не база данных").repeated(300), {}},
        {"empty file", QByteArray(), {}},
        {"older version", {}, oldVersion},
        {"missing file", {}, dir.filePath(QStringLiteral("нет.qdb"))},
    };
    const QByteArray before = digest(file);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString bad = c.path;
        if (bad.isEmpty()) {
            bad = dir.filePath(QStringLiteral("bad.qdb"));
            QFile out(bad);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(c.bytes);
        }
        try {
            TBackupManager::RestoreBackup(bad, file);
            ADD_FAILURE() << "restored from a bad copy";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("не годится для восстановления"))) << e.what();
        }
        EXPECT_EQ(digest(file), before);
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".restoring")));
        EXPECT_FALSE(TBackupManager::BackupProblems(bad).isEmpty());
    }
    EXPECT_EQ(TBackupManager::ListBackups(folder, file).size(), 1);
}

TEST_F(BackupTest, RetentionKeepsTheNewestAndUnreadableCopiesAreNotOffered)
{
    QStringList made;
    for (int hour = 0; hour < 5; ++hour) {
        made << backupAt(QDateTime(QDate(2026, 12, 1 + hour), QTime(12, 0)));
    }
    // Two in one second do not overwrite each other.
    made << backupAt(QDateTime(QDate(2026, 12, 5), QTime(12, 0)));
    EXPECT_EQ(QFileInfo(made.last()).fileName(), QStringLiteral("office_2026-12-05_12-00-00_2.qdb"));
    QFile other(QDir(folder).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("не копия");
    other.close();

    EXPECT_EQ(TBackupManager::PruneBackups(folder, file, 3), 3);
    const QList<TBackupInfo> left = TBackupManager::ListBackups(folder, file);
    ASSERT_EQ(left.size(), 3);
    EXPECT_EQ(left.at(0).Path, made.at(5));
    EXPECT_EQ(left.at(1).Path, made.at(4));
    EXPECT_EQ(left.at(2).Path, made.at(3));
    EXPECT_TRUE(other.exists());

    QFile broken(QDir(folder).filePath(QStringLiteral("office_2026-12-09_12-00-00.qdb")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(5000, 'x'));
    broken.close();
    EXPECT_EQ(TBackupManager::ListBackups(folder, file).size(), 3);
}

TEST_F(BackupTest, DailyCopyIsDueOnlyADayAfterTheLastOne)
{
    const QDateTime last(QDate(2026, 12, 1), QTime(18, 0));
    EXPECT_TRUE(TBackupManager::IsDailyBackupDue(folder, file, last));
    backupAt(last);
    EXPECT_FALSE(TBackupManager::IsDailyBackupDue(folder, file, last.addSecs(23 * 3600)));
    EXPECT_TRUE(TBackupManager::IsDailyBackupDue(folder, file, last.addSecs(25 * 3600)));
    // Copies of another file in the same folder do not count.
    EXPECT_TRUE(TBackupManager::IsDailyBackupDue(folder, dir.filePath(QStringLiteral("other.qdb")), last));
}

} // namespace quorvan::test
