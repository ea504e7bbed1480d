// Users through the services, on both engines: signing in (right, wrong, unknown, locked after five
// tries and open again a minute later, disabled), and each role against each operation.

#include "UserService.h"
#include "AuditStore.h"
#include "BackupService.h"
#include "CashDeskService.h"
#include "DebtorService.h"
#include "Exceptions.h"
#include "PaymentService.h"
#include "PenaltyService.h"
#include "Query.h"
#include "StorageFixture.h"

#include <QFile>

using namespace quorvan;
using namespace quorvan::test;

namespace {

// Cyrillic on purpose: its bytes differ between UTF-8 and a one-byte code page, which matters to
// the search through the database file below.
const QString adminPassword = QStringLiteral("Админ-пароль-1");
const QString managerPassword = QStringLiteral("manager-pw");
const QString cashierPassword = QStringLiteral("cashier-pw");

// Starts every test with three users, one for each role. Operations are tried by passing an actor
// built from one of these records; sign-ins go through signIn, which turns the outcome into text
// that can be compared.
class UserServiceTest : public EngineStorageTest {
protected:
    void SetUp() override
    {
        EngineStorageTest::SetUp();
        // Added without an actor, which works just while the database has no users. From here on
        // an addition needs an administrator, so the other two go through asAdmin.
        admin = users().AddUser(QStringLiteral("Admin"), QStringLiteral("Админов Андрей"), TRole::Admin, adminPassword);
        TUserService asAdmin(facade.Connection, actorOf(admin));
        manager = asAdmin.AddUser(QStringLiteral("manager"), QStringLiteral("Менеджерова Мария"), TRole::Manager,
                                  managerPassword);
        cashier = asAdmin.AddUser(QStringLiteral("cashier"), QStringLiteral("Кассова Клавдия"), TRole::Cashier,
                                  cashierPassword);
    }
    // A new service without an actor at each call, so nothing about earlier tries can survive in
    // the object: counts and locks must come from the database.
    TUserService users() { return TUserService(facade.Connection); }
    // Builds the actor straight from the record, without a sign-in, so acting in a role touches
    // neither the count of wrong tries nor LastSignIn.
    static TActor actorOf(const TUserRecord &user) { return {user.ID, user.Login, user.FullName, user.Role}; }
    // The message a sign-in ends with, empty when it signs in.
    QString signIn(const QString &login, const QString &password)
    {
        try {
            users().SignIn(login, password);
            return QString();
        } catch (const Exception &e) {
            return e.message();
        }
    }

