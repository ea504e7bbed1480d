// The tool's server commands: a file moved to a server keeps every row, key and kept value; a
// server database is copied and restored by the server's dump tool.

#include "AuditStore.h"
#include "DataAccessFacade.h"
#include "DatabaseCheck.h"
#include "DebtorService.h"
#include "DemoData.h"
#include "PenaltyService.h"
#include "PgClient.h"
#include "Query.h"
#include "SchemaTables.h"
#include "ServerCommands.h"
#include "ServerDatabase.h"
#include "UserService.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

// Every row of a table in key order, each cell as the program reads it.
QStringList rowsOf(const QString &target, const char *table, const char *order)
{
    TDataAccessFacade facade;
    facade.Connection.Open(target);
    TQuery q(facade.Connection,
             {QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QLatin1String(table), QLatin1String(order))});
    QStringList rows;
    while (q.Next()) {
        QStringList cells;
        for (int i = 0; i < q.ColumnCount(); ++i) {
            const TFieldValue v = q.Value(q.ColumnName(i).toLatin1().constData());
            // The server spells a few names its own way (BEFORE, AFTER are its words).
            cells << q.ColumnName(i).toLower() + QLatin1Char('=')
                         + (v.IsNull() ? QStringLiteral("NULL") : v.AsString());
        }
        rows << cells.join(u'|');
    }
    return rows;
}

// The first user, an administrator, and a borrower she adds: two entries of the journal.
TUserRecord addBossWithABorrower(TDataAccessFacade &facade)
{
    const TUserRecord boss = TUserService(facade.Connection)
                                 .AddUser(QStringLiteral("boss"), QStringLiteral("Начальникова Н. Н."), TRole::Admin,
                                          QStringLiteral("boss-pass"));
    TDebtor d;
    d.Surname = QStringLiteral("Переносов");
    TDebtorService(facade, {boss.ID, boss.Login, boss.FullName, boss.Role}).AddDebtor(&d);
    return boss;
}

class ServerToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        for (const QString &t : made) {
            test::DropServerDatabase(t);
        }
    }
    QString server()
    {
        made << test::FreshServerTarget();
        return made.back();
    }
    QTemporaryDir dir;
    QStringList made;
};

