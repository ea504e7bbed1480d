// "quorvan-db user" and "audit", and --user on the commands that write, end to end: the built
// tool in its own process, passwords fed on standard input as a script feeds them.

#include "DataAccessFacade.h"
#include "DemoData.h"
#include "Query.h"

#include "ToolOutput.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

struct TToolRun {
    int exitCode = -1;
    QString out, err;
};

TToolRun runTool(const QStringList &args, const QString &input = QString())
{
    QProcess process;
    process.start(QStringLiteral(QUORVAN_DB), args);
    process.write(input.toUtf8());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    return TToolRun{process.exitCode(), quorvan::test::ToolText(process.readAllStandardOutput()).trimmed(),
                    quorvan::test::ToolText(process.readAllStandardError()).trimmed()};
}

class UserCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = dir.filePath(QStringLiteral("office.qdb"));
        DemoOptions options;
        options.debtors = 8;
        options.today = QDate::currentDate();
        CreateDemoDatabase(db, options);
        TDataAccessFacade facade;
        facade.Connection.Open(db);
        // A credit still owed with a row to come that is not its last: a respite can go there.
        TQuery q(facade.Connection,
                 {QStringLiteral("SELECT s.CreditID, s.ScheduleID FROM PaymentSchedule s JOIN Credits c ON "
                                 "c.CreditID = s.CreditID WHERE s.PaymentDate > :Now AND s.PaymentDate < (SELECT "
                                 "max(PaymentDate) FROM PaymentSchedule l WHERE l.CreditID = s.CreditID) AND "
                                 "c.FullMustBePaymentSum - c.PaymentsSum > 1000 ORDER BY s.PaymentDate LIMIT 1")});
        q.BindDateTime("Now", Clock::Now() + 10);
        ASSERT_TRUE(q.Next());
        credit = QString::number(q.Value("CreditID").AsInt());
        row = QString::number(q.Value("ScheduleID").AsInt());
    }
    void addUsers()
    {
        ASSERT_EQ(runTool({"user", "add", db, "boss", "--role", "admin", "--name", "Начальникова Н. Н."}, "boss-pass\n")
                      .exitCode,
                  0);
        for (const char *who : {"manager", "cashier"}) {
            const TToolRun r = runTool({"user", "add", db, who, "--role", who, "--name",
                                        QStringLiteral("Сотрудник %1").arg(who), "--user", "boss"},
                                       QStringLiteral("boss-pass\n%1-pass\n").arg(who));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
    }

    QTemporaryDir dir;
    QString db, credit, row;
};

