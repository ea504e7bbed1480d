// The operations journal through the services, on both engines: every change leaves exactly one
// entry with what it changed, a failed change leaves none, and on the file the check finds entries
// removed or altered behind the program's back with the sqlite3 shell.

#include "AuditLog.h"
#include "BackupService.h"
#include "DatabaseCheck.h"
#include "DebtorService.h"
#include "Exceptions.h"
#include "IndexingService.h"
#include "PaymentService.h"
#include "PenaltyService.h"
#include "Query.h"
#include "ScheduleArithmetic.h"
#include "StorageFixture.h"
#include "UserService.h"

#include <QCoreApplication>
#include <QProcess>

using namespace quorvan;
using namespace quorvan::test;

namespace {

// Changes data through the services as a recorded user, then reads the journal back and compares
// the entries with the change. The base fixture opens the storage, and its set-up here adds one
// borrower, one credit and the administrator whose login and name the entries must carry. Two
// derived classes reuse this state for checks that make sense on one engine only: the server's
// role grants, and damage done to the database file. The text test needs no storage and calls the
// formatting function directly.
class AuditJournalTest : public EngineStorageTest {
protected:
    // The base set-up runs first because the helpers below need its open storage. Of the three
    // records made here only the user leaves a journal entry, so a test starts with one entry; the
    // chain test counts on that.
    void SetUp() override
    {
        EngineStorageTest::SetUp();
        owner = addDebtor(QStringLiteral("Журналов"));
        credit = addCredit(owner.GetID());
        // This service is built without an actor, since no user exists yet to act. The record it
        // returns gives the actor its ID, which the services under test then receive.
        const TUserRecord user = TUserService(facade.Connection)
                                     .AddUser(QStringLiteral("admin"), QStringLiteral("Админов А. А."), TRole::Admin,
                                              QStringLiteral("пароль-админа"));
        admin = {user.ID, user.Login, user.FullName, user.Role};
    }
    // Reads the journal anew on each call, with an empty filter. The tests take the last element
    // for the newest entry, so they rely on the store returning entries oldest first.
    QList<TAuditEntry> entries() { return TAuditStore(facade.Connection).Select({}); }
    // Installs a trigger that makes the database itself fail a credit's deletion, so the failure
    // comes in the middle of the service's work and not from its own checks. The trigger fires per
    // row, so a delete that matches no row still passes.
    void refuseDeletingCredits()
    {
        if (onServer()) {
            // PostgreSQL triggers can't hold their body inline, so the function must exist before
            // the trigger that names it. The body is a quoted string, which is why the quotes
            // around the message are doubled.
            TQuery(facade.Connection, {QStringLiteral("CREATE OR REPLACE FUNCTION Refused() RETURNS trigger LANGUAGE "
                                                      "plpgsql AS 'BEGIN RAISE EXCEPTION ''refused''; END'")})
                .Exec();
            TQuery(facade.Connection, {QStringLiteral("CREATE TRIGGER Refuse BEFORE DELETE ON Credits FOR EACH ROW "
                                                      "EXECUTE FUNCTION Refused()")})
                .Exec();
        } else {
            // ABORT undoes the failing statement but leaves an open transaction open, so whatever
            // the service wrote earlier in it goes away only if the service rolls back.
            TQuery(facade.Connection, {QStringLiteral("CREATE TRIGGER Refuse BEFORE DELETE ON Credits BEGIN "
                                                      "SELECT RAISE(ABORT, 'refused'); END")})
                .Exec();
        }
    }
    // Runs the sqlite3 shell on the file; its exit status.
    int shell(const QString &sql)
    {
        QProcess p;
        // The statement is passed as one argument with no command shell between, so its quotes and
        // semicolons need no escaping. sqlite3 exits with a non-zero code when a statement fails,
        // and the chain test reads refusals from that.
        p.start(QStringLiteral("sqlite3"), {path, sql});
        p.waitForFinished();
        return p.exitCode();
    }