    // Copies as they were when added. A later change of role, password or activity reaches the
    // database but not these records.
    TUserRecord admin, manager, cashier;
};

TEST_P(UserServiceTest, SignInTellsAWrongPasswordFromAnUnknownLoginByNothing)
{
    // Spaces around the login and its case do not matter, and the actor carries the login as it
    // was stored, not as it was typed.
    const TActor signedIn = users().SignIn(QStringLiteral(" MANAGER "), managerPassword);
    EXPECT_EQ(signedIn.Login, QStringLiteral("manager"));
    EXPECT_EQ(signedIn.FullName, QStringLiteral("Менеджерова Мария"));
    EXPECT_EQ(signedIn.Role, TRole::Manager);
    // The successful sign-in stamps its own user alone; the others keep 0, which stands for never.
    for (const TUserRecord &user : users().Users()) {
        EXPECT_EQ(user.LastSignIn, user.Login == QLatin1String("manager") ? Clock::Now() : 0)
            << user.Login.toStdString();
    }

    // A wrong password, an unknown login and an empty password end with the same text. The manager
    // gets two wrong tries here, well below the five that would lock him and change the message.
    EXPECT_EQ(signIn(QStringLiteral("manager"), QStringLiteral("wrong")), TUserService::WrongSignInMessage);
    EXPECT_EQ(signIn(QStringLiteral("nobody"), managerPassword), TUserService::WrongSignInMessage);
    EXPECT_EQ(signIn(QStringLiteral("manager"), QString()), TUserService::WrongSignInMessage);
}

TEST_P(UserServiceTest, FiveWrongTriesLockTheLoginForAMinuteForEveryWorkstation)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(signIn(QStringLiteral("cashier"), QStringLiteral("guess")), TUserService::WrongSignInMessage);
    }
    // This success also clears the count. If the four tries still counted, the first wrong one in
    // the next loop would be the fifth, and the rest would get the lock message instead.
    EXPECT_TRUE(signIn(QStringLiteral("cashier"), cashierPassword).isEmpty()) << "four wrong tries lock nothing";
    // The fifth wrong try still gets the ordinary answer; the lock is told from the next try on.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(signIn(QStringLiteral("cashier"), QStringLiteral("guess")), TUserService::WrongSignInMessage);
    }
    const QString locked = QStringLiteral("После 5 неверных паролей вход под именем cashier закрыт на минуту. "
                                          "Повторите позже.");
    // The right password is refused as well, otherwise a guess made during the lock would still be
    // confirmed.
    EXPECT_EQ(signIn(QStringLiteral("cashier"), cashierPassword), locked);
    // Another workstation reads the lock from the database.
    TConnection other;
    // A second connection to the same database shares no objects with the first, so it can learn
    // of the lock just from what is stored.
    other.Open(path);
    EXPECT_THROW(TUserService(other).SignIn(QStringLiteral("cashier"), cashierPassword), Exception);
    EXPECT_TRUE(signIn(QStringLiteral("manager"), managerPassword).isEmpty()) << "the lock is the login's alone";

    // 59 seconds after the lock the login is still closed; two more make 61 and it is open.
    Clock::advanceSeconds(59);
    EXPECT_EQ(signIn(QStringLiteral("cashier"), cashierPassword), locked);
    Clock::advanceSeconds(2);
    EXPECT_TRUE(signIn(QStringLiteral("cashier"), cashierPassword).isEmpty());
    // Opened again, the count starts afresh.
    EXPECT_EQ(signIn(QStringLiteral("cashier"), QStringLiteral("guess")), TUserService::WrongSignInMessage);
    // Had the old five tries still counted, the wrong one above would have closed the login again
    // and this password would be refused.
    EXPECT_TRUE(signIn(QStringLiteral("cashier"), cashierPassword).isEmpty());
}

// An unknown login is counted and closed as a known one is: the answers, in their order, cannot
// tell whether a login exists.
TEST_P(UserServiceTest, AnUnknownLoginGetsTheAnswersAKnownOneGets)
{
    const auto answers = [&](const QString &login) {
        QStringList said;
        // Seven tries show both answers: five ordinary ones, then the lock message twice.
        for (int i = 0; i < 7; ++i) {
            said << signIn(login, QStringLiteral("guess"));
        }
        return said;
    };
    const QStringList known = answers(QStringLiteral("cashier"));
    const QStringList unknown = answers(QStringLiteral("nobody"));
    EXPECT_EQ(known.count(TUserService::WrongSignInMessage), 5) << known.join(u'|').toStdString();
    EXPECT_EQ(known.last(), QStringLiteral("После 5 неверных паролей вход под именем cashier закрыт на минуту. "
                                           "Повторите позже."));
    // The lock message names the login, so the name is swapped before the two lists are compared.
    // replaceInStrings changes the list it is called on, hence the copy of unknown.
    EXPECT_EQ(QStringList(unknown).replaceInStrings(QStringLiteral("nobody"), QStringLiteral("cashier")), known);

    // The stand-in hash an unknown login is checked against is kept with the users, made once.
    const auto standIn = [&] {
        // Read past the service, straight from the table, to see what is really stored; no row
        // gives an empty string.
        TQuery q(facade.Connection, {QStringLiteral("SELECT PasswordHash FROM SignInStandIn")});
        return q.Next() ? q.RawText("PasswordHash") : QString();
    };
    const QString kept = standIn();
    EXPECT_TRUE(kept.startsWith(QLatin1String("$argon2id$"))) << kept.toStdString();
    // Another unknown login goes the same way. A hash made afresh would differ by its salt, so an
    // equal text shows that the stored one was used again.
    signIn(QStringLiteral("someone"), QStringLiteral("guess"));
    EXPECT_EQ(standIn(), kept);
}

