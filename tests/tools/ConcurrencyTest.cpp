// Two workstations taking and undoing payments while a third indexes delays, on both engines: the
// database's own sums, counts and receipt numbers still agree with its rows afterwards.

#include "DataAccessFacade.h"
#include "DatabaseCheck.h"
#include "DemoData.h"
#include "IndexingService.h"
#include "Query.h"
#include "ServerDatabase.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace quorvan;

namespace {

class ConcurrencyTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        target = GetParam() ? test::FreshServerTarget() : dir.filePath(QStringLiteral("office.qdb"));
        DemoOptions options;
        options.debtors = 20;
        options.today = QDate(2026, 12, 1);
        CreateDemoDatabase(target, options);
        Clock::SetNow(QDateTime(QDate(2026, 12, 10), QTime(9, 0)));
    }
    void TearDown() override
    {
        Clock::SetNow(std::nullopt);
        if (GetParam()) {
            test::DropServerDatabase(target);
        }
    }
    qint64 scalar(const char *sql)
    {
        TDataAccessFacade facade;
        facade.Connection.Open(target);
        TQuery q(facade.Connection, {QString::fromLatin1(sql)});
        return q.Next() ? q.Value(0).AsInteger() : -1;
    }

    QTemporaryDir dir;
    QString target;
};

TEST_P(ConcurrencyTest, TwoWritersAndDelayIndexingKeepTheDatabaseSound)
{
    const qint64 before = scalar("SELECT Count(*) FROM PaymentHistory");
    const int credits = static_cast<int>(scalar("SELECT Max(CreditID) FROM Credits"));
    ASSERT_GT(credits, 10);
    std::atomic<int> kept{0};
    std::atomic<int> failures{0};
    std::atomic<bool> writing{true};
    auto writer = [&](int first) {
        try {
            TDataAccessFacade facade;
            facade.Connection.Open(target);
            for (int i = 0; i < 80; ++i) {
                // Both writers pay into the same few credits, so their rows meet.
                const int credit = 1 + (first + i) % 6;
                TPaymentHistoryItem p;
                p.PaymentDate = QDateTimeToDateTime(QDateTime(QDate(2026, 12, 10), QTime(10, i % 60, first)));
                p.PaymentSum = Currency::fromRaw(10000 + i);
                facade.InsertPayment(credit, &p);
                ++kept;
                if (i % 5 == 4) {
                    facade.DeletePayment(p.GetID());
                    --kept;
                }
            }
        } catch (const std::exception &e) {
            ++failures;
            ADD_FAILURE() << e.what();
        }
    };
    std::thread indexer([&] {
        try {
            TDataAccessFacade facade;
            facade.Connection.Open(target);
            // Indexing runs now and then, as after payments at several workstations: a loop without
            // pauses would keep a file's write lock from the writers longer than they wait.
            do {
                TIndexingService(facade).Run();
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            } while (writing);
        } catch (const std::exception &e) {
            ++failures;
            ADD_FAILURE() << e.what();
        }
    });
    std::thread a(writer, 1);
    std::thread b(writer, 2);
    a.join();
    b.join();
    writing = false;
    indexer.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM PaymentHistory"), before + kept);
    EXPECT_EQ(CheckDatabase(target), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrencyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Server" : "File"; });

} // namespace
