// "quorvan-db penalty" and "waive" on a demo office, on both engines: the table scripts read, the
// waiver and its refusals, and the check finding the stored penalties sound afterwards.

#include "PenaltyCommands.h"
#include "DataAccessFacade.h"
#include "DatabaseCheck.h"
#include "DemoData.h"
#include "PenaltyStore.h"
#include "Query.h"
#include "ServerDatabase.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

class PenaltyCommandsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = GetParam() ? test::FreshServerTarget() : dir.filePath(QStringLiteral("office.qdb"));
        DemoOptions options;
        options.debtors = 30;
        options.today = QDate(2026, 6, 1);
        CreateDemoDatabase(file, options);
    }
    void TearDown() override
    {
        if (GetParam()) {
            test::DropServerDatabase(file);
        }
    }
    int run(const QStringList &args)
    {
        out.clear();
        err.clear();
        return RunPenaltyCommand(args, out, err);
    }
    // The credit that accrued most, with its stored totals.
    std::pair<int, TPenaltyTotals> mostAccrued()
    {
        TDataAccessFacade facade;
        facade.Connection.Open(file);
        // As the lists read them: an accruing credit's figures stand in the narrow table.
        const QHash<int, TPenaltyTotals> all = TPenaltyStore(facade.Connection).AllTotals();
        EXPECT_FALSE(all.isEmpty());
        std::pair<int, TPenaltyTotals> most{-1, {}};
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (most.first == -1 || it->Accrued > most.second.Accrued) {
                most = {it.key(), it.value()};
            }
        }
        return most;
    }

    QTemporaryDir dir;
    QString file, out, err;
};

TEST_P(PenaltyCommandsTest, TheDailyTableAddsUpAndAWaiverLowersWhatIsOwed)
{
    EXPECT_EQ(CheckDatabase(file), QStringList()) << "the demo office's penalties are what the rule gives";
    const auto [credit, totals] = mostAccrued();
    ASSERT_GT(totals.Accrued, Currency::fromRubles(1)) << "the demo office has late payers";
    const QString id = QString::number(credit);
    const QString now = QStringLiteral("2026-06-01 12:00");
    ASSERT_EQ(run({"penalty", file, "--credit", id, "--now", now}), 0) << err.toStdString();
    const QStringList lines = out.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^terms\\t\\d+\\.\\d\\d\\t\\d+$")).match(lines.first()).hasMatch())
        << lines.first().toStdString();
    const QRegularExpression dayLine(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d(\\t-?\\d+\\.\\d{4}){3}$"));
    Currency running;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        ASSERT_TRUE(dayLine.match(lines.at(i)).hasMatch()) << lines.at(i).toStdString();
        const QStringList cells = lines.at(i).split(u'\t');
        running += *Currency::fromStoredText(cells.at(2));
        EXPECT_EQ(*Currency::fromStoredText(cells.at(3)), running) << lines.at(i).toStdString();
    }
    EXPECT_EQ(running, totals.Accrued);
    EXPECT_EQ(lines.last(), QStringLiteral("unpaid\t%1").arg(ScriptMoney(totals.Unpaid())));

    EXPECT_EQ(run({"waive", file, "--credit", id, "--amount", "1"}), 2) << "a waiver needs its reason";
    EXPECT_EQ(run({"waive", file, "--credit", id, "--amount", "99999999", "--reason", "суд", "--now", now}), 1);
    EXPECT_TRUE(err.startsWith(QStringLiteral("Списать можно не больше"))) << err.toStdString();
    ASSERT_EQ(run({"waive", file, "--credit", id, "--amount", "1", "--reason", "по заявлению", "--now", now}), 0)
        << err.toStdString();
    ASSERT_EQ(run({"penalty", file, "--credit", id, "--now", now}), 0);
    EXPECT_TRUE(out.endsWith(QStringLiteral("unpaid\t%1").arg(ScriptMoney(totals.Unpaid() - Currency::fromRubles(1)))))
        << out.right(40).toStdString();
    EXPECT_EQ(CheckDatabase(file), QStringList());
}

TEST(ScriptMoneyTest, PointAndFourDecimals)
{
    EXPECT_EQ(ScriptMoney(Currency::fromRaw(54795)), QStringLiteral("5.4795"));
    EXPECT_EQ(ScriptMoney(Currency::fromRubles(10000)), QStringLiteral("10000.0000"));
    EXPECT_EQ(ScriptMoney(Currency::fromRaw(-1)), QStringLiteral("-0.0001"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PenaltyCommandsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Server" : "File"; });

} // namespace