// The lock is kept in UTC: a workstation an hour east of the one that closed the login sees the
// same moment, and a clock set back does not open it either.
TEST_P(UserServiceTest, TheLockLastsItsMinuteWhateverTheWorkstationsClockSays)
{
    const QDate day(2009, 3, 10);
    // Given in UTC so that the moments below can be compared with it: the login is closed from
    // 10:00:00 to 10:01:00 UTC.
    Clock::SetNow(QDateTime(day, QTime(10, 0), Qt::UTC));
    for (int i = 0; i < 5; ++i) {
        signIn(QStringLiteral("cashier"), QStringLiteral("guess"));
    }
    const QString locked = QStringLiteral("После 5 неверных паролей вход под именем cashier закрыт на минуту. "
                                          "Повторите позже.");
    // In UTC the first two clocks show 10:00:30 and 10:00:59, both inside the minute although
    // their local hours are far past it. 09:00 lies before the lock began and must not open it,
    // and 10:01:01 is one second after its end.
    struct Case {
        const char *clock;
        QDateTime moment;
        bool open;
    } cases[] = {
        {"the same moment an hour east", QDateTime(day, QTime(11, 0, 30), Qt::OffsetFromUTC, 3600), false},
        {"three hours east", QDateTime(day, QTime(13, 0, 59), Qt::OffsetFromUTC, 3 * 3600), false},
        {"set back an hour", QDateTime(day, QTime(9, 0), Qt::UTC), false},
        {"the minute over", QDateTime(day, QTime(10, 1, 1), Qt::UTC), true},
    };
    // The open case has to stay last: a successful sign-in clears the lock, and a case after it
    // would find nothing closed.
    for (const Case &c : cases) {
        Clock::SetNow(c.moment);
        EXPECT_EQ(signIn(QStringLiteral("cashier"), cashierPassword), c.open ? QString() : locked) << c.clock;
    }
}

TEST_P(UserServiceTest, ADisabledUserCannotSignInAndTheLastAdministratorStays)
{
    TUserService asAdmin(facade.Connection, actorOf(admin));
    asAdmin.SetActive(QStringLiteral("cashier"), false);
    EXPECT_EQ(signIn(QStringLiteral("cashier"), cashierPassword),
              QStringLiteral("Пользователь cashier отключён администратором."));
    EXPECT_EQ(signIn(QStringLiteral("cashier"), QStringLiteral("guess")), TUserService::WrongSignInMessage)
        << "only the right password learns that the login is disabled";
    // A user signed in before being disabled is refused at his next change.
    auto credit = addCredit(addDebtor(QStringLiteral("Платящий")).GetID());
    // The actor comes from the record made in SetUp, when the cashier was still active, so the
    // refusal must come from what the database says now and not from the actor.
    try {
        TPaymentService(facade, actorOf(cashier))
            .Take({credit->GetID(), Currency::fromRubles(1), Clock::Now(), TAheadDecision::KeepAdvance})
            .Payment;
        // Without this line the test would pass when nothing is thrown, as the check of the
        // message sits in the handler.
        ADD_FAILURE() << "a disabled user took a payment";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Пользователь cashier отключён: войдите под другим именем."));
    }

    try {
        asAdmin.SetActive(QStringLiteral("admin"), false);
        ADD_FAILURE() << "the last administrator was disabled";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("admin — последний администратор: сначала назначьте другого."));
    }
    // Taking away the role would leave the database without an administrator just as disabling
    // would, so it is refused too.
    EXPECT_THROW(asAdmin.UpdateUser(QStringLiteral("admin"), QString(), TRole::Manager, true), Exception);
    // With a second administrator in place, the change refused above goes through.
    asAdmin.UpdateUser(QStringLiteral("manager"), QString(), TRole::Admin, true);
    asAdmin.UpdateUser(QStringLiteral("admin"), QString(), TRole::Manager, true);
    // The role is read from the database at sign-in; the record in admin still says Admin.
    EXPECT_EQ(users().SignIn(QStringLiteral("admin"), adminPassword).Role, TRole::Manager);
}

