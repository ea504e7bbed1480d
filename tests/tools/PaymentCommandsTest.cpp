// "quorvan-db pay" and "reverse" on a demo office: the printed split, the refusals, and the
// database's own sums still adding up after hundreds of payments and reversals.

#include "DataAccessFacade.h"
#include "DatabaseCheck.h"
#include "DemoData.h"
#include "PaymentCommands.h"
#include "Query.h"
#include "ServerDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace quorvan;

namespace {

// On both engines: file is a database file or a database on the test server.
class PaymentCommandsTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = GetParam() ? test::FreshServerTarget() : dir.filePath(QStringLiteral("office.qdb"));
        DemoOptions options;
        options.debtors = 30;
        // Every "--now" of these tests lies in the past: one ahead of the real clock is refused.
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
        return RunPaymentCommand(args, out, err);
    }
    // Active credits with what they still owe.
    std::vector<std::pair<int, Currency>> activeCredits()
    {
        TDataAccessFacade facade;
        facade.Connection.Open(file);
        std::vector<std::pair<int, Currency>> result;
        for (int debtor = 1; debtor <= 30; ++debtor) {
            TCreditsList credits;
            if (!facade.DebtorExists(debtor)) {
                continue;
            }
            facade.LoadDebtorCredits(debtor, &credits);
            for (const auto &c : credits) {
                if (!c->IsPaidOff()) {
                    result.emplace_back(c->GetID(), c->GetRemainingDebt());
                }
            }
        }
        return result;
    }

    QTemporaryDir dir;
    QString file, out, err;
};

TEST_P(PaymentCommandsTest, ArgumentsAndRefusals)
{
    const auto credits = activeCredits();
    ASSERT_FALSE(credits.empty());
    const QString credit = QString::number(credits.front().first);
    const QString now = QStringLiteral("2026-06-02 10:00");
    const struct {
        QStringList args;
        int code;
        const char *message; // the start of what is said on error
    } cases[] = {
        {{"pay", file, "--amount", "10"}, 2, "Для платежа нужны --credit и --amount."},
        {{"pay", file, "--credit", credit, "--amount", "abc"}, 2, "Неверное значение параметра --amount"},
        {{"pay", file, "--credit", credit, "--amount", "10", "--ahead", "maybe"}, 2, "Неверное значение параметра --ahead"},
        {{"pay", file, "--credit", "99999", "--amount", "10", "--now", now}, 1, "Кредит 99999 не существует."},
        {{"pay", file, "--credit", credit, "--amount", "99999999", "--now", now}, 1,
         "Платёж не может быть больше оставшегося долга."},
        {{"pay", file, "--credit", credit, "--amount", credits.front().second.toStoredText(), "--now", now}, 1,
         "Платёж опережает график"},
        {{"reverse", file, "--payment", "1"}, 2, "Для отмены платежа нужны --payment и --reason."},
        {{"pay", dir.filePath("missing.qdb"), "--credit", credit, "--amount", "1"}, 1, "Не удалось открыть"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.message))) << err.toStdString();
    }
    ASSERT_EQ(run({"pay", file, "--credit", credit, "--amount", "100.5", "--ahead", "keep", "--now", now}), 0) << err.toStdString();
    const QStringList printed = out.split(u' ');
    ASSERT_EQ(printed.size(), 3);
    EXPECT_EQ(Currency::fromStoredText(printed[1]).value() + Currency::fromStoredText(printed[2]).value(),
              *Currency::fromStoredText(QStringLiteral("100.5")))
        << "the two parts are the amount paid";
    EXPECT_EQ(run({"reverse", file, "--payment", printed[0], "--reason", "проверка", "--now", now}), 0) << err.toStdString();
}