    TDebtor owner;
    std::unique_ptr<TCredit> credit;
    TActor admin;
};

TEST_P(AuditJournalTest, EveryChangeLeavesExactlyOneEntryWithWhatItChanged)
{
    TDebtorService debtors(facade, admin);
    TPaymentService payments(facade, admin);
    TPenaltyService penalties(facade, admin);
    TDebtor added;
    int paymentId = -1;
    TPaymentSchedule schedule;
    // Loaded before the table because the respite case needs the stored ID of a schedule item.
    facade.LoadSchedule(credit->GetID(), &schedule);
    TCredit another;

    // The cases run in order on shared objects: the edit needs the added borrower, the reversal
    // needs the payment's ID, and the credit must be deleted after it was issued. The key is a
    // function because the ID doesn't exist until the change has run; a plain value would be read
    // too early.
    const struct Case {
        const char *label;
        std::function<void()> change;
        QString operation;
        std::function<QString()> key;
        const char *before; // a line the entry's "before" holds ("" for an empty one)
        const char *after;
        bool fileOnly = false;
    } cases[] = {
        {"заёмщик добавлен",
         [&] {
             added.Surname = QStringLiteral("Новиков");
             added.Name = QStringLiteral("Нил");
             debtors.AddDebtor(&added);
         },
         AuditOp::DebtorAdded, [&] { return QString::number(added.GetID()); }, "", "Фамилия: Новиков"},
        {"заёмщик изменён",
         [&] {
             // The borrower was added with no city, so the old line is expected with its name and
             // nothing after it.
             added.City = QStringLiteral("Тула");
             debtors.UpdateDebtor(&added);
         },
         AuditOp::DebtorEdited, [&] { return QString::number(added.GetID()); }, "Город: ", "Город: Тула"},
        {"кредит выдан",
         [&] {
             another.CreditSize = Currency::fromRubles(3000);
             another.CreditPeriod = 3;
             another.YearPercent = 10;
             another.PaymentDay = 5;
             another.ContractNumber = QStringLiteral("К-77");
             another.ContractDate = Clock::Today();
             TPaymentSchedule s;
             // The schedule is built from the credit's terms, so all of them must be set before
             // this call. The contract number is what both this case and the later deletion look
             // for in the journal.
             BuildSchedule(&s, &another, another.ContractDate);
             debtors.AddCredit(added.GetID(), &another, &s);
         },
         AuditOp::CreditAdded, [&] { return QString::number(another.GetID()); }, "", "Договор: К-77"},
        {"условия пеней",
         [&] {
             // The rate is given in hundredths of a percent: 2000 / 100 = 20, the figure expected
             // in the entry.
             penalties.SetTerms(credit->GetID(), {2000, 0});
         },
         AuditOp::PenaltyTerms, [&] { return QString::number(credit->GetID()); }, "", "Ставка пеней, %: 20"},
        {"отсрочка", [&] { debtors.GiveRespite(credit->GetID(), schedule.GetItem(3)->GetID(), Clock::Today()); },
         AuditOp::Respite, [&] { return QString::number(credit->GetID()); },
         "Всего к выплате: ", "Отсрочка платежа на 11.06.2009"},
        {"платёж",
         [&] {
             // Moves the clock for this case and those after it. The indexing case depends on it,
             // as its entry must show 20.04.2009.
             Clock::SetNow(QDateTime(QDate(2009, 4, 20), QTime(11, 0)));
             paymentId =
                 payments.Take({credit->GetID(), Currency::fromRubles(100), Clock::Now(), TAheadDecision::KeepAdvance})
                     .Payment.GetID();
         },
         AuditOp::PaymentTaken, [&] { return QString::number(paymentId); }, "", "По графику: 100"},
        {"отмена платежа", [&] { payments.Reverse(paymentId, QStringLiteral("не тот кредит")); },
         AuditOp::PaymentReversed, [&] { return QString::number(paymentId); }, "По графику: 100",
         "Причина: не тот кредит"},
        {"списание пеней",
         [&] { penalties.Waive(credit->GetID(), Currency::fromRubles(1), QStringLiteral("мировое")); },
         AuditOp::PenaltyWaived, [&] { return QString::number(credit->GetID()); }, "Неоплаченные пени: ", "Списано: 1"},
        {"настройки пеней",
         [&] {
             // Starts from the stored settings so that just the grace days differ, 0 before and 5
             // after.
             TPenaltySettings settings = penalties.Settings();
             settings.DefaultGraceDays = 5;
             penalties.SaveSettings(settings);
         },
         AuditOp::PenaltySettings, [] { return QString(); }, "Льготных дней: 0", "Льготных дней: 5"},
        {"реквизиты",
         [&] {
             debtors.SaveCompany({QStringLiteral("ООО «Касса»"), QStringLiteral("Главный")});
         },
         AuditOp::CompanySaved, [] { return QString(); }, "Организация: ", "Организация: ООО «Касса»"},
        {"кредит удалён", [&] { debtors.DeleteCredit(another.GetID()); }, AuditOp::CreditDeleted,
         [&] { return QString::number(another.GetID()); }, "Договор: К-77", ""},
        {"заёмщик удалён", [&] { debtors.DeleteDebtor(owner.GetID()); }, AuditOp::DebtorDeleted,
         [&] { return QString::number(owner.GetID()); }, "Договор: Д-", ""},
        {"пользователь",
         [&] {
             // Unlike the set-up, this passes the actor, so the entry is signed by the
             // administrator. Its key is the new user's login and not a numeric ID.
             TUserService(facade.Connection, admin)
                 .AddUser(QStringLiteral("kassa"), QStringLiteral("Кассова К."), TRole::Cashier,
                          QStringLiteral("кассир-1"));
         },
         AuditOp::UserAdded, [] { return QStringLiteral("kassa"); }, "", "Роль: Кассир"},
        {"пароль",
         [&] {
             TUserService(facade.Connection, admin).SetPassword(QStringLiteral("kassa"), QStringLiteral("кассир-2"));
         },
         AuditOp::UserPassword, [] { return QStringLiteral("kassa"); }, "", "Пароль изменён"},
        {"индексация", [&] { TIndexingService(facade, admin).RunRecorded(); }, AuditOp::Indexing,
         [] { return QString(); }, "Прошлая индексация: ", "Индексация: 20.04.2009"},
        {"копия",
         [&] { TBackupService(facade.Connection, 3, admin).MakeBackup(dir.filePath(QStringLiteral("copies"))); },
         AuditOp::BackupMade, [] { return QString(); }, "", "Копия: ", true},
        {"восстановление", [&] { TBackupService(facade.Connection, 3, admin).RecordRestore(QStringLiteral("a.qdb")); },
         AuditOp::CopyRestored, [] { return QString(); }, "", "Из копии: a.qdb"},
    };
    for (const Case &c : cases) {
        if (c.fileOnly && onServer()) {
            continue;
        }
        // Counted afresh for each case, so a case skipped on the server doesn't shift the expected
        // numbers.
        const qsizetype before = entries().size();
        c.change();
        const QList<TAuditEntry> after = entries();
        // Stops the test on a wrong count: the last entry might then belong to another operation,
        // and later cases build on this one.
        ASSERT_EQ(after.size(), before + 1) << c.label;
        const TAuditEntry &entry = after.last();
        EXPECT_EQ(entry.Operation, c.operation) << c.label;
        EXPECT_EQ(entry.ObjectKey, c.key()) << c.label;
        EXPECT_EQ(entry.Login, QStringLiteral("admin")) << c.label;
        EXPECT_EQ(entry.UserName, QStringLiteral("Админов А. А.")) << c.label;
        EXPECT_FALSE(entry.Workstation.isEmpty()) << c.label;
        // An exact match, which holds only while the clock gives the change and this check the
        // same moment.
        EXPECT_EQ(entry.Moment, Clock::Now()) << c.label;
        // An empty expectation is strict: that side of the entry must be empty too. Otherwise it
        // is enough that the text contains the expected line, so other lines may stand beside it.
        const QString wantBefore = QString::fromUtf8(c.before), wantAfter = QString::fromUtf8(c.after);
        EXPECT_TRUE(wantBefore.isEmpty() ? entry.Before.isEmpty() : entry.Before.contains(wantBefore))
            << c.label << ": " << entry.Before.toStdString();
        EXPECT_TRUE(wantAfter.isEmpty() ? entry.After.isEmpty() : entry.After.contains(wantAfter))
            << c.label << ": " << entry.After.toStdString();
    }
    // An edit keeps only the lines it changed.
    const QList<TAuditEntry> all = entries();
    // The surname and name were saved by the earlier case, and the edit touched the city alone, so
    // the text must equal that single line and not merely contain it.
    const auto edited =
        std::find_if(all.begin(), all.end(), [](const TAuditEntry &e) { return e.Operation == AuditOp::DebtorEdited; });
    ASSERT_NE(edited, all.end());
    EXPECT_EQ(edited->After, QStringLiteral("Город: Тула"));
    const auto deleted = std::find_if(all.begin(), all.end(),
                                      [](const TAuditEntry &e) { return e.Operation == AuditOp::DebtorDeleted; });
    EXPECT_EQ(deleted->DebtorID, owner.GetID());
    // The fifth filter field is the borrower. The entries for terms, respite, payment, reversal
    // and waiver have a credit's or payment's ID as their key, yet must be found by the borrower,
    // even after the deletion. Changes to the second borrower and contract К-77 must not be
    // counted.
    EXPECT_EQ(TAuditStore(facade.Connection).Select({0, 0, QString(), QString(), owner.GetID()}).size(), 6)
        << "terms, respite, payment, reversal, waiver and the borrower's deletion";
    EXPECT_EQ(TAuditStore(facade.Connection).VerifyChain(), QStringList());
}

TEST_P(AuditJournalTest, AFailedOrRefusedChangeLeavesNoEntry)
{
    // The baseline is taken after the set-up, whose own entry is already in the journal.
    const qsizetype before = entries().size();
    refuseDeletingCredits();
    EXPECT_THROW(TDebtorService(facade, admin).DeleteCredit(credit->GetID()), Exception);
    EXPECT_EQ(entries().size(), before);
    EXPECT_THROW(TDebtorService(facade, TActor()).DeleteCredit(credit->GetID()), Exception);
    // No payment has been taken in this test, so the number can't match one.
    EXPECT_THROW(TPaymentService(facade, admin).Reverse(12345, QStringLiteral("нет такого")), Exception);
    EXPECT_EQ(entries().size(), before);
}

// Saving the company settings as they stand (Enter without a change) writes no entry at all.
TEST_P(AuditJournalTest, SavingWithoutAChangeLeavesNoEntry)
{
    TDebtorService debtors(facade, admin);
    // The first save is a real change and may write an entry, so the count is taken after it. The
    // second save then hands back exactly what was loaded.
    debtors.SaveCompany({QStringLiteral("ООО «Касса»"), QStringLiteral("Главный")});
    const qsizetype before = entries().size();
    debtors.SaveCompany(debtors.LoadCompany());
    TPenaltyService penalties(facade, admin);
    penalties.SaveSettings(penalties.Settings());
    EXPECT_EQ(entries().size(), before);
}

QUORVAN_ON_BOTH_ENGINES(AuditJournalTest);

// The journal's stored amounts as a person reads them; other lines as they are kept.
TEST(AuditJournalText, AmountsReadInTheLocalesMoneyForm)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia); // groups and the sign after a no-break space
    const struct {
        const char *kept, *shown;
    } cases[] = {
        {"Неоплаченные пени: 39004.6777", "Неоплаченные пени: 39\u00a0004,68\u00a0₽"},
        {"Списано: 1\nПричина: ошибка", "Списано: 1,00\u00a0₽\nПричина: ошибка"},
        {"Договор: 26-1.5\nСумма: 150000\nСрок, мес.: 12",
         "Договор: 26-1.5\nСумма: 150\u00a0000,00\u00a0₽\nСрок, мес.: 12"},
        {"Пени: не число", "Пени: не число"},
        {"", ""},
    };
    // Amounts are rounded to two places, so 39004.6777 reads as 39 004,68. The line's name decides
    // what is an amount: the contract number 26-1.5 and the term 12 stay as they are though they
    // contain digits, and so does a penalty line whose value isn't a number.
    for (const auto &c : cases) {
        EXPECT_EQ(ReadableJournalText(QString::fromUtf8(c.kept), russian).toStdString(), c.shown);
    }
}