TEST_P(UserServiceTest, TheFirstUserIsAnAdministratorAndPasswordsAreCheckedAndNeverStoredInTheClear)
{
    // The new user's data are all acceptable, so the role is the one thing left to refuse.
    TUserService asManager(facade.Connection, actorOf(manager));
    try {
        asManager.AddUser(QStringLiteral("new"), QStringLiteral("Новиков Н."), TRole::Cashier,
                          QStringLiteral("123456"));
        ADD_FAILURE() << "a manager added a user";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Управлять пользователями может только администратор."));
    }
    TUserService asAdmin(facade.Connection, actorOf(admin));
    // Each case breaks one rule and keeps the others, so the message shows which check answered.
    // The last one finds the existing login in another case and names it as it is stored.
    struct Case {
        const char *login, *name, *password, *message;
    } cases[] = {
        {"", "Имя", "123456", "Не задано имя для входа."},
        {"два слова", "Имя", "123456",
         "Имя для входа может состоять только из букв, цифр, точек, дефисов и "
         "подчёркиваний."},
        {"new", "  ", "123456", "Не задано полное имя пользователя: оно печатается в квитанциях."},
        {"new", "Имя", "12345", "Пароль должен быть не короче 6 знаков."},
        // Three signs outside the first plane are three characters, though six halves in UTF-16.
        {"new", "Имя", "\U0001F511\U0001F512\U0001F513", "Пароль должен быть не короче 6 знаков."},
        {"CASHIER", "Имя", "123456", "Пользователь cashier уже есть."},
    };
    for (const Case &c : cases) {
        try {
            asAdmin.AddUser(QString::fromUtf8(c.login), QString::fromUtf8(c.name), TRole::Cashier,
                            QString::fromUtf8(c.password));
            ADD_FAILURE() << c.login;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.login;
        }
    }
    // A user may set his own password without being an administrator, but not somebody else's, as
    // the attempt on admin below shows.
    TUserService(facade.Connection, actorOf(cashier)).SetPassword(QStringLiteral("cashier"), QStringLiteral("новый-1"));
    EXPECT_TRUE(signIn(QStringLiteral("cashier"), QStringLiteral("новый-1")).isEmpty());
    EXPECT_THROW(TUserService(facade.Connection, actorOf(cashier))
                     .SetPassword(QStringLiteral("admin"), QStringLiteral("захват-1")),
                 Exception);

    // The file can be searched just where the database is a file. It is closed first so that no
    // connection holds it while it is read.
    if (!onServer()) {
        facade.Connection.Close();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The cashier's first password is looked for as well: it has been replaced, but old bytes
        // can stay in a file after a change.
        for (const QString &password : {adminPassword, managerPassword, cashierPassword, QStringLiteral("новый-1")}) {
            EXPECT_FALSE(bytes.contains(password.toUtf8())) << password.toStdString();
            // The same text in the machine's own encoding, which may differ from UTF-8 for the
            // Cyrillic passwords.
            EXPECT_FALSE(bytes.contains(password.toLocal8Bit())) << password.toStdString();
        }
        // Shows that the hashes can be found in these bytes as plain text, so the failed searches
        // above mean something.
        EXPECT_TRUE(bytes.contains("$argon2id$"));
        // The journal check below reads through this connection again.
        facade.Connection.Open(path);
    }
    // The journal is another place where a new password could end up, so its entries are searched
    // on both engines.
    for (const TAuditEntry &entry : TAuditStore(facade.Connection).Select({})) {
        EXPECT_FALSE(entry.After.contains(QStringLiteral("новый-1")));
    }
}