TEST_P(PaymentCommandsTest, HundredsOfPaymentsAndReversalsKeepTheDatabaseSound)
{
    std::mt19937 random(20261215);
    auto credits = activeCredits();
    ASSERT_GE(credits.size(), 10u);
    const QStringList aheads{QStringLiteral("keep"), QStringLiteral("lower"), QStringLiteral("shorter")};
    QDateTime now(QDate(2026, 6, 2), QTime(9, 0));
    int paid = 0, reversed = 0;
    for (int step = 0; step < 300; ++step) {
        now = now.addSecs(3600 * 7);
        const auto &[credit, owed] = credits[random() % credits.size()];
        const QString moment = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (random() % 4 == 0 && !out.isEmpty() && out.at(0).isDigit()) {
            const QString lastPayment = out.section(u' ', 0, 0);
            if (run({"reverse", file, "--payment", lastPayment, "--reason", "ошибка", "--now", moment}) == 0) {
                ++reversed;
            }
            continue;
        }
        // Up to a third of what is owed: regular, short and ahead amounts all occur.
        const Currency amount = Currency::fromRaw(std::int64_t(random() % std::uint64_t(owed.raw() / 3 + 1)));
        const int code = run({"pay", file, "--credit", QString::number(credit), "--amount", amount.toStoredText(),
                              "--ahead", aheads[int(random() % 3)], "--now", moment});
        if (code == 0) {
            ++paid;
        } else {
            // The only refusals the rules allow here: ahead on the last row, or more than is owed.
            EXPECT_TRUE(err == QStringLiteral("Нельзя делать опережение для последнего платежа.")
                        || err == QStringLiteral("Платёж не может быть больше оставшегося долга."))
                << err.toStdString();
            out.clear();
        }
    }
    EXPECT_GT(paid, 150);
    EXPECT_GT(reversed, 20);
    EXPECT_EQ(CheckDatabase(file), QStringList());
}

TEST_P(PaymentCommandsTest, WrongValuesAreNamedAndAStoredPaymentIsNeverReportedAsFailed)
{
    const auto credits = activeCredits();
    ASSERT_FALSE(credits.empty());
    const QString credit = QString::number(credits.front().first);
    const QString now = QStringLiteral("2026-06-02 10:00");
    const struct {
        QStringList args;
        const char *message;
    } refused[] = {
        {{"pay", file, "--credit", "-1", "--amount", "10"}, "Неверное значение параметра --credit: «-1»."},
        {{"pay", file, "--credit", "0", "--amount", "10"}, "Неверное значение параметра --credit: «0»."},
        {{"reverse", file, "--payment", "-1", "--reason", "ошибка"}, "Неверное значение параметра --payment: «-1»."},
        // A wrong clock would mark rows not yet due as delayed, for good.
        {{"pay", file, "--credit", credit, "--amount", "10", "--now", "9999-12-31 23:59"},
         "Момент --now «9999-12-31 23:59» больше чем на сутки позже"},
        {{"reverse", file, "--payment", "1", "--reason", "ошибка", "--now", "9999-12-31 23:59"},
         "Момент --now «9999-12-31 23:59» больше чем на сутки позже"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(run(c.args), 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.message))) << err.toStdString();
    }
    EXPECT_EQ(CheckDatabase(file), QStringList());

    // The indexing after the payment fails: the payment is stored and the message says so.
    {
        TDataAccessFacade facade;
        facade.Connection.Open(file);
        if (GetParam()) {
            TQuery(facade.Connection, {QStringLiteral("CREATE FUNCTION Refused() RETURNS trigger LANGUAGE plpgsql AS "
                                                      "'BEGIN RAISE EXCEPTION ''refused''; END'")})
                .Exec();
            TQuery(facade.Connection, {QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT OR UPDATE ON DataBaseState "
                                                      "FOR EACH ROW EXECUTE FUNCTION Refused()")})
                .Exec();
        } else {
            for (const char *when : {"INSERT", "UPDATE"}) {
                TQuery(facade.Connection, {QStringLiteral("CREATE TRIGGER Refuse%1 BEFORE %1 ON DataBaseState BEGIN "
                                                          "SELECT RAISE(ABORT, 'refused'); END")
                                               .arg(QLatin1String(when))})
                    .Exec();
            }
        }
    }
    ASSERT_EQ(run({"pay", file, "--credit", credit, "--amount", "10", "--ahead", "keep", "--now", now}),
              PaymentStoredIndexingFailed)
        << err.toStdString();
    const int paymentId = out.section(u' ', 0, 0).toInt();
    EXPECT_TRUE(err.startsWith(QStringLiteral("Платёж %1 сохранён, вносить его повторно не нужно.").arg(paymentId)))
        << err.toStdString();
    TDataAccessFacade facade;
    facade.Connection.Open(file);
    TStoredPayment stored;
    EXPECT_TRUE(facade.LoadStoredPayment(paymentId, &stored));
    EXPECT_EQ(run({"reverse", file, "--payment", QString::number(paymentId), "--reason", "ошибка", "--now", now}),
              PaymentStoredIndexingFailed);
    EXPECT_TRUE(err.startsWith(QStringLiteral("Платёж %1 отменён, отменять его повторно не нужно.").arg(paymentId)))
        << err.toStdString();
    EXPECT_FALSE(facade.LoadStoredPayment(paymentId, &stored));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, PaymentCommandsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Server" : "File"; });