TEST_F(ServerToolTest, MigrateKeepsEveryRowKeyAndKeptValue)
{
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    DemoOptions options;
    options.debtors = 40;
    options.today = QDate(2026, 12, 1);
    CreateDemoDatabase(file, options);
    {
        // Every kind of row the office keeps: beside the demo's penalties and expense orders, a
        // user whose change is in the journal, a waiver, how a credit was paid out, a borrower's
        // details, a market limit and the portfolio's kept figures.
        TDataAccessFacade facade;
        facade.Connection.Open(file);
        const TUserRecord boss = addBossWithABorrower(facade);
        TQuery owing(facade.Connection, {QStringLiteral("SELECT CreditID FROM PenaltyAccrual WHERE Unpaid > 1 "
                                                        "ORDER BY CreditID LIMIT 1")});
        ASSERT_TRUE(owing.Next());
        const int owingCredit = owing.Value("CreditID").AsInt();
        owing.Reset();
        Clock::SetNow(QDateTime(options.today, QTime(12, 0)));
        TPenaltyService(facade, {boss.ID, boss.Login, boss.FullName, boss.Role})
            .Waive(owingCredit, Currency::fromRubles(1), QStringLiteral("Решение руководителя"));
        Clock::SetNow(std::nullopt);
        for (const char *sql :
             {"INSERT INTO CreditIssues (CreditID, Method, CostThousandths, CostRubles) VALUES (2, 0, 187654, 4321.5)",
              "INSERT INTO DebtorDetails (DebtorID, BirthDate, INN) VALUES (1, '1980-05-04 00:00:00.000', "
              "'500100732259')",
              "INSERT INTO MarketCostLimits (QuarterFrom, PercentThousandths) VALUES ('2026-10-01 00:00:00.000', "
              "292000)",
              "INSERT INTO PortfolioMonthEnds (MonthEnd, Credits, Principal, Behind30) VALUES ('2026-11-30 "
              "00:00:00.000', 3, 1000.01, 20.5)",
              // The latest payment undone, and a cash book receipt after it: their key and numbers are
              // not given again.
              "INSERT INTO PaymentReversals (PaymentID, CreditID, PaymentDate, PaymentSum, OrderNumber, Reason) "
              "VALUES (90000, 1, '2026-11-30 10:00:00.000', 5, 90000, 'Ошибка кассира')",
              "INSERT INTO CashOrders (Kind, OrderNumber, OrderDate, Basis, Person, Amount) VALUES (0, 90001, "
              "'2026-11-30 11:00:00.000', 'Подкрепление кассы', 'Банк', 50000)"}) {
            TQuery(facade.Connection, {QString::fromLatin1(sql)}).Exec();
        }
    }
    const QString target = server();
    QStringList steps;
    MigrateToServer(file, target, [&steps](const QString &line) { steps << line; });
    EXPECT_TRUE(steps.back().startsWith(QStringLiteral("Перенос занял"))) << steps.join(u'\n').toStdString();

    // Table by table, every row and column: a table the move left out, or a column, shows here.
    const QStringList mustHaveRows{QStringLiteral("Debtors"),
                                   QStringLiteral("Credits"),
                                   QStringLiteral("PaymentSchedule"),
                                   QStringLiteral("PaymentHistory"),
                                   QStringLiteral("PenaltyTerms"),
                                   QStringLiteral("PenaltyPayments"),
                                   QStringLiteral("PenaltyWaivers"),
                                   QStringLiteral("PenaltyTotals"),
                                   QStringLiteral("ExpenseOrders"),
                                   QStringLiteral("CreditIssues"),
                                   QStringLiteral("CashDeskStaff"),
                                   QStringLiteral("DailyRateCaps"),
                                   QStringLiteral("Users"),
                                   QStringLiteral("AuditJournal"),
                                   QStringLiteral("DebtorDetails"),
                                   QStringLiteral("MarketCostLimits"),
                                   QStringLiteral("PaymentReversals"),
                                   QStringLiteral("CashOrders")};
    for (const TSchemaTable &table : SchemaTables()) {
        QStringList order;
        for (int i = 1; i <= table.Columns.size(); ++i) {
            order << QString::number(i);
        }
        const QByteArray name = table.Name.toLatin1();
        const QByteArray by = order.join(QStringLiteral(", ")).toLatin1();
        const QStringList fromFile = rowsOf(file, name.constData(), by.constData());
        if (mustHaveRows.contains(table.Name)) {
            EXPECT_FALSE(fromFile.isEmpty()) << name.constData();
        }
        EXPECT_EQ(rowsOf(target, name.constData(), by.constData()).join(u'\n').toStdString(),
                  fromFile.join(u'\n').toStdString())
            << name.constData();
    }

    // New rows continue after the copied keys and receipt numbers.
    TDataAccessFacade facade;
    facade.Connection.Open(target);
    TDebtor d;
    d.Surname = QStringLiteral("Новиков");
    facade.InsertDebtor(&d);
    EXPECT_EQ(d.GetID(), 42);
    TPaymentHistoryItem p;
    p.PaymentDate = QDateTimeToDateTime(QDateTime(QDate(2026, 12, 2), QTime(10, 0)));
    p.PaymentSum = Currency::fromRubles(5);
    facade.InsertPayment(1, &p);
    TStoredPayment stored;
    ASSERT_TRUE(facade.LoadStoredPayment(p.GetID(), &stored));
    EXPECT_EQ(p.GetID(), 90001);
    EXPECT_EQ(stored.OrderNumber, 90002);
    EXPECT_EQ(CheckDatabase(target), QStringList());

    // A second migration into the same database is refused and leaves it as it is.
    EXPECT_THROW(MigrateToServer(file, target, [](const QString &) {}), Exception);
    EXPECT_EQ(CheckDatabase(target), QStringList());
}