// Each operation as each role does it through the services: allowed, or refused with its reason.
TEST_P(UserServiceTest, EachRoleMayDoWhatItsRowSaysAndIsToldWhyNot)
{
    // Made while nobody was signed in: the database had no users then in the tests that add them.
    const TDebtor owner = addDebtor(QStringLiteral("Должников"));
    // Kept without credits and apart from owner, so that its deletion concerns nothing the other
    // rows use.
    const TDebtor doomed = addDebtor(QStringLiteral("Удаляемов"));
    // paid takes the payments, their reversal and the waiver; spare takes the respite, the terms
    // and the deletion, so deleting it leaves the payments alone.
    auto paid = addCredit(owner.GetID());
    auto spare = addCredit(owner.GetID());
    TPenaltyService(facade, actorOf(admin)).SetTerms(paid->GetID(), {2000, 0});
    Clock::SetNow(QDateTime(QDate(2009, 3, 20), QTime(10, 0)));
    TPaymentService(facade, actorOf(admin))
        .Take({paid->GetID(), Currency::fromRubles(100), Clock::Now(), TAheadDecision::KeepAdvance})
        .Payment;
    TPaymentSchedule schedule;
    facade.LoadSchedule(spare->GetID(), &schedule);
    // A respite is given to a stored schedule row by its ID, so the schedule has to be loaded from
    // the database first.
    const int comingRow = schedule.GetItem(2)->GetID();

    using Op = std::function<void(const TActor &)>;
    // Shared between two rows: the payment row writes it whenever an actor is allowed, and the
    // reversal row reads it later. The payment row therefore has to stay above the reversal; until
    // it has run the value is -1.
    int paymentToReverse = -1;
    // The order of the rows matters, as they work on the same data: spare has to get its respite
    // and terms before the row that deletes it.
    const struct Row {
        const char *what;
        TRight right;
        Op op;
    } rows[] = {
        {"платёж", TRight::TakePayments,
         [&](const TActor &a) {
             paymentToReverse =
                 TPaymentService(facade, a)
                     .Take({paid->GetID(), Currency::fromRubles(50), Clock::Now(), TAheadDecision::KeepAdvance})
                     .Payment.GetID();
         }},
        {"новый заёмщик", TRight::EditBorrowers,
         [&](const TActor &a) {
             // A new object at each call, since every role that is allowed stores a borrower of
             // its own.
             TDebtor d;
             d.Surname = QStringLiteral("Новиков");
             TDebtorService(facade, a).AddDebtor(&d);
         }},
        {"правка заёмщика", TRight::EditBorrowers,
         [&](const TActor &a) {
             TDebtor d = owner;
             d.City = QStringLiteral("Тула");
             TDebtorService(facade, a).UpdateDebtor(&d);
         }},
        {"новый кредит", TRight::EditCredits,
         [&](const TActor &a) {
             TCredit c;
             c.CreditSize = Currency::fromRubles(1000);
             c.CreditPeriod = 2;
             c.YearPercent = 10;
             c.PaymentDay = 5;
             c.ContractDate = Clock::Today();
             TPaymentSchedule s;
             // The schedule is built from the credit's own fields, so they have to be filled in
             // before this call.
             BuildSchedule(&s, &c, c.ContractDate);
             TDebtorService(facade, a).AddCredit(owner.GetID(), &c, &s);
         }},
        {"отсрочка", TRight::EditCredits,
         [&](const TActor &a) { TDebtorService(facade, a).GiveRespite(spare->GetID(), comingRow, Clock::Today()); }},
        {"условия пеней", TRight::SetPenaltyTerms,
         [&](const TActor &a) {
             TPenaltyService(facade, a).SetTerms(spare->GetID(), {1000, 3});
         }},
        {"списание пеней", TRight::WaivePenalties,
         [&](const TActor &a) {
             // The sum may be more than has been charged. A refusal for that reason does not fail
             // the test, which compares just the messages about roles.
             TPenaltyService(facade, a).Waive(paid->GetID(), Currency::fromRubles(1000), QStringLiteral("суд"));
         }},
        {"отмена платежа", TRight::ReversePayments,
         [&](const TActor &a) { TPaymentService(facade, a).Reverse(paymentToReverse, QStringLiteral("ошибка")); }},
        {"удаление кредита", TRight::DeleteCredits,
         [&](const TActor &a) { TDebtorService(facade, a).DeleteCredit(spare->GetID()); }},
        {"удаление заёмщика", TRight::DeleteBorrowers,
         [&](const TActor &a) { TDebtorService(facade, a).DeleteDebtor(doomed.GetID()); }},
        {"реквизиты", TRight::EditCompany,
         [&](const TActor &a) {
             TDebtorService(facade, a).SaveCompany({QStringLiteral("ООО «Касса»"), QString()});
         }},
        {"кассовые подписи", TRight::EditCompany,
         [&](const TActor &a) {
             TCashDeskService(facade, a).SaveStaff({QStringLiteral("Бухова А. А."), QStringLiteral("Кассова К. П.")});
         }},
        {"пределы займов", TRight::EditCompany,
         [&](const TActor &a) { TCashDeskService(facade, a).SaveLimits(TCashDeskService(facade).Limits()); }},
        {"настройки пеней", TRight::SetPenaltyTerms,
         [&](const TActor &a) { TPenaltyService(facade, a).SaveSettings(TPenaltyService(facade).Settings()); }},
        {"пользователь", TRight::ManageUsers,
         [&](const TActor &a) {
             // The actor's ID makes the login differ from one actor to the next, so an existing
             // name cannot hide the answer about the role.
             TUserService(facade.Connection, a)
                 .AddUser(QStringLiteral("u%1").arg(a.UserID), QStringLiteral("Новый"), TRole::Cashier,
                          QStringLiteral("123456"));
         }},
        {"восстановление", TRight::RestoreCopy,
         [&](const TActor &a) { TBackupService(facade.Connection, 3, a).RequireRestore(); }},
    };
    // The administrator comes last, so that what he deletes is still there when the others are
    // refused.
    const struct {
        const char *name;
        TActor actor;
    } actors[] = {{"никто", TActor()},
                  {"кассир", actorOf(cashier)},
                  {"менеджер", actorOf(manager)},
                  {"администратор", actorOf(admin)}};
    for (const Row &row : rows) {
        for (const auto &who : actors) {
            // Nobody signed in is asked to sign in, a role with the right expects no message, and
            // a role without it expects the refusal for that right. The expectation comes from
            // TAccess itself, so the loop proves that each service asks for the right named in its
            // row, not that the table of roles is correct.
            const QString expected = !who.actor.IsSignedIn()                       ? TAccess::SignInFirstMessage
                                     : TAccess::RoleMay(who.actor.Role, row.right) ? QString()
                                                                                   : TAccess::Refusal(row.right);
            QString got;
            try {
                row.op(who.actor);
            } catch (const Exception &e) {
                got = e.message();
            }
            // Allowed: whatever else may stop it, it is not the role.
            if (expected.isEmpty()) {
                // Some other message is accepted here: a second role allowed to delete the same
                // credit, for instance, finds it already gone.
                EXPECT_NE(got, TAccess::Refusal(row.right)) << row.what << " / " << who.name;
                EXPECT_NE(got, TAccess::SignInFirstMessage) << row.what << " / " << who.name;
            } else {
                EXPECT_EQ(got, expected) << row.what << " / " << who.name;
            }
        }
    }
    // The loop took its texts from Refusal, so the wording is checked here against literals, one
    // for a right of the administrator alone and one for a right shared with the manager.
    EXPECT_EQ(TAccess::Refusal(TRight::DeleteBorrowers),
              QStringLiteral("Удалять заёмщиков может только администратор."));
    EXPECT_EQ(TAccess::Refusal(TRight::EditCredits),
              QStringLiteral("Выдавать кредиты и давать отсрочки может менеджер или администратор."));
    // The loop lets an allowed operation stop for another reason, so one of them is checked by its
    // effect.
    EXPECT_FALSE(facade.DebtorExists(doomed.GetID())) << "the administrator's deletion went through";
}