TEST_F(UserCommandsTest, UsersAreAddedListedAndDisabledAndTheirPasswordsNeverStoredAsTyped)
{
    TToolRun r = runTool({"user", "add", db, "first", "--role", "cashier", "--name", "Кассир"}, "password\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("Первым пользователем базы данных должен быть администратор."));
    r = runTool({"user", "add", db, "boss", "--role", "admin", "--name", "Начальникова Н. Н.", "--password", "x"});
    EXPECT_EQ(r.exitCode, 2) << "a password is never taken from the command line";
    EXPECT_EQ(r.err, QStringLiteral("Неизвестный параметр --password."));
    addUsers();
    r = runTool({"user", "list", db});
    // The last sign-in follows: the administrator signed in to add the others.
    EXPECT_EQ(QString(r.out).replace(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")),
                                     QStringLiteral("когда")),
              QStringLiteral("boss\tadmin\tНачальникова Н. Н.\tactive\tкогда\n"
                             "cashier\tcashier\tСотрудник cashier\tactive\t-\n"
                             "manager\tmanager\tСотрудник manager\tactive\t-"))
        << r.out.toStdString();
    r = runTool({"user", "add", db, "other", "--role", "cashier", "--name", "Другой", "--user", "manager"},
                "manager-pass\nother-pass\n");
    EXPECT_EQ(r.err, QStringLiteral("Управлять пользователями может только администратор."));
    r = runTool({"user", "disable", db, "cashier", "--user", "boss"}, "boss-pass\n");
    EXPECT_EQ(r.out, QStringLiteral("Пользователь cashier отключён"));
    r = runTool({"pay", db, "--credit", credit, "--amount", "10", "--user", "cashier"}, "cashier-pass\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("Пользователь cashier отключён администратором."));
    r = runTool({"user", "password", db, "manager", "--user", "manager"}, "manager-pass\nnew-manager-pass\n");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(runTool({"index", db, "--user", "manager"}, "manager-pass\n").err,
              QStringLiteral("Неверное имя пользователя или пароль."));
    EXPECT_EQ(runTool({"index", db, "--user", "manager"}, "new-manager-pass\n").exitCode, 0);

    QFile file(db);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const char *password : {"boss-pass", "manager-pass", "cashier-pass", "new-manager-pass"}) {
        EXPECT_FALSE(bytes.contains(password)) << password;
    }
    EXPECT_EQ(runTool({"check", db}).exitCode, 0);
}

TEST_F(UserCommandsTest, WritingCommandsActForTheSignedInUserAsTheRoleAllows)
{
    const QString copy = runTool({"backup", db, dir.filePath(QStringLiteral("copies"))}).out;
    ASSERT_TRUE(QFile::exists(copy)) << copy.toStdString();
    EXPECT_EQ(runTool({"index", db, "--user", "boss"}).err,
              QStringLiteral("В базе данных нет пользователей: --user не нужен."));
    addUsers();
    TToolRun r = runTool({"pay", db, "--credit", credit, "--amount", "10"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("В базе данных есть пользователи: укажите --user ИМЯ, пароль будет запрошен."));
    EXPECT_EQ(runTool({"pay", db, "--credit", credit, "--amount", "10", "--user", "nobody"}, "boss-pass\n").err,
              QStringLiteral("Неверное имя пользователя или пароль."));

    // The payment to undo is the cashier's, taken first.
    r = runTool({"pay", db, "--credit", credit, "--amount", "10", "--user", "cashier"}, "cashier-pass\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString payment = r.out.section(u' ', 0, 0);

    const struct {
        QStringList command;
        const char *least; // the least role that may
        const char *refusal;
    } rows[] = {
        {{"pay", db, "--credit", credit, "--amount", "10"}, "cashier", ""},
        {{"index", db}, "cashier", ""},
        {{"respite", db, "--credit", credit, "--row", row},
         "manager",
         "Выдавать кредиты и давать отсрочки может менеджер или администратор."},
        {{"waive", db, "--credit", credit, "--amount", "0.01", "--reason", "суд"},
         "admin",
         "Списывать пени может только администратор."},
        {{"reverse", db, "--payment", payment, "--reason", "ошибка"},
         "admin",
         "Отменять платежи может только администратор."},
        {{"restore", copy, db}, "admin", "Восстанавливать базу данных из копии может только администратор."},
    };
    const QStringList roles{"cashier", "manager", "boss"};
    for (const auto &r : rows) {
        for (const QString &login : roles) {
            const int rank = int(roles.indexOf(login));
            const int least = QString::fromLatin1(r.least) == QLatin1String("admin")     ? 2
                              : QString::fromLatin1(r.least) == QLatin1String("manager") ? 1
                                                                                         : 0;
            QStringList args = r.command;
            args << "--user" << login;
            const TToolRun got = runTool(args, login == QLatin1String("boss") ? "boss-pass\n" : login + "-pass\n");
            const std::string what = (r.command.first() + " / " + login).toStdString();
            if (rank >= least) {
                EXPECT_FALSE(got.err.contains(QStringLiteral("может "))) << what << ": " << got.err.toStdString();
            } else {
                EXPECT_EQ(got.exitCode, 1) << what;
                EXPECT_EQ(got.err, QString::fromUtf8(r.refusal)) << what;
            }
        }
    }
    // Restored from the copy made before any user: the journal of the restored file starts with
    // the restoring.
    r = runTool({"audit", db});
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("1\t"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("boss (Начальникова Н. Н.)")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Восстановление из копии")));
}

TEST_F(UserCommandsTest, TheJournalPrintsWhoDidWhatFilteredByUserAndDay)
{
    addUsers();
    ASSERT_EQ(
        runTool({"pay", db, "--credit", credit, "--amount", "10", "--user", "cashier"}, "cashier-pass\n").exitCode, 0);
    TToolRun r = runTool({"audit", db, "--user", "cashier"});
    EXPECT_EQ(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("cashier (Сотрудник cashier)"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("Приём платежа\tПлатёж "))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("\tпосле:\tКредит: %1 (договор ").arg(credit)))
        << lines.at(1).toStdString();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(runTool({"audit", db, "--from", today, "--to", today}).out, runTool({"audit", db}).out);
    EXPECT_EQ(runTool({"audit", db, "--to", QDate::currentDate().addDays(-1).toString(Qt::ISODate)}).out, QString());
    EXPECT_EQ(runTool({"audit", db, "--from", "вчера"}).exitCode, 2);
}

} // namespace