TEST_F(ServerToolTest, UsersAndTheJournalMoveWithTheOfficeAndTheChainStillHolds)
{
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    CreateEmptyDatabase(file);
    QList<TAuditEntry> before;
    {
        TDataAccessFacade facade;
        facade.Connection.Open(file);
        const TUserRecord boss = addBossWithABorrower(facade);
        before = TAuditStore(facade.Connection).Select({});
        ASSERT_EQ(before.size(), 2);
    }
    const QString target = server();
    MigrateToServer(file, target, [](const QString &) {});
    EXPECT_EQ(CheckDatabase(target), QStringList()) << "the chain is checked on the server too";

    TDataAccessFacade facade;
    facade.Connection.Open(target);
    const TActor boss = TUserService(facade.Connection).SignIn(QStringLiteral("boss"), QStringLiteral("boss-pass"));
    const QList<TAuditEntry> after = TAuditStore(facade.Connection).Select({});
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Hash, before[i].Hash);
        EXPECT_EQ(after[i].After, before[i].After);
    }
    TDebtor d;
    d.Surname = QStringLiteral("Серверов");
    TDebtorService(facade, boss).AddDebtor(&d);
    EXPECT_EQ(TAuditStore(facade.Connection).Select({}).last().ID, 3);
    EXPECT_EQ(TAuditStore(facade.Connection).VerifyChain(), QStringList());
}

TEST_F(ServerToolTest, AKilledMigrationLeavesNothingThatPassesForAnOfficeAndTheNextRunFillsIt)
{
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    DemoOptions options;
    options.debtors = 20;
    options.today = QDate(2026, 12, 1);
    CreateDemoDatabase(file, options);
    const QString target = server();
    // Killed in the middle of the copy: nothing of ours cleans up after the exception.
    struct TKilled {};
    EXPECT_THROW(MigrateToServer(file, target,
                                 [](const QString &line) {
                                     if (line.startsWith(QStringLiteral("Credits:"))) {
                                         throw TKilled{};
                                     }
                                 }),
                 TKilled);
    EXPECT_FALSE(CheckDatabase(target).isEmpty()) << "a database without rows must not pass for a sound office";
    {
        TDataAccessFacade facade;
        facade.Connection.Open(target);
        IDBVersionPtr found;
        EXPECT_FALSE(facade.VerifyDBVersion(RequiredDBVersion(), found)) << "the program refuses it as well";
    }
    MigrateToServer(file, target, [](const QString &) {});
    EXPECT_EQ(CheckDatabase(target), QStringList());
    EXPECT_EQ(rowsOf(target, "PaymentHistory", "PaymentID"), rowsOf(file, "PaymentHistory", "PaymentID"));
}

TEST_F(ServerToolTest, AnOfficeUserWhoIsNoSuperuserMigratesWithoutTheServersWarnings)
{
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    DemoOptions options;
    options.debtors = 5;
    options.today = QDate(2026, 12, 1);
    CreateDemoDatabase(file, options);
    const QString role = QStringLiteral("kassa%1").arg(QCoreApplication::applicationPid());
    const QString admin = test::TestServerText();
    TPgConnection maintenance;
    maintenance.Open(admin.toStdString());
    maintenance.Exec("CREATE ROLE " + role.toStdString() + " LOGIN CREATEDB");
    QString asKassa = server();
    asKassa.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
    ASSERT_NE(asKassa, made.back());

    testing::internal::CaptureStderr();
    QStringList steps;
    try {
        MigrateToServer(file, asKassa, [&steps](const QString &line) { steps << line; });
    } catch (const Exception &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.find("WARNING"), std::string::npos) << said;
    EXPECT_EQ(CheckDatabase(asKassa), QStringList());
    test::DropServerDatabase(asKassa);
    maintenance.Exec("DROP ROLE " + role.toStdString());
}

TEST_F(ServerToolTest, BackupAndRestoreThroughTheServersDumpTool)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the Windows build carries PostgreSQL's client library only, not its pg_dump and pg_restore";
#endif
    const QString source = server();
    DemoOptions options;
    options.debtors = 10;
    options.today = QDate(2026, 12, 1);
    CreateDemoDatabase(source, options);
    const QString dump = BackupServerDatabase(source, dir.filePath(QStringLiteral("Backups")));
    EXPECT_TRUE(dump.endsWith(QStringLiteral(".dump")));

    const QString restored = server();
    RestoreServerDatabase(dump, restored);
    EXPECT_EQ(rowsOf(restored, "PaymentHistory", "PaymentID"), rowsOf(source, "PaymentHistory", "PaymentID"));
    // Never over an existing database.
    try {
        RestoreServerDatabase(dump, source);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("уже существует"))) << e.message().toStdString();
    }
}

} // namespace