TEST_P(UserServiceTest, WithoutUsersEverythingIsAllowedAsBefore)
{
    // A database of its own without users.
    TDataAccessFacade plain;
    // A database name on the server or a file path; both are opened by the same call below. The
    // fixture's own database cannot be used, as SetUp has already put users into it.
    QString target;
    if (onServer()) {
        target = test::NewServerDatabase();
    } else {
        target = dir.filePath(QStringLiteral("plain.qdb"));
        CreateEmptyDatabase(target);
    }
    plain.Connection.Open(target);
    EXPECT_FALSE(TUserService(plain.Connection).HasUsers());
    TDebtor d;
    d.Surname = QStringLiteral("Свободный");
    // No actor is given at all. With users in the database the same calls would be told to sign in
    // first.
    TDebtorService(plain).AddDebtor(&d);
    TDebtorService(plain).DeleteDebtor(d.GetID());
    // An empty text means no objection, here for a right that somebody not signed in is refused as
    // soon as users exist.
    EXPECT_EQ(TAccess::Problem(plain.Connection, TActor(), TRight::RestoreCopy), QString());
    try {
        // If a cashier could come first, the database would have a user and nobody able to add the
        // next one.
        TUserService(plain.Connection)
            .AddUser(QStringLiteral("first"), QStringLiteral("Первый"), TRole::Cashier, QStringLiteral("123456"));
        ADD_FAILURE() << "a cashier became the first user";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), TUserService::FirstUserAdminMessage);
    }
    // The refused attempt must leave nothing behind, otherwise the administrator below would no
    // longer be the first user.
    EXPECT_FALSE(TUserService(plain.Connection).HasUsers());

    // The first administrator is signed in by making himself: the same users window goes on to
    // add the next user at once, and the journal names him as its author.
    TUserService users(plain.Connection);
    // Both additions go through this one service object, because the sign-in made by the first is
    // kept in it.
    const TUserRecord first =
        users.AddUser(QStringLiteral("boss"), QStringLiteral("Первый Админ"), TRole::Admin, QStringLiteral("123456"));
    EXPECT_EQ(users.Actor().UserID, first.ID);
    EXPECT_EQ(users.Actor().FullName, QStringLiteral("Первый Админ"));
    EXPECT_NO_THROW(
        users.AddUser(QStringLiteral("kassa"), QStringLiteral("Кассир К."), TRole::Cashier, QStringLiteral("654321")));
    // The newest entry tells of kassa being added and must carry the login of the one who did it.
    EXPECT_EQ(TAuditStore(plain.Connection).Select({}).back().Login, QStringLiteral("boss"));
    // A new service on the same connection has no actor: the sign-in belonged to the object above,
    // not to the database.
    EXPECT_THROW(
        TUserService(plain.Connection)
            .AddUser(QStringLiteral("third"), QStringLiteral("Третий"), TRole::Cashier, QStringLiteral("123456")),
        Exception)
        << "anyone else still has to sign in";
    // Closed before the drop, so that the test itself does not hold the database it removes.
    plain.Connection.Close();
    if (onServer()) {
        test::DropServerDatabase(target);
    }
}