// A separate class lets this test be instantiated for the server alone. GoogleTest ties tests to
// the class they are declared with, so the inherited ones don't run again here.
class ServerJournalRoleTest : public AuditJournalTest {};

// The grants the README gives the workstations' role: entries go in with every change, and the
// journal can be neither altered nor emptied.
TEST_P(ServerJournalRoleTest, AWorkstationRoleAddsEntriesButCannotAlterThem)
{
    // Roles belong to the whole PostgreSQL server and not to one database, so the process ID keeps
    // parallel runs from using the same name.
    const QString role = QStringLiteral("clerk_%1").arg(QCoreApplication::applicationPid());
    // The order matters. The revoke must follow the grant on all tables, which would otherwise
    // give the rights back, and SET ROLE comes last because the connection has only the clerk's
    // rights from then on.
    for (const QString &sql :
         {QStringLiteral("CREATE ROLE %1").arg(role),
          QStringLiteral("GRANT USAGE, CREATE ON SCHEMA public TO %1").arg(role),
          QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
          QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role),
          QStringLiteral("REVOKE UPDATE, DELETE, TRUNCATE ON auditjournal FROM %1").arg(role),
          QStringLiteral("SET ROLE %1").arg(role)}) {
        TQuery(facade.Connection, {sql}).Exec();
    }
    TDebtor d;
    d.Surname = QStringLiteral("Ограниченный");
    TDebtorService(facade, admin).AddDebtor(&d);
    EXPECT_EQ(entries().last().Operation, AuditOp::DebtorAdded);
    // TRUNCATE is tried separately because PostgreSQL treats it as a privilege of its own, apart
    // from DELETE.
    for (const char *sql :
         {"UPDATE AuditJournal SET Login = 'x'", "DELETE FROM AuditJournal", "TRUNCATE AuditJournal"}) {
        EXPECT_THROW(TQuery(facade.Connection, {QString::fromLatin1(sql)}).Exec(), Exception) << sql;
    }
    EXPECT_EQ(TAuditStore(facade.Connection).VerifyChain(), QStringList());
    // The role is reset first, as the clerk can't drop itself. Its grants must go next, because
    // PostgreSQL refuses to drop a role that still holds privileges.
    for (const QString &sql : {QStringLiteral("RESET ROLE"), QStringLiteral("DROP OWNED BY %1").arg(role),
                               QStringLiteral("DROP ROLE %1").arg(role)}) {
        TQuery(facade.Connection, {sql}).Exec();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerJournalRoleTest, ::testing::Values(Engine::Server), EngineName);

