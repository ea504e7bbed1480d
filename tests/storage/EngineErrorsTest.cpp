/*
 * Provokes real SQLite failures and checks the exact text and exception type that reach the
 * caller. One test damages or misdirects the open database, the other two hold an exclusive lock
 * from a second connection while the facade tries to write or to check the version. Both lock
 * tests then release the lock and repeat the same call, to show that the lock was the sole cause
 * of the failure.
 */
#include "StorageFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <functional>

using namespace quorvan;
using quorvan::test::StorageTest;

namespace {

// What the engine says reaches the user in Russian, saying what happened and what to do; the
// engine's own text follows as the detail.
class EngineErrorsTest : public StorageTest {
protected:
    // Turns the outcome into text, so that work which fails to throw shows up as a plain mismatch
    // of messages. Exceptions other than EDatabaseError pass through to the test framework.
    QString failure(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const EDatabaseError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

TEST_F(EngineErrorsTest, EngineFailuresAreToldInRussianWithTheEngineTextAsDetail)
{
    const QString junk = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file needs content: SQLite takes an empty file for a new, empty database and would
        // report no error.
        f.write(QByteArray(4096, 'x'));
    }
    const QString missingFolder = dir.filePath(QStringLiteral("gone/office.qdb"));
    const struct {
        const char *name;
        std::function<void()> work;
        QString message;
    } cases[] = {
        {"a table missing",
         [&] {
             // The tables holding references go before those they refer to, Debtors last.
             raw().exec(
                 "DROP TABLE PaymentSchedule; DROP TABLE PaymentHistory; DROP TABLE Credits; DROP TABLE Debtors");
             addDebtor(QStringLiteral("Иванов"));
         },
         QStringLiteral("В базе данных нет нужной таблицы или поля: вероятно, это база данных другой программы или "
                        "другой версии. Выберите базу данных программы.\r\nПодробности: no such table: Debtors")},
        {"a file that is no database",
         [&] {
             // SQLite may put off reading the file until the first statement, so a query follows
             // the open; the error may come from either call.
             facade.Connection.Open(junk);
             facade.DebtorExists(1);
         },
         QStringLiteral("Файл не является базой данных. Выберите файл базы данных программы.\r\nПодробности: file is "
                        "not a database")},
        {"a folder that is not there", [&] { facade.Connection.Open(missingFolder); },
         QStringLiteral("Не удалось открыть базу данных \"%1\".\r\nФайл базы данных не найден или к нему нет доступа. "
                        "Проверьте путь к файлу и права на него.\r\nПодробности: unable to open database file")
             .arg(missingFolder)},
    };
    // The cases share one facade and nothing is restored between them, so their order counts: the
    // first needs the fixture's database still open, and the second moves the connection to the
    // junk file.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.work), c.message);
    }
}

TEST_F(EngineErrorsTest, AWriterOfAnotherWorkstationMakesAnOrdinaryWriteFailAsBusy)
{
    SQLite::Database other = raw();
    other.exec("BEGIN EXCLUSIVE");
    // Shortens the wait for the lock to a tenth of a second; the write below is bound to run into
    // it, since the lock is not released until after the catch.
    facade.Connection.SetBusyTimeout(100);
    try {
        addDebtor(QStringLiteral("Иванов"));
        FAIL() << "wrote past another writer's lock";
    } catch (const EDatabaseBusy &e) {
        EXPECT_EQ(e.message(), QStringLiteral("База данных занята: другая рабочая станция или программа сейчас "
                                              "записывает в неё. Повторите действие немного позже.\r\nПодробности: "
                                              "database is locked"));
    }
    other.exec("ROLLBACK");
    EXPECT_NO_THROW(addDebtor(QStringLiteral("Иванов"))) << "the lock gone, the same write goes through";
}

// The start-up's version check must not take a locked file for a wrong one, nor sit silent for
// the ordinary busy wait.
TEST_F(EngineErrorsTest, TheVersionCheckOfALockedFileReportsBusySoon)
{
    EXPECT_EQ(facade.VersionCheckBusyTimeoutMs, TSQLiteDialect::FirstLookBusyTimeoutMs);
    // Caps the first-look wait at one second, so the limit of three seconds below leaves two to
    // spare for a slow machine.
    EXPECT_LE(TSQLiteDialect::FirstLookBusyTimeoutMs, 1000);
    SQLite::Database other = raw();
    other.exec("BEGIN EXCLUSIVE");
    IDBVersionPtr found;
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(facade.VerifyDBVersion(RequiredDBVersion(), found), EDatabaseBusy);
    EXPECT_LT(timer.elapsed(), 3000);
    // A busy file must leave the found version unset, or the caller could take the answer for a
    // version that was really read.
    EXPECT_FALSE(found);
    // The short wait belongs to the check alone. It has to be put back even though the check ended
    // in an exception.
    EXPECT_EQ(facade.Connection.BusyTimeout(), TSQLiteDialect::BusyTimeoutMs) << "ordinary statements wait as before";
    other.exec("ROLLBACK");
    EXPECT_TRUE(facade.VerifyDBVersion(RequiredDBVersion(), found));
}

} // namespace