// Runs the tests of this fixture once for each engine. It also covers the one defined after it, as
// the test library pairs tests with their parameters when it starts.
QUORVAN_ON_BOTH_ENGINES(UserServiceTest);

} // namespace

// A payment dated back (a tool's "--now" before the workstation's today) lowers what was owed on
// the days between: only an administrator may, only with a reason, and the journal stamps the
// moment it was entered beside the payment's own date.
TEST_P(UserServiceTest, APaymentDatedBackIsTheAdministratorsWithAReasonAndTheJournalTellsTheRealMoment)
{
    const TDebtor owner = addDebtor(QStringLiteral("Задними"));
    auto credit = addCredit(owner.GetID());
    const QDateTime workstation(QDate(2009, 6, 20), QTime(10, 0));
    Clock::SetNow(workstation);
    // The workstation's time is set first and the stated date is laid over it, so that the service
    // can tell the two apart: 20 June is today, 20 March is the date claimed.
    TClockScope stated(QDateTime(QDate(2009, 3, 20), QTime(10, 0)), true);
    // Takes its date from Clock at the moment of the call, so the same function makes a payment
    // dated back now and one of today at the end.
    const auto take = [&](const TUserRecord &user, const QString &reason) {
        return TPaymentService(facade, actorOf(user))
            .Take({credit->GetID(), Currency::fromRubles(100), Clock::Now(), TAheadDecision::KeepAdvance, reason});
    };
    // The cashier and the manager give a proper reason, which leaves the role as the cause of the
    // refusal. The administrator has the role but gives spaces, which count as no reason.
    const struct {
        const char *who;
        TUserRecord user;
        QString reason, refusal;
    } refused[] = {
        {"cashier", cashier, QStringLiteral("забыли внести"),
         QStringLiteral("Вносить платёж задним числом может только администратор.")},
        {"manager", manager, QStringLiteral("забыли внести"),
         QStringLiteral("Вносить платёж задним числом может только администратор.")},
        {"admin without a reason", admin, QStringLiteral("  "),
         QStringLiteral("Платёж датирован 20.03.2009, раньше сегодняшнего дня: укажите причину.")},
    };
    // The last refusal prints a date, which is compared as 20.03.2009. The default locale holds
    // for the whole process and stays set after this test.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    for (const auto &c : refused) {
        try {
            take(c.user, c.reason);
            ADD_FAILURE() << c.who << ": stored";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), c.refusal) << c.who;
        }
    }
    // -1 stands for a credit without payments: the three refusals came before anything was
    // written.
    EXPECT_EQ(facade.LatestPaymentID(credit->GetID()), -1) << "nothing stored";
    const TPaymentResult taken = take(admin, QStringLiteral("квитанция найдена в кассе"));
    // The payment keeps the stated day, while the journal entry below keeps the workstation's
    // moment.
    EXPECT_EQ(DateOf(taken.Payment.PaymentDate), DateToDateTime(QDate(2009, 3, 20)));
    const TAuditEntry entry = TAuditStore(facade.Connection).Select({}).last();
    EXPECT_EQ(entry.Moment, QDateTimeToDateTime(workstation)) << "the moment it was entered, not the stated one";
    EXPECT_TRUE(entry.After.contains(QStringLiteral("Задним числом: квитанция найдена в кассе")))
        << entry.After.toStdString();
    // Today's payment needs no reason, from anyone who takes payments.
    Clock::SetNow(workstation);
    // The clock is back at 20 June, so the payment is dated today and the cashier refused above
    // may take it.
    EXPECT_NO_THROW(take(cashier, QString()));
}