// Works on the database file from outside the program. The tests close the connection before
// calling the check or the shell, and the findings are joined into one string so that their order
// is compared as well.
class AuditChainTest : public AuditJournalTest {
protected:
    // What the check finds, a line each.
    std::string problems() { return CheckDatabase(path).join(u'\n').toStdString(); }
    static std::string lines(const QStringList &list) { return list.join(u'\n').toStdString(); }
};

TEST_P(AuditChainTest, TheCheckNamesEntriesRemovedOrAlteredWithTheShell)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the sqlite3 shell is a program of the Linux build; the Windows build has the library only";
#endif
    // Made once and used again after the connection is closed and reopened, so no call may go
    // through it in between.
    TDebtorService debtors(facade, admin);
    for (const char *surname : {"Первов", "Вторых", "Третьяков", "Четвертаков", "Пятов", "Шестов"}) {
        TDebtor d;
        d.Surname = QString::fromUtf8(surname);
        debtors.AddDebtor(&d);
    }
    // The keys used below rest on this count: entry 1 is the administrator and 2 to 7 are the
    // borrowers in the order of the list.
    ASSERT_EQ(entries().size(), 7); // the administrator, then six borrowers
    facade.Connection.Close();
    EXPECT_EQ(problems(), std::string());

    // With the triggers in place both statements must fail, and the check that follows confirms
    // the file is still as the program left it.
    EXPECT_NE(shell(QStringLiteral("UPDATE AuditJournal SET Login = 'x' WHERE EntryID = 3")), 0);
    EXPECT_NE(shell(QStringLiteral("DELETE FROM AuditJournal WHERE EntryID = 5")), 0);
    EXPECT_EQ(problems(), std::string()) << "the triggers refused both";

    // The triggers are dropped first, or the changes after them would be refused as above. Exit
    // code 0 shows that the whole series went through. Entries 1 to 5 remain, with 4 altered.
    ASSERT_EQ(shell(QStringLiteral("DROP TRIGGER AuditJournalNoUpdate; DROP TRIGGER AuditJournalNoDelete; "
                                   "UPDATE AuditJournal SET Workstation = 'elsewhere' WHERE EntryID = 4; "
                                   "DELETE FROM AuditJournal WHERE EntryID = 6; "
                                   "DELETE FROM AuditJournal WHERE EntryID = 7;")),
              0);
    // Entry 5 follows the altered one but isn't reported itself. Entries 6 and 7 had no successor,
    // so they are named as the last ones removed.
    EXPECT_EQ(problems(),
              lines({QStringLiteral("Журнал операций: запись 4 изменена после записи в журнал (цепочка рвётся "
                                    "на ней)."),
                     QStringLiteral("Журнал операций: последние записи (с 6 по 7) удалены."),
                     QStringLiteral("Журнал операций: триггеры, запрещающие менять и удалять записи, удалены.")}));

    // An entry removed from the middle shows as the gap the next entry's key leaves.
    facade.Connection.Open(path);
    TDebtor d;
    d.Surname = QStringLiteral("Седьмов");
    // The new entry gets key 8 and not 6, as removed keys aren't used again. The lost tail thereby
    // becomes a gap between 5 and 8, which the check words differently.
    debtors.AddDebtor(&d);
    facade.Connection.Close();
    ASSERT_EQ(shell(QStringLiteral("DELETE FROM AuditJournal WHERE EntryID = 2")), 0);
    // Entries 1, 3, 4, 5 and 8 are left. The findings come in key order with the triggers last;
    // that line is still expected because reopening the file doesn't put them back.
    EXPECT_EQ(problems(),
              lines({QStringLiteral("Журнал операций: запись 2 удалена (цепочка рвётся между записями 1 и 3)."),
                     QStringLiteral("Журнал операций: запись 4 изменена после записи в журнал (цепочка рвётся "
                                    "на ней)."),
                     QStringLiteral("Журнал операций: записи 6–7 удалены (цепочка рвётся между записями 5 и 8)."),
                     QStringLiteral("Журнал операций: триггеры, запрещающие менять и удалять записи, удалены.")}));
    // Leaves the connection open again, as the set-up had left it.
    facade.Connection.Open(path);
}

// Only the file engine: the test needs a database file that the sqlite3 shell can change.
INSTANTIATE_TEST_SUITE_P(Engines, AuditChainTest, ::testing::Values(Engine::File), EngineName);

} // namespace
